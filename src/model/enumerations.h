/*
 * Pairs each scoped enum with an EnumTable specialization whose rows hold the value, a name, an
 * integer code and a display text, beside an optional fallback value and a failure text. Raw
 * integers are matched against the row codes; decodeProductFamily and fittedOptionsFromMask handle
 * the two cases where one code does not simply mean one row. Enumerators number themselves 0, 1, 2
 * and so on, and these ordinals often differ from the codes, so a static_cast cannot replace the
 * tables. The tables are constexpr, so they hold no changing state and need no order of calls.
 */
#pragma once

// The unit's status codes: every closed set of wire values that the device model uses.

#include "base/enuminfo.h"

#include <vector>

// The product family of the unit. Decode with decodeProductFamily: code 2 also means tk2Sv2.
enum class TwProductFamilyEnum { unknown, bda, tk2Sv2, mx2 };
// The specialization has to be declared before anything instantiates EnumTable for this type, so
// it follows the enum directly. No row carries code 2, so this table alone does not resolve it;
// decodeProductFamily catches 2 first. The way back is not symmetric: 2 decodes to tk2Sv2, whose
// row gives 3.
template <>
struct EnumTable<TwProductFamilyEnum>
{
    // A hand-written copy of the enum's name: renaming the enum leaves this string unchanged, so
    // change both together.
    static constexpr const char *typeName = "TwProductFamilyEnum";
    // This value also has a row of its own for code 0. Once a code without a row has fallen back
    // to unknown, the enum no longer tells it from a reported 0, so keep the raw integer where
    // that difference matters.
    static constexpr std::optional<TwProductFamilyEnum> fallback = TwProductFamilyEnum::unknown;
    static constexpr const char *failText = "";
    // The columns are value, name, code, text. The mx2 row shows why the code is spelled out: its
    // ordinal is 3 but its code is 4. Static constexpr members are implicitly inline since C++17,
    // so several source files can include these tables without duplicate definitions.
    static constexpr EnumEntry<TwProductFamilyEnum> entries[] = {
        {TwProductFamilyEnum::unknown, "unknown", 0, "Unknown"},
        {TwProductFamilyEnum::bda, "bda", 1, "BDA"},
        {TwProductFamilyEnum::tk2Sv2, "tk2Sv2", 3, "TK2/SV2"},
        {TwProductFamilyEnum::mx2, "mx2", 4, "MX2"},
    };
};

// The auxiliary board fitted to the unit.
enum class TwAuxBrdType { unknown, led, eth1Eoc4Rj45, eth2Eoc4Rj45, eth1Eoc2Rj45, eth2Eoc2Rj45 };
// The Ethernet boards use the even codes 2, 4, 6 and 8, while their ordinals run from 2 to 5;
// codes 3, 5 and 7 have no row. The codes are not bit flags: 6 is a board of its own (1 x EoC, 2 x
// RJ45), not boards 2 and 4 together, so compare for equality.
template <>
struct EnumTable<TwAuxBrdType>
{
    static constexpr const char *typeName = "TwAuxBrdType";
    static constexpr std::optional<TwAuxBrdType> fallback = TwAuxBrdType::unknown;
    static constexpr const char *failText = "";
    // The port counts exist only in the names and texts. Code that needs the number of EoC or RJ45
    // ports has to map each value itself, as it cannot be computed from the code.
    static constexpr EnumEntry<TwAuxBrdType> entries[] = {
        {TwAuxBrdType::unknown, "unknown", 0, "Unknown"},
        {TwAuxBrdType::led, "led", 1, "LED"},
        {TwAuxBrdType::eth1Eoc4Rj45, "eth1Eoc4Rj45", 2, "Ethernet (1 x EoC, 4 x RJ45)"},
        {TwAuxBrdType::eth2Eoc4Rj45, "eth2Eoc4Rj45", 4, "Ethernet (2 x EoC, 4 x RJ45)"},
        {TwAuxBrdType::eth1Eoc2Rj45, "eth1Eoc2Rj45", 6, "Ethernet (1 x EoC, 2 x RJ45)"},
        {TwAuxBrdType::eth2Eoc2Rj45, "eth2Eoc2Rj45", 8, "Ethernet (2 x EoC, 2 x RJ45)"},
    };
};

// A board revision letter. proto shares code 24 with x; decoding 24 yields x.
enum class TwBrdRev { unknown, a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z, proto };
// For unknown and the letters, ordinal and code agree and give the place in the alphabet: c is 3,
// z is 26. proto breaks this, with ordinal 27 and code 24, so a cast to int does not give its
// code.
template <>
struct EnumTable<TwBrdRev>
{
    static constexpr const char *typeName = "TwBrdRev";
    static constexpr std::optional<TwBrdRev> fallback = TwBrdRev::unknown;
    static constexpr const char *failText = "";
    // The table has 28 rows but 27 distinct codes. Keep the x row ahead of proto: a scan from the
    // front for code 24 meets x first. The sharing also means that proto does not survive a round
    // trip, since proto gives 24 and 24 gives x.
    static constexpr EnumEntry<TwBrdRev> entries[] = {
        {TwBrdRev::unknown, "unknown", 0, "Unknown"},
        {TwBrdRev::a, "a", 1, "A"},
        {TwBrdRev::b, "b", 2, "B"},
        {TwBrdRev::c, "c", 3, "C"},
        {TwBrdRev::d, "d", 4, "D"},
        {TwBrdRev::e, "e", 5, "E"},
        {TwBrdRev::f, "f", 6, "F"},
        {TwBrdRev::g, "g", 7, "G"},
        {TwBrdRev::h, "h", 8, "H"},
        {TwBrdRev::i, "i", 9, "I"},
        {TwBrdRev::j, "j", 10, "J"},
        {TwBrdRev::k, "k", 11, "K"},
        {TwBrdRev::l, "l", 12, "L"},
        {TwBrdRev::m, "m", 13, "M"},
        {TwBrdRev::n, "n", 14, "N"},
        {TwBrdRev::o, "o", 15, "O"},
        {TwBrdRev::p, "p", 16, "P"},
        {TwBrdRev::q, "q", 17, "Q"},
        {TwBrdRev::r, "r", 18, "R"},
        {TwBrdRev::s, "s", 19, "S"},
        {TwBrdRev::t, "t", 20, "T"},
        {TwBrdRev::u, "u", 21, "U"},
        {TwBrdRev::v, "v", 22, "V"},
        {TwBrdRev::w, "w", 23, "W"},
        {TwBrdRev::x, "x", 24, "X"},
        {TwBrdRev::y, "y", 25, "Y"},
        {TwBrdRev::z, "z", 26, "Z"},
        {TwBrdRev::proto, "proto", 24, "PROTO"},
    };
};

// Optional hardware fitted to the unit; reported as a 3-bit mask (see fittedOptionsFromMask).
enum class TwFittedOptions { none, poeCtrl, vhfPass, eocRepeat };
// The codes are single bits, not a running number: eocRepeat has ordinal 3 but code 4.
// fittedOptionsFromMask tests each row's code against the mask, so mask 5 (binary 101) gives
// poeCtrl and eocRepeat, because 1 & 5 and 4 & 5 are nonzero while 2 & 5 is zero.
template <>
struct EnumTable<TwFittedOptions>
{
    static constexpr const char *typeName = "TwFittedOptions";
    // No value stands in for an unlisted code. A mask with several bits, such as 3, matches no
    // single row, so pass masks to fittedOptionsFromMask instead of looking them up here as one
    // code.
    static constexpr std::optional<TwFittedOptions> fallback = std::nullopt;
    static constexpr const char *failText = "";
    // The row order is the order of the list that fittedOptionsFromMask returns. The none row can
    // never appear in that list, because code 0 shares no bit with any mask; an empty list is what
    // stands for no options. A further option would need the unused bit 8, and the 0x7 limit in
    // that function would have to grow with it, or the new bit would be masked away.
    static constexpr EnumEntry<TwFittedOptions> entries[] = {
        {TwFittedOptions::none, "none", 0, "None"},
        {TwFittedOptions::poeCtrl, "poeCtrl", 1, "POE controller"},
        {TwFittedOptions::vhfPass, "vhfPass", 2, "VHF diagnostics"},
        {TwFittedOptions::eocRepeat, "eocRepeat", 4, "EoC repeater"},
    };
};

// What powers the unit.
enum class TwMainPowerSource { unknown, main, usb };
// Codes and ordinals agree here, but only as long as new enumerators are added in code order;
// going through the table keeps callers independent of that.
template <>
struct EnumTable<TwMainPowerSource>
{
    static constexpr const char *typeName = "TwMainPowerSource";
    static constexpr std::optional<TwMainPowerSource> fallback = TwMainPowerSource::unknown;
    static constexpr const char *failText = "";
    static constexpr EnumEntry<TwMainPowerSource> entries[] = {
        {TwMainPowerSource::unknown, "unknown", 0, "Unknown"},
        {TwMainPowerSource::main, "main", 1, "Main"},
        {TwMainPowerSource::usb, "usb", 2, "USB"},
    };
};

// The protocol of the unit's service port.
enum class TwSvcPortUartMode { unknown, netappRup, modbusRtu };
// The enum has a value for each listed protocol and one for unknown, so a switch over it should
// handle unknown as well: both code 0 and the fallback lead there.
template <>
struct EnumTable<TwSvcPortUartMode>
{
    static constexpr const char *typeName = "TwSvcPortUartMode";
    static constexpr std::optional<TwSvcPortUartMode> fallback = TwSvcPortUartMode::unknown;
    static constexpr const char *failText = "";
    static constexpr EnumEntry<TwSvcPortUartMode> entries[] = {
        {TwSvcPortUartMode::unknown, "unknown", 0, "Unknown"},
        {TwSvcPortUartMode::netappRup, "netappRup", 1, "Netapps over RUP"},
        {TwSvcPortUartMode::modbusRtu, "modbusRtu", 2, "Modbus RTU"},
    };
};

// The band plan of an Ethernet-over-coax interface (MHz).
enum class TwEocBandplan { unknown, mhz25, mhz50, mhz100, mhz200 };
// The code is an index, not a frequency. From code 1 on the width doubles at each step, 25 x
// 2^(code - 1), so code 3 means 100 MHz and code 4 means 200 MHz.
template <>
struct EnumTable<TwEocBandplan>
{
    static constexpr const char *typeName = "TwEocBandplan";
    static constexpr std::optional<TwEocBandplan> fallback = TwEocBandplan::unknown;
    static constexpr const char *failText = "";
    // The texts are bare numbers, except for "Unknown". A display that adds the unit has to leave
    // it off for the unknown row, or it would show "Unknown MHz".
    static constexpr EnumEntry<TwEocBandplan> entries[] = {
        {TwEocBandplan::unknown, "unknown", 0, "Unknown"}, {TwEocBandplan::mhz25, "mhz25", 1, "25"},
        {TwEocBandplan::mhz50, "mhz50", 2, "50"},          {TwEocBandplan::mhz100, "mhz100", 3, "100"},
        {TwEocBandplan::mhz200, "mhz200", 4, "200"},
    };
};

// The speed of an RJ45 port (Mbps).
enum class TwEthSpeed { unknown, mbps10, mbps100, mbps1000 };
// As with the band plan, the code is not the speed itself: it is the power of ten, so code 1 is
// 10, code 2 is 100 and code 3 is 1000 Mbps. Code 0 does not follow the formula; it means unknown,
// not 1 Mbps.
template <>
struct EnumTable<TwEthSpeed>
{
    static constexpr const char *typeName = "TwEthSpeed";
    static constexpr std::optional<TwEthSpeed> fallback = TwEthSpeed::unknown;
    static constexpr const char *failText = "";
    // These texts carry no unit either, and "Unknown" is not numeric, so do not parse the text to
    // obtain a speed.
    static constexpr EnumEntry<TwEthSpeed> entries[] = {
        {TwEthSpeed::unknown, "unknown", 0, "Unknown"},
        {TwEthSpeed::mbps10, "mbps10", 1, "10"},
        {TwEthSpeed::mbps100, "mbps100", 2, "100"},
        {TwEthSpeed::mbps1000, "mbps1000", 3, "1000"},
    };
};

// The detection result of a PoE output.
enum class TwPoeDetection {
    // First in the list, so a value-initialized TwPoeDetection is unknown and not a result.
    unknown,
    shortCircuit,
    rsigTooLow,
    // Shown to the user as "On", so the wording on screen differs from the name used in code and
    // logs.
    good,
    rsigTooHigh,
    // Shown as a dash, not as a fault text. Code that looks for this result must compare the enum
    // value, since "-" is also the text of another enum's unknown state.
    openCircuit,
    voltageOutOfRange,
    connCheckInvalid,
    referToChannel
};
// Code 2 and codes 9 to 14 have no row. From rsigTooLow to connCheckInvalid the code is the
// ordinal plus one (good is ordinal 3, code 4), and referToChannel then jumps from ordinal 8 to
// code 15. A cast would therefore turn code 4 into rsigTooHigh instead of good.
template <>
struct EnumTable<TwPoeDetection>
{
    static constexpr const char *typeName = "TwPoeDetection";
    // Codes in the gaps, for instance 2 or 9, have only this value to fall back on, the same one
    // that code 0 names.
    static constexpr std::optional<TwPoeDetection> fallback = TwPoeDetection::unknown;
    static constexpr const char *failText = "";
    static constexpr EnumEntry<TwPoeDetection> entries[] = {
        {TwPoeDetection::unknown, "unknown", 0, "Unknown"},
        {TwPoeDetection::shortCircuit, "shortCircuit", 1, "Short circuit"},
        {TwPoeDetection::rsigTooLow, "rsigTooLow", 3, "RSIG too low"},
        {TwPoeDetection::good, "good", 4, "On"},
        {TwPoeDetection::rsigTooHigh, "rsigTooHigh", 5, "RSIG too high"},
        {TwPoeDetection::openCircuit, "openCircuit", 6, "-"},
        {TwPoeDetection::voltageOutOfRange, "voltageOutOfRange", 7, "Voltage out of range"},
        {TwPoeDetection::connCheckInvalid, "connCheckInvalid", 8, "Conn check invalid"},
        {TwPoeDetection::referToChannel, "referToChannel", 15, "Refer to channel"},
    };
};

// The state of the unit in the VHF network.
enum class TwNbNetworkState { unknown, idle, scanning, syncing, tracking };
// The display texts follow what the user cares about, not the state names: scanning reads "PXC not
// found" and tracking reads "PXC found". Changing a text here changes the screen wording without
// touching the codes or names.
template <>
struct EnumTable<TwNbNetworkState>
{
    static constexpr const char *typeName = "TwNbNetworkState";
    static constexpr std::optional<TwNbNetworkState> fallback = TwNbNetworkState::unknown;
    static constexpr const char *failText = "";
    // The codes rise from idle to tracking, but syncing lies between the two PXC texts and says
    // neither, so a check for a found PXC should test for tracking itself.
    static constexpr EnumEntry<TwNbNetworkState> entries[] = {
        {TwNbNetworkState::unknown, "unknown", 0, "Unknown"},
        {TwNbNetworkState::idle, "idle", 1, "Inactive"},
        {TwNbNetworkState::scanning, "scanning", 2, "PXC not found"},
        {TwNbNetworkState::syncing, "syncing", 3, "Syncing"},
        {TwNbNetworkState::tracking, "tracking", 4, "PXC found"},
    };
};

// The size of the channel list the VHF receiver scans.
enum class TwScanChannelList { short_, medium, long_ };
// There is no unknown value: code 0 is a real choice, Short. A zero-initialized field therefore
// reads as a valid short list, so hold a missing setting in an optional rather than relying on a
// zero.
template <>
struct EnumTable<TwScanChannelList>
{
    static constexpr const char *typeName = "TwScanChannelList";
    // Without an unknown member there is no neutral value to name here, and falling back to one of
    // the three sizes would present a setting that nobody reported.
    static constexpr std::optional<TwScanChannelList> fallback = std::nullopt;
    // One of the few tables in this header with a failure text; it goes with the missing fallback
    // above.
    static constexpr const char *failText = "Invalid channel list size";
    // The underscores in short_ and long_ exist because short and long are C++ keywords. The name
    // strings leave them out, so match stored or logged names against "short" and "long", not
    // against the identifiers.
    static constexpr EnumEntry<TwScanChannelList> entries[] = {
        {TwScanChannelList::short_, "short", 0, "Short"},
        {TwScanChannelList::medium, "medium", 1, "Medium"},
        {TwScanChannelList::long_, "long", 2, "Long"},
    };
};

// How serious an alarm is. The declaration order is also the order of weight, so values of this
// type can be compared with < and >: minor < major < critical. unknown sorts below minor, so a
// filter such as severity >= major silently drops alarms whose severity was not recognized. Keep
// the order when adding a level.
enum class TwAlarmSeverity { unknown, minor, major, critical };
// Code and ordinal agree for each row, so sorting by either gives the same result, as long as a
// new level is put in the right place in both.
template <>
struct EnumTable<TwAlarmSeverity>
{
    static constexpr const char *typeName = "TwAlarmSeverity";
    static constexpr std::optional<TwAlarmSeverity> fallback = TwAlarmSeverity::unknown;
    static constexpr const char *failText = "";
    static constexpr EnumEntry<TwAlarmSeverity> entries[] = {
        {TwAlarmSeverity::unknown, "unknown", 0, "Unknown"},
        {TwAlarmSeverity::minor, "minor", 1, "Minor"},
        {TwAlarmSeverity::major, "major", 2, "Major"},
        {TwAlarmSeverity::critical, "critical", 3, "Critical"},
    };
};

// The broad class of an alarm; TwAlarmDiagnostic gives the detailed cause. The two enums number
// their values separately, so the same integer means different things in each: 3 is envFault here
// and beaconWeak there.
enum class TwAlarmType {
    unknown,
    calibrationFault,
    hardwareFault,
    envFault,
    i2cBusFault,
    unexpectedFault,
    bleFault,
    // From here on ordinal and code part ways: lineFault is ordinal 7 but code 10.
    lineFault,
    rfOverDriveFault,
    networkFault,
    agcLevelFault,
    pilotFault,
    poeFault
};
// Codes come in groups with gaps: 0 to 6, then 10, then 20 to 23, then 30. The gaps 7 to 9, 11 to
// 19 and 24 to 29 have no row. A new type needs a row here with its own code; adding just the
// enumerator compiles but leaves it without name, code or text.
template <>
struct EnumTable<TwAlarmType>
{
    static constexpr const char *typeName = "TwAlarmType";
    // Lets an alarm whose type code has no row keep its place in the model as unknown, where its
    // severity and diagnostic can still be of use.
    static constexpr std::optional<TwAlarmType> fallback = TwAlarmType::unknown;
    static constexpr const char *failText = "";
    static constexpr EnumEntry<TwAlarmType> entries[] = {
        {TwAlarmType::unknown, "unknown", 0, "Unknown"},
        {TwAlarmType::calibrationFault, "calibrationFault", 1, "Calibration fault"},
        {TwAlarmType::hardwareFault, "hardwareFault", 2, "Hardware fault"},
        {TwAlarmType::envFault, "envFault", 3, "Environmental fault"},
        {TwAlarmType::i2cBusFault, "i2cBusFault", 4, "I2C bus fault"},
        {TwAlarmType::unexpectedFault, "unexpectedFault", 5, "Unexpected fault"},
        {TwAlarmType::bleFault, "bleFault", 6, "BLE fault"},
        {TwAlarmType::lineFault, "lineFault", 10, "Line fault"},
        {TwAlarmType::rfOverDriveFault, "rfOverDriveFault", 20, "RF overdrive fault"},
        {TwAlarmType::networkFault, "networkFault", 21, "Network fault"},
        {TwAlarmType::agcLevelFault, "agcLevelFault", 22, "AGC level fault"},
        {TwAlarmType::pilotFault, "pilotFault", 23, "Pilot fault"},
        {TwAlarmType::poeFault, "poeFault", 30, "POE fault"},
    };
};

// The detailed cause of an alarm.
enum class TwAlarmDiagnostic {
    // A value-initialized diagnostic is none, not unknown. This differs from the other enums with
    // an unknown member in this header, where unknown comes first.
    none,
    lowerGainLimitReached,
    upperGainLimitReached,
    beaconWeak,
    // Not each entry is a fault: this one, userConfigUpdated and networkSyncAcquired describe a
    // change or a success. Take the weight of an alarm from TwAlarmSeverity, not from the presence
    // of a diagnostic.
    gainCtrlModeUpdate,
    mgcPositionOutOfRange,
    // In these names dl stands for downlink and ul for uplink, as the display texts in the table
    // spell out.
    dlPilotMissing,
    i2cMasterBusLockUp,
    hwRevUnknown,
    auxBoardNotFound,
    envSensorNotFound,
    dlRadioNotFound,
    dlRailMonNotFound,
    // The nvs names appear on screen as EEPROM: this one as the main EEPROM and wpNvsNotFound as
    // the write protected one.
    mainNvsNotFound,
    ulRadioNotFound,
    ulRailMonNotFound,
    wpNvsNotFound,
    poeControllerNotFound,
    radioHwFault,
    radioError,
    userConfigUpdated,
    rfDetectorReadFault,
    // Reported apart from the limiter entry that follows: this one concerns the range of the
    // calibration, the next one a limit that was applied. The uplink pair has the same layout.
    rfDlPowerAboveCalRange,
    rfDlPowerLimiterApplied,
    rfUlPowerAboveCalRange,
    rfUlPowerLimiterApplied,
    lineCurrentOutsideCalRange,
    lineCurrentTooHigh,
    rfOverCurrentFault,
    rfDlRailUnderCurrentFault,
    rfUlRailUnderCurrentFault,
    lnaDlVoltageFault,
    lnaUlVoltageFault,
    paDlVoltageFault,
    paUlVoltageFault,
    majorSmpsVoltageFault,
    minorSmpsVoltageFault,
    voltageFault5V,
    cpuVoltageFault,
    radioVoltageFault,
    humidityTooHigh,
    tempTooHigh,
    tempTooLow,
    networkScanFailed,
    networkSyncAcquired,
    networkSyncLost,
    coordinatorNotRecognised,
    tooManyCoordinators,
    calDecodingError,
    // The calibration entries run in two matching groups of four, gain, radio TX power, RF power
    // detector and RSSI offset, first downlink and then uplink. Their codes lie 4 apart: downlink
    // gain is 51 and uplink gain 55, downlink RSSI offset 54 and uplink 58. The downlink path
    // loss, 59, has no uplink partner.
    calNotFoundDlGain,
    calNotFoundDlRadioTxPwr,
    calNotFoundDlRfPwrDet,
    calNotFoundDlRssiOffset,
    calNotFoundUlGain,
    calNotFoundUlRadioTxPwr,
    calNotFoundUlRfPwrDet,
    calNotFoundUlRssiOffset,
    calNotFoundDlPathLoss,
    poeUndervoltage,
    bleFwVerUnsupported,
    bleHwRevUnsupported,
    bleAdvIntervalOutOfRange,
    bleAdvEncodingFailed,
    bleBeaconIntervalOutOfRange,
    bleBeaconEncodingFailed,
    bleUnknownConfigFailure,
    bleCalNotFound,
    mainPowerSourceNotPresent,
    // Declared last, with ordinal 68 but code 999, far from the numbered causes. Insert new causes
    // above it.
    unknown
};
// Ordinals match codes up to 27 only. Codes 28 and 29 are unused, so rfOverCurrentFault is ordinal
// 28 but code 30, and the offset of 2 holds up to poeUndervoltage, code 60. The BLE block takes 70
// to 77, and mainPowerSourceNotPresent is ordinal 67 but code 80. A cast in place of a lookup
// would look right for low codes and name the wrong cause for higher ones.
template <>
struct EnumTable<TwAlarmDiagnostic>
{
    static constexpr const char *typeName = "TwAlarmDiagnostic";
    // Here the fallback does not collide with code 0: 0 is none, meaning no detail, while an
    // unlisted code such as 65 can become unknown. Only a reported 999 looks the same as a
    // fallback.
    static constexpr std::optional<TwAlarmDiagnostic> fallback = TwAlarmDiagnostic::unknown;
    static constexpr const char *failText = "";
    // With 69 rows to keep in step with the enum by hand, a missing row or a doubled code is not
    // caught by the compiler. Check both when adding a cause.
    static constexpr EnumEntry<TwAlarmDiagnostic> entries[] = {
        {TwAlarmDiagnostic::none, "none", 0, "None"},
        {TwAlarmDiagnostic::lowerGainLimitReached, "lowerGainLimitReached", 1, "Lower gain limit reached"},
        {TwAlarmDiagnostic::upperGainLimitReached, "upperGainLimitReached", 2, "Upper gain limit reached"},
        {TwAlarmDiagnostic::beaconWeak, "beaconWeak", 3, "Beacon weak"},
        {TwAlarmDiagnostic::gainCtrlModeUpdate, "gainCtrlModeUpdate", 4, "Gain control mode update"},
        {TwAlarmDiagnostic::mgcPositionOutOfRange, "mgcPositionOutOfRange", 5, "Manual gain position out of range"},
        {TwAlarmDiagnostic::dlPilotMissing, "dlPilotMissing", 6, "Downlink pilot missing"},
        {TwAlarmDiagnostic::i2cMasterBusLockUp, "i2cMasterBusLockUp", 7, "I2C master bus lock up"},
        {TwAlarmDiagnostic::hwRevUnknown, "hwRevUnknown", 8, "Hardware revision unknown"},
        {TwAlarmDiagnostic::auxBoardNotFound, "auxBoardNotFound", 9, "Auxiliary board not found"},
        {TwAlarmDiagnostic::envSensorNotFound, "envSensorNotFound", 10, "Environment sensor not found"},
        {TwAlarmDiagnostic::dlRadioNotFound, "dlRadioNotFound", 11, "Downlink radio not found"},
        {TwAlarmDiagnostic::dlRailMonNotFound, "dlRailMonNotFound", 12, "Downlink rail monitor not found"},
        {TwAlarmDiagnostic::mainNvsNotFound, "mainNvsNotFound", 13, "Main EEPROM not found"},
        {TwAlarmDiagnostic::ulRadioNotFound, "ulRadioNotFound", 14, "Uplink radio not found"},
        {TwAlarmDiagnostic::ulRailMonNotFound, "ulRailMonNotFound", 15, "Uplink rail monitor not found"},
        {TwAlarmDiagnostic::wpNvsNotFound, "wpNvsNotFound", 16, "Write protected EEPROM not found"},
        {TwAlarmDiagnostic::poeControllerNotFound, "poeControllerNotFound", 17, "PoE controller not found"},
        {TwAlarmDiagnostic::radioHwFault, "radioHwFault", 18, "Radio hardware fault"},
        {TwAlarmDiagnostic::radioError, "radioError", 19, "Radio error"},
        {TwAlarmDiagnostic::userConfigUpdated, "userConfigUpdated", 20, "User config updated"},
        {TwAlarmDiagnostic::rfDetectorReadFault, "rfDetectorReadFault", 21, "RF detector read fault"},
        {TwAlarmDiagnostic::rfDlPowerAboveCalRange, "rfDlPowerAboveCalRange", 22,
         "RF downlink power above calibrated range"},
        {TwAlarmDiagnostic::rfDlPowerLimiterApplied, "rfDlPowerLimiterApplied", 23,
         "RF downlink power limiter applied"},
        {TwAlarmDiagnostic::rfUlPowerAboveCalRange, "rfUlPowerAboveCalRange", 24,
         "RF uplink power above calibrated range"},
        {TwAlarmDiagnostic::rfUlPowerLimiterApplied, "rfUlPowerLimiterApplied", 25, "RF uplink power limiter applied"},
        {TwAlarmDiagnostic::lineCurrentOutsideCalRange, "lineCurrentOutsideCalRange", 26,
         "Line current outside calibrated range"},
        {TwAlarmDiagnostic::lineCurrentTooHigh, "lineCurrentTooHigh", 27, "Line current too high"},
        {TwAlarmDiagnostic::rfOverCurrentFault, "rfOverCurrentFault", 30, "RF over current fault"},
        {TwAlarmDiagnostic::rfDlRailUnderCurrentFault, "rfDlRailUnderCurrentFault", 31,
         "RF downlink rail under current fault"},
        {TwAlarmDiagnostic::rfUlRailUnderCurrentFault, "rfUlRailUnderCurrentFault", 32,
         "RF uplink rail under current fault"},
        {TwAlarmDiagnostic::lnaDlVoltageFault, "lnaDlVoltageFault", 33, "LNA downlink voltage fault"},
        {TwAlarmDiagnostic::lnaUlVoltageFault, "lnaUlVoltageFault", 34, "LNA uplink voltage fault"},
        {TwAlarmDiagnostic::paDlVoltageFault, "paDlVoltageFault", 35, "PA downlink voltage fault"},
        {TwAlarmDiagnostic::paUlVoltageFault, "paUlVoltageFault", 36, "PA uplink voltage fault"},
        {TwAlarmDiagnostic::majorSmpsVoltageFault, "majorSmpsVoltageFault", 37, "Major SMPS voltage fault"},
        {TwAlarmDiagnostic::minorSmpsVoltageFault, "minorSmpsVoltageFault", 38, "Minor SMPS voltage fault"},
        {TwAlarmDiagnostic::voltageFault5V, "voltageFault5V", 39, "5V voltage fault"},
        {TwAlarmDiagnostic::cpuVoltageFault, "cpuVoltageFault", 40, "CPU voltage fault"},
        {TwAlarmDiagnostic::radioVoltageFault, "radioVoltageFault", 41, "Radio voltage fault"},
        {TwAlarmDiagnostic::humidityTooHigh, "humidityTooHigh", 42, "Humidity too high"},
        {TwAlarmDiagnostic::tempTooHigh, "tempTooHigh", 43, "Temperature too high"},
        {TwAlarmDiagnostic::tempTooLow, "tempTooLow", 44, "Temperature too low"},
        {TwAlarmDiagnostic::networkScanFailed, "networkScanFailed", 45, "Network scan failed"},
        {TwAlarmDiagnostic::networkSyncAcquired, "networkSyncAcquired", 46, "Network sync acquired"},
        {TwAlarmDiagnostic::networkSyncLost, "networkSyncLost", 47, "Network sync lost"},
        {TwAlarmDiagnostic::coordinatorNotRecognised, "coordinatorNotRecognised", 48, "Coordinator not recognised"},
        {TwAlarmDiagnostic::tooManyCoordinators, "tooManyCoordinators", 49, "Too many coordinators"},
        {TwAlarmDiagnostic::calDecodingError, "calDecodingError", 50, "Calibration decoding error"},
        {TwAlarmDiagnostic::calNotFoundDlGain, "calNotFoundDlGain", 51, "Downlink gain not calibrated"},
        {TwAlarmDiagnostic::calNotFoundDlRadioTxPwr, "calNotFoundDlRadioTxPwr", 52,
         "Downlink radio TX power not calibrated"},
        {TwAlarmDiagnostic::calNotFoundDlRfPwrDet, "calNotFoundDlRfPwrDet", 53,
         "Downlink RF power detector not calibrated"},
        {TwAlarmDiagnostic::calNotFoundDlRssiOffset, "calNotFoundDlRssiOffset", 54,
         "Downlink RSSI offset not calibrated"},
        {TwAlarmDiagnostic::calNotFoundUlGain, "calNotFoundUlGain", 55, "Uplink gain not calibrated"},
        {TwAlarmDiagnostic::calNotFoundUlRadioTxPwr, "calNotFoundUlRadioTxPwr", 56,
         "Uplink radio TX power not calibrated"},
        {TwAlarmDiagnostic::calNotFoundUlRfPwrDet, "calNotFoundUlRfPwrDet", 57,
         "Uplink RF power detector not calibrated"},
        {TwAlarmDiagnostic::calNotFoundUlRssiOffset, "calNotFoundUlRssiOffset", 58,
         "Uplink RSSI offset not calibrated"},
        {TwAlarmDiagnostic::calNotFoundDlPathLoss, "calNotFoundDlPathLoss", 59, "Downlink path loss not calibrated"},
        {TwAlarmDiagnostic::poeUndervoltage, "poeUndervoltage", 60, "PoE undervoltage"},
        {TwAlarmDiagnostic::bleFwVerUnsupported, "bleFwVerUnsupported", 70, "BLE firmware version unsupported"},
        {TwAlarmDiagnostic::bleHwRevUnsupported, "bleHwRevUnsupported", 71, "BLE hardware revision unsupported"},
        {TwAlarmDiagnostic::bleAdvIntervalOutOfRange, "bleAdvIntervalOutOfRange", 72,
         "BLE advertising interval out of range"},
        {TwAlarmDiagnostic::bleAdvEncodingFailed, "bleAdvEncodingFailed", 73, "BLE advertising encoding failed"},
        {TwAlarmDiagnostic::bleBeaconIntervalOutOfRange, "bleBeaconIntervalOutOfRange", 74,
         "BLE beacon interval out of range"},
        {TwAlarmDiagnostic::bleBeaconEncodingFailed, "bleBeaconEncodingFailed", 75, "BLE beacon encoding failed"},
        {TwAlarmDiagnostic::bleUnknownConfigFailure, "bleUnknownConfigFailure", 76,
         "BLE unknown configuration failure"},
        {TwAlarmDiagnostic::bleCalNotFound, "bleCalNotFound", 77, "BLE not calibrated"},
        {TwAlarmDiagnostic::mainPowerSourceNotPresent, "mainPowerSourceNotPresent", 80,
         "Main power source not present"},
        {TwAlarmDiagnostic::unknown, "unknown", 999, "Unknown"},
    };
};

// The position of the gain-control mode switch.
enum class TwGainCtrlSwPosEnum { unknown, manual, pilot, auto_ };
// The trailing underscore of auto_ avoids the C++ keyword; the name string is plain "auto". This
// enum describes the switch, while TwGainCtrlAlgorithmEnum describes what actually runs, so the
// two can hold different values at the same time.
template <>
struct EnumTable<TwGainCtrlSwPosEnum>
{
    static constexpr const char *typeName = "TwGainCtrlSwPosEnum";
    static constexpr std::optional<TwGainCtrlSwPosEnum> fallback = TwGainCtrlSwPosEnum::unknown;
    static constexpr const char *failText = "";
    static constexpr EnumEntry<TwGainCtrlSwPosEnum> entries[] = {
        {TwGainCtrlSwPosEnum::unknown, "unknown", 0, "Unknown"},
        {TwGainCtrlSwPosEnum::manual, "manual", 1, "Manual"},
        {TwGainCtrlSwPosEnum::pilot, "pilot", 2, "Pilot"},
        {TwGainCtrlSwPosEnum::auto_, "auto", 3, "Auto"},
    };
};

// The gain-control algorithm in force.
enum class TwGainCtrlAlgorithmEnum { unknown, manual, pilot, auto_, shutdown };
// Codes 0 to 3 mean the same as in TwGainCtrlSwPosEnum, but shutdown, code 4, has no switch
// position. The types are distinct, so comparing switch and algorithm needs an explicit mapping,
// and that mapping has to decide what to do with shutdown.
template <>
struct EnumTable<TwGainCtrlAlgorithmEnum>
{
    static constexpr const char *typeName = "TwGainCtrlAlgorithmEnum";
    static constexpr std::optional<TwGainCtrlAlgorithmEnum> fallback = TwGainCtrlAlgorithmEnum::unknown;
    static constexpr const char *failText = "";
    static constexpr EnumEntry<TwGainCtrlAlgorithmEnum> entries[] = {
        {TwGainCtrlAlgorithmEnum::unknown, "unknown", 0, "Unknown"},
        {TwGainCtrlAlgorithmEnum::manual, "manual", 1, "Manual"},
        {TwGainCtrlAlgorithmEnum::pilot, "pilot", 2, "Pilot"},
        {TwGainCtrlAlgorithmEnum::auto_, "auto", 3, "Auto"},
        {TwGainCtrlAlgorithmEnum::shutdown, "shutdown", 4, "Shutdown"},
    };
};

// The state of the automatic gain control. The texts are the unit's own, trailing space of "Locked " included.
enum class TwGainCtrlAgcStateEnum {
    // Shown as "-", unlike most unknown values, whose text is "Unknown".
    unknown,
    scanForBeacon,
    // Shares the text "Beacon problem" with beaconRssiTooLow. The screen does not separate the
    // two; only the value, name or code does.
    beaconRssiUnknown,
    beaconRssiTooLow,
    // The text, "not found", has no subject and starts in lower case, so it reads properly only
    // after a label that names the signal.
    signalMissing,
    filterNotReady,
    upstreamTopologyChange,
    tuning,
    // Its text differs from that of lockedAndSaved by the trailing space alone. Trimming the texts
    // makes the two states look identical, so tell them apart by value: 8 is locked, 9 is locked
    // and saved.
    locked,
    lockedAndSaved,
    upperGainLimitReached,
    lowerGainLimitReached
};
// Texts are not unique in this table, so a value cannot be recovered from its text. The names and
// the codes 0 to 11 are unique and can serve as keys.
template <>
struct EnumTable<TwGainCtrlAgcStateEnum>
{
    static constexpr const char *typeName = "TwGainCtrlAgcStateEnum";
    static constexpr std::optional<TwGainCtrlAgcStateEnum> fallback = TwGainCtrlAgcStateEnum::unknown;
    static constexpr const char *failText = "";
    static constexpr EnumEntry<TwGainCtrlAgcStateEnum> entries[] = {
        {TwGainCtrlAgcStateEnum::unknown, "unknown", 0, "-"},
        {TwGainCtrlAgcStateEnum::scanForBeacon, "scanForBeacon", 1, "Searching for PXC"},
        {TwGainCtrlAgcStateEnum::beaconRssiUnknown, "beaconRssiUnknown", 2, "Beacon problem"},
        {TwGainCtrlAgcStateEnum::beaconRssiTooLow, "beaconRssiTooLow", 3, "Beacon problem"},
        {TwGainCtrlAgcStateEnum::signalMissing, "signalMissing", 4, "not found"},
        {TwGainCtrlAgcStateEnum::filterNotReady, "filterNotReady", 5, "Filtering"},
        {TwGainCtrlAgcStateEnum::upstreamTopologyChange, "upstreamTopologyChange", 6, "Assessing"},
        {TwGainCtrlAgcStateEnum::tuning, "tuning", 7, "Tuning"},
        {TwGainCtrlAgcStateEnum::locked, "locked", 8, "Locked "},
        {TwGainCtrlAgcStateEnum::lockedAndSaved, "lockedAndSaved", 9, "Locked"},
        {TwGainCtrlAgcStateEnum::upperGainLimitReached, "upperGainLimitReached", 10, "Upper gain limit"},
        {TwGainCtrlAgcStateEnum::lowerGainLimitReached, "lowerGainLimitReached", 11, "Lower gain limit"},
    };
};

// Where the last RF power sample lay against the detector's calibrated range.
enum class TwRfPowerLastSampleStateEnum { unknown, inRange, outOfRangeLow, outOfRangeHigh };
// A sample outside the range is split by side, so a check for any out-of-range sample must accept
// both code 2 and code 3; testing for "not inRange" would also catch unknown.
template <>
struct EnumTable<TwRfPowerLastSampleStateEnum>
{
    static constexpr const char *typeName = "TwRfPowerLastSampleStateEnum";
    static constexpr std::optional<TwRfPowerLastSampleStateEnum> fallback = TwRfPowerLastSampleStateEnum::unknown;
    static constexpr const char *failText = "";
    static constexpr EnumEntry<TwRfPowerLastSampleStateEnum> entries[] = {
        {TwRfPowerLastSampleStateEnum::unknown, "unknown", 0, "Unknown"},
        {TwRfPowerLastSampleStateEnum::inRange, "inRange", 1, "In range"},
        {TwRfPowerLastSampleStateEnum::outOfRangeLow, "outOfRangeLow", 2, "Out of range (low)"},
        {TwRfPowerLastSampleStateEnum::outOfRangeHigh, "outOfRangeHigh", 3, "Out of Range (high)"},
    };
};

// Which BLE advertisement formats the BLE module reports.
enum class TwBleTagReadingMode { tagReadOff, ibeacon, eddystone, ibeaconAndEddystone };
// The codes combine like bits: 1 is iBeacon, 2 is Eddystone and 3 is 1 | 2, both. To ask whether
// iBeacon is reported, accept ibeacon and ibeaconAndEddystone, not just the first.
template <>
struct EnumTable<TwBleTagReadingMode>
{
    static constexpr const char *typeName = "TwBleTagReadingMode";
    // Code 0 is a real setting, reading switched off, so it cannot double as a mark for an
    // unrecognized mode.
    static constexpr std::optional<TwBleTagReadingMode> fallback = std::nullopt;
    static constexpr const char *failText = "Invalid tag reading mode";
    static constexpr EnumEntry<TwBleTagReadingMode> entries[] = {
        {TwBleTagReadingMode::tagReadOff, "tagReadOff", 0, "Tag read off"},
        {TwBleTagReadingMode::ibeacon, "ibeacon", 1, "iBeacon Only"},
        {TwBleTagReadingMode::eddystone, "eddystone", 2, "Eddystone Only"},
        {TwBleTagReadingMode::ibeaconAndEddystone, "ibeaconAndEddystone", 3, "iBeacon and Eddystone"},
    };
};

// The transmit power of the unit's beacon; the code is the power in dBm.
enum class TwBleTagTxPower { txPwr0Dbm, txPwrNeg5Dbm, txPwrNeg10Dbm, txPwrNeg15Dbm, txPwrNeg20Dbm, txPwrNeg25Dbm };
// The codes are zero or negative, so the raw value must be read as signed. The byte for -5 read as
// unsigned is 251, which has no row. The code is the ordinal times -5: txPwrNeg15Dbm is ordinal 3
// and code -15.
template <>
struct EnumTable<TwBleTagTxPower>
{
    static constexpr const char *typeName = "TwBleTagTxPower";
    // Only steps of 5 dBm have a row. A value between them, such as -7, is not rounded to a
    // neighbour by this table, and no substitute is named for it.
    static constexpr std::optional<TwBleTagTxPower> fallback = std::nullopt;
    static constexpr const char *failText = "";
    static constexpr EnumEntry<TwBleTagTxPower> entries[] = {
        {TwBleTagTxPower::txPwr0Dbm, "txPwr0Dbm", 0, "0 dBm"},
        {TwBleTagTxPower::txPwrNeg5Dbm, "txPwrNeg5Dbm", -5, "-5 dBm"},
        {TwBleTagTxPower::txPwrNeg10Dbm, "txPwrNeg10Dbm", -10, "-10 dBm"},
        {TwBleTagTxPower::txPwrNeg15Dbm, "txPwrNeg15Dbm", -15, "-15 dBm"},
        {TwBleTagTxPower::txPwrNeg20Dbm, "txPwrNeg20Dbm", -20, "-20 dBm"},
        {TwBleTagTxPower::txPwrNeg25Dbm, "txPwrNeg25Dbm", -25, "-25 dBm"},
    };
};

// Workspace screens that code can jump to; the code is the tab index.
enum class NetappScreenId { overview, alarms, maintenance, firmware };
// The codes depend on the order of the workspace tabs: inserting or moving a tab before one of
// these screens means updating its code here, or a jump lands on the wrong screen. Indexes 1 to 3
// and 5 to 7 have no row, so this is not a full list of tabs.
template <>
struct EnumTable<NetappScreenId>
{
    static constexpr const char *typeName = "NetappScreenId";
    static constexpr std::optional<NetappScreenId> fallback = std::nullopt;
    static constexpr const char *failText = "";
    static constexpr EnumEntry<NetappScreenId> entries[] = {
        {NetappScreenId::overview, "overview", 0, "Overview"},
        {NetappScreenId::alarms, "alarms", 4, "Alarms"},
        {NetappScreenId::maintenance, "maintenance", 8, "Maintenance"},
        {NetappScreenId::firmware, "firmware", 9, "Firmware"},
    };
};

// The family code, with code 2 also meaning tk2Sv2.
TwProductFamilyEnum decodeProductFamily(int code);

// Every option whose code shares a bit with the low three bits of mask, in declaration order.
std::vector<TwFittedOptions> fittedOptionsFromMask(int mask);
