/*
 * Checks the translation between 16-bit register words and DeviceState in both directions, working
 * on word lists alone with no connection to a unit. The low-level Reg readers come first, then the
 * table of register blocks, then the block decoders, and last the requests built by
 * RegisterWrites. Decoder tests build a block with textWords, put, identityWords and slice, decode
 * it into a fresh DeviceState and compare the fields. Several tests fill the state beforehand, to
 * tell a field that was overwritten or cleared from one that was left alone. Qt Test runs a slot
 * named with _data before its partner and repeats the partner for each row.
 */
#include "model/registermap.h"

#include <QTest>
#include <functional>

namespace {

using Words = std::vector<quint16>;

// The text as register words, two characters per word, high byte first, zero-padded.
Words textWords(const char *text, std::size_t count)
{
    // The caller picks count, and the loop indexes words[i / 2] without checking it, so count must
    // be at least half the text length rounded up: 13 characters need 7 words. Unused words stay
    // 0.
    Words words(count, 0);
    for (std::size_t i = 0; text[i] != 0; ++i) {
        // Going through unsigned char keeps a byte above 0x7F from being sign-extended, which
        // would set bits in the high half of the word.
        const auto b = static_cast<quint16>(static_cast<unsigned char>(text[i]));
        // An even index fills the high byte and an odd one the low byte: "SN" gives 0x5300, then
        // 0x5300 | 0x4E = 0x534E. A text of odd length leaves the last low byte 0.
        words[i / 2] |= (i % 2 == 0) ? quint16(b << 8) : b;
    }
    return words;
}

// Overwrites part of a block in place. Nothing is inserted and the block does not grow, so at plus
// the length of run must not exceed the size of words.
void put(Words &words, std::size_t at, const Words &run)
{
    std::copy(run.begin(), run.end(), words.begin() + static_cast<std::ptrdiff_t>(at));
}

// Input registers 0-43 of a quad-port unit.
Words identityWords()
{
    // The index equals the register number, because the identity block starts at register 0.
    // Registers not set below stay 0.
    Words w(44, 0);
    w[2] = 3; // tk2Sv2
    put(w, 3, textWords("MERLO-TK2-POE", 10));
    put(w, 13, textWords("SN123456", 5));
    put(w, 18, {0x0102, 0x0304, 0x05FF});
    // Three fields share this word: bits 8-12 hold 2 for b, bits 3-7 hold 3 for c and bits 0-2
    // hold the options mask. The bitFields test takes the same word apart.
    w[21] = 0x0219; // PCB b, product c, options mask 1
    // The bytes 32 2E 33 2E 34 spell "2.3.4", and the zeros after them are padding.
    put(w, 22, {0x322E, 0x332E, 0x3400, 0x0000, 0x0000});
    w[27] = 0x0302; // AUX board revision c, type eth1Eoc4Rj45
    w[28] = 1;      // main
    w[30] = 12345;
    w[31] = 0x00FA; // 25.0 °C
    w[32] = 0x7FFF; // humidity not available
    // The two words form one 32-bit uptime, high word first: 1 * 65536 + 2 = 65538.
    put(w, 33, {0x0001, 0x0002});
    // Registers 35 to 42 get the distinct values 100 to 107, so two swapped task counters would
    // show up in identityFull.
    for (int i = 0; i < 8; ++i)
        w[static_cast<std::size_t>(35 + i)] = static_cast<quint16>(100 + i);
    return w;
}

// Returns a copy, so a test can alter the part without touching the source. The range from .. from
// + count must lie inside words, since the iterators are not checked.
Words slice(const Words &words, std::size_t from, std::size_t count)
{
    return Words(words.begin() + static_cast<std::ptrdiff_t>(from),
                 words.begin() + static_cast<std::ptrdiff_t>(from + count));
}

using BlockDecoder = std::function<void(RegisterWords, DeviceState &)>;

} // namespace

// Each private slot is a test of its own with its own DeviceState, so the tests do not depend on
// the order in which they run.
class TestRegisterMap : public QObject
{
    Q_OBJECT
private slots:
    // The value is a 15-bit two's complement number whose sign is bit 14. For 0xFF9C, dropping bit
    // 15 leaves 0x7F9C = 32668, and 32668 - 32768 = -100. The rows 0x3FFF and 0x4000 are the two
    // ends of the range.
    void s15_data()
    {
        QTest::addColumn<int>("word");
        QTest::addColumn<int>("value");
        QTest::newRow("0xFF9C is -100, bit 15 ignored") << 0xFF9C << -100;
        QTest::newRow("0x3FFF is 16383") << 0x3FFF << 16383;
        QTest::newRow("0x7FFF is -1") << 0x7FFF << -1;
        QTest::newRow("0x4000 is -16384") << 0x4000 << -16384;
        QTest::newRow("0x8005 is 5") << 0x8005 << 5;
    }
    void s15()
    {
        QFETCH(int, word);
        QFETCH(int, value);
        QCOMPARE(Reg::s15(static_cast<quint16>(word)), value);
    }

    // The second argument is the divisor, here 10 for tenths. Read as a plain number, 0x7FFF would
    // be -1 and so -0.1, which is why it has to be caught before the conversion.
    void s15NotAvailable()
    {
        QCOMPARE(Reg::s15OrNa(0x7FFF, 10), Opt<double>());
        // Only the exact word means not available.
        QCOMPARE(Reg::s15OrNa(0xFFFF, 10), Opt<double>(-0.1));
        // 0x00FA is 250, which divided by 10 gives 25.0.
        QCOMPARE(Reg::s15OrNa(0x00FA, 10), Opt<double>(25.0));
    }

    // The value is a 9-bit two's complement number whose sign is bit 8, divided here by 10. For
    // 0x01F6 that is 502 - 512 = -10, so -1.0. The rows 0x00FF and 0x0100 are the largest and the
    // smallest value.
    void s9_data()
    {
        QTest::addColumn<int>("word");
        QTest::addColumn<double>("value");
        QTest::newRow("0x01F6 is -1.0") << 0x01F6 << -1.0;
        QTest::newRow("0x80FA is 25.0, flag ignored") << 0x80FA << 25.0;
        QTest::newRow("0x0100 is -25.6") << 0x0100 << -25.6;
        QTest::newRow("0x00FF is 25.5") << 0x00FF << 25.5;
        QTest::newRow("bits 9-14 ignored") << 0x7E05 << 0.5;
    }
    void s9()
    {
        QFETCH(int, word);
        QFETCH(double, value);
        QCOMPARE(Reg::s9(static_cast<quint16>(word), 10), value);
    }

    // The two numbers given to bits are the lowest and highest bit of the field, both included,
    // and the result is shifted down to start at bit 0.
    void bitFields()
    {
        QVERIFY(Reg::bit(0x8000, 15));
        QVERIFY(!Reg::bit(0x7FFF, 15));
        QCOMPARE(Reg::bits(0x0219, 8, 12), 2);
        QCOMPARE(Reg::bits(0x0219, 3, 7), 3);
        QCOMPARE(Reg::bits(0x0219, 0, 2), 1);
        // A field that reaches bit 15 is still unsigned: the result is 15, not -1.
        QCOMPARE(Reg::bits(0xF000, 12, 15), 15);
        QCOMPARE(Reg::u32(0x0001, 0x0002), qint64(65538));
        // The result is a qint64, so a value with the top bit set stays positive.
        QCOMPARE(Reg::u32(0xFFFF, 0xFFFF), qint64(4294967295));
    }

    // Zero bytes are skipped wherever they stand. 0x4100, 0x4200 are the bytes 41 00 42 00 and
    // give "AB", where a reader stopping at the first zero would return "A".
    void text_data()
    {
        QTest::addColumn<Words>("words");
        QTest::addColumn<QString>("text");
        QTest::newRow("version") << Words{0x322E, 0x332E, 0x3400, 0, 0} << "2.3.4";
        QTest::newRow("zero inside dropped, not an end") << Words{0x4100, 0x4200} << "AB";
        QTest::newRow("leading zero byte") << Words{0x0041} << "A";
        QTest::newRow("all zero") << Words{0, 0} << "";
        // Each byte becomes one character with that code, so 0xE9 alone is the accented letter and
        // 0x41 is the A after it.
        QTest::newRow("byte value is the character code") << Words{0xE941} << QStringLiteral("\u00E9A");
    }
    void text()
    {
        QFETCH(Words, words);
        QFETCH(QString, text);
        QCOMPARE(Reg::text(words), text);
    }

    // The high byte of each word comes first, and unlike in text the zero bytes are kept: 0xFF00
    // gives 255 and 0.
    void bytes() { QCOMPARE(Reg::bytes(Words{0x0102, 0xFF00}), (std::vector<int>{1, 2, 255, 0})); }

    // Pins the function code, first register and length of the blocks. Input and holding registers
    // are separate address spaces in Modbus, so identity and device name can both start at 0.
    void blockTable_data()
    {
        QTest::addColumn<RegisterBlock>("block");
        QTest::addColumn<ModbusFunctionCodeEnum>("function");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        const auto in = ModbusFunctionCodeEnum::readInputRegisters;
        const auto hold = ModbusFunctionCodeEnum::readHoldingRegisters;
        namespace B = RegisterBlocks;
        // The two halves cover registers 0-21 and 22-43 without gap or overlap. Joined, they give
        // the 44 words that IdentityRead::full expects.
        QTest::newRow("identity first half") << B::identityFirstHalf << in << 0 << 22;
        QTest::newRow("identity second half") << B::identitySecondHalf << in << 22 << 22;
        QTest::newRow("identity compact") << B::identityCompact << in << 0 << 29;
        // The tail covers registers 18 to 28 and so ends at the same register as the compact read,
        // which covers 0 to 28.
        QTest::newRow("identity tail") << B::identityTail << in << 18 << 11;
        QTest::newRow("alarms") << B::alarms << in << 50 << 21;
        QTest::newRow("rails") << B::rails << in << 100 << 22;
        QTest::newRow("VHF frequencies") << B::vhfFrequencies << in << 130 << 4;
        QTest::newRow("VHF status") << B::vhfStatus << in << 150 << 6;
        QTest::newRow("BLE module") << B::bleModule << in << 160 << 2;
        QTest::newRow("EoC 1") << B::eocInterface1 << in << 200 << 16;
        // Both interface blocks have 16 words, but the second starts 17 registers after the first.
        // Register 216 belongs to neither.
        QTest::newRow("EoC 2") << B::eocInterface2 << in << 217 << 16;
        QTest::newRow("switch and PoE") << B::switchPorts << in << 234 << 7;
        QTest::newRow("gain status") << B::gainStatus << in << 250 << 5;
        QTest::newRow("RF power") << B::rfPower << in << 270 << 12;
        QTest::newRow("device name") << B::deviceName << hold << 0 << 13;
        QTest::newRow("VHF settings") << B::vhfSettings << hold << 30 << 3;
        QTest::newRow("beacon settings") << B::beaconSettings << hold << 40 << 14;
        QTest::newRow("gain settings") << B::gainSettings << hold << 60 << 4;
        QTest::newRow("RF thresholds") << B::rfThresholds << hold << 70 << 4;
    }
    void blockTable()
    {
        QFETCH(RegisterBlock, block);
        QFETCH(ModbusFunctionCodeEnum, function);
        QFETCH(int, start);
        QFETCH(int, count);
        // Start and count are converted to int because QCOMPARE wants both sides to have the same
        // type.
        QCOMPARE(block.function, function);
        QCOMPARE(int(block.start), start);
        QCOMPARE(int(block.count), count);
    }

    // The counts repeat those of blockTable_data, apart from the full identity with 22 + 22 = 44.
    // A changed block length has to be changed in both tables and in its decoder.
    void wordCountMustMatch_data()
    {
        QTest::addColumn<BlockDecoder>("decoder");
        QTest::addColumn<int>("count");
        // decodeIdentity takes the kind of read as an extra argument. This wrapper binds it, so
        // that identity fits the same BlockDecoder signature as the other decoders. The kind is
        // captured by value because the parameter is gone once the wrapper returns.
        const auto identity = [](IdentityRead read) {
            return BlockDecoder([read](RegisterWords w, DeviceState &s) { decodeIdentity(w, read, s); });
        };
        QTest::newRow("identity full") << identity(IdentityRead::full) << 44;
        QTest::newRow("identity compact") << identity(IdentityRead::compact) << 29;
        QTest::newRow("identity tail") << identity(IdentityRead::tail) << 11;
        QTest::newRow("alarms") << BlockDecoder(decodeAlarms) << 21;
        QTest::newRow("rails") << BlockDecoder(decodeRails) << 22;
        QTest::newRow("VHF frequencies") << BlockDecoder(decodeVhfFrequencies) << 4;
        QTest::newRow("VHF status") << BlockDecoder(decodeVhfStatus) << 6;
        QTest::newRow("VHF settings") << BlockDecoder(decodeVhfSettings) << 3;
        QTest::newRow("BLE module") << BlockDecoder(decodeBleModule) << 2;
        QTest::newRow("EoC 1") << BlockDecoder(decodeEocInterface1) << 16;
        QTest::newRow("EoC 2") << BlockDecoder(decodeEocInterface2) << 16;
        QTest::newRow("switch and PoE") << BlockDecoder(decodeSwitchPorts) << 7;
        QTest::newRow("gain status") << BlockDecoder(decodeGainStatus) << 5;
        QTest::newRow("RF power") << BlockDecoder(decodeRfPower) << 12;
        QTest::newRow("device name") << BlockDecoder(decodeDeviceName) << 13;
        QTest::newRow("beacon settings") << BlockDecoder(decodeBeaconSettings) << 14;
        QTest::newRow("gain settings") << BlockDecoder(decodeGainSettings) << 4;
        QTest::newRow("RF thresholds") << BlockDecoder(decodeRfThresholds) << 4;
    }
    // An empty block, one word too few and one word too many must each throw DecodeError, so
    // surplus words are refused rather than ignored.
    void wordCountMustMatch()
    {
        QFETCH(BlockDecoder, decoder);
        QFETCH(int, count);
        DeviceState state;
        // Word 1 everywhere decodes in every block (family bda, scan list short).
        for (int n : {0, count - 1, count + 1})
            QVERIFY_THROWS_EXCEPTION(DecodeError, decoder(Words(static_cast<std::size_t>(n), 1), state));
        // With the exact count the call must return without an exception. The decoded values are
        // not looked at here.
        decoder(Words(static_cast<std::size_t>(count), 1), state);
    }

    void identityFull()
    {
        DeviceState state;
        decodeIdentity(identityWords(), IdentityRead::full, state);
        // The reference points into state, so it shows what the decoder wrote without copying the
        // identity.
        const DeviceIdentity &id = state.unit.identity;
        QCOMPARE(state.family, TwProductFamilyEnum::tk2Sv2);
        QCOMPARE(id.partNumber, Opt<QString>("MERLO-TK2-POE"));
        QCOMPARE(id.serialNumber, Opt<QString>("SN123456"));
        // Registers 18 to 20 hold two bytes each, high byte first: 0x05FF supplies the last two
        // values, 5 and 255.
        QCOMPARE(id.uniqueId, (std::vector<Opt<int>>{1, 2, 3, 4, 5, 255}));
        QCOMPARE(id.pcbRevision, TwBrdRev::b);
        QCOMPARE(id.productRevision, TwBrdRev::c);
        // The mask is 1, so bit 0 stands for poeCtrl.
        QCOMPARE(id.fittedOptions, std::vector<TwFittedOptions>{TwFittedOptions::poeCtrl});
        QCOMPARE(id.firmwareVersion, Opt<QString>("2.3.4"));
        QCOMPARE(id.auxBoardRevision, TwBrdRev::c);
        QCOMPARE(id.auxBoardType, TwAuxBrdType::eth1Eoc4Rj45);
        QCOMPARE(id.mainPowerSource, TwMainPowerSource::main);
        QCOMPARE(state.unit.environment.temperature, Opt<double>(25.0));
        // Register 32 holds 0x7FFF, so the humidity is empty rather than -0.1.
        QCOMPARE(state.unit.environment.humidity, Opt<double>());
        QCOMPARE(state.unit.uptime, Opt<qint64>(65538));
        const auto &memory = state.unit.taskMemory.counts;
        QCOMPARE(memory[0], Opt<qint64>(12345)); // HEAP
        // The counts from registers 35 to 42 go to indexes 1 to 8, because index 0 already holds
        // the one from register 30.
        for (int i = 0; i < 8; ++i)
            QCOMPARE(memory[static_cast<std::size_t>(1 + i)], Opt<qint64>(100 + i)); // APP .. POE
    }

    void identityCompactLeavesProductRevisionAndReadings()
    {
        DeviceState state;
        // The words hold c for the product revision, so z can only remain if the decoder leaves
        // the field alone. The uptime of 7 is a marker of the same kind.
        state.unit.identity.productRevision = TwBrdRev::z;
        state.unit.uptime = 7;
        // The compact read stops after register 28, so temperature, uptime and memory counts are
        // not in the words at all.
        decodeIdentity(slice(identityWords(), 0, 29), IdentityRead::compact, state);
        QCOMPARE(state.family, TwProductFamilyEnum::tk2Sv2);
        QCOMPARE(state.unit.identity.partNumber, Opt<QString>("MERLO-TK2-POE"));
        QCOMPARE(state.unit.identity.pcbRevision, TwBrdRev::b);
        QCOMPARE(state.unit.identity.mainPowerSource, TwMainPowerSource::main);
        // Register 21 is part of the compact read and supplies the PCB revision, yet its product
        // revision bits are left unused and z stays.
        QCOMPARE(state.unit.identity.productRevision, TwBrdRev::z);
        QCOMPARE(state.unit.uptime, Opt<qint64>(7));
        QCOMPARE(state.unit.taskMemory.counts[0], Opt<qint64>());
    }

    void identityTailDecodesRegisters18To28()
    {
        DeviceState state;
        // Family, part number and product revision are set beforehand to values that differ from
        // those in identityWords, so any of them being overwritten would show.
        state.family = TwProductFamilyEnum::bda;
        state.unit.identity.partNumber = QStringLiteral("kept");
        state.unit.identity.productRevision = TwBrdRev::z;
        Words tail = slice(identityWords(), 18, 11);
        // The tail starts at register 18, so a register's index is its number less 18, which puts
        // register 28 at word 10.
        tail[28 - 18] = 2; // usb
        decodeIdentity(tail, IdentityRead::tail, state);
        const DeviceIdentity &id = state.unit.identity;
        QCOMPARE(id.uniqueId, (std::vector<Opt<int>>{1, 2, 3, 4, 5, 255}));
        QCOMPARE(id.pcbRevision, TwBrdRev::b);
        QCOMPARE(id.fittedOptions, std::vector<TwFittedOptions>{TwFittedOptions::poeCtrl});
        QCOMPARE(id.firmwareVersion, Opt<QString>("2.3.4"));
        QCOMPARE(id.auxBoardType, TwAuxBrdType::eth1Eoc4Rj45);
        QCOMPARE(id.mainPowerSource, TwMainPowerSource::usb);
        // Family and part number sit in registers below 18, outside the tail, and must keep what
        // an earlier read stored.
        QCOMPARE(state.family, TwProductFamilyEnum::bda);
        QCOMPARE(id.partNumber, Opt<QString>("kept"));
        QCOMPARE(id.productRevision, TwBrdRev::z);
    }

    // Each decode builds the list of options anew. If it appended instead, options that the unit
    // no longer reports would stay in the list.
    void identityFittedOptionsAreReplaced()
    {
        DeviceState state;
        state.unit.identity.fittedOptions = {TwFittedOptions::poeCtrl, TwFittedOptions::vhfPass};
        Words words = identityWords();
        // 0x0204 has the mask 4 in bits 0-2, which is bit 2 alone. Both earlier options must go
        // and only eocRepeat be left.
        words[21] = 0x0204; // mask 4
        decodeIdentity(words, IdentityRead::full, state);
        QCOMPARE(state.unit.identity.fittedOptions, std::vector<TwFittedOptions>{TwFittedOptions::eocRepeat});
        // Mask 0 must give an empty list, here through the tail read, so that path replaces the
        // options too.
        words[21] = 0x0200;
        decodeIdentity(slice(words, 18, 11), IdentityRead::tail, state);
        QVERIFY(state.unit.identity.fittedOptions.empty());
    }

    // Codes 2 and 3 both map to tk2Sv2. The other identity tests use code 3.
    void identityFamilyCode2IsTk2Sv2()
    {
        DeviceState state;
        Words words = identityWords();
        words[2] = 2;
        decodeIdentity(words, IdentityRead::full, state);
        QCOMPARE(state.family, TwProductFamilyEnum::tk2Sv2);
    }

    // Register 2 holds the family code. The tail read has no rows here because it starts at
    // register 18 and carries no family code.
    void identityUnknownFamilyFailsAndChangesNothing_data()
    {
        QTest::addColumn<IdentityRead>("read");
        QTest::addColumn<int>("familyCode");
        QTest::newRow("full, code 7") << IdentityRead::full << 7;
        QTest::newRow("full, code 0") << IdentityRead::full << 0;
        QTest::newRow("compact, code 7") << IdentityRead::compact << 7;
    }
    void identityUnknownFamilyFailsAndChangesNothing()
    {
        QFETCH(IdentityRead, read);
        QFETCH(int, familyCode);
        DeviceState state;
        state.family = TwProductFamilyEnum::mx2;
        state.unit.identity.partNumber = QStringLiteral("before");
        Words words = identityWords();
        words[2] = static_cast<quint16>(familyCode);
        // The words are cut to the length the read expects, 44 or 29. Otherwise the compact row
        // would be refused for its length and the family code would go untested.
        words.resize(static_cast<std::size_t>(identityWordCount(read)));
        try {
            decodeIdentity(words, read, state);
            // QFAIL leaves the test when decodeIdentity returns normally. The exception is caught
            // by hand here so that its text can be compared.
            QFAIL("decoded");
        } catch (const DecodeError &error) {
            QCOMPARE(error.text(), QString());
        }
        QCOMPARE(state.family, TwProductFamilyEnum::mx2);
        QCOMPARE(state.unit.identity.partNumber, Opt<QString>("before"));
        // The words hold PCB revision b, so unknown shows that a refused block is not applied in
        // part either.
        QCOMPARE(state.unit.identity.pcbRevision, TwBrdRev::unknown);
    }

    // Word 0 is the summary and ten slots of two words follow, which makes 1 + 10 * 2 = 21. Slot i
    // starts at word 1 + 2 * i, so slot 9 is at word 19.
    void alarms()
    {
        Words w(21, 0);
        // 0xA205 has bits 15, 13, 9, 2 and 0 set. Bits 15, 14 and 13 are critical, major and
        // minor, and bits 0 to 9 are the slots.
        w[0] = 0xA205;                // critical and minor present; slots 0, 2, 9 active
        // The first word of a slot holds the severity in bits 14-15, the type in bits 8-13 and the
        // diagnostic code in the low byte. 0xD62D gives 3, 22 and 45.
        put(w, 1, {0xD62D, 0xFFFF});  // critical, AGC level fault, diagnostic 45; age saturated
        put(w, 3, {0x3F05, 0x0003});  // severity 0, type code 63 (unknown), diagnostic 5; 30 s
        put(w, 19, {0x4A1B, 0xFFFE}); // minor, line fault, diagnostic 27; just below saturation
        DeviceState state;
        decodeAlarms(w, state);
        const AlarmSummary &a = state.unit.alarms;
        QCOMPARE(a.criticalPresent, Opt<bool>(true));
        QCOMPARE(a.majorPresent, Opt<bool>(false));
        QCOMPARE(a.minorPresent, Opt<bool>(true));
        for (std::size_t i = 0; i < 10; ++i)
            QCOMPARE(a.active[i], Opt<bool>(i == 0 || i == 2 || i == 9));

        QCOMPARE(a.entries[0].severity, TwAlarmSeverity::critical);
        QCOMPARE(a.entries[0].type, TwAlarmType::agcLevelFault);
        QCOMPARE(a.entries[0].diagnosticCode, Opt<int>(45));
        // The age counts in steps of 10 s, so 65535 gives 655350. Only 0xFFFF sets ageSaturated,
        // while 0xFFFE in slot 9 is still an ordinary age.
        QCOMPARE(a.entries[0].age, Opt<qint64>(655350));
        QCOMPARE(a.entries[0].ageSaturated, Opt<bool>(true));

        // Slot 1 is not active in the summary word, yet its entry is decoded. Codes without a
        // known severity or type give unknown and no exception, and the other fields are still
        // filled.
        QCOMPARE(a.entries[1].severity, TwAlarmSeverity::unknown);
        QCOMPARE(a.entries[1].type, TwAlarmType::unknown);
        QCOMPARE(a.entries[1].diagnosticCode, Opt<int>(5));
        QCOMPARE(a.entries[1].age, Opt<qint64>(30));
        QCOMPARE(a.entries[1].ageSaturated, Opt<bool>(false));

        QCOMPARE(a.entries[9].severity, TwAlarmSeverity::minor);
        QCOMPARE(a.entries[9].type, TwAlarmType::lineFault);
        QCOMPARE(a.entries[9].diagnosticCode, Opt<int>(27));
        QCOMPARE(a.entries[9].age, Opt<qint64>(655340));
        QCOMPARE(a.entries[9].ageSaturated, Opt<bool>(false));
    }

    // The index is the register number less 100. Voltages and powers are in hundredths and
    // currents in thousandths, so 2400 is 24.00 V while 1500 is 1.500 A.
    void rails()
    {
        Words w(22, 0);
        w[0] = 2400;    // line 24.00 V
        w[1] = 0x7FFF;  // radio not available
        w[8] = 1200;    // major SMPS 12.00 V
        w[9] = 0x7FFF;  // register 109 is not a rail
        w[13] = 1500;   // supply 1.500 A
        // 0xFE0C without bit 15 is 0x7E0C = 32268, and 32268 - 32768 = -500, so -0.500 A.
        w[17] = 0xFE0C; // pass current -0.500 A (bit 15 ignored)
        w[20] = 0xFF9C; // downlink power -1.00 W
        w[21] = 0x7FFF; // uplink power not available
        DeviceState state;
        // These old readings must be cleared when the register says not available. If they were
        // kept, the last value would pass for a current one.
        state.unit.rails.radioVoltage = 5.0;
        state.unit.rails.uplinkPower = 1.0;
        decodeRails(w, state);
        const SupplyRails &r = state.unit.rails;
        QCOMPARE(r.lineVoltage, Opt<double>(24.0));
        QCOMPARE(r.radioVoltage, Opt<double>());
        // A register of 0 is a real reading of 0.0, unlike the empty value for 0x7FFF.
        QCOMPARE(r.mcuVoltage, Opt<double>(0.0));
        QCOMPARE(r.majorSmpsVoltage, Opt<double>(12.0));
        QCOMPARE(r.supplyCurrent, Opt<double>(1.5));
        QCOMPARE(r.downlinkSubsystemCurrent, Opt<double>(0.0));
        QCOMPARE(r.passCurrent, Opt<double>(-0.5));
        QCOMPARE(r.downlinkPower, Opt<double>(-1.0));
        QCOMPARE(r.uplinkPower, Opt<double>());
    }

    void vhfFrequenciesAndStatus()
    {
        DeviceState state;
        // Base frequencies are stored in steps of 12.5 kHz: 12000 * 12500 = 150000000 Hz and 12400
        // * 12500 = 155000000 Hz. The channels are plain numbers.
        decodeVhfFrequencies(Words{12000, 12400, 7, 4095}, state);
        const VhfNetwork &vhf = state.network.vhf;
        QCOMPARE(vhf.downlinkBaseFrequency, Opt<double>(150e6));
        QCOMPARE(vhf.uplinkBaseFrequency, Opt<double>(155e6));
        QCOMPARE(vhf.downlinkChannel, Opt<int>(7));
        QCOMPARE(vhf.uplinkChannel, Opt<int>(4095));

        // In 0x8004 bit 15 is the connected flag and the code 4 below it means tracking. 0x7FFF
        // appears twice: it empties the beacon input level, but the maximum TX power takes it as
        // the number -1, so -0.1.
        decodeVhfStatus(Words{0x8004, 0x7FFF, 0, 0, 0xFF9C, 0x7FFF}, state);
        QCOMPARE(vhf.connected, Opt<bool>(true));
        QCOMPARE(vhf.networkState, TwNbNetworkState::tracking);
        QCOMPARE(vhf.beaconInputLevel, Opt<double>());
        QCOMPARE(vhf.txPowerMinimum, Opt<double>(-10.0));
        QCOMPARE(vhf.txPowerMaximum, Opt<double>(-0.1)); // no not-available check here
    }

    void vhfSettings()
    {
        DeviceState state;
        // The TX power is read without a not-available check, so 0x7FFF is -0.1. In 0x80C8 bit 15
        // switches the pilot on and 0xC8 is channel 200.
        decodeVhfSettings(Words{0x2000, 0x7FFF, 0x80C8}, state);
        const VhfNetwork &vhf = state.network.vhf;
        QCOMPARE(vhf.txPower, Opt<double>(-0.1));
        QCOMPARE(vhf.pilotEnabled, Opt<bool>(true));
        QCOMPARE(vhf.pilotChannel, Opt<int>(200));
    }

    void vhfSettingsBadScanListFailsAndChangesNothing()
    {
        DeviceState state;
        state.network.vhf.txPower = 5.0;
        try {
            // Only the first word is refused. The other two would decode to 10.0 and pilot on, so
            // the old 5.0 and the empty pilot flag show that nothing is stored when the block
            // fails.
            decodeVhfSettings(Words{0x3000, 0x0064, 0x80C8}, state);
            QFAIL("decoded");
        } catch (const DecodeError &error) {
            QCOMPARE(error.text(), QStringLiteral("Invalid channel list size"));
        }
        QCOMPARE(state.network.vhf.txPower, Opt<double>(5.0));
        QCOMPARE(state.network.vhf.pilotEnabled, Opt<bool>());
    }

    void bleModule()
    {
        DeviceState state;
        decodeBleModule(Words{0x8003, 0xFFFF}, state);
        QCOMPARE(state.network.ble.blePresent, Opt<bool>(true));
        // Only bit 15 tells whether the module is present, so 0x000F means absent. Decoding into
        // the same state also shows that true goes back to false.
        decodeBleModule(Words{0x000F, 0}, state);
        QCOMPARE(state.network.ble.blePresent, Opt<bool>(false));
    }

    // The decoder is handed its own 16 words, so indexes count from the start of the block: word
    // 13 is register 217 + 13 = 230 for this interface.
    void eocInterfaceOffsetsAreRelative()
    {
        Words w(16, 0);
        put(w, 0, {0x0011, 0x2233, 0x4455});
        put(w, 3, textWords("1.2.3", 5));
        put(w, 8, {0xC0A8, 0x0101});
        w[10] = 24;
        put(w, 11, {0xC0A8, 0x01FE});
        // 0xB000 is bit 15 for enabled plus 0x3000, which is the 3 counted from bit 12.
        w[13] = 0xB000; // enabled, bandplan 3
        w[14] = 100;
        w[15] = 0;
        DeviceState state;
        decodeEocInterface2(w, state);
        const EocInterface &eoc = state.network.ethernet.eoc2;
        // Each word supplies two bytes, high byte first. The leading 0x00 is a value and is kept.
        QCOMPARE(eoc.macAddress, (std::array<Opt<int>, 6>{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}));
        QCOMPARE(eoc.firmwareVersion, Opt<QString>("1.2.3"));
        QCOMPARE(eoc.ipAddress, (std::array<Opt<int>, 4>{192, 168, 1, 1}));
        QCOMPARE(eoc.prefixLength, Opt<int>(24));
        QCOMPARE(eoc.gateway, (std::array<Opt<int>, 4>{192, 168, 1, 254}));
        QCOMPARE(eoc.enabled, Opt<bool>(true));
        QCOMPARE(eoc.bandplan, TwEocBandplan::mhz100);
        QCOMPARE(eoc.rxSpeed, Opt<int>(100));
        QCOMPARE(eoc.txSpeed, Opt<int>(0));
        // The flag of the first interface is still empty, so decoding the second did not write to
        // it.
        QVERIFY(!state.network.ethernet.eoc1.enabled);
    }

    void switchPorts()
    {
        DeviceState state;
        // The first word holds the switch flags, the next two hold two ports each, and the last
        // four hold one PoE channel each. 0xA000 sets bits 15 and 13, so bit 14 for pass-through
        // is off.
        decodeSwitchPorts(Words{0xA000, 0xE382, 0x2100, 0xA7FF, 0x7800, 0x1096, 0x0000}, state);
        const EthernetSwitch &sw = state.network.ethernet.ethSwitch;
        QCOMPARE(sw.ethernetPresent, Opt<bool>(true));
        QCOMPARE(sw.passThroughEnabled, Opt<bool>(false));
        QCOMPARE(sw.vlansEnabled, Opt<bool>(true));

        // A failed QCOMPARE normally returns from this lambda only. The failure is recorded, but
        // the checks after the call still run.
        const auto port = [&](std::size_t i, bool present, bool linkUp, bool third, TwEthSpeed speed) {
            QCOMPARE(sw.ports[i].present, Opt<bool>(present));
            QCOMPARE(sw.ports[i].linkUp, Opt<bool>(linkUp));
            QCOMPARE(sw.ports[i].thirdFlag, Opt<bool>(third));
            QCOMPARE(sw.ports[i].speed, speed);
        };
        // A port takes one byte, with the flags in bits 7, 6 and 5 and the speed code in the low
        // bits. The high byte 0xE3 of the first port word is 1110 0011, so all three flags are set
        // and code 3 is 1000 Mbit/s.
        port(0, true, true, true, TwEthSpeed::mbps1000);
        port(1, true, false, false, TwEthSpeed::mbps100);
        port(2, false, false, true, TwEthSpeed::mbps10);
        port(3, false, false, false, TwEthSpeed::unknown);

        QCOMPARE(sw.poe[0].poeEnabled, Opt<bool>(true));
        QCOMPARE(sw.poe[0].detection, TwPoeDetection::good);
        // Bit 15 is the enable flag, bits 11-14 the detection code and bits 0-10 the power in
        // hundredths. 0xA7FF gives on, 4 and 2047, so 20.47, the largest power the field can hold.
        QCOMPARE(sw.poe[0].powerOut, Opt<double>(20.47));
        QCOMPARE(sw.poe[1].poeEnabled, Opt<bool>(false));
        QCOMPARE(sw.poe[1].detection, TwPoeDetection::referToChannel);
        QCOMPARE(sw.poe[2].detection, TwPoeDetection::unknown); // code 2 has no value
        QCOMPARE(sw.poe[2].powerOut, Opt<double>(1.5));
        QCOMPARE(sw.poe[3].powerOut, Opt<double>(0.0));
    }

    void gainStatus()
    {
        DeviceState state;
        decodeGainStatus(Words{0x3309, 0x01F6, 0x80FA, 0x7FFF, 0xFF38}, state);
        const GainControl &g = state.amplifier.gainControl;
        QCOMPARE(g.switchPosition, TwGainCtrlSwPosEnum::auto_);
        QCOMPARE(g.algorithm, TwGainCtrlAlgorithmEnum::auto_);
        QCOMPARE(g.agcState, TwGainCtrlAgcStateEnum::lockedAndSaved);
        QCOMPARE(g.downlink.invalid, Opt<bool>(false));
        QCOMPARE(g.downlink.gain, Opt<double>(-1.0));
        // Bit 15 of 0x80FA marks the gain as invalid, but the number in the low 9 bits is still
        // decoded to 25.0. It is gainHistoryValue that leaves it out.
        QCOMPARE(g.uplink.invalid, Opt<bool>(true));
        QCOMPARE(g.uplink.gain, Opt<double>(25.0));
        QCOMPARE(g.rfPowerTarget, Opt<double>());
        // 0xFF38 without bit 15 is 32568, and 32568 - 32768 = -200, so -20.0.
        QCOMPARE(g.beaconTarget, Opt<double>(-20.0));
        // An invalid gain is a gap in the history.
        QCOMPARE(gainHistoryValue(g.downlink), Opt<double>(-1.0));
        QCOMPARE(gainHistoryValue(g.uplink), Opt<double>());
    }

    void rfPower()
    {
        Words w(12, 0);
        w[0] = 1;      // 270 in range
        w[3] = 0x0064; // 273 10.0 dBm
        w[6] = 3;      // 276 out of range (high)
        w[9] = 0x7FFF; // 279 not available
        w[1] = 0x7FFF; // 271 unused
        DeviceState state;
        // The old output power must be replaced by an empty value, because word 9 says not
        // available.
        state.amplifier.rfPower.output.power = 3.0;
        decodeRfPower(w, state);
        const RfPower &rf = state.amplifier.rfPower;
        QCOMPARE(rf.input.lastSampleState, TwRfPowerLastSampleStateEnum::inRange);
        QCOMPARE(rf.input.power, Opt<double>(10.0));
        QCOMPARE(rf.output.lastSampleState, TwRfPowerLastSampleStateEnum::outOfRangeHigh);
        QCOMPARE(rf.output.power, Opt<double>());
    }

    void deviceName()
    {
        Words w(13, 0);
        // 0x4142 and 0x4344 are the letters ABCD, so a decoder that started at register 0 instead
        // of 3 would put them in front of the name.
        put(w, 0, {0x4142, 0x4344, 1}); // command registers and service-port mode: not the name
        put(w, 3, textWords("Site-7", 10));
        DeviceState state;
        decodeDeviceName(w, state);
        QCOMPARE(state.unit.identity.deviceName, Opt<QString>("Site-7"));
    }

    void beaconSettings()
    {
        Words w(14, 0);
        // The beacon TX power is a signed whole number and is not divided by 10 like the VHF TX
        // power.
        w[1] = 0xFFFB; // 41: -5 dBm
        w[2] = 0xC000; // 42: tag reading mode 3
        // Bit 15 is the advertising flag and the interval fills the 13 bits 0-12, so 0x1FFF = 8191
        // is the largest interval.
        w[3] = 0x9FFF; // 43: advertising on, 8191 ms
        w[4] = 65535;
        w[5] = 1;
        // Word i holds the bytes 2i and 2i + 1, so for i = 3 it is 0x0607. The 16 UUID bytes then
        // count from 0 to 15, and swapped bytes or words would be noticed.
        for (std::size_t i = 0; i < 8; ++i)
            w[6 + i] = static_cast<quint16>((2 * i) << 8 | (2 * i + 1));
        DeviceState state;
        decodeBeaconSettings(w, state);
        const BleModule &ble = state.network.ble;
        QCOMPARE(ble.beaconTxPower, Opt<int>(-5));
        QCOMPARE(ble.beacon.advertisingEnabled, Opt<bool>(true));
        QCOMPARE(ble.beacon.advertisingInterval, Opt<int>(8191));
        QCOMPARE(ble.beacon.major, Opt<int>(65535));
        QCOMPARE(ble.beacon.minor, Opt<int>(1));
        for (std::size_t i = 0; i < 16; ++i)
            QCOMPARE(ble.beacon.uuid[i], Opt<int>(int(i)));
    }

    void gainSettingsAndThresholds()
    {
        DeviceState state;
        // The gain floor is the second word. 0xFFE9 stands for -23 and gives -2.3, while a
        // neighbouring word taken by mistake would not.
        decodeGainSettings(Words{0x7FFF, 0xFFE9, 0x7FFF, 0x7FFF}, state);
        QCOMPARE(state.amplifier.gainControl.downlink.gainFloor, Opt<double>(-2.3));
        decodeRfThresholds(Words{0x0064, 0x7FFF, 0xFF9C, 0}, state);
        const RfPowerThresholds &t = state.amplifier.thresholds;
        QCOMPARE(t.t1, Opt<double>(10.0));
        QCOMPARE(t.t2, Opt<double>(-0.1)); // no not-available check
        QCOMPARE(t.t3, Opt<double>(-10.0));
        QCOMPARE(t.t4, Opt<double>(0.0));
    }

    // Start addresses are holding registers and match the blocks that read them back: VHF settings
    // start at 30, so TX power at 31 is word 1 of that block and the pilot at 32 is word 2.
    void writes_data()
    {
        QTest::addColumn<RegisterWriteRequest>("write");
        QTest::addColumn<int>("start");
        QTest::addColumn<Words>("words");
        namespace W = RegisterWrites;
        QTest::newRow("reboot") << W::rebootUnit() << 0 << Words{1};
        QTest::newRow("reload defaults") << W::reloadDefaults() << 1 << Words{0xDEF0};
        // A short name is padded to ten words, so that the zeros overwrite what is left of a
        // longer name stored before.
        QTest::newRow("name, even length") << W::writeDeviceName("AB") << 3 << Words{0x4142, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        QTest::newRow("name, odd last byte high")
            << W::writeDeviceName("ABC") << 3 << Words{0x4142, 0x4300, 0, 0, 0, 0, 0, 0, 0, 0};
        QTest::newRow("empty name") << W::writeDeviceName("") << 3 << Words(10, 0);
        QTest::newRow("name of 20 bytes fills 10 words")
            << W::writeDeviceName("ABCDEFGHIJKLMNOPQRST") << 3 << textWords("ABCDEFGHIJKLMNOPQRST", 10);
        // The builder neither cuts nor refuses a long name: 21 bytes need 11 words. It is
        // validateDeviceName that refuses more than 20 characters.
        QTest::newRow("name of 21 bytes gives 11 words")
            << W::writeDeviceName("ABCDEFGHIJKLMNOPQRSTU") << 3 << textWords("ABCDEFGHIJKLMNOPQRSTU", 11);
        QTest::newRow("name in UTF-8") << W::writeDeviceName(QStringLiteral("\u00E9")) << 3
                                       << Words{0xC3A9, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        QTest::newRow("VHF TX power 12.5") << W::writeVhfTxPower(12.5) << 31 << Words{125};
        QTest::newRow("VHF TX power 2.3 is 23 tenths") << W::writeVhfTxPower(2.3) << 31 << Words{23};
        // -2.37 * 10 is -23.7, cut to -23, which as a 16-bit two's complement word is 65536 - 23 =
        // 0xFFE9. Rounding would give -24.
        QTest::newRow("VHF TX power -2.37 truncated toward zero") << W::writeVhfTxPower(-2.37) << 31 << Words{0xFFE9};
        QTest::newRow("pilot on, channel 200") << W::writePilot(true, 200) << 32 << Words{0x80C8};
        // The channel keeps 12 bits. 4096 is 0x1000 and loses its only set bit, so the word is 0,
        // while 4095 would still fit.
        QTest::newRow("pilot off, channel 4096") << W::writePilot(false, 4096) << 32 << Words{0x0000};
        QTest::newRow("beacon TX power -5") << W::writeBeaconTxPower(-5) << 41 << Words{0xFFFB};
        QTest::newRow("beacon TX power 0") << W::writeBeaconTxPower(0) << 41 << Words{0};
        QTest::newRow("advertising on, 8191 ms") << W::writeBeaconAdvertising(true, 8191) << 43 << Words{0x9FFF};
        // The interval keeps 13 bits, so 8192 = 0x2000 becomes 0 instead of spilling into the bits
        // above.
        QTest::newRow("advertising off, 8192 ms masked") << W::writeBeaconAdvertising(false, 8192) << 43 << Words{0};
        QTest::newRow("major 65535") << W::writeBeaconMajor(65535) << 44 << Words{0xFFFF};
        QTest::newRow("minor 1") << W::writeBeaconMinor(1) << 45 << Words{1};
        QTest::newRow("gain floor 2.37 truncated toward zero") << W::writeGainFloor(2.37) << 61 << Words{23};
        // -0.5 tenths is cut to 0, so a small negative floor is written as plain zero.
        QTest::newRow("gain floor -0.05 is 0") << W::writeGainFloor(-0.05) << 61 << Words{0};
        QTest::newRow("gain floor -2.3") << W::writeGainFloor(-2.3) << 61 << Words{0xFFE9};
    }
    void writes()
    {
        QFETCH(RegisterWriteRequest, write);
        QFETCH(int, start);
        QFETCH(Words, words);
        QCOMPARE(int(write.startAddress), start);
        QCOMPARE(write.values, words);
    }

    void tenthsSettingsReadBackAsWritten()
    {
        // Every one-decimal setting in the usable range comes back from the register as entered.
        for (int tenths = -300; tenths <= 300; ++tenths) {
            // Dividing a whole number by 10.0 gives the double nearest to the decimal, the same
            // one that the typed text yields, so the values can be compared directly.
            const double value = tenths / 10.0;
            DeviceState state;
            // The written word goes to index 1, where the decoder expects the gain floor. The
            // other words are only there to give the block its required length.
            decodeGainSettings(Words{0, RegisterWrites::writeGainFloor(value).values[0], 0, 0}, state);
            QCOMPARE(state.amplifier.gainControl.downlink.gainFloor, Opt<double>(value));
            decodeVhfSettings(Words{0, RegisterWrites::writeVhfTxPower(value).values[0], 0}, state);
            QCOMPARE(state.network.vhf.txPower, Opt<double>(value));
        }
    }

    void deviceNameReadsBackAsWritten()
    {
        const QString name = QStringLiteral("Tunnel_North-12");
        Words w(13, 0);
        // The request starts at register 3 and has ten words, which fill 3 to 12 exactly. The name
        // has 15 characters, so its last word ends in a zero byte that the decoder must drop.
        put(w, 3, RegisterWrites::writeDeviceName(name).values);
        DeviceState state;
        decodeDeviceName(w, state);
        QCOMPARE(state.unit.identity.deviceName, Opt<QString>(name));
    }
};

// Supplies a main with a QCoreApplication and no GUI. The moc file is included after it because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRegisterMap)
#include "test_registermap.moc"
