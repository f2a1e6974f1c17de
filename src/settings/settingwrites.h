#pragma once

#include "model/settingvalidators.h"
#include "session/devicesession.h"

#include <QJsonValue>
#include <QString>
#include <optional>
#include <vector>

class DeviceState;

// How a setting's value is written down: in a settings file, and as the text the validators take.
enum class SettingKind { real, integer, flag, text };

// One setting a technician can change, under the name tarnwell-cli and settings files give it:
// the blocks that hold it and the values its check needs (read before and again after a write),
// the check of a typed text (the screens' validator), how the text becomes the pending value,
// the session's write, and the value the unit holds.
struct SettingWrite
{
    const char *name;
    const char *help;
    SettingKind kind;
    int tab; // the workspace screen that shows its row; a unit without that screen lacks it
    // Belongs to one unit only (its name, its beacon's identity), not to a copy of its setup.
    bool unitSpecific;
    std::vector<PolledBlock> blocks;
    ValidationMessage (*check)(const DeviceState &state, const QString &text);
    void (*makePending)(DeviceState &state, const QString &text);
    DeviceSession::Write write;
    // The value the unit holds, as a settings file keeps it; none when absent.
    std::optional<QJsonValue> (*current)(const DeviceState &state);

    // The unit restarts after this write.
    bool restartsUnit() const { return write == &ModelController::writeDeviceName; }
};

const std::vector<SettingWrite> &settingWrites();
const SettingWrite *findSetting(const QString &name);

// The blocks that hold the settings of the screens the unit offers: what a settings file is
// saved from and checked against.
std::vector<PolledBlock> settingsBlocks(const DeviceState &state);

// A value as the validators and the pending-value makers take it: "150.0125", "-5", "on",
// "Bay_3"; "-" when absent.
QString settingText(SettingKind kind, const std::optional<QJsonValue> &value);
// The value the unit holds, as text ("-" when absent).
QString currentText(const SettingWrite &setting, const DeviceState &state);
