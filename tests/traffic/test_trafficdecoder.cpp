/*
 * Feeds hand-written packets and link events to TrafficDecoder and compares the entry it returns,
 * and the printed line made from that entry, with expected text. The two table-driven tests take
 * their rows from the matching data function and use a new decoder for each row, so rows cannot
 * influence one another. One test keeps a single decoder across several packets, because the
 * decoder remembers the last request and uses it to word the answers. Packets are given without
 * SLIP framing, either as complete raw bytes or as a channel message that the helper wraps in a
 * data frame.
 */
#include "link/rupframe.h"
#include "traffic/trafficdecoder.h"

#include <QTest>

// Makes the types usable as columns of a Qt Test data table, where values are stored by meta type.
// The macro has to stand outside any namespace, so it comes before the anonymous one.
Q_DECLARE_METATYPE(TrafficDirection)
Q_DECLARE_METATYPE(TrafficMark)
Q_DECLARE_METATYPE(TrafficEvent)

namespace {

// Turns a hex literal into Bytes. Spaces may be put in to group the digits, even in the middle of
// a byte, because QByteArray::fromHex skips characters that are not hex digits: "0102010 2AABBCC"
// gives 01 02 01 02 AA BB CC.
Bytes hex(const char *text)
{
    const QByteArray bytes = QByteArray::fromHex(QByteArray(text));
    return Bytes(bytes.begin(), bytes.end());
}

// A well-formed data frame around a channel message given in hex.
QByteArray frame(const char *message, int sequence = 7)
{
    // The encoder supplies header, length and CRC, so a row built this way passes the RUP layer
    // and tests what lies above it. The default sequence 7 is why those rows expect "#7".
    const Bytes packet = encodeDataFrame(hex(message), std::uint8_t(sequence));
    return QByteArray(reinterpret_cast<const char *>(packet.data()), qsizetype(packet.size()));
}

// For packets that must reach the decoder exactly as written, such as those with a wrong CRC,
// length or version. Nothing is added or corrected.
QByteArray raw(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

Bytes bytesOf(const QByteArray &data)
{
    return Bytes(data.begin(), data.end());
}

} // namespace

// Qt Test runs the private slots as tests; a slot named like a test plus "_data" fills the table
// that the test is then run over, once for each row.
class TestTrafficDecoder : public QObject
{
    Q_OBJECT
private slots:
    // The rows go up the layers: first packets that fail or end at the RUP layer, then one group
    // for each channel. A row holds the input, then the expected sequence text, channel text,
    // message and mark.
    void frames_data()
    {
        // Each row must stream its values in the order of these columns and with exactly these
        // types. A plain string literal is stored as QString, which is why packets need raw() or
        // frame() around them.
        QTest::addColumn<TrafficDirection>("direction");
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("message");
        QTest::addColumn<TrafficMark>("mark");
        const auto in = TrafficDirection::in;
        const auto out = TrafficDirection::out;
        const auto normal = TrafficMark::normal;
        const auto bad = TrafficMark::badFrame;

        // RUP layer.
        QTest::newRow("read request as sent") << out << raw("21000008020400000016546D") << "#0"
                                              << "Modbus"
                                              << "Read Input Registers start 0 count 22" << normal;
        // Differs from the row above in the last byte, 6E instead of 6D. The sequence number is
        // still reported for a CRC failure, but the channel stays blank.
        QTest::newRow("CRC broken") << in << raw("21000008020400000016546E") << "#0"
                                    << ""
                                    << "CRC failure" << bad;
        // The length field says 9 where 8 bytes follow: six of message and two of CRC. Unlike a
        // CRC failure, this leaves the sequence text empty as well.
        QTest::newRow("wrong length") << in << raw("21000009020400000016546D") << ""
                                      << ""
                                      << "Undecodable frame: RUP: Packet corrupted (Payload wrong length)" << bad;
        QTest::newRow("one byte") << in << raw("21") << ""
                                  << ""
                                  << "Undecodable frame: RUP: Input packet is too short" << bad;
        QTest::newRow("frame type 3") << in << raw("2305AAAA") << ""
                                      << ""
                                      << "Undecodable frame: Invalid value" << bad;
        QTest::newRow("version 1") << in << raw("6100000400") << ""
                                   << ""
                                   << "Undecodable frame: RUP: Unsupported RUP version" << bad;
        // An ack carries no message, so the channel is blank, yet the entry is normal. The second
        // byte, 05, is the sequence shown.
        QTest::newRow("ack") << in << raw("00054DAA") << "#5"
                             << ""
                             << "RUP ack" << normal;
        // The frame itself is well formed, so its sequence is shown; it is marked bad because
        // there is no first byte to name a channel.
        QTest::newRow("empty data frame") << in << frame("") << "#7"
                                          << ""
                                          << "Empty message, no channel" << bad;
        // The first byte of a message selects the channel. A number the decoder does not know
        // still appears in the channel text, so the reader can see what arrived.
        QTest::newRow("unknown channel") << in << frame("0901") << "#7"
                                         << "Channel 9"
                                         << "Unknown channel 9" << bad;
        QTest::newRow("authentication") << in << frame("00AABBCC") << "#7"
                                        << "Authentication"
                                        << "3 bytes" << normal;

        // Modbus.
        QTest::newRow("holding read request") << out << frame("0203004600 0A") << "#7"
                                              << "Modbus"
                                              << "Read Holding Registers start 70 count 10" << normal;
        // The same function byte 10 is parsed by direction: going out it is a request with a byte
        // count and data after start and count, while the "write answer" row coming in ends after
        // the count. 0x002D is start 45.
        QTest::newRow("write request") << out << frame("0210002D0001020001") << "#7"
                                       << "Modbus"
                                       << "Write Multiple Registers start 45 count 1" << normal;
        // A read answer states its data length in bytes and the text counts registers of two
        // bytes: 04 gives 2 registers. There is no "start" here, as this decoder has seen no
        // request.
        QTest::newRow("read answer") << in << frame("020404000100 02") << "#7"
                                     << "Modbus"
                                     << "Read Input Registers: 2 registers" << normal;
        QTest::newRow("one register") << in << frame("0203021234") << "#7"
                                      << "Modbus"
                                      << "Read Holding Registers: 1 register" << normal;
        QTest::newRow("write answer") << in << frame("0210002D0001") << "#7"
                                      << "Modbus"
                                      << "Write Multiple Registers start 45 count 1" << normal;
        // The function byte is 04 with its top bit set, 0x84, and the next byte is the exception
        // code. A refusal is a valid answer, so it gets its own mark rather than the bad one.
        QTest::newRow("exception") << in << frame("028402") << "#7"
                                   << "Modbus"
                                   << "Read Input Registers Error: Illegal Data Address" << TrafficMark::exception;
        // The byte count says 2 but four data bytes follow. The decoder must reject the answer
        // instead of showing the first register and ignoring the rest.
        QTest::newRow("byte count wrong") << in << frame("0204020001000 2") << "#7"
                                          << "Modbus"
                                          << "Undecodable Modbus answer: Invalid Byte Count" << bad;
        QTest::newRow("unknown function") << in << frame("02050000") << "#7"
                                          << "Modbus"
                                          << "Undecodable Modbus answer: Invalid Function Code" << bad;
        // Only one byte follows the function, too few for start and count. The function name is
        // still given, since that much could be read.
        QTest::newRow("request cut short") << out << frame("020400") << "#7"
                                           << "Modbus"
                                           << "Undecodable Modbus request: Read Input Registers, too short" << bad;

        // Firmware.
        QTest::newRow("fw start") << out << frame("0101") << "#7"
                                  << "FW Upgrade"
                                  << "Start File Transfer" << normal;
        // The packet number is two bytes, high byte first: 01 02 is 1 * 256 + 2 = 258. The three
        // bytes after it are the data that is counted.
        QTest::newRow("fw data packet") << out << frame("0102010 2AABBCC") << "#7"
                                        << "FW Upgrade"
                                        << "Continue File Transfer packet 258, 3 bytes" << normal;
        QTest::newRow("fw end") << out << frame("0103") << "#7"
                                << "FW Upgrade"
                                << "End File Transfer" << normal;
        QTest::newRow("fw apply") << out << frame("0104") << "#7"
                                  << "FW Upgrade"
                                  << "Apply Upgrade" << normal;
        QTest::newRow("fw status request") << out << frame("0100") << "#7"
                                           << "FW Upgrade"
                                           << "Partition Status Request" << normal;
        // A command response repeats the opcode it answers, here 02, and then gives the result,
        // here 00.
        QTest::newRow("fw ack") << in << frame("01050200") << "#7"
                                << "FW Upgrade"
                                << "Command Response to Continue File Transfer: No Error" << normal;
        // The same response with result 09, which has a known text. The device refused, so the
        // mark is exception, as for a Modbus exception, and not badFrame.
        QTest::newRow("fw refused") << in << frame("01050209") << "#7"
                                    << "FW Upgrade"
                                    << "Command Response to Continue File Transfer: Hardware mismatch"
                                    << TrafficMark::exception;
        // A response to the status request goes on after the result with the partition state, 02
        // here. The last five bytes are ASCII: 32 2E 35 2E 30 reads "2.5.0".
        QTest::newRow("fw partition")
            << in << frame("0105000002 4F0101 00000000 322E352E30") << "#7"
            << "FW Upgrade"
            << "Command Response to Partition Status Request: No Error, Partition Code Verified, version 2.5.0"
            << normal;
        // State 01 is an erased partition. The message ends there, and the text must end there
        // too, without a version.
        QTest::newRow("fw erased") << in << frame("0105000001") << "#7"
                                   << "FW Upgrade"
                                   << "Command Response to Partition Status Request: No Error, Partition Erased"
                                   << normal;
        QTest::newRow("fw unknown opcode") << in << frame("0109") << "#7"
                                           << "FW Upgrade"
                                           << "Undecodable firmware message: Invalid Opcode" << bad;
        // Result 04 has no known text, so the whole message counts as undecodable, in contrast to
        // the refusal with 09 above.
        QTest::newRow("fw unknown result") << in << frame("01050204") << "#7"
                                           << "FW Upgrade"
                                           << "Undecodable firmware message: Invalid Error Code" << bad;

        // BLE tags.
        QTest::newRow("subscribe") << out << frame("030101") << "#7"
                                   << "BLE Tag"
                                   << "Subscription Request: Subscribe" << normal;
        QTest::newRow("unsubscribe") << out << frame("030100") << "#7"
                                     << "BLE Tag"
                                     << "Subscription Request: Unsubscribe" << normal;
        QTest::newRow("confirmation") << in << frame("030201") << "#7"
                                      << "BLE Tag"
                                      << "Subscription Confirmation: Subscribe" << normal;
        // The six bytes from C4 to 01 are the tag's address and are printed in the order in which
        // they arrive.
        QTest::newRow("report") << in << frame("0300 06C47C8D6A3F01 0901 1100") << "#7"
                                << "BLE Tag"
                                << "Tag Report: Arrival, iBeacon, C4:7C:8D:6A:3F:01" << normal;
        // The message stops right after the byte that comes before the address in a full report,
        // so the decoder must notice the end of the input and not read past it.
        QTest::newRow("report cut short") << in << frame("030006") << "#7"
                                          << "BLE Tag"
                                          << "Undecodable BLE message: Invalid TLV entry" << bad;
        QTest::newRow("unknown action") << in << frame("0307") << "#7"
                                        << "BLE Tag"
                                        << "Undecodable BLE message: Invalid Opcode" << bad;
    }

    // Checks one row. The decoder is created here, inside the test, so a request from an earlier
    // row cannot add a "start" to an answer in this one.
    void frames()
    {
        QFETCH(TrafficDirection, direction);
        QFETCH(QByteArray, packet);
        TrafficDecoder decoder;
        const TrafficEntry entry = decoder.decodeFrame(direction, bytesOf(packet));
        QTEST(trafficSequenceText(entry), "sequence");
        QTEST(entry.channelText, "channel");
        QTEST(entry.message, "message");
        QTEST(entry.mark, "mark");
        // The packet is kept byte for byte, for undecodable frames as well, so the raw bytes can
        // still be shown when the text says little.
        QCOMPARE(entry.raw, bytesOf(packet));
        QCOMPARE(entry.direction, std::optional<TrafficDirection>(direction));
    }

    // The answer names the start of the request it answers; a new request replaces it.
    void answerNamesTheStartOfItsRequest()
    {
        // One decoder for all the steps below, since the link between request and answer lives in
        // it.
        TrafficDecoder decoder;
        // Function 04, start 0x0032 = 50, count 0x0015 = 21.
        decoder.decodeFrame(TrafficDirection::out, bytesOf(frame("020400320015")));
        QCOMPARE(decoder.decodeFrame(TrafficDirection::in, bytesOf(frame("0204020001"))).message,
                 QStringLiteral("Read Input Registers start 50: 1 register"));
        // The first answer did not use up the remembered request: a second one, an error this
        // time, still names start 50.
        QCOMPARE(decoder.decodeFrame(TrafficDirection::in, bytesOf(frame("028404"))).message,
                 QStringLiteral("Read Input Registers Error start 50: Slave Device Failure"));
        // An answer of another function does not claim the start.
        QCOMPARE(decoder.decodeFrame(TrafficDirection::in, bytesOf(frame("0203020001"))).message,
                 QStringLiteral("Read Holding Registers: 1 register"));
        // A new request with function 03 and start 0x0046 = 70. The answer that named no start a
        // moment ago now does, although its bytes are the same.
        decoder.decodeFrame(TrafficDirection::out, bytesOf(frame("020300460001")));
        QCOMPARE(decoder.decodeFrame(TrafficDirection::in, bytesOf(frame("0203020001"))).message,
                 QStringLiteral("Read Holding Registers start 70: 1 register"));
    }

    // An event brings the channel as a number of its own, so these messages lack the leading
    // channel byte that frames have: channel 2 with 04 00 32 00 15 stands for the frame message 02
    // 04 00 32 00 15.
    void events_data()
    {
        QTest::addColumn<TrafficEvent>("event");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("channelText");
        QTest::addColumn<QString>("text");
        QTest::addColumn<TrafficMark>("mark");
        QTest::newRow("modbus resend") << TrafficEvent::resend << 2 << raw("0400320015") << "Modbus"
                                       << "Resend: Read Input Registers start 50 count 21" << TrafficMark::resend;
        QTest::newRow("modbus given up") << TrafficEvent::timeout << 2 << raw("0400320015") << "Modbus"
                                         << "No answer, given up: Read Input Registers start 50 count 21"
                                         << TrafficMark::timeout;
        // Opcode 02, packet number 00 05, then two data bytes, worded as for a sent frame with the
        // event's prefix in front.
        QTest::newRow("fw resend") << TrafficEvent::resend << 1 << raw("020005AABB") << "FW Upgrade"
                                   << "Resend: Continue File Transfer packet 5, 2 bytes" << TrafficMark::resend;
        QTest::newRow("fw given up") << TrafficEvent::timeout << 1 << raw("03") << "FW Upgrade"
                                     << "No answer, given up: End File Transfer" << TrafficMark::timeout;
    }
    void events()
    {
        QFETCH(TrafficEvent, event);
        QFETCH(int, channel);
        QFETCH(QByteArray, message);
        const TrafficEntry entry = TrafficDecoder().decodeEvent(event, channel, bytesOf(message));
        QTEST(entry.channelText, "channelText");
        QTEST(entry.message, "text");
        QTEST(entry.mark, "mark");
        // An event is not a packet on the line, so it has neither direction nor sequence. Both
        // must be absent rather than hold a default such as "in" or 0.
        QVERIFY(!entry.direction);
        QVERIFY(!entry.sequence);
    }

    void lines()
    {
        TrafficEntry entry = TrafficDecoder().decodeFrame(TrafficDirection::out,
                                                          bytesOf(raw("21000008020400000016546D")));
        // Set by hand because the decoder knows no time. Milliseconds are printed as seconds with
        // three decimals, padded to ten characters: 12345 becomes "    12.345".
        entry.timeMs = 12345;
        QCOMPARE(trafficLine(entry),
                 QStringLiteral("    12.345  out  #0    Modbus          Read Input Registers start 0 count 22"));
        // The second argument adds the raw packet on a line of its own, indented by twelve blanks
        // so that it starts below the direction column.
        QCOMPARE(trafficLine(entry, true),
                 QStringLiteral("    12.345  out  #0    Modbus          Read Input Registers start 0 count 22\n"
                                "            21 00 00 08 02 04 00 00 00 16 54 6D"));
        // With no direction and no sequence these columns are filled with blanks, so the channel
        // stays in line with that of frame entries. The time was not set and prints as 0.000.
        TrafficEntry event = TrafficDecoder().decodeEvent(TrafficEvent::resend, 2, bytesOf(raw("0400000016")));
        QCOMPARE(
            trafficLine(event),
            QStringLiteral("     0.000             Modbus          Resend: Read Input Registers start 0 count 22"));
    }
};

QTEST_GUILESS_MAIN(TestTrafficDecoder)
#include "test_trafficdecoder.moc"
