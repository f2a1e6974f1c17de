/*
 * Turns optional readings of the VHF channel, the beacon and the Ethernet switch into display
 * text, with a dash or an absent result for what has not been read. Switch ports are first reduced
 * to PresentPort records, which poeText then words.
 */
#include "networktext.h"

#include "model/vhfchannel.h"
#include "views/valuetext.h"

QString channelFrequencyText(std::optional<double> baseHz, std::optional<int> channel)
{
    return realText(channelFrequencyMhz(baseHz, channel), 4);
}

QString beaconUuidText(const BeaconSettings &beacon)
{
    QString text;
    for (std::size_t i = 0; i < beacon.uuid.size(); ++i) {
        const auto &byte = beacon.uuid[i];
        if (!byte)
            return QStringLiteral("-");
        // Hyphens go before bytes 4, 6, 8 and 10, which gives the 8-4-4-4-12 digit grouping of a
        // UUID.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.append(QLatin1Char('-'));
        text.append(QStringLiteral("%1").arg(*byte & 0xFF, 2, 16, QLatin1Char('0')));
    }
    return text;
}

std::vector<PresentPort> presentPorts(const EthernetSwitch &ethSwitch)
{
    std::vector<PresentPort> out;
    for (std::size_t i = 0; i < ethSwitch.ports.size(); ++i) {
        const SwitchPort &port = ethSwitch.ports[i];
        if (!port.present.value_or(false))
            continue;
        // Ports and PoE channels share one index, and the number shown is that index plus one, so
        // it stays right when absent ports are skipped.
        const PoeChannel &poe = ethSwitch.poe[i];
        out.push_back({int(i) + 1, port.linkUp.value_or(false), port.speed, poe.poeEnabled, poe.detection,
                       poe.poeEnabled.value_or(false) && poe.detection == TwPoeDetection::good, poe.powerOut});
    }
    return out;
}

QString portLinkText(bool up)
{
    return up ? QStringLiteral("Up") : QStringLiteral("-");
}

std::optional<QString> poeText(const PresentPort &port)
{
    if (!port.poeEnabled)
        return std::nullopt;
    return *port.poeEnabled ? enumText(port.detection) : QStringLiteral("Off");
}
