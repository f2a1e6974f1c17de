#include "settinglabels.h"

#include "settings/settingwrites.h"
#include "views/workspacetabs.h"

#include <QLatin1String>
#include <array>

namespace {

struct LabelOfKey
{
    const char *key;
    const char *label;
    const char *unit;
};

// Each setting's row as its screen draws it: "Downlink gain floor (dB)" on Amplifier, "TX power
// (dBm)" and "Pilot frequency (MHz)" on VHF diagnostics, "Interval (ms)" on Bluetooth, whose
// TX power list offers "0 dBm" ... "-25 dBm".
constexpr std::array kRowLabels{
    LabelOfKey{"gain-floor", "Downlink gain floor", "dB"},
    LabelOfKey{"vhf-tx-power", "TX power", "dBm"},
    LabelOfKey{"pilot", "Pilot enabled", ""},
    LabelOfKey{"pilot-frequency", "Pilot frequency", "MHz"},
    LabelOfKey{"name", "Name", ""},
    LabelOfKey{"beacon-minor", "Minor", ""},
    LabelOfKey{"beacon-major", "Major", ""},
    LabelOfKey{"beacon-interval", "Interval", "ms"},
    LabelOfKey{"beacon-enabled", "Enabled", ""},
    LabelOfKey{"beacon-tx-power", "TX power", "dBm"},
};

} // namespace

QString SettingLabel::text() const
{
    return unit.isEmpty() ? label : QStringLiteral("%1 (%2)").arg(label, unit);
}

SettingLabel settingLabel(const SettingWrite &setting)
{
    SettingLabel label;
    if (setting.tab >= 0 && setting.tab < TabIndex::count)
        label.screen = QString::fromUtf8(kWorkspaceTabs.at(static_cast<size_t>(setting.tab)).title);
    for (const LabelOfKey &known : kRowLabels) {
        if (QLatin1String(known.key) == QLatin1String(setting.name)) {
            label.label = QString::fromUtf8(known.label);
            label.unit = QString::fromUtf8(known.unit);
            return label;
        }
    }
    // A setting added without a label is still named, by its key.
    label.label = QString::fromLatin1(setting.name);
    return label;
}

std::optional<SettingLabel> settingLabel(const QString &key)
{
    const SettingWrite *setting = findSetting(key);
    if (!setting)
        return std::nullopt;
    return settingLabel(*setting);
}
