#pragma once

// The texts the Logbook page shows of the logbook's entries.

#include "logbook/logbook.h"

#include <QString>

// A time as the page shows it: local, "2026-12-18 09:14:05".
QString logbookShownTime(const QDateTime &time);

// One line of a unit's timeline: what happened, and below it the details.
struct TimelineText
{
    QString kind;          // "connection", "snapshot", "write", "transfer", "report", "note"
    QString title;         // "Connected on /dev/ttyUSB0", "Downlink gain floor (dB): 10.0 → 12.0"
    QString detail;        // "tarnwell-connect 0.1.0, firmware 2.4.1, by ana; ended 09:20:11: disconnected"
    qint64 snapshotId = 0; // of a snapshot; 0 otherwise
};
TimelineText timelineText(const TimelineEntry &entry);

// "Reading" for a full read's snapshot, "Before a write", ...
QString snapshotReasonText(const QString &reason);
// A unit as the list shows it: "Tunnel A bay 3 (bda, serial 2401-0042)".
QString unitTitle(const LoggedUnit &unit);
QString unitDetail(const LoggedUnit &unit);
