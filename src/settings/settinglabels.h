#pragma once

#include <QString>
#include <optional>

struct SettingWrite;

// How the screens name a setting: the label of the row that edits it, the unit its value is
// given in, and the screen that shows the row. Settings files and tarnwell-cli name it by its
// key ("gain-floor"); a person reading about it is shown this.
struct SettingLabel
{
    QString label;  // "Downlink gain floor", as the row names it, without its unit
    QString unit;   // "dB"; empty: a switch or a name, which have none
    QString screen; // "Amplifier": the screen that shows the row (two rows are both "TX power")

    // "Downlink gain floor (dB)", or the label alone without a unit: the row's own text.
    QString text() const;
};

SettingLabel settingLabel(const SettingWrite &setting);
// The label of the setting with the key; none for a key no setting has.
std::optional<SettingLabel> settingLabel(const QString &key);
