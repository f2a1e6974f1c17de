// The simulated unit's own codecs against byte sequences written out by hand from the wire
// formats: framing, packets and their CRC, Modbus requests and answers, the firmware channel,
// the image check and tag reports. Nothing here comes from the program's code.

#include "firmwarewire.h"
#include "handimages.h"
#include "imagecheck.h"
#include "modbusserverpdu.h"
#include "rupcrc.h"
#include "ruppacket.h"
#include "slipframing.h"
#include "tagreportwriter.h"

#include <QRandomGenerator>
#include <QTest>
#include <cstring>

using namespace HandImages;

// Lets a HeardTag be a column of a test table. The macro must stand at global scope and before the
// first addColumn<HeardTag>, so it cannot move into the unnamed namespace below.
Q_DECLARE_METATYPE(HeardTag)

namespace {

// Takes the characters up to the terminating zero and leaves the zero out, since neither the CRC
// check string nor a tag name carries one on the wire.
Bytes textBytes(const char *text)
{
    return Bytes(text, text + std::strlen(text));
}

// Joins the parts in order, so an expected report can be written one entry per line and still be
// compared as one run of bytes.
Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// 16 bytes, used both as the iBeacon's field and in its expected report, so that row also shows
// that the writer keeps the byte order.
const Bytes kUuid{0xF7, 0x82, 0x6D, 0xA6, 0x4F, 0xA2, 0x4E, 0x98, 0x80, 0x24, 0xBC, 0x5B, 0x71, 0xE0, 0x89, 0x3E};

} // namespace

class TestUnitWire : public QObject
{
    Q_OBJECT
private slots:
    // A frame goes out between two END bytes (0xC0). Inside it 0xC0 becomes 0xDB 0xDC and 0xDB
    // becomes 0xDB 0xDD, so a bare 0xC0 on the line can only be a frame boundary.
    void slipEncodes_data()
    {
        QTest::addColumn<Bytes>("frame");
        QTest::addColumn<Bytes>("line");
        QTest::newRow("END and ESC escaped")
            << Bytes{0x01, 0xC0, 0xDB, 0x02} << Bytes{0xC0, 0x01, 0xDB, 0xDC, 0xDB, 0xDD, 0x02, 0xC0};
        QTest::newRow("empty frame") << Bytes{} << Bytes{0xC0, 0xC0};
        // 0xDC and 0xDD have a special meaning only straight after 0xDB, so on their own they pass
        // unchanged.
        QTest::newRow("escape codes alone are data") << Bytes{0xDC, 0xDD} << Bytes{0xC0, 0xDC, 0xDD, 0xC0};
    }
    void slipEncodes()
    {
        QFETCH(Bytes, frame);
        QFETCH(Bytes, line);
        QCOMPARE(SlipFraming::encode(frame), line);
    }

    void slipDecodes_data()
    {
        QTest::addColumn<std::vector<Bytes>>("chunks");
        QTest::addColumn<std::vector<Bytes>>("frames");
        // Nothing stands between these ENDs, and the receiver hands on no empty frames. This is
        // what lets a sender put an END both before and after each frame.
        QTest::newRow("ENDs alone") << std::vector<Bytes>{{0xC0, 0xC0, 0xC0}} << std::vector<Bytes>{};
        QTest::newRow("split over two chunks")
            << std::vector<Bytes>{{0xC0, 0x01}, {0x02, 0xC0}} << std::vector<Bytes>{{0x01, 0x02}};
        // A receiver that starts listening without having seen an END still takes the bytes up to
        // the first END as a frame.
        QTest::newRow("no leading END") << std::vector<Bytes>{{0x01, 0x02, 0xC0}} << std::vector<Bytes>{{0x01, 0x02}};
        QTest::newRow("escaped END") << std::vector<Bytes>{{0xC0, 0xDB, 0xDC, 0xC0}} << std::vector<Bytes>{{0xC0}};
        QTest::newRow("escaped ESC") << std::vector<Bytes>{{0xC0, 0xDB, 0xDD, 0xC0}} << std::vector<Bytes>{{0xDB}};
        // 0x41 is no escape code: the 0xDB is dropped, 0x41 is kept as data and the frame goes on.
        QTest::newRow("wrong escape keeps the byte")
            << std::vector<Bytes>{{0xC0, 0xDB, 0x41, 0x42, 0xC0}} << std::vector<Bytes>{{0x41, 0x42}};
        // After 0xDB the next byte is taken as data even if it is an END, so this 0xC0 does not
        // close the frame; the last one does, giving 0xC0 0x41.
        QTest::newRow("END after ESC is data")
            << std::vector<Bytes>{{0xC0, 0xDB, 0xC0, 0x41, 0xC0}} << std::vector<Bytes>{{0xC0, 0x41}};
        // The middle END closes the first frame, and the second needs no END of its own to open
        // it.
        QTest::newRow("two frames in one chunk")
            << std::vector<Bytes>{{0xC0, 0x01, 0xC0, 0x02, 0xC0}} << std::vector<Bytes>{{0x01}, {0x02}};
        // The receiver must remember a pending 0xDB from one feed() to the next; otherwise the
        // 0xDC would come out as data.
        QTest::newRow("escape split from its code")
            << std::vector<Bytes>{{0xC0, 0x01, 0xDB}, {0xDC, 0xC0}} << std::vector<Bytes>{{0x01, 0xC0}};
        QTest::newRow("one byte a chunk")
            << std::vector<Bytes>{{0xC0}, {0x05}, {0xDB}, {0xDD}, {0xC0}} << std::vector<Bytes>{{0x05, 0xDB}};
    }
    void slipDecodes()
    {
        QFETCH(std::vector<Bytes>, chunks);
        QFETCH(std::vector<Bytes>, frames);
        // One receiver takes all chunks of a row, because frames and escapes may be split between
        // them. It calls back once per finished frame, possibly several times for one chunk.
        SlipFraming::Receiver receiver;
        std::vector<Bytes> got;
        for (const Bytes &chunk : chunks)
            receiver.feed(chunk, [&](Bytes frame) { got.push_back(std::move(frame)); });
        QCOMPARE(got, frames);
        // Each row ends with an END, so no started frame may be left in the receiver.
        QCOMPARE(receiver.pending(), std::size_t(0));
    }

    void crcOfKnownBytes_data()
    {
        QTest::addColumn<Bytes>("bytes");
        QTest::addColumn<int>("crc");
        // 0x29B1 is the published check value of the CRC-16 with polynomial 0x1021 and start value
        // 0xFFFF, without bit reflection or a final inversion.
        QTest::newRow("check value") << textBytes("123456789") << 0x29B1;
        // With no input the start value comes back unchanged.
        QTest::newRow("nothing") << Bytes{} << 0xFFFF;
        // The CRC covers the header as well as the payload. The same packet appears in the
        // encoding test, where 0x546D follows it as 0x54 0x6D, high byte first.
        QTest::newRow("read request packet")
            << Bytes{0x21, 0x00, 0x00, 0x08, 0x02, 0x04, 0x00, 0x00, 0x00, 0x16} << 0x546D;
        QTest::newRow("acknowledgement") << Bytes{0x00, 0x05} << 0x4DAA;
    }
    void crcOfKnownBytes()
    {
        QFETCH(Bytes, bytes);
        QFETCH(int, crc);
        QCOMPARE(int(rupCrc(bytes)), crc);
    }

    void packetEncodes_data()
    {
        QTest::addColumn<Bytes>("payload");
        QTest::addColumn<int>("sequence");
        QTest::addColumn<Bytes>("packet");
        // First byte 0x21, then the sequence number, the length in two bytes with the high byte
        // first, the payload and the CRC. The length counts the payload and the two CRC bytes but
        // not the header: 6 + 2 = 8.
        QTest::newRow("read request") << Bytes{0x02, 0x04, 0x00, 0x00, 0x00, 0x16} << 0
                                      << Bytes{0x21, 0x00, 0x00, 0x08, 0x02, 0x04, 0x00, 0x00, 0x00, 0x16, 0x54, 0x6D};
        // Even with no payload the length is 2, for the CRC.
        QTest::newRow("empty payload") << Bytes{} << 3 << Bytes{0x21, 0x03, 0x00, 0x02, 0xBC, 0x28};
        // 0xC0 and 0xDB stay as they are in a packet; escaping belongs to the framing, which is
        // applied afterwards.
        QTest::newRow("special bytes, sequence 254")
            << Bytes{0x01, 0xC0, 0xDB, 0x02} << 254
            << Bytes{0x21, 0xFE, 0x00, 0x06, 0x01, 0xC0, 0xDB, 0x02, 0x64, 0xCC};
    }
    void packetEncodes()
    {
        QFETCH(Bytes, payload);
        QFETCH(int, sequence);
        QFETCH(Bytes, packet);
        QCOMPARE(RupPacket::encodeData(payload, std::uint8_t(sequence)), packet);
    }

    // Framed for the line, the special bytes of the packet are escaped, the CRC's included.
    void packetOnTheLine()
    {
        // The packet has 10 bytes; two of them are escaped and two ENDs are added, which makes 14
        // on the line. The CRC is taken over the unescaped bytes, so packing must come before
        // framing.
        const Bytes line{0xC0, 0x21, 0xFE, 0x00, 0x06, 0x01, 0xDB, 0xDC, 0xDB, 0xDD, 0x02, 0x64, 0xCC, 0xC0};
        QCOMPARE(SlipFraming::encode(RupPacket::encodeData(Bytes{0x01, 0xC0, 0xDB, 0x02}, 254)), line);
    }

    void packetDecodes_data()
    {
        using F = RupPacket::Fault;
        QTest::addColumn<Bytes>("packet");
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("ack");
        QTest::addColumn<int>("sequence");
        QTest::addColumn<Bytes>("payload");
        // The rows further down change one byte of this good packet at a time, so that each fault
        // has a single cause.
        const Bytes example{0x21, 0x00, 0x00, 0x08, 0x02, 0x04, 0x00, 0x00, 0x00, 0x16, 0x54, 0x6D};
        QTest::newRow("read request") << example << int(F::none) << false << 0
                                      << Bytes{0x02, 0x04, 0x00, 0x00, 0x00, 0x16};
        // An acknowledgement is a zero byte, the sequence number and the CRC, with no length
        // field: four bytes in all.
        QTest::newRow("acknowledgement") << Bytes{0x00, 0x05, 0x4D, 0xAA} << int(F::none) << true << 5 << Bytes{};
        QTest::newRow("empty payload") << Bytes{0x21, 0x03, 0x00, 0x02, 0xBC, 0x28} << int(F::none) << false << 3
                                       << Bytes{};
        // 0x77 0x85 stand between the length and the payload. The length of 4 covers only the two
        // payload bytes and the CRC, so the decoder has to skip them separately, while the payload
        // comes out as 0x02 0x03.
        QTest::newRow("optional bytes stepped over")
            << Bytes{0x39, 0x09, 0x00, 0x04, 0x77, 0x85, 0x02, 0x03, 0x19, 0xD2} << int(F::none) << false << 9
            << Bytes{0x02, 0x03};
        Bytes lastChanged = example;
        lastChanged.back() = 0x6E;
        QTest::newRow("CRC off by one") << lastChanged << int(F::badCrc) << false << 0 << Bytes{};
        Bytes payloadChanged = example;
        payloadChanged[9] = 0x15;
        QTest::newRow("payload changed") << payloadChanged << int(F::badCrc) << false << 0 << Bytes{};
        Bytes length9 = example;
        // Length 9 is claimed but 8 bytes follow. The changed header byte spoils the CRC too, so
        // the expected wrongLength also fixes the order: the length is checked before the CRC.
        length9[3] = 0x09;
        QTest::newRow("length one too many") << length9 << int(F::wrongLength) << false << 0 << Bytes{};
        QTest::newRow("one byte") << Bytes{0x21} << int(F::tooShort) << false << 0 << Bytes{};
        QTest::newRow("nothing") << Bytes{} << int(F::tooShort) << false << 0 << Bytes{};
        // Three bytes end inside the two-byte length field, so the decoder must check the size
        // before it reads the length.
        QTest::newRow("length cut off") << Bytes{0x21, 0x00, 0x00} << int(F::tooShort) << false << 0 << Bytes{};
        QTest::newRow("ack without its CRC") << Bytes{0x00, 0x05, 0x4D} << int(F::tooShort) << false << 0 << Bytes{};
        // 0x61 is 0x21 with bit 6 set as well: the top two bits hold the version, 0x61 >> 6 = 1,
        // where 0x21 gives 0.
        QTest::newRow("version 1") << Bytes{0x61, 0x00, 0x00, 0x02, 0x12, 0x34} << int(F::unknownVersion) << false << 0
                                   << Bytes{};
        // The low four bits hold the type: 0x22 gives 2, while a data packet's 0x21 gives 1.
        QTest::newRow("type 2") << Bytes{0x22, 0x00, 0x00, 0x02, 0x7E, 0xA4} << int(F::notAFrameType) << false << 0
                                << Bytes{};
        // 0x01 has type 1 like 0x21 but lacks the 0x20 bit that announces a length field, and data
        // is not accepted without one.
        QTest::newRow("data without a length")
            << Bytes{0x01, 0x05, 0xAA, 0x10, 0xF9} << int(F::dataWithoutLength) << false << 0 << Bytes{};
    }
    void packetDecodes()
    {
        QFETCH(Bytes, packet);
        QFETCH(int, fault);
        QFETCH(bool, ack);
        QFETCH(int, sequence);
        QFETCH(Bytes, payload);
        const RupPacket::Received r = RupPacket::decode(packet);
        QCOMPARE(int(r.fault), fault);
        // After a fault the other fields are not compared, so the last three columns of the faulty
        // rows are mere filler.
        if (r.fault != RupPacket::Fault::none)
            return;
        QCOMPARE(r.isAck, ack);
        QCOMPARE(int(r.sequence), sequence);
        QCOMPARE(r.payload, payload);
    }

    void modbusRequestsParse_data()
    {
        QTest::addColumn<Bytes>("pdu");
        QTest::addColumn<int>("function");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<std::vector<quint16>>("values");
        // Function code, start address and count, the last two in two bytes each with the high
        // byte first: 0x0032 = 50 and 0x0015 = 21.
        QTest::newRow("read 21 input registers at 50")
            << Bytes{0x04, 0x00, 0x32, 0x00, 0x15} << 4 << 50 << 21 << std::vector<quint16>{};
        QTest::newRow("read 13 holding registers at 0")
            << Bytes{0x03, 0x00, 0x00, 0x00, 0x0D} << 3 << 0 << 13 << std::vector<quint16>{};
        // A write adds a byte count before its values, always twice the register count: 1
        // register, 2 bytes. In the next row 2 registers give 4.
        QTest::newRow("write 1 at 45") << Bytes{0x10, 0x00, 0x2D, 0x00, 0x01, 0x02, 0x00, 0x01} << 16 << 45 << 1
                                       << std::vector<quint16>{1};
        QTest::newRow("write two words at 61") << Bytes{0x10, 0x00, 0x3D, 0x00, 0x02, 0x04, 0xFF, 0xDD, 0x80, 0x00}
                                               << 16 << 61 << 2 << std::vector<quint16>{0xFFDD, 0x8000};
    }
    void modbusRequestsParse()
    {
        QFETCH(Bytes, pdu);
        QFETCH(int, function);
        QFETCH(int, start);
        QFETCH(int, count);
        QFETCH(std::vector<quint16>, values);
        const auto r = ModbusServerPdu::parseRequest(pdu);
        // Parsing has two outcomes to check: whether there is a request at all, and whether it is
        // well formed. QVERIFY returns on failure, so r is not read when empty.
        QVERIFY(r && r->wellFormed);
        QCOMPARE(int(r->function), function);
        QCOMPARE(int(r->start), start);
        QCOMPARE(int(r->count), count);
        QCOMPARE(r->values, values);
    }

    void modbusAnswersEncode_data()
    {
        using namespace ModbusServerPdu;
        QTest::addColumn<Bytes>("answer");
        QTest::addColumn<Bytes>("expected");
        const std::vector<quint16> words{1, 0x1234};
        // A read answer repeats the function code and gives the number of data bytes, not of
        // registers: two words make 4. Each word goes out high byte first.
        QTest::newRow("input read") << readAnswer(kReadInput, words) << Bytes{0x04, 0x04, 0x00, 0x01, 0x12, 0x34};
        QTest::newRow("holding read of nothing") << readAnswer(kReadHolding, {}) << Bytes{0x03, 0x00};
        // A write answer repeats only the start address and the count, here 0x002D = 45 and 1, not
        // the values written.
        QTest::newRow("write") << writeMultipleAnswer(45, 1) << Bytes{0x10, 0x00, 0x2D, 0x00, 0x01};
        // An exception answer is the function code with 0x80 added, then the exception code: 0x04
        // becomes 0x84, and in the next row 0x10 becomes 0x90.
        QTest::newRow("illegal data address") << exceptionAnswer(kReadInput, kIllegalDataAddress) << Bytes{0x84, 0x02};
        QTest::newRow("illegal data value on a write")
            << exceptionAnswer(kWriteMultiple, kIllegalDataValue) << Bytes{0x90, 0x03};
    }
    void modbusAnswersEncode()
    {
        QFETCH(Bytes, answer);
        QFETCH(Bytes, expected);
        QCOMPARE(answer, expected);
    }

    void firmwareRequestsDecode_data()
    {
        QTest::addColumn<Bytes>("message");
        QTest::addColumn<int>("opcode"); // -1: not a request
        QTest::addColumn<int>("packet"); // -1: none
        QTest::addColumn<Bytes>("chunk");
        QTest::newRow("partition status request") << Bytes{0x00} << 0 << -1 << Bytes{};
        QTest::newRow("start") << Bytes{0x01} << 1 << -1 << Bytes{};
        // The packet number is two bytes, high byte first: 0x01 0x02 is 256 + 2 = 258. What
        // follows it is the chunk.
        QTest::newRow("data packet 258") << Bytes{0x02, 0x01, 0x02, 0xAA, 0xBB} << 2 << 258 << Bytes{0xAA, 0xBB};
        QTest::newRow("data packet without data") << Bytes{0x02, 0x00, 0x07} << 2 << 7 << Bytes{};
        // This still decodes as opcode 2 but without a packet number, so whoever uses the request
        // must check the number before relying on it.
        QTest::newRow("data packet cut in its number") << Bytes{0x02, 0x00} << 2 << -1 << Bytes{};
        QTest::newRow("end") << Bytes{0x03} << 3 << -1 << Bytes{};
        QTest::newRow("apply") << Bytes{0x04} << 4 << -1 << Bytes{};
        // Opcode 5 marks the answers to commands, as the encoding rows below show, so it is
        // refused as a request just like the unassigned 6.
        QTest::newRow("a command response") << Bytes{0x05, 0x01, 0x00} << -1 << -1 << Bytes{};
        QTest::newRow("opcode 6") << Bytes{0x06} << -1 << -1 << Bytes{};
        QTest::newRow("nothing") << Bytes{} << -1 << -1 << Bytes{};
    }
    void firmwareRequestsDecode()
    {
        QFETCH(Bytes, message);
        QFETCH(int, opcode);
        QFETCH(int, packet);
        QFETCH(Bytes, chunk);
        const auto r = FirmwareWire::decodeRequest(message);
        // The table's -1 means that no request may come back; the fields are compared only when
        // there is one.
        QCOMPARE(r.has_value(), opcode >= 0);
        if (!r)
            return;
        QCOMPARE(int(r->opcode), opcode);
        // value_or(-1) turns a missing number into the table's mark for none; a real number cannot
        // be negative on the wire.
        QCOMPARE(r->packetNumber.value_or(-1), packet);
        QCOMPARE(Bytes(r->chunk.begin(), r->chunk.end()), chunk);
    }

    void firmwareMessagesEncode_data()
    {
        using namespace FirmwareWire;
        QTest::addColumn<Bytes>("message");
        QTest::addColumn<Bytes>("expected");
        // An answer is 0x05, the opcode it answers and the result, so the sender can match it to
        // its command.
        QTest::newRow("start answered") << commandAnswer(Opcode::startFileTransfer, Result::noError)
                                        << Bytes{0x05, 0x01, 0x00};
        QTest::newRow("packet out of order")
            << commandAnswer(Opcode::continueFileTransfer, Result::invalidFragmentNumber) << Bytes{0x05, 0x02, 0x05};
        QTest::newRow("apply of other hardware")
            << commandAnswer(Opcode::applyUpgrade, Result::hardwareMismatch) << Bytes{0x05, 0x04, 0x09};
        // The answer to opcode 0 adds the partition's state after the result. An erased partition
        // has no image, so the message ends there.
        QTest::newRow("partition erased")
            << partitionAnswer(Partition::erased, std::nullopt, 0) << Bytes{0x05, 0x00, 0x00, 0x01};
        const ImageInfo info{0x4F, HardwareTarget::bdaMx, RunMode::user, "2.5.0"};
        // A verified image adds its vendor, its hardware target and run mode (both 1 here), its
        // size in four bytes and the version text up to the end of the message. The size goes low
        // byte first, 1000 = 0x3E8 as 0xE8 0x03 0x00 0x00, unlike the packet number of a data
        // packet.
        QTest::newRow("partition verified")
            << partitionAnswer(Partition::simpleCodeVerified, info, 1000)
            << Bytes{0x05, 0x00, 0x00, 0x02, 0x4F, 0x01, 0x01, 0xE8, 0x03, 0x00, 0x00, 0x32, 0x2E, 0x35, 0x2E, 0x30};
        // The image information and size are passed in here too, but the state decides: after a
        // checksum error they are left out of the message.
        QTest::newRow("checksum error carries no image")
            << partitionAnswer(Partition::simpleCodeChecksumError, info, 5) << Bytes{0x05, 0x00, 0x00, 0x03};
        const Bytes chunk{0xAA, 0xC0};
        // The 0xC0 in the chunk is not escaped at this level either; only the framing does that.
        QTest::newRow("data packet 258") << dataPacket(258, chunk) << Bytes{0x02, 0x01, 0x02, 0xAA, 0xC0};
        QTest::newRow("end") << command(Opcode::endFileTransfer) << Bytes{0x03};
    }
    void firmwareMessagesEncode()
    {
        QFETCH(Bytes, message);
        QFETCH(Bytes, expected);
        QCOMPARE(message, expected);
    }

    void imageCheck_data()
    {
        using P = FirmwareWire::Partition;
        QTest::addColumn<Bytes>("image");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("target"); // of a verified image
        QTest::addColumn<int>("runMode");
        QTest::addColumn<int>("vendor");
        QTest::addColumn<QByteArray>("version");
        QTest::newRow("bda image") << kBdaImage << int(P::simpleCodeVerified) << 1 << 1 << 0x4F << QByteArray("2.5.0");
        // When an image holds two information records, the values of the second one replace those
        // of the first.
        QTest::newRow("the later information record counts")
            << kTwoInfoRecords << int(P::simpleCodeVerified) << 4 << 2 << 0x4F << QByteArray("2.6.1");
        // The check reports a foreign vendor and still calls the image verified; it does not judge
        // whether the image suits the unit.
        QTest::newRow("another maker's image")
            << kOtherVendor << int(P::simpleCodeVerified) << 3 << 1 << 0x11 << QByteArray("3.0");
        // Checking stops at the end record, so trailing bytes neither spoil the checksum nor count
        // as a broken record.
        QTest::newRow("bytes after the end record")
            << concat({kBdaImage, {0xAA, 0xBB}}) << int(P::simpleCodeVerified) << 1 << 1 << 0x4F << QByteArray("2.5.0");
        // The structure and checksum hold, but there is nothing to tell which image it is. That
        // gives progOther, as an unknown target or run mode does, and not a checksum error.
        QTest::newRow("no information record") << kEmpty << int(P::progOther) << 0 << 0 << 0 << QByteArray();
        QTest::newRow("unknown hardware target") << kUnknownTarget << int(P::progOther) << 0 << 0 << 0 << QByteArray();
        QTest::newRow("unknown run mode") << kUnknownRunMode << int(P::progOther) << 0 << 0 << 0 << QByteArray();
        const int broken = int(P::simpleCodeChecksumError);
        // The checksum ends the image, so changing the last byte alters the checksum and leaves
        // the data as it was.
        QTest::newRow("checksum one too small")
            << withByte(kBdaImage, kBdaImage.size() - 1, 0xF7) << broken << 0 << 0 << 0 << QByteArray();
        QTest::newRow("a data byte changed") << withByte(kBdaImage, 31, 0x36) << broken << 0 << 0 << 0 << QByteArray();
        QTest::newRow("wrong magic") << withByte(kBdaImage, 0, 0x7E) << broken << 0 << 0 << 0 << QByteArray();
        // The header takes 14 bytes, so the first record's tag is at offset 14. Cut there, the
        // image has no end record and counts as broken.
        QTest::newRow("header alone") << cutTo(kEmpty, 14) << broken << 0 << 0 << 0 << QByteArray();
        QTest::newRow("end record cut short") << cutTo(kEmpty, 18) << broken << 0 << 0 << 0 << QByteArray();
        QTest::newRow("header cut short") << cutTo(kEmpty, 10) << broken << 0 << 0 << 0 << QByteArray();
        QTest::newRow("tag 4") << withByte(kEmpty, 14, 0x04) << broken << 0 << 0 << 0 << QByteArray();
        // Bytes 22 to 25 hold a record's data length, high byte first. Raising the low byte to
        // 0x30 makes the record reach beyond the image.
        QTest::newRow("data length past the end")
            << withByte(kBdaImage, 25, 0x30) << broken << 0 << 0 << 0 << QByteArray();
        // With 0xFF in the high byte the length is close to 4 GiB. Added to a position in 32 bits
        // it could wrap round to a small number, so this row guards the bounds check against that.
        QTest::newRow("data length of 4 GiB") << withByte(kBdaImage, 22, 0xFF) << broken << 0 << 0 << 0 << QByteArray();
        QTest::newRow("nothing") << Bytes{} << broken << 0 << 0 << 0 << QByteArray();
    }
    void imageCheck()
    {
        QFETCH(Bytes, image);
        QFETCH(int, status);
        QFETCH(int, target);
        QFETCH(int, runMode);
        QFETCH(int, vendor);
        QFETCH(QByteArray, version);
        const ImageCheck check = checkImage(image);
        QCOMPARE(int(check.status), status);
        // Image information comes with a verified image and with no other status, which is why the
        // failing rows carry zeros and an empty version.
        QCOMPARE(check.info.has_value(), status == int(FirmwareWire::Partition::simpleCodeVerified));
        if (!check.info)
            return;
        QCOMPARE(int(check.info->hardwareTarget), target);
        QCOMPARE(int(check.info->runMode), runMode);
        QCOMPARE(int(check.info->vendor), vendor);
        QCOMPARE(QByteArray::fromStdString(check.info->version), version);
    }

    // Random bytes, and hand images damaged at random, through every decoder of the unit: none
    // reads outside its input, and a packet that decodes re-encodes to the same bytes.
    void decodersSurviveAnyInput()
    {
        // The fixed seed gives the same bytes on every run, so a failure can be repeated.
        QRandomGenerator random(11);
        const auto randomBytes = [&](std::size_t most) {
            // bounded() excludes its limit: randomBytes(40) gives 0 to 39 bytes, the empty input
            // included.
            Bytes b(random.bounded(quint32(most)));
            for (auto &x : b) {
                // Half of the picks force an END, an ESC or the first byte of a data packet.
                // Evenly spread bytes would rarely reach the escape handling or get past the first
                // check of a packet.
                const quint32 pick = random.bounded(6);
                x = pick == 0 ? 0xC0 : pick == 1 ? 0xDB : pick == 2 ? 0x21 : std::uint8_t(random.bounded(256));
            }
            return b;
        };
        // The receiver lives through all rounds, so a frame or escape left open by one input runs
        // on into the next.
        SlipFraming::Receiver receiver;
        for (int i = 0; i < 20000; ++i) {
            const Bytes bytes = randomBytes(40);
            receiver.feed(bytes, [](Bytes) {});
            const RupPacket::Received packet = RupPacket::decode(bytes);
            // bytes[0] may be read because empty input always has a fault. Packets with other
            // first bytes are left out, since encodeData() writes neither acknowledgements nor
            // optional bytes and could not give them back.
            if (packet.fault == RupPacket::Fault::none && bytes[0] == RupPacket::kDataFlags)
                QCOMPARE(RupPacket::encodeData(packet.payload, packet.sequence), bytes);
            // The results are not looked at from here on; the calls only have to come back,
            // whatever the bytes are.
            ModbusServerPdu::parseRequest(bytes);
            FirmwareWire::decodeRequest(bytes);
            FirmwareWire::decodeAnswer(bytes);
            checkImage(bytes);
        }
        for (int i = 0; i < 5000; ++i) {
            Bytes image = i % 2 ? kBdaImage : kTwoInfoRecords;
            // Zero to three bytes are overwritten, so some images stay whole and most remain close
            // enough to a good one to get deep into the check.
            for (quint32 n = random.bounded(4); n > 0; --n)
                image[random.bounded(quint32(image.size()))] = std::uint8_t(random.bounded(256));
            // The new size runs from 0 to the old size plus 7: mostly the image is cut short,
            // sometimes it gains up to seven zero bytes.
            image.resize(random.bounded(quint32(image.size() + 8)));
            checkImage(image);
        }
    }

    void tagReportsEncode_data()
    {
        QTest::addColumn<HeardTag>("tag");
        QTest::addColumn<Bytes>("report");

        HeardTag ibeacon;
        ibeacon.mac = {0xC4, 0x7C, 0x8D, 0x6A, 0x3F, 0x01};
        ibeacon.kind = TagKind::ibeacon;
        ibeacon.event = TagEvent::arrival;
        ibeacon.proximityUuid = kUuid;
        ibeacon.major = 10;
        ibeacon.minor = 7;
        ibeacon.averageRssi = -65;
        ibeacon.factoryRssi1m = -59;
        // Each entry starts with a byte holding the field number times 8 plus the data length:
        // 0x2A is field 5 with 2 bytes. A length of 7 means that the real one follows in its own
        // byte, as in 0x27 0x10 for field 4 with 16 bytes. Entries go in order of field number,
        // and negative RSSI values are in two's complement: 256 - 65 = 0xBF.
        QTest::newRow("iBeacon") << ibeacon
                                 << concat({{0x00},                                     // a tag report
                                            {0x06, 0xC4, 0x7C, 0x8D, 0x6A, 0x3F, 0x01}, // MAC, 6 bytes
                                            {0x09, 0x01},                               // kind iBeacon
                                            {0x11, 0x00},                               // event arrival
                                            {0x1A, 0x00, 0x01},                         // last heard
                                            {0x27, 0x10},                               // UUID, length byte 16
                                            kUuid,
                                            {0x2A, 0x00, 0x0A}, // major
                                            {0x32, 0x00, 0x07}, // minor
                                            {0x49, 0xBF},       // average RSSI -65
                                            {0x51, 0xC5}});     // factory RSSI at 1 m -59

        HeardTag tlm;
        tlm.mac = {0xE2, 0x15, 0x0A, 0x11, 0x42, 0x9B};
        tlm.kind = TagKind::eddystoneTlm;
        tlm.event = TagEvent::dwell;
        tlm.batteryVolts = 2.95;
        tlm.temperature = -0.5;
        tlm.advCount = 48210;
        tlm.uptimeSeconds = 86400.0;
        // Values are scaled to whole numbers, high byte first: 2.95 V is 2950 = 0x0B86, -0.5 times
        // 256 is -128 = 0xFF80, and 86400 s is 864000 tenths = 0x000D2F00. No RSSI was set, so the
        // report has no entry for it.
        QTest::newRow("Eddystone TLM") << tlm
                                       << concat({{0x00},
                                                  {0x06, 0xE2, 0x15, 0x0A, 0x11, 0x42, 0x9B},
                                                  {0x09, 0x03},
                                                  {0x11, 0x01},
                                                  {0x1A, 0x00, 0x01},
                                                  {0x6A, 0x0B, 0x86},               // 2950 mV
                                                  {0x72, 0xFF, 0x80},               // -0.5 °C in 8.8
                                                  {0x7C, 0x00, 0x00, 0xBC, 0x52},   // 48210 advertisements
                                                  {0x84, 0x00, 0x0D, 0x2F, 0x00}}); // 864000 tenths of a second

        HeardTag uid;
        uid.mac = {0xE2, 0x15, 0x0A, 0x11, 0x42, 0x9B};
        uid.kind = TagKind::eddystoneUid;
        uid.event = TagEvent::departure;
        uid.instanceUuid = {0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10};
        uid.namespaceUuid = {0xED, 0xD1, 0xEB, 0xEA, 0xC0, 0x4E, 0x5D, 0xEF, 0xA0, 0x17};
        uid.factoryRssi0m = -20;
        // The instance is field 7 and the namespace field 8, so the instance goes first. Its 6
        // bytes are the longest data whose length still fits in the entry byte.
        QTest::newRow("Eddystone UID") << uid
                                       << concat({{0x00},
                                                  {0x06, 0xE2, 0x15, 0x0A, 0x11, 0x42, 0x9B},
                                                  {0x09, 0x02},
                                                  {0x11, 0x02},
                                                  {0x1A, 0x00, 0x01},
                                                  {0x3E, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10}, // instance, 6 bytes
                                                  {0x47, 0x0A, 0xED, 0xD1, 0xEB, 0xEA, 0xC0, 0x4E, 0x5D, 0xEF, 0xA0,
                                                   0x17},         // namespace, length byte 10
                                                  {0x59, 0xEC}}); // factory RSSI at 0 m -20

        HeardTag lamp;
        lamp.mac = {0xD0, 0x4B, 0x1C, 0x72, 0x05, 0x10};
        lamp.kind = TagKind::varerLamp;
        lamp.event = TagEvent::arrival;
        lamp.name = "Lamp B2-14";
        // The name is field 12, and its 10 characters need the separate length byte: 12 * 8 + 7 =
        // 0x67, then 0x0A.
        QTest::newRow("named lamp") << lamp
                                    << concat({{0x00},
                                               {0x06, 0xD0, 0x4B, 0x1C, 0x72, 0x05, 0x10},
                                               {0x09, 0x05},
                                               {0x11, 0x00},
                                               {0x1A, 0x00, 0x01},
                                               {0x67, 0x0A}, // name, length byte 10
                                               textBytes("Lamp B2-14")});
        // Copied from the lamp, so the MAC address and event stay the same and only the kind and
        // name entries differ.
        HeardTag shortName = lamp;
        shortName.kind = TagKind::varerTag;
        shortName.name = "F7";
        // Two characters fit the short form: 12 * 8 + 2 = 0x62, followed directly by the text.
        QTest::newRow("short name in the entry byte") << shortName
                                                      << concat({{0x00},
                                                                 {0x06, 0xD0, 0x4B, 0x1C, 0x72, 0x05, 0x10},
                                                                 {0x09, 0x04},
                                                                 {0x11, 0x00},
                                                                 {0x1A, 0x00, 0x01},
                                                                 {0x62, 0x46, 0x37}});
        HeardTag unknown;
        unknown.mac = {0x5A, 0x33, 0x90, 0x01, 0x7E, 0xC2};
        unknown.event = TagEvent::dwell;
        unknown.averageRssi = -80;
        // A tag without a kind gets no kind entry (0x09) at all, rather than one with a value for
        // unknown; the event follows the MAC address directly.
        QTest::newRow("kind unknown") << unknown
                                      << concat({{0x00},
                                                 {0x06, 0x5A, 0x33, 0x90, 0x01, 0x7E, 0xC2},
                                                 {0x11, 0x01},
                                                 {0x1A, 0x00, 0x01},
                                                 {0x49, 0xB0}});
    }
    void tagReportsEncode()
    {
        QFETCH(HeardTag, tag);
        QFETCH(Bytes, report);
        // The whole report is compared, so an extra entry, a missing one or a changed order fails
        // as well as a wrong value.
        QCOMPARE(writeTagReport(tag), report);
    }
};

QTEST_GUILESS_MAIN(TestUnitWire)
#include "test_unitwire.moc"
