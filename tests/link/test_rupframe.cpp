/*
 * Checks the RUP frame encoder, the decoder and the CRC they rely on against fixed byte strings,
 * then against each other in a round trip. Expected packets are written as hex text, and frames
 * that have no known CRC get one appended from the same CRC routine, which is itself pinned to a
 * published check value. Decoding goes through a helper that hands over a block of exactly the
 * packet's size. The failure table pairs broken packets with the error text they must raise, which
 * also fixes the order of the decoder's checks.
 */
#include "link/crc16.h"
#include "link/rupframe.h"

#include "support/decodefailure.h"
#include "support/exactcopy.h"

#include <QTest>
#include <memory>
#include <stdexcept>

namespace {

// Spaces in the text are harmless because QByteArray::fromHex skips characters that are not hex
// digits. A mistyped digit is skipped the same way, so it changes the bytes without an error.
Bytes hex(const QByteArray &text)
{
    const QByteArray raw = QByteArray::fromHex(text);
    return Bytes(raw.begin(), raw.end());
}

// Appends the CRC of everything so far, high byte first.
Bytes withCrc(Bytes packet)
{
    const std::uint16_t crc = crc16CcittFalse(packet);
    packet.push_back(static_cast<std::uint8_t>(crc >> 8));
    packet.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    return packet;
}

// Decodes from a block of exactly the input's size (see ExactCopy).
RupFrame decodeExact(const Bytes &packet)
{
    // The temporary ExactCopy lives until the return expression ends, so the span stays valid for
    // the whole decode.
    return decodeRupFrame(ExactCopy(packet).span());
}

// The fixed error texts, which the failure test passes along so that a row with an empty text can
// demand an error that is none of these. Keep the spelling identical to the table rows below.
const QStringList kKnownTexts = {
    QStringLiteral("RUP: Input packet is too short"),
    QStringLiteral("Invalid value"),
    QStringLiteral("RUP: Unsupported RUP version"),
    QStringLiteral("RUP: Data frames must have a length"),
    QStringLiteral("RUP: Packet corrupted (Payload wrong length)"),
    QStringLiteral("RUP: Packet corrupted (CRC fail)"),
};

// A data frame with sequence 0 and a 6-byte payload. The length field holds 8, the payload plus
// the 2 CRC bytes, and 54 6D is the CRC over everything before it.
const Bytes kExample = hex("21 00 00 08 02 04 00 00 00 16 54 6D");

} // namespace

class TestRupFrame : public QObject
{
    Q_OBJECT
private slots:
    void crcCheckValue()
    {
        // The usual check input for CRC algorithms: nine ASCII digits, without the terminating
        // zero. Empty input must return the initial value 0xFFFF.
        const QByteArray text("123456789");
        const Bytes bytes(text.begin(), text.end());
        QCOMPARE(crc16CcittFalse(bytes), std::uint16_t(0x29B1));
        QCOMPARE(crc16CcittFalse({}), std::uint16_t(0xFFFF));
    }

    void encodeExample() { QVERIFY(encodeDataFrame(hex("02 04 00 00 00 16"), 0) == kExample); }

    void encodeCarriesSequenceAndLength()
    {
        const Bytes payload(300, 0xAB);
        const Bytes packet = encodeDataFrame(payload, 254);
        // 4 bytes of flags, sequence and length, then the payload, then the CRC.
        QCOMPARE(packet.size(), std::size_t(4 + 300 + 2));
        QCOMPARE(packet[0], std::uint8_t(0x21));
        QCOMPARE(packet[1], std::uint8_t(254));
        QCOMPARE(packet[2], std::uint8_t(0x01)); // 302 = 0x012E
        QCOMPARE(packet[3], std::uint8_t(0x2E));
    }

    void encodeRefusesAPayloadThatOverflowsTheLength()
    {
        // The 16-bit length includes the CRC, so 65533 + 2 = 65535 is the largest that fits and
        // 65534 + 2 = 65536 must be refused.
        QVERIFY_THROWS_EXCEPTION(std::length_error, encodeDataFrame(Bytes(65534, 0), 0));
        QCOMPARE(encodeDataFrame(Bytes(65533, 0), 0).size(), std::size_t(65533 + 6));
    }

    void decodeExample()
    {
        const RupFrame frame = decodeExact(kExample);
        QCOMPARE(frame.header.type, RupFrameType::data);
        QCOMPARE(frame.header.version, std::uint8_t(0));
        QVERIFY(frame.header.hasLength);
        QCOMPARE(frame.sequence, std::uint8_t(0));
        QCOMPARE(frame.length, std::optional<std::uint16_t>(8));
        QVERIFY(frame.payload == hex("02 04 00 00 00 16"));
    }

    void decodeAck()
    {
        // Flag byte 0x00 announces no length, so the CRC follows the sequence number directly and
        // the length stays unset.
        const RupFrame frame = decodeExact(hex("00 05 4D AA"));
        QCOMPARE(frame.header.type, RupFrameType::ack);
        QCOMPARE(frame.sequence, std::uint8_t(5));
        QVERIFY(frame.payload.empty());
        QVERIFY(!frame.length);
    }

    void decodeEmptyPayload()
    {
        // Length 2 covers the CRC alone, which leaves a payload of zero bytes.
        const RupFrame frame = decodeExact(withCrc(hex("21 07 00 02")));
        QCOMPARE(frame.header.type, RupFrameType::data);
        QCOMPARE(frame.sequence, std::uint8_t(7));
        QVERIFY(frame.payload.empty());
    }

    void decodeOptionalFields()
    {
        // Length, extra byte 0x5A, flagged byte 0x85 (flag set, number 5), bit 2, data.
        const RupFrame frame = decodeExact(withCrc(hex("3D 09 00 04 5A 85 02 03")));
        QVERIFY(frame.header.hasExtraByte);
        QVERIFY(frame.header.hasFlaggedByte);
        QVERIFY(frame.header.bit2Flag);
        QCOMPARE(frame.extraByte, std::optional<std::uint8_t>(0x5A));
        QCOMPARE(frame.flaggedByteFlag, std::optional<bool>(true));
        QCOMPARE(frame.flaggedByteNumber, std::optional<std::uint8_t>(5));
        QVERIFY(frame.payload == hex("02 03"));
    }

    // Qt Test runs this first, then calls roundTrip once per row; the column names must match the
    // QFETCH names there.
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("sequence");
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("modbus read") << QByteArray::fromHex("02 04 00 32 00 15") << 17;
        QTest::newRow("SLIP bytes inside") << QByteArray::fromHex("C0 DB DC DD") << 254;
    }
    void roundTrip()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, sequence);
        const Bytes bytes(payload.begin(), payload.end());
        const RupFrame frame = decodeExact(encodeDataFrame(bytes, static_cast<std::uint8_t>(sequence)));
        QVERIFY(frame.payload == bytes);
        QCOMPARE(frame.sequence, std::uint8_t(sequence));
    }

    void decodeFailures_data()
    {
        QTest::addColumn<QByteArray>("packet"); // hex
        QTest::addColumn<QString>("text");      // empty: fails with none of the fixed texts

        // The example with the last bit of its CRC flipped (written out: GCC 12 at -O3 takes back()
        // on a copy of the example for a write before its start).
        const Bytes badCrc = hex("21 00 00 08 02 04 00 00 00 16 54 6C");
        // These four variants keep the old CRC, so it no longer matches. They must still report
        // the wrong length, which means the length is compared before the CRC.
        Bytes longLength = kExample;
        longLength[3] = 0x09;
        Bytes shortLength = kExample;
        shortLength[3] = 0x07;
        Bytes oneMore = kExample;
        oneMore.insert(oneMore.begin() + 4, 0x02);
        Bytes oneLess = kExample;
        oneLess.erase(oneLess.begin() + 4);
        const auto row = [](const char *name, const Bytes &b, const char *text) {
            // Stored as hex text, which decodeFailures turns back into bytes.
            QTest::newRow(name) << QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size())).toHex()
                                << QString::fromUtf8(text);
        };
        row("empty", {}, "RUP: Input packet is too short");
        row("one byte", hex("21"), "RUP: Input packet is too short");
        row("last byte changed", badCrc, "RUP: Packet corrupted (CRC fail)");
        row("length field 9", longLength, "RUP: Packet corrupted (Payload wrong length)");
        row("length field 7", shortLength, "RUP: Packet corrupted (Payload wrong length)");
        row("a byte more than the length", oneMore, "RUP: Packet corrupted (Payload wrong length)");
        row("a byte less than the length", oneLess, "RUP: Packet corrupted (Payload wrong length)");
        // 0x61 is 0x21 with the version raised to 1. The CRC still belongs to the original
        // example, so the version must be rejected before the CRC is looked at.
        row("version 1", hex("61 00 00 08 02 04 00 00 00 16 54 6D"), "RUP: Unsupported RUP version");
        row("type 2", withCrc(hex("22 00 00 02")), "Invalid value");
        // 0xE3 carries both type 3 and version 3, so the expected text shows which check comes
        // first.
        row("type 3 checked before the version", withCrc(hex("E3 00 00 02")), "Invalid value");
        // The valid CRC leaves the missing length as the only thing wrong with this frame.
        row("data without length, valid CRC", withCrc(hex("01 00 02 04")), "RUP: Data frames must have a length");
        row("ack with bad CRC", hex("00 05 4D AB"), "RUP: Packet corrupted (CRC fail)");
        // Too short for what the flag byte announces: a failure of its own kind.
        row("length announced, 2 bytes", hex("21 00"), "");
        row("length announced, 3 bytes", hex("21 00 00"), "");
        row("extra byte announced, missing", hex("29 00 00 00"), "");
        // 0x11 is also a data frame without a length, yet running out of bytes for the flagged
        // byte has to be reported first.
        row("flagged byte announced, missing", hex("11 00"), "");
        row("length 1 leaves no room for the CRC", hex("21 00 00 01 AA"), "");
        row("length 0", hex("21 00 00 00"), "");
        row("ack without CRC", hex("00 05"), "");
        row("ack with one CRC byte", hex("00 05 4D"), "");
    }
    void decodeFailures()
    {
        QFETCH(QByteArray, packet);
        QFETCH(QString, text);
        // Decoding happens inside the lambda so that checkDecodeFailure can observe the exception.
        checkDecodeFailure([&] { decodeExact(hex(packet)); }, text, kKnownTexts);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRupFrame)
#include "test_rupframe.moc"
