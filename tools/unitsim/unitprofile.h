#pragma once

// What a unit of one family is made of and how it leaves the factory: identity, fitted
// hardware and the default settings. The readings that change over time are UnitReadings.

#include "unitfamily.h"

#include <QString>
#include <array>

struct EocProfile
{
    std::array<int, 6> mac{};
    QString firmwareVersion;
    std::array<int, 4> ip{};
    int prefixLength = 0;
    std::array<int, 4> gateway{};
    bool enabled = false;
    int bandplanCode = 0; // TwEocBandplan
    int rxMbps = 0;
    int txMbps = 0;
};

struct SwitchPortProfile
{
    bool present = false;
    bool linkUp = false;
    bool thirdFlag = false;
    int speedCode = 0; // TwEthSpeed
};

struct PoeProfile
{
    bool enabled = false;
    int detectionCode = 0; // TwPoeDetection
    double watts = 0.0;
};

struct UnitProfile
{
    UnitFamily family = UnitFamily::bda;

    // Identity (input registers 2-28).
    QString partNumber;
    QString serialNumber;
    std::array<int, 6> uniqueId{};
    std::array<int, 6> swappedUniqueId{}; // what the "swapped unique ID" fault reports
    int pcbRevision = 0;                  // TwBrdRev codes
    int productRevision = 0;
    int fittedOptionsMask = 0; // 1 PoE controller, 2 VHF diagnostics, 4 EoC repeater
    QString firmwareVersion;
    int auxBoardRevision = 0;
    int auxBoardType = 0; // TwAuxBrdType
    // The word its firmware takes in the reload-defaults register; any other is refused.
    quint16 reloadDefaultsKey = 0;

    // Fitted hardware.
    bool blePresent = false;
    int bleBoardRevision = 0;
    bool ethernetPresent = false;
    bool passThroughEnabled = false;
    bool vlansEnabled = false;
    std::array<SwitchPortProfile, 4> ports{};
    std::array<PoeProfile, 4> poe{};
    EocProfile eoc1;
    EocProfile eoc2;
    bool hasHumiditySensor = true;

    // VHF raster (input 130-133, 154-155): frequencies in steps of 12.5 kHz.
    int downlinkBaseSteps = 0;
    int uplinkBaseSteps = 0;
    int downlinkChannel = 0;
    int uplinkChannel = 0;
    double txPowerMinimum = 0.0; // dBm
    double txPowerMaximum = 0.0;

    // Default settings (holding registers), restored by "reload defaults".
    QString deviceName;
    int svcPortUartMode = 1; // TwSvcPortUartMode: netapps over RUP
    int scanListSize = 1;    // TwScanChannelList
    double vhfTxPower = 0.0; // dBm
    bool pilotEnabled = false;
    int pilotChannel = 0;
    int beaconTxPower = 0;  // whole dBm
    int tagReadingMode = 0; // TwBleTagReadingMode
    bool advertisingEnabled = false;
    int advertisingIntervalMs = 0;
    int beaconMajor = 0;
    int beaconMinor = 0;
    std::array<int, 16> beaconUuid{};
    double gainFloor = 0.0;               // dB
    std::array<double, 4> rfThresholds{}; // dBm, T1-T4
};

UnitProfile defaultProfile(UnitFamily family);
