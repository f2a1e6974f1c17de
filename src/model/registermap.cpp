/*
 * Translates between 16-bit register words and the DeviceState model. Each decoder takes the words
 * of one block and fills its part of the state, while RegisterWrites builds the requests for the
 * opposite direction. A decoder compares the word count with its block's size first, and the
 * indexing that follows relies on that check alone. Where a decoder uses Block, it can name
 * registers by number instead of by offset into the words. Layouts that are both read and written
 * must be changed on both sides together.
 */
#include "registermap.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>

namespace Reg {

// Takes two characters from a word, high byte first, and gives each byte the character of the same
// code. 0x4142 yields "AB", and so do 0x4100 and 0x4200 in a row, since the zeros are dropped.
QString text(RegisterWords words)
{
    QString out;
    out.reserve(static_cast<qsizetype>(words.size() * 2));
    for (quint16 w : words) {
        for (int b : {w >> 8, w & 0xFF}) {
            // A zero byte pads or ends a field wherever it stands; it is never a character.
            if (b != 0)
                out.append(QChar(static_cast<char16_t>(b)));
        }
    }
    return out;
}

// Keeps zero bytes, unlike text(), so the result is exactly twice as long as the input and
// positions stay meaningful.
std::vector<int> bytes(RegisterWords words)
{
    std::vector<int> out;
    out.reserve(words.size() * 2);
    for (quint16 w : words) {
        out.push_back(w >> 8);
        out.push_back(w & 0xFF);
    }
    return out;
}

} // namespace Reg

namespace {

// The match must be exact: a block that is too long is refused just like one that is too short.
void checkCount(RegisterWords words, std::size_t expected)
{
    if (words.size() != expected)
        throw DecodeError(QStringLiteral("Register block of %1 words, %2 expected").arg(words.size()).arg(expected));
}

void checkCount(RegisterWords words, const RegisterBlock &block)
{
    checkCount(words, block.count);
}

// The words must hold at least N bytes, because values is indexed without a check; three words
// serve an array of up to six elements. Surplus bytes are ignored.
template <std::size_t N>
void fillBytes(std::array<Opt<int>, N> &target, RegisterWords words)
{
    const std::vector<int> values = Reg::bytes(words);
    for (std::size_t i = 0; i < N; ++i)
        target[i] = values[i];
}

// Registers addressed by their number within a block that starts at `first`.
struct Block
{
    RegisterWords words;
    int first;

    // There is no range check, so reg must lie inside the block. If first is 100, register 113 is
    // words[13].
    quint16 operator[](int reg) const { return words[static_cast<std::size_t>(reg - first)]; }
    RegisterWords run(int reg, std::size_t count) const
    {
        return words.subspan(static_cast<std::size_t>(reg - first), count);
    }
};

// Decodes one port from one byte of the word; shift is 8 for the high byte and 0 for the low one.
// A byte of 0xC2 means present, link up, third flag clear and speed code 2. Bits 3 and 4 of the
// byte are not looked at.
void decodePort(quint16 word, int shift, SwitchPort &port)
{
    port.present = Reg::bit(word, shift + 7);
    port.linkUp = Reg::bit(word, shift + 6);
    port.thirdFlag = Reg::bit(word, shift + 5);
    port.speed = decodeEnum<TwEthSpeed>(Reg::bits(word, shift, shift + 2));
}

// Tenths of a unit as one word, truncated toward zero. Validated settings arrive here;
// saturating keeps a stray value from overflowing the conversion.
quint16 tenthsWord(double value)
{
    double tenths = std::trunc(value * 10.0);
    // NaN has to go before the clamp: it compares false with both limits, would pass through
    // unchanged, and has no defined conversion to int.
    if (std::isnan(tenths))
        tenths = 0;
    tenths = std::clamp(tenths, -32768.0, 32767.0);
    // The step through int turns negative values into two's complement: -12.5 becomes -125 and
    // then 0xFF83. Converting a negative double straight to an unsigned type would be undefined.
    return static_cast<quint16>(static_cast<int>(tenths));
}

RegisterWriteRequest oneWord(quint16 address, quint16 word)
{
    return RegisterWriteRequest{address, {word}};
}

} // namespace

// decodeIdentity() accepts exactly this many words for the same kind of read, so the two must be
// used with the same argument.
int identityWordCount(IdentityRead read)
{
    switch (read) {
    case IdentityRead::full:
        return kIdentityFullCount;
    case IdentityRead::compact:
        return RegisterBlocks::identityCompact.count;
    case IdentityRead::tail:
        return RegisterBlocks::identityTail.count;
    }
    return 0;
}

void decodeIdentity(RegisterWords words, IdentityRead read, DeviceState &state)
{
    checkCount(words, static_cast<std::size_t>(identityWordCount(read)));
    // The tail read begins at its own start register and the other two at register 0. With that
    // offset taken out here, the register numbers below hold for all three kinds.
    const Block r{words, read == IdentityRead::tail ? RegisterBlocks::identityTail.start : 0};
    DeviceIdentity &id = state.unit.identity;

    if (read != IdentityRead::tail) {
        // Checked before anything is written: an unknown family fails the whole read.
        const TwProductFamilyEnum family = decodeProductFamily(r[2]);
        if (family == TwProductFamilyEnum::unknown)
            throw DecodeError("");
        state.family = family;
        // Ten words give at most 20 characters and five give at most 10. A tail read leaves the
        // family and both numbers as they were.
        id.partNumber = Reg::text(r.run(3, 10));
        id.serialNumber = Reg::text(r.run(13, 5));
    }

    const std::vector<int> uniqueId = Reg::bytes(r.run(18, 3));
    id.uniqueId.assign(uniqueId.begin(), uniqueId.end());
    // Register 21 packs three fields: PCB revision in bits 8 to 12, product revision in bits 3 to
    // 7 and the options mask in bits 0 to 2. The product revision is taken from a full read only.
    id.pcbRevision = decodeEnum<TwBrdRev>(Reg::bits(r[21], 8, 12));
    if (read == IdentityRead::full)
        id.productRevision = decodeEnum<TwBrdRev>(Reg::bits(r[21], 3, 7));
    id.fittedOptions = fittedOptionsFromMask(Reg::bits(r[21], 0, 2));
    id.firmwareVersion = Reg::text(r.run(22, 5));
    id.auxBoardRevision = decodeEnum<TwBrdRev>(Reg::bits(r[27], 8, 12));
    id.auxBoardType = decodeEnum<TwAuxBrdType>(Reg::bits(r[27], 0, 4));
    id.mainPowerSource = decodeEnum<TwMainPowerSource>(r[28]);

    // After a shorter read the counts, temperature, humidity and uptime keep their earlier values.
    if (read != IdentityRead::full)
        return;
    TaskMemory &memory = state.unit.taskMemory;
    // Register 30 fills slot 0 and registers 35 to 42 fill slots 1 to 8; the four registers
    // between them hold temperature, humidity and the two halves of the uptime.
    memory.counts[0] = r[30];
    state.unit.environment.temperature = Reg::s15OrNa(r[31], 10);
    state.unit.environment.humidity = Reg::s15OrNa(r[32], 10);
    state.unit.uptime = Reg::u32(r[33], r[34]);
    for (int i = 0; i < 8; ++i)
        memory.counts[static_cast<std::size_t>(1 + i)] = r[35 + i];
}

void decodeAlarms(RegisterWords words, DeviceState &state)
{
    checkCount(words, RegisterBlocks::alarms);
    AlarmSummary &alarms = state.unit.alarms;
    const quint16 summary = words[0];
    alarms.criticalPresent = Reg::bit(summary, 15);
    alarms.majorPresent = Reg::bit(summary, 14);
    alarms.minorPresent = Reg::bit(summary, 13);
    for (std::size_t i = 0; i < alarms.entries.size(); ++i) {
        // The active flags start at bit 0 and the three severity flags take bits 13 to 15, which
        // leaves room for 13 entries at most.
        alarms.active[i] = Reg::bit(summary, static_cast<int>(i));
        // Each entry takes two words after the summary, so entry 3 is read from words 7 and 8.
        const quint16 kind = words[1 + 2 * i];
        const quint16 age = words[2 + 2 * i];
        AlarmEntry &entry = alarms.entries[i];
        // A kind word of 0x4512 splits into severity 1, type 5 and diagnostic code 18.
        entry.severity = decodeEnum<TwAlarmSeverity>(Reg::bits(kind, 14, 15));
        entry.type = decodeEnum<TwAlarmType>(Reg::bits(kind, 8, 13));
        entry.diagnosticCode = Reg::bits(kind, 0, 7);
        // The unit counts in steps of 10 s and stops at its maximum.
        entry.age = qint64(age) * 10;
        // Only 0xFFFF passes this test. The age is then 655350 s and has to be read as "at least
        // that long".
        entry.ageSaturated = age > 0xFFFE;
    }
}

void decodeRails(RegisterWords words, DeviceState &state)
{
    checkCount(words, RegisterBlocks::rails);
    const Block r{words, RegisterBlocks::rails.start};
    SupplyRails &rails = state.unit.rails;
    rails.lineVoltage = Reg::s15OrNa(r[100], 100);
    rails.radioVoltage = Reg::s15OrNa(r[101], 100);
    rails.mcuVoltage = Reg::s15OrNa(r[102], 100);
    rails.downlinkLnaVoltage = Reg::s15OrNa(r[103], 100);
    rails.downlinkPaVoltage = Reg::s15OrNa(r[104], 100);
    rails.uplinkLnaVoltage = Reg::s15OrNa(r[105], 100);
    rails.uplinkPaVoltage = Reg::s15OrNa(r[106], 100);
    rails.minorSmpsVoltage = Reg::s15OrNa(r[107], 100);
    rails.majorSmpsVoltage = Reg::s15OrNa(r[108], 100);
    // Currents are read with 1000 where voltages and powers use 100. Registers 109 to 112, 114,
    // 118 and 119 are not decoded.
    rails.supplyCurrent = Reg::s15OrNa(r[113], 1000);
    rails.downlinkSubsystemCurrent = Reg::s15OrNa(r[115], 1000);
    rails.uplinkSubsystemCurrent = Reg::s15OrNa(r[116], 1000);
    rails.passCurrent = Reg::s15OrNa(r[117], 1000);
    rails.downlinkPower = Reg::s15OrNa(r[120], 100);
    rails.uplinkPower = Reg::s15OrNa(r[121], 100);
}

void decodeVhfFrequencies(RegisterWords words, DeviceState &state)
{
    checkCount(words, RegisterBlocks::vhfFrequencies);
    VhfNetwork &vhf = state.network.vhf;
    // Frequencies are counted in steps of the 12.5 kHz channel raster.
    vhf.downlinkBaseFrequency = words[0] * 12500.0;
    // The result is in hertz: a word of 11600 gives 145000000.
    vhf.uplinkBaseFrequency = words[1] * 12500.0;
    vhf.downlinkChannel = Reg::u16(words[2]);
    vhf.uplinkChannel = Reg::u16(words[3]);
}

void decodeVhfStatus(RegisterWords words, DeviceState &state)
{
    checkCount(words, RegisterBlocks::vhfStatus);
    VhfNetwork &vhf = state.network.vhf;
    vhf.connected = Reg::bit(words[0], 15);
    vhf.networkState = decodeEnum<TwNbNetworkState>(Reg::bits(words[0], 0, 3));
    vhf.beaconInputLevel = Reg::s15OrNa(words[1], 10);
    // Words 2 and 3 of this block are not decoded.
    vhf.txPowerMinimum = Reg::s15(words[4], 10);
    vhf.txPowerMaximum = Reg::s15(words[5], 10);
}

void decodeVhfSettings(RegisterWords words, DeviceState &state)
{
    checkCount(words, RegisterBlocks::vhfSettings);
    // Not kept, but a size the unit cannot have fails the read before anything changes.
    decodeEnum<TwScanChannelList>(Reg::bits(words[0], 12, 15));
    VhfNetwork &vhf = state.network.vhf;
    vhf.txPower = Reg::s15(words[1], 10);
    // writePilot() builds this same word, with the enable flag in bit 15 and the channel in the
    // low 12 bits.
    vhf.pilotEnabled = Reg::bit(words[2], 15);
    vhf.pilotChannel = Reg::bits(words[2], 0, 11);
}

void decodeBleModule(RegisterWords words, DeviceState &state)
{
    checkCount(words, RegisterBlocks::bleModule);
    state.network.ble.blePresent = Reg::bit(words[0], 15);
}

void decodeEocInterface(RegisterWords words, EocInterface &eoc)
{
    // Both interfaces are checked against the size of the first block, so the second must keep the
    // same length and layout.
    checkCount(words, RegisterBlocks::eocInterface1);
    // Starting at 0 makes the numbers below offsets within the interface's own block, which lets
    // one body serve both interfaces.
    const Block r{words, 0};
    fillBytes(eoc.macAddress, r.run(0, 3));
    eoc.firmwareVersion = Reg::text(r.run(3, 5));
    fillBytes(eoc.ipAddress, r.run(8, 2));
    eoc.prefixLength = Reg::u16(r[10]);
    fillBytes(eoc.gateway, r.run(11, 2));
    eoc.enabled = Reg::bit(r[13], 15);
    eoc.bandplan = decodeEnum<TwEocBandplan>(Reg::bits(r[13], 12, 14));
    eoc.rxSpeed = Reg::u16(r[14]);
    eoc.txSpeed = Reg::u16(r[15]);
}

void decodeEocInterface1(RegisterWords words, DeviceState &state)
{
    decodeEocInterface(words, state.network.ethernet.eoc1);
}

void decodeEocInterface2(RegisterWords words, DeviceState &state)
{
    decodeEocInterface(words, state.network.ethernet.eoc2);
}

void decodeSwitchPorts(RegisterWords words, DeviceState &state)
{
    checkCount(words, RegisterBlocks::switchPorts);
    EthernetSwitch &sw = state.network.ethernet.ethSwitch;
    sw.ethernetPresent = Reg::bit(words[0], 15);
    sw.passThroughEnabled = Reg::bit(words[0], 14);
    sw.vlansEnabled = Reg::bit(words[0], 13);
    // Two ports per word: the even port in the high byte, the odd one in the low byte.
    for (std::size_t p = 0; p < sw.ports.size(); ++p)
        decodePort(words[1 + p / 2], p % 2 == 0 ? 8 : 0, sw.ports[p]);
    // The PoE words begin at index 3, so the port words before them are 1 and 2, enough for four
    // ports. More ports would run into the PoE data.
    for (std::size_t k = 0; k < sw.poe.size(); ++k) {
        const quint16 w = words[3 + k];
        sw.poe[k].poeEnabled = Reg::bit(w, 15);
        sw.poe[k].detection = decodeEnum<TwPoeDetection>(Reg::bits(w, 11, 14));
        // The low 11 bits count hundredths: 1540 becomes 15.4, and the field ends at 20.47.
        sw.poe[k].powerOut = Reg::bits(w, 0, 10) / 100.0;
    }
}

void decodeGainStatus(RegisterWords words, DeviceState &state)
{
    checkCount(words, RegisterBlocks::gainStatus);
    GainControl &gain = state.amplifier.gainControl;
    gain.switchPosition = decodeEnum<TwGainCtrlSwPosEnum>(Reg::bits(words[0], 12, 15));
    gain.algorithm = decodeEnum<TwGainCtrlAlgorithmEnum>(Reg::bits(words[0], 8, 11));
    gain.agcState = decodeEnum<TwGainCtrlAgcStateEnum>(Reg::bits(words[0], 0, 7));
    // The gain is stored even when its invalid flag is set, so a reader has to look at the flag
    // first, as gainHistoryValue() does.
    gain.downlink.invalid = Reg::bit(words[1], 15);
    gain.downlink.gain = Reg::s9(words[1], 10);
    gain.uplink.invalid = Reg::bit(words[2], 15);
    gain.uplink.gain = Reg::s9(words[2], 10);
    gain.rfPowerTarget = Reg::s15OrNa(words[3], 10);
    gain.beaconTarget = Reg::s15OrNa(words[4], 10);
}

void decodeRfPower(RegisterWords words, DeviceState &state)
{
    checkCount(words, RegisterBlocks::rfPower);
    const Block r{words, RegisterBlocks::rfPower.start};
    RfPower &rf = state.amplifier.rfPower;
    // Of this block only registers 270, 273, 276 and 279 are used: a sample state and a power for
    // the input, then the same pair for the output.
    rf.input.lastSampleState = decodeEnum<TwRfPowerLastSampleStateEnum>(r[270]);
    rf.input.power = Reg::s15OrNa(r[273], 10);
    rf.output.lastSampleState = decodeEnum<TwRfPowerLastSampleStateEnum>(r[276]);
    rf.output.power = Reg::s15OrNa(r[279], 10);
}

void decodeDeviceName(RegisterWords words, DeviceState &state)
{
    checkCount(words, RegisterBlocks::deviceName);
    // Registers 0 and 1 are commands and 2 the service-port mode; the name is 3-12.
    state.unit.identity.deviceName = Reg::text(words.subspan(3, 10));
}

void decodeBeaconSettings(RegisterWords words, DeviceState &state)
{
    checkCount(words, RegisterBlocks::beaconSettings);
    const Block r{words, RegisterBlocks::beaconSettings.start};
    // Not kept, but checked before anything changes.
    decodeEnum<TwBleTagReadingMode>(Reg::bits(r[42], 14, 15));
    BleModule &ble = state.network.ble;
    ble.beaconTxPower = Reg::s15(r[41]);
    // The layout matches writeBeaconAdvertising(): flag in bit 15, interval in the low 13 bits.
    ble.beacon.advertisingEnabled = Reg::bit(r[43], 15);
    ble.beacon.advertisingInterval = Reg::bits(r[43], 0, 12);
    ble.beacon.major = Reg::u16(r[44]);
    ble.beacon.minor = Reg::u16(r[45]);
    // Eight words supply the 16 bytes of the UUID, starting with the high byte of register 46.
    fillBytes(ble.beacon.uuid, r.run(46, 8));
}

void decodeGainSettings(RegisterWords words, DeviceState &state)
{
    checkCount(words, RegisterBlocks::gainSettings);
    const Block r{words, RegisterBlocks::gainSettings.start};
    // This is the register that writeGainFloor() sets, also in tenths.
    state.amplifier.gainControl.downlink.gainFloor = Reg::s15(r[61], 10);
}

void decodeRfThresholds(RegisterWords words, DeviceState &state)
{
    checkCount(words, RegisterBlocks::rfThresholds);
    RfPowerThresholds &t = state.amplifier.thresholds;
    t.t1 = Reg::s15(words[0], 10);
    t.t2 = Reg::s15(words[1], 10);
    t.t3 = Reg::s15(words[2], 10);
    t.t4 = Reg::s15(words[3], 10);
}

Opt<double> gainHistoryValue(const GainPath &path)
{
    // A flag that was never read counts as valid, and the gain may then still be absent itself. An
    // empty result fits the gap that HistoryRecord::Point describes.
    if (path.invalid.value_or(false))
        return std::nullopt;
    return path.gain;
}

namespace RegisterWrites {

RegisterWriteRequest rebootUnit()
{
    return oneWord(0, 1);
}

RegisterWriteRequest reloadDefaults(quint16 key)
{
    return oneWord(1, key);
}

// Packs the UTF-8 bytes two to a word, high byte first, starting at register 3. "ABC" becomes
// 0x4142, 0x4300 and eight zero words. The length is not limited here, so the caller must keep the
// name within 20 bytes to stay inside registers 3 to 12.
RegisterWriteRequest writeDeviceName(const QString &name)
{
    constexpr std::size_t kMinWords = 10;
    const QByteArray utf8 = name.toUtf8();
    RegisterWriteRequest request{3, {}};
    for (qsizetype i = 0; i < utf8.size(); i += 2) {
        const auto high = static_cast<quint8>(utf8[i]);
        const auto low = i + 1 < utf8.size() ? static_cast<quint8>(utf8[i + 1]) : quint8(0);
        request.values.push_back(static_cast<quint16>(high << 8 | low));
    }
    // The zero words overwrite what is left of a longer earlier name; without them its tail would
    // still be read back. An empty name therefore writes ten zeros.
    if (request.values.size() < kMinWords)
        request.values.resize(kMinWords, 0);
    return request;
}

RegisterWriteRequest writeVhfTxPower(double dBm)
{
    return oneWord(31, tenthsWord(dBm));
}

RegisterWriteRequest writePilot(bool enabled, int channel)
{
    // The mask keeps a large channel from spilling into the enable flag or bits 12 to 14: channel
    // 5 enabled gives 0x8005, while 4096 would come out as channel 0.
    return oneWord(32, static_cast<quint16>((enabled ? 0x8000 : 0) | (channel & 0x0FFF)));
}

RegisterWriteRequest writeBeaconTxPower(int dBm)
{
    // Whole dBm here, not tenths as for the VHF power; -4 is sent as 0xFFFC, matching the unscaled
    // read in decodeBeaconSettings().
    return oneWord(41, static_cast<quint16>(dBm));
}

RegisterWriteRequest writeBeaconAdvertising(bool enabled, int intervalMs)
{
    // An interval of 1000 with advertising on gives 0x83E8. Only 13 bits are kept, so values above
    // 8191 lose their upper part.
    return oneWord(43, static_cast<quint16>((enabled ? 0x8000 : 0) | (intervalMs & 0x1FFF)));
}

RegisterWriteRequest writeBeaconMajor(int major)
{
    // The cast keeps the low 16 bits, so the caller has to supply 0 to 65535; 65536 would be sent
    // as 0. The minor number below behaves the same way.
    return oneWord(44, static_cast<quint16>(major));
}

RegisterWriteRequest writeBeaconMinor(int minor)
{
    return oneWord(45, static_cast<quint16>(minor));
}

RegisterWriteRequest writeGainFloor(double dB)
{
    // tenthsWord() cuts off further decimals and does not round them, so a floor of 20.25 is sent
    // as 202.
    return oneWord(61, tenthsWord(dB));
}

} // namespace RegisterWrites
