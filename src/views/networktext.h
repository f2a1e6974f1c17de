#pragma once

// Texts of the unit's network parts that the screens and the report both write.

#include "model/devicestate.h"

#include <QString>
#include <optional>
#include <vector>

// The frequency of a VHF channel above its base, in MHz with 4 decimals ("165.0000"); "-" while
// the base or the channel is absent.
QString channelFrequencyText(std::optional<double> baseHz, std::optional<int> channel);

// The beacon's UUID as the Bluetooth screen writes it: "f7826da6-4fa2-4e98-8024-bc5b71e0893e";
// "-" while any byte is absent.
QString beaconUuidText(const BeaconSettings &beacon);

// A port of the Ethernet switch that the unit reports present, with its PoE output.
struct PresentPort
{
    int number = 0; // 1 to 4
    bool linkUp = false;
    TwEthSpeed speed = TwEthSpeed::unknown;
    std::optional<bool> poeEnabled;
    TwPoeDetection detection = TwPoeDetection::unknown;
    // A device is powered: the output is on and detected it as good.
    bool powered = false;
    std::optional<double> powerOut; // W
};
std::vector<PresentPort> presentPorts(const EthernetSwitch &ethSwitch);

// "Up" for a link that is up, else "-".
QString portLinkText(bool up);
// The PoE output: what it detected ("Good", "Short circuit"), or "Off"; absent while not read.
std::optional<QString> poeText(const PresentPort &port);
