/*
 * Builds the factory description of a simulated unit: defaultProfile picks a family function,
 * which starts from the shared values of commonProfile and overwrites what differs. Fields that
 * neither of them sets keep the defaults of the struct, so hardware a family lacks needs no line
 * here. The swapped unique ID is derived last, from the ID the family function chose.
 */
#include "unitprofile.h"

namespace {

// What every family shares; the family functions below change what differs.
UnitProfile commonProfile()
{
    UnitProfile p;
    p.firmwareVersion = QStringLiteral("2.4.1");
    p.pcbRevision = 3;     // C
    p.productRevision = 2; // B
    p.auxBoardRevision = 1;
    p.auxBoardType = 1; // LED board
    p.reloadDefaultsKey = 0xDEF0;
    // The raster counts steps of 12.5 kHz from zero: 12000 x 0.0125 MHz = 150 MHz, and 12400 x
    // 0.0125 MHz = 155 MHz.
    p.downlinkBaseSteps = 12000; // 150.000 MHz
    p.uplinkBaseSteps = 12400;   // 155.000 MHz
    p.downlinkChannel = 96;
    p.uplinkChannel = 96;
    p.txPowerMinimum = -10.0;
    p.txPowerMaximum = 20.0;
    p.scanListSize = 1;
    p.vhfTxPower = 10.0;
    p.pilotEnabled = true;
    p.pilotChannel = 200;
    p.beaconTxPower = -5;
    p.tagReadingMode = 3; // iBeacon and Eddystone
    p.advertisingEnabled = true;
    p.advertisingIntervalMs = 1000;
    p.beaconMajor = 100;
    p.beaconMinor = 7;
    p.beaconUuid = {0xF7, 0x82, 0x6D, 0xA6, 0x4F, 0xA2, 0x4E, 0x98, 0x80, 0x24, 0xBC, 0x5B, 0x71, 0xE0, 0x89, 0x3E};
    p.gainFloor = 10.0;
    // Inside the RF-power chart's range (-11 to 11 dBm), the output in the green band.
    p.rfThresholds = {-8.0, -4.0, 6.0, 9.0};
    return p;
}

UnitProfile bdaProfile()
{
    UnitProfile p = commonProfile();
    p.family = UnitFamily::bda;
    p.partNumber = QStringLiteral("MERLO-MX-V75");
    p.serialNumber = QStringLiteral("BD23110457");
    p.uniqueId = {0x3C, 0x71, 0xBF, 0x12, 0x4A, 0x01};
    p.fittedOptionsMask = 0;
    p.hasHumiditySensor = false; // the line amplifier has a temperature sensor only
    p.deviceName = QStringLiteral("Tunnel_A_bay_3");
    return p;
}

UnitProfile tk2Profile()
{
    UnitProfile p = commonProfile();
    p.family = UnitFamily::tk2Sv2;
    p.partNumber = QStringLiteral("MERLO-TK2-POE");
    p.serialNumber = QStringLiteral("TK24020981");
    p.uniqueId = {0x3C, 0x71, 0xBF, 0x27, 0x90, 0x5D};
    // The options are bits, so this is 3. initialReadings tests bit 1 to give the unit memory for
    // its PoE task and a standing alarm.
    p.fittedOptionsMask = 1 | 2; // PoE controller, VHF diagnostics
    // This line and the next replace shared values, so they have to stay after the commonProfile
    // call.
    p.auxBoardType = 2;          // 1 x EoC, 4 x RJ45
    p.auxBoardRevision = 2;
    p.blePresent = true;
    p.bleBoardRevision = 2;
    p.ethernetPresent = true;
    p.passThroughEnabled = true;
    p.ports = {SwitchPortProfile{true, true, false, 3}, SwitchPortProfile{true, true, false, 2},
               SwitchPortProfile{true, false, false, 0}, SwitchPortProfile{true, false, false, 0}};
    // The third output is enabled but draws 0 W, so advanceReadings leaves it at 0; the first two
    // wander around the figures given here.
    p.poe = {PoeProfile{true, 4, 6.42}, PoeProfile{true, 4, 3.10}, PoeProfile{true, 6, 0.0}, PoeProfile{false, 0, 0.0}};
    p.eoc1 = EocProfile{{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E},
                        QStringLiteral("1.8.2"),
                        {192, 168, 10, 21},
                        24,
                        {192, 168, 10, 1},
                        true,
                        3,
                        180,
                        165};
    p.deviceName = QStringLiteral("Platform_2_north");
    return p;
}

UnitProfile mx2Profile()
{
    UnitProfile p = commonProfile();
    p.family = UnitFamily::mx2;
    p.partNumber = QStringLiteral("MERLO-MX2-V75");
    p.serialNumber = QStringLiteral("MX24031502");
    p.uniqueId = {0x3C, 0x71, 0xBF, 0x33, 0x0C, 0xE8};
    // Bit 1 is clear, so this unit starts without PoE task memory and without the standing alarm.
    p.fittedOptionsMask = 2; // VHF diagnostics
    p.blePresent = true;
    p.bleBoardRevision = 1;
    p.deviceName = QStringLiteral("Shaft_4_level_2");
    return p;
}

} // namespace

UnitProfile defaultProfile(UnitFamily family)
{
    UnitProfile p;
    switch (family) {
    case UnitFamily::bda:
        p = bdaProfile();
        break;
    case UnitFamily::tk2Sv2:
        p = tk2Profile();
        break;
    case UnitFamily::mx2:
        p = mx2Profile();
        break;
    }
    // Another unit of the same family: the same maker prefix, other device bytes.
    p.swappedUniqueId = p.uniqueId;
    // XOR with a non-zero constant changes the byte whatever it was, so the two IDs cannot be
    // equal. For the bda unit 0x12 becomes 0x48, and below 0x4A becomes 0xEF.
    p.swappedUniqueId[3] ^= 0x5A;
    p.swappedUniqueId[4] ^= 0xA5;
    return p;
}
