/*
 * Checks the SLIP encoder and the incremental decoder against byte strings written in hex.
 * Encoding is a static call compared with the exact bytes on the wire. Decoding runs on a codec
 * object that carries a partial frame and a pending escape from one decode() call to the next, so
 * those tests feed chunks and collect what the callback receives. The remaining tests look at
 * state() and buffer() between calls, at a callback that throws and at the cap on frame length.
 */
#include "link/slipcodec.h"

#include <QTest>
#include <stdexcept>

namespace {

// "C0 01 DB" -> bytes; spaces are ignored.
Bytes hex(const char *text)
{
    // fromHex() skips whatever is not a hex digit, so a mistyped character shortens the result
    // instead of raising an error.
    const QByteArray raw = QByteArray::fromHex(text);
    return Bytes(raw.begin(), raw.end());
}

QByteArray asQByteArray(const Bytes &bytes)
{
    // The size is passed explicitly because frames may hold zero bytes, and the constructor makes
    // a copy that outlives the source.
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Decodes the chunks in order and collects every frame delivered.
QByteArrayList decodeChunks(SlipCodec &codec, const QByteArrayList &chunks)
{
    // The codec comes from the caller, so a test can call this again and go on with the same
    // half-finished frame.
    QByteArrayList frames;
    for (const QByteArray &chunk : chunks) {
        const Bytes bytes(chunk.begin(), chunk.end());
        codec.decode(bytes, [&](const Bytes &frame) { frames << asQByteArray(frame); });
    }
    return frames;
}

} // namespace

// Qt Test finds the private slots by name: a slot ending in _data fills a table, and the slot of
// the same name without that ending runs once for each row.
class TestSlipCodec : public QObject
{
    Q_OBJECT
private slots:
    void encode_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QByteArray>("wire");
        // C0 becomes DB DC and DB becomes DB DD, so the four bytes grow to six, and an END on
        // either side makes eight.
        QTest::newRow("END and ESC escaped")
            << QByteArray::fromHex("01 C0 DB 02") << QByteArray::fromHex("C0 01 DB DC DB DD 02 C0");
        QTest::newRow("empty frame") << QByteArray() << QByteArray::fromHex("C0 C0");
        // DC and DD have a special meaning only after DB, so they go out unchanged.
        QTest::newRow("escape codes alone are plain data")
            << QByteArray::fromHex("DC DD") << QByteArray::fromHex("C0 DC DD C0");
        QTest::newRow("RUP packet") << QByteArray::fromHex("21 00 00 08 02 04 00 00 00 16 54 6D")
                                    << QByteArray::fromHex("C0 21 00 00 08 02 04 00 00 00 16 54 6D C0");
    }
    void encode()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, wire);
        const Bytes in(frame.begin(), frame.end());
        QCOMPARE(asQByteArray(SlipCodec::encode(in)), wire);
    }

    void decode_data()
    {
        QTest::addColumn<QByteArrayList>("chunks");
        QTest::addColumn<QByteArrayList>("frames");
        const auto h = [](const char *t) { return QByteArray::fromHex(t); };
        // An END with nothing before it delivers nothing. That lets frames open with an END, but
        // it also means the C0 C0 that encode() makes of an empty frame yields no frame here.
        QTest::newRow("ENDs alone make no frame") << QByteArrayList{h("C0 C0 C0")} << QByteArrayList{};
        QTest::newRow("frame split over two chunks")
            << QByteArrayList{h("C0 01"), h("02 C0")} << QByteArrayList{h("01 02")};
        QTest::newRow("no leading END on a fresh decoder")
            << QByteArrayList{h("01 02 C0")} << QByteArrayList{h("01 02")};
        QTest::newRow("ESC ESC_END is END") << QByteArrayList{h("C0 DB DC C0")} << QByteArrayList{h("C0")};
        QTest::newRow("ESC ESC_ESC is ESC") << QByteArrayList{h("C0 DB DD C0")} << QByteArrayList{h("DB")};
        // DB followed by 41 is not a known escape: the DB is dropped and the 41 stays, so the
        // frame is not lost.
        QTest::newRow("wrong escape keeps the byte")
            << QByteArrayList{h("C0 DB 41 42 C0")} << QByteArrayList{h("41 42")};
        // After DB the C0 does not close the frame. It is kept as a byte, and the frame runs on to
        // the last C0.
        QTest::newRow("END right after ESC is data")
            << QByteArrayList{h("C0 DB C0 41 C0")} << QByteArrayList{h("C0 41")};
        // The middle C0 closes the first frame, and the second one starts straight after it.
        QTest::newRow("two frames in one chunk, in order")
            << QByteArrayList{h("C0 01 C0 02 C0")} << QByteArrayList{h("01"), h("02")};
        // The pending escape has to survive the end of the call: DB closes the first chunk, and
        // the DC that opens the second turns it into C0.
        QTest::newRow("escape split across chunks")
            << QByteArrayList{h("C0 01 DB"), h("DC 02 C0")} << QByteArrayList{h("01 C0 02")};
        QTest::newRow("frame over many one-byte chunks")
            << QByteArrayList{h("C0"), h("DB"), h("DD"), h("05"), h("C0")} << QByteArrayList{h("DB 05")};
        QTest::newRow("empty chunks change nothing")
            << QByteArrayList{QByteArray(), h("C0 07"), QByteArray(), h("C0")} << QByteArrayList{h("07")};
        // The END that opens the second frame also closes the unfinished one, so 0A 0B comes out
        // as a frame of its own before 0C.
        QTest::newRow("cut-off bytes join the next frame")
            << QByteArrayList{h("C0 0A 0B"), h("C0 0C C0")} << QByteArrayList{h("0A 0B"), h("0C")};
    }
    void decode()
    {
        QFETCH(QByteArrayList, chunks);
        QFETCH(QByteArrayList, frames);
        SlipCodec codec;
        QCOMPARE(decodeChunks(codec, chunks), frames);
    }

    void frameIsDeliveredWithTheChunkHoldingItsEnd()
    {
        SlipCodec codec;
        QCOMPARE(decodeChunks(codec, {QByteArray::fromHex("C0 01")}), QByteArrayList{});
        // The 01 is held in the codec between the calls, and the state shows a frame in progress.
        QCOMPARE(codec.state(), SlipState::validByte);
        QCOMPARE(decodeChunks(codec, {QByteArray::fromHex("02 C0")}), QByteArrayList{QByteArray::fromHex("01 02")});
        QCOMPARE(codec.state(), SlipState::frameEnd);
        QVERIFY(codec.buffer().empty());
    }

    void stateAfterEscapeAtChunkEnd()
    {
        SlipCodec codec;
        // A new codec starts in the state that follows an END, which is why it accepts a frame
        // without a leading one.
        QCOMPARE(codec.state(), SlipState::frameEnd);
        decodeChunks(codec, {QByteArray::fromHex("C0 DB")});
        QCOMPARE(codec.state(), SlipState::escPending);
    }

    void everyByteValueSurvivesTheRoundTrip()
    {
        Bytes all;
        for (int i = 0; i < 256; ++i)
            all.push_back(static_cast<std::uint8_t>(i));
        // The 256 values include C0 and DB, which take two bytes each, so with the two ENDs the
        // wire form is 260 bytes long.
        const Bytes wire = SlipCodec::encode(all);
        // Framing bytes appear only at the two ends.
        QCOMPARE(std::count(wire.begin() + 1, wire.end() - 1, std::uint8_t(0xC0)), 0); // no END inside

        SlipCodec codec;
        std::vector<Bytes> frames;
        // Twice in one stream, cut at an awkward place.
        Bytes stream = wire;
        stream.insert(stream.end(), wire.begin(), wire.end());
        // With 260 bytes per copy the cut falls at 263, after C0 00 01 of the second copy. The
        // first call delivers one frame and keeps 00 01 for the next call to complete.
        const std::size_t cut = wire.size() + 3;
        const auto collect = [&](const Bytes &f) { frames.push_back(f); };
        codec.decode(std::span(stream).first(cut), collect);
        codec.decode(std::span(stream).subspan(cut), collect);
        QCOMPARE(frames.size(), std::size_t(2));
        QVERIFY(frames[0] == all);
        QVERIFY(frames[1] == all);
    }

    void callbackThatThrowsLeavesTheDecoderClean()
    {
        SlipCodec codec;
        const Bytes first = hex("C0 01 02 C0");
        // The exception has to reach the caller of decode(), yet the finished frame must be gone
        // from the codec afterwards.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 codec.decode(first, [](const Bytes &) { throw std::runtime_error("rejected"); }));
        QCOMPARE(codec.state(), SlipState::frameEnd);
        QVERIFY(codec.buffer().empty());

        std::vector<Bytes> frames;
        // There is no leading END here on purpose: bytes left over from the rejected frame would
        // show up as 01 02 03 instead of 03.
        codec.decode(hex("03 C0"), [&](const Bytes &f) { frames.push_back(f); });
        QCOMPARE(frames.size(), std::size_t(1));
        QVERIFY(frames[0] == hex("03"));
    }

    // Frames up to 128 KiB pass; a longer one is dropped whole and counted once, and the frame
    // after it decodes.
    void lengthCap_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("delivered");
        QTest::newRow("largest RUP packet") << 65541 << true;
        // 128 × 1024 = 131072 is still accepted; the next row is one more.
        QTest::newRow("at the cap") << 131072 << true;
        QTest::newRow("one byte over") << 131073 << false;
        QTest::newRow("far over") << 1000000 << false;
    }
    void lengthCap()
    {
        QFETCH(int, length);
        QFETCH(bool, delivered);
        SlipCodec codec;
        std::vector<std::size_t> sizes;
        const auto collect = [&](const Bytes &f) { sizes.push_back(f.size()); };
        // The opening END goes in alone, then the content arrives in pieces, so the cap is tested
        // across many decode() calls.
        codec.decode(hex("C0"), collect);
        // 41 is neither END nor ESC, so each byte sent counts as one byte of the frame.
        const Bytes chunk(4096, 0x41);
        std::size_t largestBuffer = 0;
        for (int sent = 0; sent < length; sent += 4096) {
            // The last piece may be short: 131073 bytes make 32 full chunks and one of a single
            // byte.
            const auto n = std::size_t(std::min(4096, length - sent));
            codec.decode(std::span(chunk.data(), n), collect);
            largestBuffer = std::max(largestBuffer, codec.buffer().size());
        }
        // The buffer must stay within the cap while an oversized frame is still arriving, not just
        // once it has ended.
        QVERIFY(largestBuffer <= 131072);
        // The first C0 ends the long frame, and 05 06 is the two-byte frame that must still
        // decode. At the cap the sizes are 131072 and 2; one byte over, just 2.
        codec.decode(hex("C0 05 06 C0"), collect);
        const std::vector<std::size_t> expected = delivered ? std::vector<std::size_t>{std::size_t(length), 2}
                                                            : std::vector<std::size_t>{2};
        QCOMPARE(sizes, expected);
        // The count goes up by one for each frame dropped, not for each chunk past the cap: the
        // row of 1000000 bytes also expects 1.
        QCOMPARE(codec.oversizedFrames(), delivered ? 0 : 1);
        QCOMPARE(codec.state(), SlipState::frameEnd);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include below supplies
// the meta-object code, as the class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestSlipCodec)
#include "test_slipcodec.moc"
