// Firmware upload at the speed of the wire: a 256 KiB image through the program's serial path
// (SerialLink, its reader thread, the vserial library) to a simulated unit in its own process,
// whose line carries both directions at 115200 8N1 and no faster, and whose drains last as long
// as the line takes. Prints the time, the rate and the ratio to the line's limit for the bytes
// actually framed on the firmware channel; and what the upload costs the event loop (the
// window's thread): its longest stall and its busy share, beside the same with the link idle.
//
//   build-release/bench/tw_bench_fwupload 2>/dev/null      (the debug lines go to stderr)

#include "support/besideprogram.h"
#include "link/devicelink.h"
#include "base/debuglog.h"
#include "base/qtscheduler.h"
#include "imagewriter.h"
#include "link/seriallink.h"
#include "session/devicesession.h"
#include "model/devicestate.h"
#include "session/modelcontroller.h"
#include "referenceupload.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace {

constexpr std::size_t kImageBytes = 256 * 1024;
constexpr double kLineBytesPerSecond = 11520.0; // 115200 baud, 10 bits a byte

[[noreturn]] void fail(const char *why)
{
    std::fprintf(stderr, "tw_bench_fwupload: %s\n", why);
    std::fflush(stderr);
    std::exit(1);
}

// Runs the event loop until done() holds, or fails after timeoutMs. The loop sleeps between
// events, as the program's does: a busy wait would take a core from the unit and the reader.
void waitFor(const std::function<bool()> &done, int timeoutMs, const char *what)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() > timeoutMs)
            loop.quit();
    });
    check.start(10);
    if (!done())
        loop.exec();
    if (!done())
        fail(what);
}

// The unit's own count of the firmware channel's framed bytes, in and out.
std::pair<qint64, qint64> lineBytes(QProcess &unit)
{
    unit.readAllStandardOutput();
    unit.write("status\n");
    QByteArray out;
    static const QRegularExpression pattern(QStringLiteral("fw-line-in=(\\d+) fw-line-out=(\\d+)"));
    for (;;) {
        if (!unit.waitForReadyRead(5000))
            fail("no status from the unit");
        out += unit.readAllStandardOutput();
        const auto m = pattern.match(QString::fromLatin1(out));
        if (m.hasMatch())
            return {m.captured(1).toLongLong(), m.captured(2).toLongLong()};
    }
}

// The event loop's responsiveness while it runs: a 1 ms tick measures the longest gap between
// two turns of the loop, and the thread's processor time its busy share.
class LoopWatch
{
public:
    LoopWatch()
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(1);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const qint64 now = m_wall.nsecsElapsed();
            m_longestNs = std::max(m_longestNs, now - m_lastNs);
            m_lastNs = now;
        });
    }
    void start()
    {
        m_longestNs = 0;
        m_lastNs = 0;
        m_cpuStart = threadCpuNs();
        m_wall.start();
        m_tick.start();
    }
    // Longest stall in ms and busy share in % of the wall time since start().
    std::pair<double, double> stop()
    {
        m_tick.stop();
        const double wallNs = double(m_wall.nsecsElapsed());
        return {double(m_longestNs) / 1e6, 100.0 * double(threadCpuNs() - m_cpuStart) / wallNs};
    }

private:
    static qint64 threadCpuNs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }
    QTimer m_tick;
    QElapsedTimer m_wall;
    qint64 m_lastNs = 0;
    qint64 m_longestNs = 0;
    qint64 m_cpuStart = 0;
};

// Runs the event loop for ms milliseconds.
void idleFor(int ms)
{
    QElapsedTimer pause;
    pause.start();
    waitFor([&] { return pause.elapsed() > ms; }, ms + 5000, "");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        fail("no temporary folder");

    ImageRecipe recipe;
    recipe.version = QStringLiteral("9.9.9");
    recipe.size = kImageBytes;
    const Bytes image = *writeFirmwareImage(recipe);
    QFile file(dir.filePath(QStringLiteral("BDA-latest.bin")));
    if (!file.open(QIODevice::WriteOnly))
        fail("cannot write the image");
    file.write(reinterpret_cast<const char *>(image.data()), qint64(image.size()));
    file.close();
    qputenv("TW_FIRMWARE_DIR", dir.path().toLocal8Bit());
    qputenv("TW_VSERIAL_DIR", dir.path().toLocal8Bit());

    const QString port = dir.filePath(QStringLiteral("bda.sock"));
    QProcess unit;
    unit.setProcessChannelMode(QProcess::SeparateChannels);
    unit.setStandardErrorFile(QProcess::nullDevice());
    unit.start(besideProgram(TW_UNITSIM_PROGRAM),
               {QStringLiteral("--family"), QStringLiteral("bda"), QStringLiteral("--socket"), port,
                QStringLiteral("--exit-with-parent")});
    if (!unit.waitForStarted())
        fail("the simulated unit did not start");
    waitFor([&] { return QFileInfo::exists(port); }, 5000, "no socket");
    unit.write("line-pacing on\n");

    SerialLink serial(besideProgram(TW_VSERIAL_LIBRARY));
    bool opened = false;
    serial.open(port, [&](bool ok) { opened = ok; });
    waitFor([&] { return opened; }, 5000, "the port did not open");
    QtScheduler scheduler;
    DeviceState state;
    DeviceSession session(serial.currentLink(), state, scheduler);
    waitFor([&] { return !session.controller()->identifying(); }, 10000, "the unit was not identified");
    session.showScreen(9);
    waitFor([&] { return state.firmware.state == TwFwUpgradeStateEnum::fileSelected; }, 10000, "no image offered");

    // Where the time goes: from a chunk's arrival on the event loop to the end of the write it
    // caused (the program's turn), and from there to the next arrival (line, unit, reader).
    QElapsedTimer clock;
    qint64 programNs = 0, awayNs = 0, rxAt = -1, txAt = -1;
    int turns = 0;
    // The lines still go to the debug output, as in the program; --no-log drops them.
    const bool forward = !QCoreApplication::arguments().contains(QStringLiteral("--no-log"));
    setDebugLogSink([&](const QString &line) {
        if (forward)
            qDebug().noquote() << line;
        const qint64 now = clock.nsecsElapsed();
        if (line.startsWith(QLatin1String("Serial RX"))) {
            if (txAt >= 0 && rxAt < 0)
                awayNs += now - txAt;
            rxAt = now;
        } else if (line == QLatin1String("Finish TX") && rxAt >= 0) {
            programNs += now - rxAt;
            ++turns;
            rxAt = -1;
            txAt = now;
        }
    });
    // The link idle on the firmware screen: the reference for the loop's figures.
    LoopWatch loop;
    loop.start();
    idleFor(5000);
    const auto [idleStallMs, idleBusy] = loop.stop();

    const auto [in0, out0] = lineBytes(unit);
    loop.start();
    clock.start();
    if (session.startFirmwareUpgrade() != TwModelControllerError::noError)
        fail("the upgrade did not start");
    waitFor([&] { return state.firmware.state != TwFwUpgradeStateEnum::fileTransfer; }, 120'000, "transfer hung");
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const auto [uploadStallMs, uploadBusy] = loop.stop();
    if (state.firmware.state != TwFwUpgradeStateEnum::uploadComplete)
        fail("the transfer failed");
    const auto [in1, out1] = lineBytes(unit);

    const qint64 framed = (in1 - in0) + (out1 - out0);
    const double limit = double(framed) / kLineBytesPerSecond;
    std::printf("firmware upload of %zu bytes in %d packets, resends %d\n", image.size(), state.firmware.packetNumber,
                state.firmware.resends);
    std::printf("framed on the line: %lld bytes to the unit, %lld back\n", static_cast<long long>(in1 - in0),
                static_cast<long long>(out1 - out0));
    std::printf("time %.2f s, %.2f KB/s; the line's limit for those bytes %.2f s (%.2f KB/s)\n", seconds,
                double(image.size()) / seconds / 1000.0, limit, double(image.size()) / limit / 1000.0);
    std::printf("ratio to the wire limit: %.1f %%\n", 100.0 * limit / seconds);
    if (turns > 0)
        std::printf("per packet: %.3f ms in the program (answer to next write), %.3f ms away (write to next answer)\n",
                    double(programNs) / turns / 1e6, double(awayNs) / turns / 1e6);
    std::printf("event loop, longest stall: %.1f ms uploading, %.1f ms with the link idle\n", uploadStallMs,
                idleStallMs);
    std::printf("event loop, busy share: %.1f %% uploading, %.1f %% with the link idle\n", uploadBusy, idleBusy);
    setDebugLogSink({});
    session.disconnect();
    idleFor(500);

    // The same image once more, from the simplest client, in the same conditions.
    const auto [in2, out2] = lineBytes(unit);
    const auto reference = referenceUploadSeconds(besideProgram(TW_VSERIAL_LIBRARY), port, image);
    const auto [in3, out3] = lineBytes(unit);
    if (!reference)
        fail("the reference upload failed");
    const double referenceLimit = double((in3 - in2) + (out3 - out2)) / kLineBytesPerSecond;
    std::printf("reference client: %.2f s, %.1f %% of the wire limit; the program took %.1f %% of its time\n",
                *reference, 100.0 * referenceLimit / *reference, 100.0 * seconds / *reference);
    unit.write("quit\n");
    unit.waitForFinished(3000);
    return 0;
}
