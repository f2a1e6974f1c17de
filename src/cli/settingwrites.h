#pragma once

#include "cli/blockreads.h"
#include "session/devicesession.h"
#include "model/settingvalidators.h"

#include <QString>
#include <vector>

class DeviceState;

// One setting the tool can change: what it reads first (the values its check needs) and again
// after the write, the check of the typed text (the screens' validator), how the text becomes
// the pending value, the session's write, and the value read back.
struct SettingWrite
{
    const char *name;
    const char *help;
    std::vector<BlockRead> reads;
    ValidationMessage (*check)(const DeviceState &state, const QString &text);
    void (*makePending)(DeviceState &state, const QString &text);
    DeviceSession::Write write;
    QString (*readBack)(const DeviceState &state);
};

const std::vector<SettingWrite> &settingWrites();
const SettingWrite *findSetting(const QString &name);
