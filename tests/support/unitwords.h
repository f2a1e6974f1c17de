#pragma once

// The register words of one unit of each family, as the unit sends them, and the record they
// decode into. Every reading is a word that a wrong divisor, sign rule or register offset
// turns into another text: no reading is 0 or the not-available word, signed readings are
// negative (some with the ignored bit 15 set), and the registers that are not used hold
// words of their own. The tests that use it write what each consumer shows as literals.
//
// The readings, as the unit means them:
//   identity     family code 1 (bda), 3 (tk2Sv2) or 4 (mx2); part numbers "MERLO-MX-V75",
//                "MERLO-TK2-POE", "MERLO-MX2-V75"; firmware "2.4.1"; uptime 100000 s;
//                temperature -12.5 °C; humidity 45.7 %; free memory HEAP 23456, then
//                1200, 912, 3408, 2100, 2200, 1500, 1600, 800
//   alarms       critical and minor present; slot 0 critical line fault "Line current too
//                high", 36000 s old; slot 3 minor POE fault "PoE undervoltage", age saturated
//   rails        48.17 V line, 5.12 radio, 3.31 MCU, 4.98 / 5.03 downlink LNA / PA, 4.87 /
//                4.94 uplink LNA / PA, 3.62 minor SMPS, 5.88 major SMPS; 0.642 A supply,
//                0.187 / 0.153 A subsystems, -2.345 A pass; 0.94 / 0.76 W power
//   VHF          bases 145.1625 and 155.2750 MHz, channels 37 and 205; connected, tracking;
//                beacon input -47.3 dBm; TX power range -10.0 to 27.0, TX power 12.5 dBm;
//                pilot on, channel 1234
//   EoC 1        00:1A:2B:3C:4D:5E, "1.8.2", 192.168.10.21/24 via 192.168.10.1, enabled,
//                100 MHz, 180 / 165 Mbps
//   EoC 2        00:1A:2B:3C:4D:5F, "1.8.3", 10.0.4.2/16 via 10.0.0.1, off, 50 MHz, 0 / 0
//   switch       (tk2Sv2) present, pass-through, no VLANs; port 1 up at 1000, port 2 present
//                and down (both with the third flag), port 3 up at 100, port 4 absent; PoE 1 on "good" 6.42 W, PoE 2 on
//                short circuit, PoE 3 on RSIG too high, PoE 4 off (open circuit)
//   gain         switch auto, algorithm auto, AGC locked; downlink 15.3 dB, uplink -2.4 dB
//                (marked invalid); RF power target 7.5, beacon target -62.0 dBm
//   RF power     input in range -31.7 dBm, output out of range (high) 14.2 dBm
//   beacon       -15 dBm, advertising every 1000 ms, major 4660, minor 43981,
//                UUID f7826da6-4fa2-4e98-8024-bc5b71e0893e (BLE on tk2Sv2 and mx2 only)
//   settings     gain floor -8.5 dB; thresholds -8.0, -4.0, 6.0, 9.5 dBm
//   name         "Tunnel_A_bay_3" (bda), "Platform_2_north" (tk2Sv2), "Shaft_4_level_2" (mx2)

#include "model/devicestate.h"
#include "model/registermap.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace unitwords {

using Words = std::vector<quint16>;

// The text as register words, two characters per word, high byte first, zero-padded.
inline Words textWords(const char *text, std::size_t count)
{
    Words words(count, 0);
    for (std::size_t i = 0; text[i] != 0; ++i) {
        const auto b = static_cast<quint16>(static_cast<unsigned char>(text[i]));
        words[i / 2] |= (i % 2 == 0) ? quint16(b << 8) : b;
    }
    return words;
}

inline void put(Words &words, std::size_t at, const Words &run)
{
    std::copy(run.begin(), run.end(), words.begin() + static_cast<std::ptrdiff_t>(at));
}

struct UnitWords
{
    Words identity;       // input 0-43
    Words alarms;         // input 50-70
    Words rails;          // input 100-121
    Words vhfFrequencies; // input 130-133
    Words vhfStatus;      // input 150-155
    Words bleModule;      // input 160-161
    Words eoc1;           // input 200-215
    Words eoc2;           // input 217-232
    Words switchPorts;    // input 234-240
    Words gainStatus;     // input 250-254
    Words rfPower;        // input 270-281
    Words deviceName;     // holding 0-12
    Words vhfSettings;    // holding 30-32
    Words beaconSettings; // holding 40-53
    Words gainSettings;   // holding 60-63
    Words rfThresholds;   // holding 70-73
};

inline UnitWords unitWords(TwProductFamilyEnum family)
{
    const bool tk2 = family == TwProductFamilyEnum::tk2Sv2;
    const bool mx2 = family == TwProductFamilyEnum::mx2;
    UnitWords u;

    Words &id = u.identity;
    id.assign(44, 0);
    id[0] = 0x1111; // not used
    id[1] = 0x2222; // not used
    id[2] = tk2 ? 3 : mx2 ? 4 : 1;
    put(id, 3, textWords(tk2 ? "MERLO-TK2-POE" : mx2 ? "MERLO-MX2-V75" : "MERLO-MX-V75", 10));
    put(id, 13, textWords(tk2 ? "TK0007" : mx2 ? "MX2-0815" : "BD0042", 5));
    put(id, 18, tk2 ? Words{0x0102, 0x0304, 0x05FF} : Words{0x3C71, 0xBF12, 0x4A01});
    // PCB revision (bits 8-12), product revision (3-7), options mask (0-2).
    id[21] = tk2 ? 0x0203  // PCB B, product not reported, POE controller and VHF diagnostics
                 : 0x0312; // PCB C, product B, VHF diagnostics
    put(id, 22, {0x322E, 0x342E, 0x3100, 0x0000, 0x0000}); // "2.4.1"
    id[27] = tk2 ? 0x0102                                  // AUX revision A, Ethernet (1 x EoC, 4 x RJ45)
                 : 0x0201;                                 // AUX revision B, LED
    id[28] = 1;                                            // main power
    id[29] = 0x3333;                                       // not used
    id[30] = 23456;                                        // HEAP
    id[31] = 0xFF83;                                       // -12.5 °C, bit 15 ignored
    id[32] = 457;                                          // 45.7 %
    put(id, 33, {0x0001, 0x86A0});                         // 100000 s
    put(id, 35, {1200, 912, 3408, 2100, 2200, 1500, 1600, 800});
    id[43] = 0x4444; // not used

    u.alarms.assign(21, 0);
    u.alarms[0] = 0xA009;               // critical and minor present; slots 0 and 3 active
    put(u.alarms, 1, {0xCA1B, 0x0E10}); // critical, line fault, diagnostic 27; 3600 × 10 s
    put(u.alarms, 7, {0x5E3C, 0xFFFF}); // minor, POE fault, diagnostic 60; saturated
    put(u.alarms, 9, {0x8A05, 0x0001}); // slot 4 not active: not shown

    u.rails = {4817,   512,    331,    498,    503, 487, 494, 362, 588, // 100-108: voltages in 10 mV
               0x0101, 0x0102, 0x0103, 0x0104,                          // 109-112: not used
               642,                                                     // 113: supply, mA
               0x0105,                                                  // 114: not used
               187,    153,    0xF6D7,                                  // 115-117: mA, pass -2345 mA
               0x0106, 0x0107,                                          // 118, 119: not used
               94,     76};                                             // 120, 121: 10 mW

    u.vhfFrequencies = {11613, 12422, 37, 205};
    u.vhfStatus = {0x8004, 0x7E27, 0x0108, 0x0109, 0xFF9C, 0x010E};
    u.bleModule = {quint16(tk2 || mx2 ? 0x8002 : 0x0003), 0x010A};

    u.eoc1.assign(16, 0);
    put(u.eoc1, 0, {0x001A, 0x2B3C, 0x4D5E});
    put(u.eoc1, 3, textWords("1.8.2", 5));
    put(u.eoc1, 8, {0xC0A8, 0x0A15});
    u.eoc1[10] = 24;
    put(u.eoc1, 11, {0xC0A8, 0x0A01});
    u.eoc1[13] = 0xB000; // enabled, 100 MHz
    u.eoc1[14] = 180;
    u.eoc1[15] = 165;

    u.eoc2.assign(16, 0);
    put(u.eoc2, 0, {0x001A, 0x2B3C, 0x4D5F});
    put(u.eoc2, 3, textWords("1.8.3", 5));
    put(u.eoc2, 8, {0x0A00, 0x0402});
    u.eoc2[10] = 16;
    put(u.eoc2, 11, {0x0A00, 0x0001});
    u.eoc2[13] = 0x2000; // off, 50 MHz

    u.switchPorts = {quint16(tk2 ? 0xC000 : 0x6000), // present, pass-through (VLANs without Ethernet)
                     0xE3A0,                         // port 1 up at 1000; port 2 present, down; both third flags
                     0xC200,                         // port 3 up at 100; port 4 absent
                     0xA282,                         // PoE 1 on, good, 6.42 W
                     0x8800,                         // PoE 2 on, short circuit
                     0xA800,                         // PoE 3 on, RSIG too high
                     0x3000};                        // PoE 4 off, open circuit

    u.gainStatus = {0x3308, 0x0099, 0x81E8, 0x004B, 0x7D94};
    u.rfPower = {1, 0x0201, 0x0202, 0x7EC3, 0x0203, 0x0204, 3, 0x0205, 0x0206, 0x008E, 0x0207, 0x0208};

    u.deviceName.assign(13, 0);
    put(u.deviceName, 0, {0x5555, 0x6666, 1}); // command registers, service-port mode
    put(u.deviceName, 3, textWords(tk2 ? "Platform_2_north" : mx2 ? "Shaft_4_level_2" : "Tunnel_A_bay_3", 10));

    u.vhfSettings = {0x1000, 0x007D, 0x84D2};
    u.beaconSettings = {0x0301, 0x7FF1, 0xC000, 0x83E8, 0x1234, 0xABCD, 0xF782,
                        0x6DA6, 0x4FA2, 0x4E98, 0x8024, 0xBC5B, 0x71E0, 0x893E};
    u.gainSettings = {0x0302, 0x7FAB, 0x0303, 0x0304};
    u.rfThresholds = {0x7FB0, 0x7FD8, 0x003C, 0x005F};
    return u;
}

// The record of a serial unit after every block has been read once.
inline void decodeAll(const UnitWords &u, DeviceState &state)
{
    state.demo = false;
    decodeIdentity(u.identity, IdentityRead::full, state);
    decodeAlarms(u.alarms, state);
    decodeRails(u.rails, state);
    decodeVhfFrequencies(u.vhfFrequencies, state);
    decodeVhfStatus(u.vhfStatus, state);
    decodeBleModule(u.bleModule, state);
    decodeEocInterface1(u.eoc1, state);
    decodeEocInterface2(u.eoc2, state);
    decodeSwitchPorts(u.switchPorts, state);
    decodeGainStatus(u.gainStatus, state);
    decodeRfPower(u.rfPower, state);
    decodeDeviceName(u.deviceName, state);
    decodeVhfSettings(u.vhfSettings, state);
    decodeBeaconSettings(u.beaconSettings, state);
    decodeGainSettings(u.gainSettings, state);
    decodeRfThresholds(u.rfThresholds, state);
}

inline void decodeAll(TwProductFamilyEnum family, DeviceState &state)
{
    decodeAll(unitWords(family), state);
}

// The families by the names that the tests' rows carry, and back.
inline const QStringList &familyNames()
{
    static const QStringList names{QStringLiteral("bda"), QStringLiteral("tk2Sv2"), QStringLiteral("mx2")};
    return names;
}

inline TwProductFamilyEnum familyNamed(const QString &name)
{
    return name == QLatin1String("tk2Sv2") ? TwProductFamilyEnum::tk2Sv2
           : name == QLatin1String("mx2")  ? TwProductFamilyEnum::mx2
                                           : TwProductFamilyEnum::bda;
}

} // namespace unitwords
