#pragma once

#include "model/devicestate.h"

// An mx2 unit on main power whose every setting has been read: the record a settings file is
// saved from and applied to.
inline void fillSettingsUnit(DeviceState &s, const QString &serialNumber = QStringLiteral("MX24031502"))
{
    s.family = TwProductFamilyEnum::mx2;
    DeviceIdentity &id = s.unit.identity;
    id.partNumber = QStringLiteral("MERLO-MX2-V75");
    id.serialNumber = serialNumber;
    id.firmwareVersion = QStringLiteral("2.4.1");
    id.deviceName = QStringLiteral("Shaft_4_level_2");
    id.fittedOptions = {TwFittedOptions::vhfPass};
    id.mainPowerSource = TwMainPowerSource::main;
    s.amplifier.gainControl.downlink.gainFloor = 10.0;
    VhfNetwork &vhf = s.network.vhf;
    vhf.uplinkBaseFrequency = 155e6;
    vhf.txPowerMinimum = -10.0;
    vhf.txPowerMaximum = 20.0;
    vhf.txPower = 10.0;
    vhf.pilotEnabled = true;
    vhf.pilotChannel = 200; // 157.5 MHz
    s.network.ble.blePresent = true;
    s.network.ble.beaconTxPower = -5;
    BeaconSettings &beacon = s.network.ble.beacon;
    beacon.advertisingEnabled = true;
    beacon.advertisingInterval = 1000;
    beacon.major = 100;
    beacon.minor = 7;
}
