// What the simulated unit refuses on its firmware channel, and how it answers: data packets
// outside 1 to 77 bytes, out of order, before a start or past the end of its partition, and an
// apply of an image it cannot take. A resend of the packet stored last is answered again and
// stored once. The messages are written out by hand, not built by the program.

#include "handimages.h"
#include "unitsimulator.h"

#include <QTest>
#include <algorithm>

Q_DECLARE_METATYPE(UnitFamily)

namespace {

constexpr std::uint8_t kChannel = 1;
constexpr int kNoAnswer = -1;
// Result codes of the unit's command responses.
constexpr int kNoError = 0;
constexpr int kWriteNotStarted = 3;
constexpr int kInvalidFragmentNumber = 5;
constexpr int kPartitionOverrun = 6;
constexpr int kWriteFailed = 7;
constexpr int kUpgradeNotFound = 8;
constexpr int kHardwareMismatch = 9;

// The bytes a test puts into packet number n: three of them, each n's low byte.
Bytes chunkOf(int n)
{
    return Bytes(3, std::uint8_t(n & 0xFF));
}

// Built in place: GCC 12 at -O3 takes a four-byte vector grown by insert() for an overflow.
Bytes dataPacket(int n, const Bytes &chunk)
{
    Bytes m(4 + chunk.size());
    m[0] = kChannel;
    m[1] = 0x02;
    m[2] = std::uint8_t(n >> 8);
    m[3] = std::uint8_t(n & 0xFF);
    std::copy(chunk.begin(), chunk.end(), m.begin() + 4);
    return m;
}

struct FirmwareLine
{
    UnitSimulator unit;
    Bytes lastAnswer; // without the channel byte

    explicit FirmwareLine(UnitFamily family = UnitFamily::bda) : unit(family) {}

    // The result byte of the unit's answer to one message; kNoAnswer when it gives none.
    int send(const Bytes &message)
    {
        const std::vector<Bytes> replies = unit.handleMessage(message);
        if (replies.empty())
            return kNoAnswer;
        [&] {
            QCOMPARE(replies.size(), std::size_t(1));
            QCOMPARE(replies[0].at(0), kChannel);
            QCOMPARE(replies[0].at(1), std::uint8_t(5)); // a command response
            QCOMPARE(replies[0].at(2), message.at(1));   // to the command sent
        }();
        lastAnswer.assign(replies[0].begin() + 1, replies[0].end());
        return lastAnswer.size() >= 3 ? lastAnswer[2] : kNoAnswer;
    }
    int command(std::uint8_t opcode) { return send(Bytes{kChannel, opcode}); }
    int start() { return command(0x01); }
    int end() { return command(0x03); }

    // Start, the image in packets of 77 bytes, end: true when every one was answered with no error.
    bool transfer(const Bytes &image)
    {
        bool ok = start() == kNoError;
        for (std::size_t at = 0, n = 0; at < image.size(); at += 77, ++n) {
            const std::size_t size = std::min<std::size_t>(77, image.size() - at);
            ok = send(dataPacket(int(n),
                                 Bytes(image.begin() + std::ptrdiff_t(at), image.begin() + std::ptrdiff_t(at + size))))
                     == kNoError
                 && ok;
        }
        return end() == kNoError && ok;
    }
};

} // namespace

class TestUnitRefusals : public QObject
{
    Q_OBJECT
private slots:
    void dataPacketsOfNoOrMoreThan77BytesAreRefused_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("result");
        QTest::newRow("no byte") << 0 << kWriteFailed;
        QTest::newRow("1 byte") << 1 << kNoError;
        QTest::newRow("77 bytes") << 77 << kNoError;
        QTest::newRow("78 bytes") << 78 << kWriteFailed;
        QTest::newRow("255 bytes") << 255 << kWriteFailed;
    }
    void dataPacketsOfNoOrMoreThan77BytesAreRefused()
    {
        QFETCH(int, size);
        QFETCH(int, result);
        FirmwareLine line;
        QCOMPARE(line.start(), kNoError);
        const Bytes chunk(std::size_t(size), 0xA5);
        QCOMPARE(line.send(dataPacket(0, chunk)), result);
        const bool stored = result == kNoError;
        QCOMPARE(line.unit.firmware().scratch(), stored ? chunk : Bytes{});
        QCOMPARE(line.unit.log().count(u"not 1 to 77 bytes"), stored ? 0 : 1);
        // A refused packet is not counted as stored: the next one carries the same number.
        QCOMPARE(line.send(dataPacket(stored ? 1 : 0, chunkOf(9))), kNoError);
    }

    // Steps: "start", "end" or a packet number; one result per step.
    void packetsAreTakenInOrderOnly_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<int>>("results");
        QTest::addColumn<QList<int>>("stored"); // the packets in the partition, in order
        const int ok = kNoError;
        const int order = kInvalidFragmentNumber;
        QTest::newRow("in order") << QStringList{"start", "0", "1", "2"} << QList<int>{ok, ok, ok, ok}
                                  << QList<int>{0, 1, 2};
        QTest::newRow("one skipped") << QStringList{"start", "0", "2"} << QList<int>{ok, ok, order} << QList<int>{0};
        QTest::newRow("first packet 1") << QStringList{"start", "1"} << QList<int>{ok, order} << QList<int>{};
        QTest::newRow("resend of the last")
            << QStringList{"start", "0", "1", "1", "2"} << QList<int>{ok, ok, ok, ok, ok} << QList<int>{0, 1, 2};
        QTest::newRow("resend of an older one")
            << QStringList{"start", "0", "1", "2", "0"} << QList<int>{ok, ok, ok, ok, order} << QList<int>{0, 1, 2};
        QTest::newRow("65535 before any packet")
            << QStringList{"start", "65535"} << QList<int>{ok, order} << QList<int>{};
        QTest::newRow("the right one after a refusal")
            << QStringList{"start", "0", "2", "1"} << QList<int>{ok, ok, order, ok} << QList<int>{0, 1};
        QTest::newRow("before a start") << QStringList{"0"} << QList<int>{kWriteNotStarted} << QList<int>{};
        QTest::newRow("after the end") << QStringList{"start", "0", "end", "1"}
                                       << QList<int>{ok, ok, ok, kWriteNotStarted} << QList<int>{0};
        QTest::newRow("a start erases and counts from 0")
            << QStringList{"start", "0", "1", "start", "0", "0"} << QList<int>{ok, ok, ok, ok, ok, ok} << QList<int>{0};
    }
    void packetsAreTakenInOrderOnly()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, results);
        QFETCH(QList<int>, stored);
        FirmwareLine line;
        QList<int> got;
        for (const QString &step : steps) {
            if (step == QLatin1String("start"))
                got << line.start();
            else if (step == QLatin1String("end"))
                got << line.end();
            else
                got << line.send(dataPacket(step.toInt(), chunkOf(step.toInt())));
        }
        QCOMPARE(got, results);
        Bytes partition;
        for (int n : stored) {
            const Bytes c = chunkOf(n);
            partition.insert(partition.end(), c.begin(), c.end());
        }
        QCOMPARE(line.unit.firmware().scratch(), partition);
        QCOMPARE(line.unit.log().count(u"out of order"), int(results.count(kInvalidFragmentNumber)));
    }

    void packetsPastThePartitionAreRefused()
    {
        FirmwareLine line;
        QCOMPARE(line.start(), kNoError);
        const std::size_t capacity = UnitFirmware::kScratchCapacity;
        const Bytes full(77, 0x11);
        int n = 0;
        for (; (n + 1) * full.size() <= capacity; ++n)
            QCOMPARE(line.send(dataPacket(n, full)), kNoError);
        const std::size_t left = capacity - std::size_t(n) * full.size();
        QCOMPARE(line.send(dataPacket(n, full)), kPartitionOverrun);
        QCOMPARE(line.send(dataPacket(n, Bytes(left, 0x22))), kNoError);
        QCOMPARE(line.unit.firmware().scratch().size(), capacity);
        QCOMPARE(line.send(dataPacket(n + 1, Bytes{0x33})), kPartitionOverrun);
    }

    // The end of a transfer checks the image; the partition answer reports it, and an apply of
    // anything but a verified image of the unit's own hardware and maker is refused.
    void applyTakesOnlyAVerifiedImageOfItsOwn_data()
    {
        QTest::addColumn<UnitFamily>("family");
        QTest::addColumn<Bytes>("image");
        QTest::addColumn<Bytes>("partitionAnswer");
        QTest::addColumn<int>("applyResult");
        using namespace HandImages;
        const Bytes bdaAnswer{0x05, 0x00, 0x00, 0x02, 0x4F, 0x01, 0x01, 0x28,
                              0x00, 0x00, 0x00, 0x32, 0x2E, 0x35, 0x2E, 0x30}; // verified, 40 bytes, "2.5.0"
        QTest::newRow("bda image on a bda unit") << UnitFamily::bda << kBdaImage << bdaAnswer << kNoError;
        QTest::newRow("bda image on an mx2 unit") << UnitFamily::mx2 << kBdaImage << bdaAnswer << kHardwareMismatch;
        QTest::newRow("another maker's image")
            << UnitFamily::tk2Sv2 << kOtherVendor
            << Bytes{0x05, 0x00, 0x00, 0x02, 0x11, 0x03, 0x01, 0x26, 0x00, 0x00, 0x00, 0x33, 0x2E, 0x30}
            << kHardwareMismatch;
        QTest::newRow("no information the unit can read")
            << UnitFamily::bda << kUnknownTarget << Bytes{0x05, 0x00, 0x00, 0x04} << kUpgradeNotFound;
        QTest::newRow("checksum wrong") << UnitFamily::bda << withByte(kBdaImage, kBdaImage.size() - 1, 0xF9)
                                        << Bytes{0x05, 0x00, 0x00, 0x03} << kUpgradeNotFound;
        QTest::newRow("nothing transferred")
            << UnitFamily::bda << Bytes{} << Bytes{0x05, 0x00, 0x00, 0x01} << kUpgradeNotFound;
    }
    void applyTakesOnlyAVerifiedImageOfItsOwn()
    {
        QFETCH(UnitFamily, family);
        QFETCH(Bytes, image);
        QFETCH(Bytes, partitionAnswer);
        QFETCH(int, applyResult);
        FirmwareLine line(family);
        if (!image.empty())
            QVERIFY(line.transfer(image));
        QCOMPARE(line.command(0x00), kNoError);
        QCOMPARE(line.lastAnswer, partitionAnswer);
        QCOMPARE(line.command(0x04), applyResult);
        QCOMPARE(line.unit.restarting(), applyResult == kNoError);
        if (applyResult != kNoError)
            return;
        line.unit.tick(UnitSimulator::kApplyRebootSeconds);
        QCOMPARE(line.unit.profile().firmwareVersion, QStringLiteral("2.5.0"));
    }
};

QTEST_GUILESS_MAIN(TestUnitRefusals)
#include "test_unitrefusals.moc"
