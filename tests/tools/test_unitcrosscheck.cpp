// The program's encoders against the simulated unit's decoders, and the unit's encoders
// against the program's decoders, on a few messages of each channel: two codecs written apart
// must agree on the wire, byte for byte where both build the same message.

#include "ble/bletagcodec.h"
#include "fwupgrade/firmwareimage.h"
#include "fwupgrade/fwupgrademessages.h"
#include "imagewriter.h"
#include "link/rupframe.h"
#include "link/slipcodec.h"
#include "modbus/modbuspdu.h"
#include "model/registermap.h"

#include "firmwarewire.h"
#include "imagecheck.h"
#include "modbusserverpdu.h"
#include "ruppacket.h"
#include "slipframing.h"
#include "tagreportwriter.h"
#include "unitsimulator.h"

#include <QTest>

// Lets the test table carry a HeardTag: addColumn and QFETCH pass values through Qt's metatype
// system.
Q_DECLARE_METATYPE(HeardTag)

namespace {

// Every frame the unit's receiver cuts out of line bytes, decoded by the unit.
std::vector<RupPacket::Received> unitReads(const Bytes &line)
{
    std::vector<RupPacket::Received> out;
    SlipFraming::Receiver receiver;
    // A damaged frame stays in the result with its fault set, so callers must check fault before
    // they use the payload.
    receiver.feed(line, [&](Bytes frame) { out.push_back(RupPacket::decode(frame)); });
    return out;
}

// Every frame the program's decoder cuts out of line bytes, decoded by the program.
std::vector<RupFrame> programReads(const Bytes &line)
{
    std::vector<RupFrame> out;
    SlipCodec slip;
    // decodeRupFrame throws on a damaged frame, so the frames collected here have no fault to
    // check.
    slip.decode(line, [&](const Bytes &frame) { out.push_back(decodeRupFrame(frame)); });
    return out;
}

// Bytes that step by 7 modulo 256. As 7 is odd, 256 in a row take each value once; index 37 gives
// 259, stored as 3. Neighbours differ, so a lost or shifted byte shows.
Bytes counting(std::size_t size)
{
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i)
        b[i] = std::uint8_t(i * 7);
    return b;
}

} // namespace

// Qt Test runs each test slot once, or once per row where a slot with the same name and the suffix
// _data fills a table. A failed QCOMPARE or QVERIFY returns from the slot at once, which the tests
// rely on: sizes and optionals are checked before the lines that index or dereference them.
class TestUnitCrossCheck : public QObject
{
    Q_OBJECT
private slots:
    void framesAgreeBothWays_data()
    {
        QTest::addColumn<Bytes>("message");
        QTest::addColumn<int>("sequence");
        QTest::newRow("identity read") << Bytes{0x02, 0x04, 0x00, 0x00, 0x00, 0x16} << 0;
        // 0xC0 and 0xDB are SLIP's end and escape bytes and must be escaped. 0xDC and 0xDD have a
        // meaning only after an escape, so here they must pass through as plain data.
        QTest::newRow("framing bytes inside") << Bytes{0x01, 0x02, 0x00, 0x05, 0xC0, 0xDB, 0xDC, 0xDD, 0xC0} << 254;
        QTest::newRow("empty") << Bytes{} << 17;
        // 296 bytes hold each byte value, with 40 repeated, and need more than one length byte.
        // Sequence 192 is 0xC0, which puts a framing byte outside the payload too.
        QTest::newRow("every byte value") << counting(256 + 40) << 192;
    }
    void framesAgreeBothWays()
    {
        QFETCH(Bytes, message);
        QFETCH(int, sequence);
        const Bytes programLine = SlipCodec::encode(encodeDataFrame(message, std::uint8_t(sequence)));
        const Bytes unitLine = SlipFraming::encode(RupPacket::encodeData(message, std::uint8_t(sequence)));
        // With both lines equal, each decoder below gets the same bytes whichever side built them,
        // so a failure there points to a decoder and not to an encoder.
        QCOMPARE(unitLine, programLine);

        const auto byUnit = unitReads(programLine);
        QCOMPARE(byUnit.size(), std::size_t(1));
        QCOMPARE(int(byUnit[0].fault), int(RupPacket::Fault::none));
        QCOMPARE(int(byUnit[0].sequence), sequence);
        QCOMPARE(byUnit[0].payload, message);

        const auto byProgram = programReads(unitLine);
        QCOMPARE(byProgram.size(), std::size_t(1));
        QCOMPARE(int(byProgram[0].sequence), sequence);
        QCOMPARE(byProgram[0].payload, message);
    }

    // A frame the program's decoder refuses, the unit's refuses too.
    void damagedFramesAreRefusedByBoth_data()
    {
        // The index counts in the bare 12-byte packet, before SLIP: header at 0 to 3, the six
        // message bytes at 4 to 9, CRC at 10 and 11. A row's value must differ from the byte
        // already there, or the packet stays valid and the test fails.
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("value");
        QTest::newRow("flags version 1") << 0 << 0x61;
        QTest::newRow("flags type 3") << 0 << 0x23;
        QTest::newRow("flags without a length") << 0 << 0x01;
        QTest::newRow("length high byte") << 2 << 0x01;
        QTest::newRow("length low byte") << 3 << 0x07;
        QTest::newRow("payload") << 6 << 0x05;
        QTest::newRow("CRC high byte") << 10 << 0x55;
        QTest::newRow("CRC low byte") << 11 << 0x6C;
    }
    void damagedFramesAreRefusedByBoth()
    {
        QFETCH(int, index);
        QFETCH(int, value);
        // The byte is replaced after encoding, so the CRC is still that of the undamaged packet.
        Bytes packet = encodeDataFrame(Bytes{0x02, 0x04, 0x00, 0x00, 0x00, 0x16}, 0);
        packet.at(std::size_t(index)) = std::uint8_t(value);
        // The two sides refuse in different ways, the program by throwing and the unit by a fault
        // in its result. Only the refusal is compared, not the reason for it.
        QVERIFY_THROWS_EXCEPTION(std::exception, decodeRupFrame(packet));
        QVERIFY(RupPacket::decode(packet).fault != RupPacket::Fault::none);
    }

    void modbusRequestsOfTheProgramParse()
    {
        // The blocks cover both kinds of read: the first three are input registers, the beacon
        // settings are holding registers.
        for (const RegisterBlock &b : {RegisterBlocks::identityCompact, RegisterBlocks::alarms, RegisterBlocks::rfPower,
                                       RegisterBlocks::beaconSettings}) {
            const auto r = ModbusServerPdu::parseRequest(
                encodeRequest(b.function, RegisterReadRequest{b.start, b.count}));
            QVERIFY(r && r->wellFormed);
            QCOMPARE(int(r->function), enumCode(b.function));
            QCOMPARE((std::pair{r->start, r->count}), (std::pair{b.start, b.count}));
        }
        // A text, a negative number, a flag with a channel, and a command. The test checks that
        // the start address and words arrive unchanged, not what the words mean to the unit.
        for (const RegisterWriteRequest &w :
             {RegisterWrites::writeDeviceName(QStringLiteral("Pier 7")), RegisterWrites::writeGainFloor(-3.5),
              RegisterWrites::writePilot(true, 200), RegisterWrites::reloadDefaults()}) {
            const auto r = ModbusServerPdu::parseRequest(
                encodeRequest(ModbusFunctionCodeEnum::writeMultipleRegisters, w));
            QVERIFY(r && r->wellFormed);
            QCOMPARE(r->function, ModbusServerPdu::kWriteMultiple);
            QCOMPARE(r->start, w.startAddress);
            QCOMPARE(r->values, w.values);
        }
    }

    void modbusAnswersOfTheUnitDecode()
    {
        using namespace ModbusServerPdu;
        // The edges of an unsigned and a signed word. Swapped bytes would show as well: 1 would
        // come back as 256, and 0x7FFF as 0xFF7F.
        const std::vector<quint16> words{0, 1, 0x7FFF, 0xFFFF};
        ModbusResponse read = decodeResponse(readAnswer(kReadHolding, words));
        QVERIFY(isProperResponse(read, ModbusFunctionCodeEnum::readHoldingRegisters));
        QCOMPARE(read.values, words);
        QVERIFY(isProperResponse(decodeResponse(writeMultipleAnswer(61, 1)),
                                 ModbusFunctionCodeEnum::writeMultipleRegisters));
        // A Modbus exception answer carries the request's function code with its top bit set, 0x84
        // for a read of input registers, followed by the exception code. The decoder must tell it
        // from a normal answer by that bit.
        const ModbusResponse refused = decodeResponse(exceptionAnswer(kReadInput, kIllegalDataAddress));
        QCOMPARE(refused.kind, ModbusBodyKind::exception);
        QCOMPARE(refused.exceptionCode, std::optional(ModbusErrorExceptionCodeEnum::illegalDataAddress));
    }

    void firmwareMessagesOfTheProgramDecode()
    {
        using O = TwFwUpgradeOpcodeEnum;
        // The opcodes sent as a plain command. continueFileTransfer is left to the loop below,
        // because it carries a packet number and a chunk.
        for (O opcode : {O::partitionStatusRequest, O::startFileTransfer, O::endFileTransfer, O::applyUpgrade}) {
            const auto r = FirmwareWire::decodeRequest(fwCommandMessage(opcode));
            QVERIFY(r);
            QCOMPARE(int(r->opcode), enumCode(opcode));
        }
        const Bytes chunk = counting(77);
        // Values around the byte boundaries: 255 fills one byte, 256 needs a second, and 65535
        // fills both. With the bytes swapped, 1 would read as 256 and 256 as 1.
        for (int number : {0, 1, 255, 256, 65535}) {
            const Bytes packet = fwDataPacket(number, chunk);
            const auto r = FirmwareWire::decodeRequest(packet); // its chunk is a view of packet
            QVERIFY(r);
            QCOMPARE(r->opcode, FirmwareWire::Opcode::continueFileTransfer);
            QCOMPARE(r->packetNumber, std::optional(number));
            QCOMPARE(Bytes(r->chunk.begin(), r->chunk.end()), chunk);
        }
    }

    void firmwareAnswersOfTheUnitDecode()
    {
        using namespace FirmwareWire;
        const FwMessage refused = decodeFwMessage(
            commandAnswer(Opcode::continueFileTransfer, Result::invalidFragmentNumber));
        QCOMPARE(refused.response->command, TwFwUpgradeCommandResponseEnum::continueFileTransfer);
        QCOMPARE(refused.response->result, TwFwUpgradeErrorEnum::invalidFragmentNumber);

        // Each field gets a value that can be told from its neighbours. The size 70000 does not
        // fit in 16 bits: a reader that kept only the low half would return 4464. The version's
        // two-digit middle part fails a reader that takes one digit per part.
        const ImageInfo info{kMakerVendorCode, HardwareTarget::tk2Sv2, RunMode::userEng, "2.10.3"};
        const FwMessage partition = decodeFwMessage(partitionAnswer(Partition::simpleCodeVerified, info, 70000));
        const FwCommandResponse &r = *partition.response;
        QCOMPARE(r.partitionStatus, std::optional(TwFwUpgradePartitionStatusEnum::simpleCodeVerified));
        QCOMPARE(r.vendor, std::optional(TwFwUpgradeVendorIdEnum::orvane));
        QCOMPARE(r.hardwareTarget, std::optional(TwFwUpgradeHardwareTargetEnum::tk2Sv2));
        QCOMPARE(r.runMode, std::optional(TwFwUpgradeRunModeEnum::userEng));
        QCOMPARE(r.value, std::optional<quint32>(70000));
        QCOMPARE(r.version, std::optional(QStringLiteral("2.10.3")));
    }

    // Images from the program's image writer, whole and damaged: where the program's reader
    // accepts one, the unit verifies it and reads the same information, and the other way round.
    void imagesAreJudgedAlike_data()
    {
        // Makes 24 rows, eight for each of three recipes: the whole image, six with one byte
        // changed, and one cut short.
        QTest::addColumn<Bytes>("image");
        ImageRecipe bda;
        bda.version = QStringLiteral("2.5.0");
        ImageRecipe mx2;
        mx2.hardwareTarget = TwFwUpgradeHardwareTargetEnum::mx2;
        mx2.runMode = TwFwUpgradeRunModeEnum::eng;
        mx2.version = QStringLiteral("3.1.12");
        mx2.size = 5000;
        ImageRecipe other = bda;
        other.vendorCode = 0x12;
        for (const auto &[name, recipe] :
             {std::pair{"bda", bda}, {"mx2 of 5000 bytes", mx2}, {"other vendor", other}}) {
            const Bytes image = *writeFirmwareImage(recipe);
            QTest::newRow(name) << image;
            // By the file format, offset 0 is in the magic and 14, just after the header, is the
            // first record's tag. The end record takes the last five bytes, so size - 5 is its tag
            // and size - 1 the last byte of the checksum. The middle offset lands between these.
            for (std::size_t at : {std::size_t(0), std::size_t(14), std::size_t(22), image.size() / 2, image.size() - 5,
                                   image.size() - 1}) {
                Bytes damaged = image;
                // Flipping the lowest bit changes the byte whatever it held, and moves the byte
                // sum by exactly one. A fixed replacement value could match the old byte and leave
                // the image whole.
                damaged[at] ^= 0x01;
                QTest::addRow("%s, byte %zu changed", name, at) << damaged;
            }
            // Leaves the end tag and only two of the four checksum bytes.
            QTest::addRow("%s, end record cut", name) << Bytes(image.begin(), image.end() - 2);
        }
    }
    void imagesAreJudgedAlike()
    {
        QFETCH(Bytes, image);
        // Stays empty when either parsing the image or reading its information throws, so both
        // count as a refusal by the program.
        std::optional<FirmwareImageInfo> programInfo;
        try {
            programInfo = firmwareImageInfo(parseFirmwareImage(image));
        } catch (const std::exception &) {
        }
        const ImageCheck unit = checkImage(image);
        // Only a split verdict fails here; a row where both sides refuse passes and ends below.
        // Past that return the unit has verified the image too, so its info can be read.
        QCOMPARE(unit.status == FirmwareWire::Partition::simpleCodeVerified, programInfo.has_value());
        if (!programInfo)
            return;
        // The sides are compared on whether the vendor is the maker, not on the code itself. For
        // the recipe with vendor code 0x12 both comparisons must come out false.
        QCOMPARE(int(unit.info->vendor) == kOrvaneVendorCode, programInfo->vendor == TwFwUpgradeVendorIdEnum::orvane);
        QCOMPARE(int(unit.info->hardwareTarget), enumCode(programInfo->hardwareTarget));
        QCOMPARE(int(unit.info->runMode), enumCode(programInfo->runMode));
        QCOMPARE(QString::fromStdString(unit.info->version), programInfo->version);
    }

    void tagReportsOfTheUnitDecode_data()
    {
        QTest::addColumn<HeardTag>("tag");
        // Each tag sets only some of the fields; the rest stay unset and must come back unset.
        // This one takes the ends of the ranges: 65535 for a 16-bit major, and -128 and 127 for a
        // signed byte. Read without its sign, -128 would turn into 128.
        HeardTag ibeacon;
        ibeacon.mac = {0xC4, 0x7C, 0x8D, 0x6A, 0x3F, 0x01};
        ibeacon.kind = TagKind::ibeacon;
        ibeacon.event = TagEvent::dwell;
        ibeacon.proximityUuid = counting(16);
        ibeacon.major = 65535;
        ibeacon.minor = 1;
        ibeacon.averageRssi = -128;
        ibeacon.factoryRssi1m = 127;
        QTest::newRow("iBeacon") << ibeacon;
        HeardTag tlm;
        tlm.mac = {0xE2, 0x15, 0x0A, 0x11, 0x42, 0x9B};
        tlm.kind = TagKind::eddystoneTlm;
        tlm.event = TagEvent::arrival;
        tlm.batteryVolts = 3.0;
        tlm.temperature = 23.25;
        // The largest 32-bit count. Taken as a signed 32-bit number it would come back as -1
        // instead of 4294967295.
        tlm.advCount = 0xFFFFFFFF;
        tlm.uptimeSeconds = 3600.0;
        QTest::newRow("Eddystone TLM") << tlm;
        HeardTag lamp;
        lamp.mac = {0xD0, 0x4B, 0x1C, 0x72, 0x05, 0x10};
        lamp.kind = TagKind::varerLamp;
        lamp.event = TagEvent::departure;
        lamp.name = "A lamp with a longer name";
        // Both identifiers start with the same bytes, 0, 7, 14, so the lengths of 6 and 10 are
        // what shows a mix-up of the two.
        lamp.instanceUuid = counting(6);
        lamp.namespaceUuid = counting(10);
        lamp.factoryRssi0m = -41;
        QTest::newRow("named lamp") << lamp;
    }
    void tagReportsOfTheUnitDecode()
    {
        QFETCH(HeardTag, tag);
        const BleTagMessage m = decodeBleTagMessage(writeTagReport(tag));
        QCOMPARE(m.action, TwBleTagActionTypeEnum::tagReport);
        const BleTagReport &r = m.report;
        QCOMPARE(r.macAddress, tag.mac);
        // The two sides have separate enums, so the numeric codes are compared. All three rows set
        // a kind and an event, which the dereferences here need.
        QCOMPARE(enumCode(*r.tagType), int(*tag.kind));
        QCOMPARE(enumCode(*r.eventType), int(*tag.event));
        QCOMPARE(r.proximityUuid, tag.proximityUuid);
        QCOMPARE(r.major, tag.major);
        QCOMPARE(r.minor, tag.minor);
        QCOMPARE(r.instanceUuid, tag.instanceUuid);
        QCOMPARE(r.namespaceUuid, tag.namespaceUuid);
        QCOMPARE(r.averageRssi, tag.averageRssi);
        QCOMPARE(r.factoryRssi1m, tag.factoryRssi1m);
        QCOMPARE(r.factoryRssi0m, tag.factoryRssi0m);
        // The names are different string types, so presence is compared first and the text only
        // when there is one. advCount below is handled in the same way because its integer types
        // differ.
        QCOMPARE(r.name.has_value(), tag.name.has_value());
        if (tag.name)
            QCOMPARE(*r.name, QString::fromStdString(*tag.name));
        QCOMPARE(r.batteryVoltage, tag.batteryVolts);
        QCOMPARE(r.temperature, tag.temperature);
        QCOMPARE(r.uptimeSeconds, tag.uptimeSeconds);
        QCOMPARE(r.advCount.has_value(), tag.advCount.has_value());
        if (tag.advCount)
            QCOMPARE(*r.advCount, qint64(*tag.advCount));
    }

    void subscriptionRequestsOfTheProgramAreConfirmed()
    {
        // One unit serves both passes, so the order matters: unsubscribe has to undo the
        // subscription made by the pass before it.
        UnitSimulator unit(UnitFamily::mx2);
        for (const auto &[opcode, subscribed] :
             {std::pair{TwBleTagOpCodeEnum::subscribe, true}, {TwBleTagOpCodeEnum::unsubscribe, false}}) {
            // The unit picks the codec by the leading channel byte, which
            // encodeSubscriptionRequest does not add. The reply has such a byte too, and
            // subspan(1) skips it before decoding.
            Bytes message{UnitChannel::bleTag};
            const Bytes request = encodeSubscriptionRequest(opcode);
            message.insert(message.end(), request.begin(), request.end());
            const std::vector<Bytes> replies = unit.handleMessage(message);
            QCOMPARE(unit.tags().subscribed(), subscribed);
            QCOMPARE(replies.size(), std::size_t(1));
            const BleTagMessage confirmation = decodeBleTagMessage(std::span(replies[0]).subspan(1));
            QCOMPARE(confirmation.confirmed, std::optional(opcode));
        }
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestUnitCrossCheck)
#include "test_unitcrosscheck.moc"
