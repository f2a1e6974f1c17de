#pragma once

// What a commissioning report holds, as plain data: the PDF writer, the JSON writer and the
// command-line tool all render this one structure, so they never say different things.

#include "model/enumerations.h"
#include "session/modelcontroller.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

class DeviceState;

struct ReportRow
{
    QString label;
    QString value;
    bool operator==(const ReportRow &) const = default;
};

struct ReportSection
{
    QString title;
    std::vector<ReportRow> rows;
};

struct Report
{
    QString title; // "Commissioning report", with " (DEMO)" for a demo unit
    QDateTime madeAt;
    bool demo = false;
    QString picture; // resource path of the product picture ("assets/renders/...png"), or empty
    std::vector<ReportSection> sections;
    QString note; // the technician's free text, as typed
};

// What the report needs beyond the unit record.
struct ReportFacts
{
    QDateTime madeAt;
    QString note;
    // The version of the firmware image shipped for the unit's family; none when there is none.
    std::optional<QString> latestFirmware;
};

// The whole report of the unit: identity, firmware, settings, the readings of every screen
// the unit offers, and the active alarms.
Report buildReport(const DeviceState &state, const ReportFacts &facts);

// The blocks to read afresh before a report is composed: every block that a screen the unit
// offers keeps fresh, and the full identity (uptime, environment, memory), each once.
std::vector<PolledBlock> reportBlocks(const DeviceState &state);

// A demo unit has nothing to read: its readings come with its first simulator tick, which a
// report waits for. Always true for a real unit.
bool demoReadingsPresent(const DeviceState &state);

// The version of the firmware image shipped for the family, read from the image itself.
std::optional<QString> shippedFirmwareVersion(TwProductFamilyEnum family);
// The version the unit's Firmware screen compares the installed one with: the image shipped
// for its family, or for a demo unit the image the demo holds (a demo unit has no firmware to
// upgrade, and its screen says it has the latest).
std::optional<QString> offeredFirmwareVersion(const DeviceState &state);

// "2026-12-15 19:40:02 UTC+01:00": the time the report was made, as the site owner reads it.
QString reportTimeText(const QDateTime &madeAt);
