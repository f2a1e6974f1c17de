#pragma once

// The logbook's entries as tarnwell-cli writes them: one line a person reads, and JSON.

#include "logbook/logbookentries.h"
#include "logbook/snapshotcompare.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// A time as a person reads it, in local time: "2026-12-18 08:15:02".
QString shownTime(const QDateTime &time);
// A time in JSON and CSV: UTC, ISO 8601 with milliseconds.
QString utcTime(const QDateTime &time);

// "connection", "snapshot", "write", "firmware", "report", "note".
QString entryKind(const TimelineEntry &entry);
// What happened, in one line without its time.
QString entryText(const TimelineEntry &entry);
QJsonObject entryJson(const TimelineEntry &entry);

QJsonObject unitJson(const LoggedUnit &unit);
QString unitHeading(const LoggedUnit &unit);

QJsonArray diffRowsJson(const std::vector<SnapshotDiffRow> &rows);
