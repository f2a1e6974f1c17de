#pragma once

// What applying a settings file to a unit would do: for each setting of the file, the unit's
// value, the file's value and what happens to it; the checks of every value against the target
// unit's own bounds; and the writes, in the order they are sent.

#include "settings/settingsfile.h"
#include "settings/settingwrites.h"

#include <QString>
#include <vector>

class DeviceState;

struct PlanOptions
{
    bool includeUnitSpecific = false; // the name and the beacon's major and minor, on another unit too
    bool allowOtherFamily = false;    // a file from another family: what the target has of it
};

enum class PlanAction {
    unchanged,    // the unit holds the file's value
    write,        // written: it differs, or a setting written with it does
    unitSpecific, // left out: it belongs to the unit the file came from
    notOnUnit,    // left out: the target does not have it
    refused,      // the target's check refuses the file's value: nothing is written
};

struct PlanRow
{
    const SettingWrite *setting = nullptr;
    QString unitText; // "-" when absent
    QString fileText;
    PlanAction action = PlanAction::unchanged;
    bool differs = false; // applying changes it
    QString refusal;      // of a refused value: the check's message
};

// One write the unit takes: the settings it carries, with the text each is given.
struct PlannedWrite
{
    DeviceSession::Write write;
    std::vector<std::pair<const SettingWrite *, QString>> values;
    bool restartsUnit = false;
};

struct SettingsPlan
{
    std::vector<PlanRow> rows;
    // Why nothing may be written: another family, a value the target refuses. Empty: none.
    QString refusal;
    bool otherFamily = false; // refused as a file of another family
    // The writes of the settings that change, restarting ones last.
    std::vector<PlannedWrite> writes;
};

// fileName: for the messages.
SettingsPlan planSettings(const SettingsFile &file, const QString &fileName, const DeviceState &target,
                          const PlanOptions &options);

// Sets the pending values a write sends: the planned ones, and for a setting the same write
// carries that the plan leaves alone, the value the unit holds.
void setPending(DeviceState &state, const PlannedWrite &write);

// How one setting of an apply ended.
enum class SettingResult {
    unchanged,   // not written: the unit held it already
    readBack,    // written, and the unit holds it afterwards
    refused,     // the unit refused the write
    notReadBack, // written, but the unit does not hold it afterwards
    restarting,  // written, and the unit restarts with it before it can be read back
};
QString resultText(SettingResult result);

// The unit holds the value of the text, in the resolution it keeps (a tenth of a dB, a raster
// channel).
bool holdsValue(const SettingWrite &setting, const DeviceState &state, const QString &text);

// The row's name of an action: "unchanged", "change", "left out: unit-specific", ...
QString actionText(PlanAction action);
// What applying does to the row, as a comparison shows it: its action, the value that a written
// setting carries along, or why a value is refused.
QString rowActionText(const PlanRow &row);
