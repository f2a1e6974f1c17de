#pragma once

// Two snapshots of a unit side by side: the settings apart from the readings. Settings differ
// when their values do; readings that are numbers differ only beyond a tolerance, so that the
// noise of a live reading is not a difference. A value that one snapshot holds and the other had
// not read yet is shown, and not marked: nothing says it changed.

#include "logbook/logbookentries.h"

#include <vector>

struct SnapshotDiffRow
{
    QString key;   // the setting's key ("gain-floor") or the value's path
    QString label; // as a person reads it ("Downlink gain floor (dB)", "Line voltage")
    QString from;  // "-": not held, or not read yet
    QString to;
    bool differs = false;
};

struct SnapshotDiff
{
    std::vector<SnapshotDiffRow> settings;
    std::vector<SnapshotDiffRow> readings;
};

// Readings whose numbers lie within tolerancePercent of the larger of the two are alike.
inline constexpr double kDefaultTolerancePercent = 5.0;

SnapshotDiff compareSnapshots(const Snapshot &from, const Snapshot &to,
                              double tolerancePercent = kDefaultTolerancePercent);
