// Upgrading many units at once: tarnwell-cli upgrades 1 unit, then 8 units together, each a
// simulated unit in its own process behind its own port, whose line carries both directions at
// 115200 8N1 and no faster; the same image each time. Prints the time for 8 against the time for
// 1, and the growth of the tool's resident memory per extra unit, beside the goals.
//
//   build-release/bench/tw_bench_manyunits

#include "support/besideprogram.h"
#include "imagewriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr std::size_t kImageBytes = 64 * 1024;
constexpr int kMany = 8;
constexpr double kTimeGoal = 1.25;    // 8 units take at most this many times as long as one
constexpr double kMemoryGoalMb = 2.0; // per extra unit

[[noreturn]] void fail(const QString &why)
{
    std::fprintf(stderr, "tw_bench_manyunits: %s\n", qPrintable(why));
    std::exit(1);
}

// A simulated unit paced as a real line, as the upload benchmark runs it.
std::unique_ptr<QProcess> startUnit(const QString &port)
{
    auto unit = std::make_unique<QProcess>();
    unit->setStandardErrorFile(QProcess::nullDevice());
    unit->start(besideProgram(TW_UNITSIM_PROGRAM),
                {QStringLiteral("--family"), QStringLiteral("bda"), QStringLiteral("--socket"), port,
                 QStringLiteral("--exit-with-parent")});
    if (!unit->waitForStarted())
        fail(QStringLiteral("the simulated unit did not start"));
    for (int waits = 0; waits < 100 && !QFileInfo::exists(port); ++waits)
        QThread::msleep(50);
    if (!QFileInfo::exists(port))
        fail(QStringLiteral("no socket ") + port);
    unit->write("line-pacing on\n");
    unit->waitForBytesWritten();
    return unit;
}

// The peak resident memory of a running process, in kB (Linux).
qint64 peakResidentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

struct Upgrade
{
    double seconds = 0.0;
    qint64 peakKb = 0;
};

void startCli(QProcess &cli, const QStringList &arguments, const QString &dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LIBSERIALPORT_PATH"), besideProgram(TW_VSERIAL_LIBRARY));
    env.insert(QStringLiteral("TW_VSERIAL_DIR"), dir);
    // The upgrades are logged, as a technician's are: into the run's own folder, not the user's logbook.
    env.insert(QStringLiteral("TW_LOGBOOK"), dir + QStringLiteral("/logbook.sqlite"));
    cli.setProcessEnvironment(env);
    cli.setProcessChannelMode(QProcess::MergedChannels);
    cli.start(besideProgram(TW_CLI_PROGRAM), arguments);
}

// One run of the tool before the timed ones, so that neither pays for loading it from disk.
void warmUp(const QString &port, const QString &dir)
{
    QProcess cli;
    startCli(cli, {QStringLiteral("identify"), port}, dir);
    if (!cli.waitForFinished(60000) || cli.exitCode() != 0)
        fail(QStringLiteral("the unit was not identified:\n") + QString::fromUtf8(cli.readAll()));
}

Upgrade upgrade(const QStringList &ports, const QString &image, const QString &dir)
{
    QProcess cli;
    QElapsedTimer clock;
    clock.start();
    startCli(cli,
             QStringList{QStringLiteral("upgrade")} + ports
                 + QStringList{QStringLiteral("--image"), image, QStringLiteral("--yes")},
             dir);
    if (!cli.waitForStarted())
        fail(QStringLiteral("tarnwell-cli did not start"));
    Upgrade out;
    // The high-water mark only grows: the last reading before the end is the peak.
    while (!cli.waitForFinished(100))
        out.peakKb = std::max(out.peakKb, peakResidentKb(cli.processId()));
    out.seconds = double(clock.nsecsElapsed()) / 1e9;
    if (cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != 0)
        fail(QStringLiteral("the upgrade failed:\n") + QString::fromUtf8(cli.readAll()));
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        fail(QStringLiteral("no temporary folder"));

    ImageRecipe recipe;
    recipe.version = QStringLiteral("9.9.9");
    recipe.size = kImageBytes;
    const Bytes bytes = *writeFirmwareImage(recipe);
    const QString image = dir.filePath(QStringLiteral("image.bin"));
    QFile file(image);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write the image"));
    file.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
    file.close();

    // The one unit in a folder of its own, so that the 8 are another run's ports.
    const QString oneDir = dir.filePath(QStringLiteral("one"));
    const QString manyDir = dir.filePath(QStringLiteral("many"));
    QDir().mkpath(oneDir);
    QDir().mkpath(manyDir);
    std::vector<std::unique_ptr<QProcess>> units;
    const QString onePort = oneDir + QStringLiteral("/bda-0.sock");
    units.push_back(startUnit(onePort));
    QStringList manyPorts;
    for (int i = 1; i <= kMany; ++i) {
        manyPorts << manyDir + QStringLiteral("/bda-%1.sock").arg(i);
        units.push_back(startUnit(manyPorts.last()));
    }

    warmUp(onePort, oneDir);
    const Upgrade one = upgrade({onePort}, image, oneDir);
    const Upgrade many = upgrade(manyPorts, image, manyDir);
    const double ratio = many.seconds / one.seconds;
    const double perUnitMb = double(many.peakKb - one.peakKb) / 1024.0 / (kMany - 1);

    std::printf("Upgrade of a %zu KiB image, each unit behind its own port at 115200 8N1 both ways\n",
                kImageBytes / 1024);
    std::printf("  1 unit:                    %6.1f s   peak resident %6.1f MB\n", one.seconds,
                double(one.peakKb) / 1024.0);
    std::printf("  %d units at once:           %6.1f s   peak resident %6.1f MB\n", kMany, many.seconds,
                double(many.peakKb) / 1024.0);
    std::printf("  time, %d against 1:          %6.2fx   goal at most %.2fx   %s\n", kMany, ratio, kTimeGoal,
                ratio <= kTimeGoal ? "met" : "NOT MET");
    std::printf("  memory per extra unit:     %6.2f MB   goal at most %.1f MB   %s\n", perUnitMb, kMemoryGoalMb,
                perUnitMb <= kMemoryGoalMb ? "met" : "NOT MET");
    for (auto &unit : units) {
        unit->write("quit\n");
        unit->waitForFinished(3000);
    }
    return 0;
}
