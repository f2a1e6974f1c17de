// tarnwell-cli serve with 16 units: each a simulated unit in its own process behind its own port,
// paced at 115200 8N1 both ways. Scrapes /metrics back to back while every unit is polled and
// prints the scrape's latency (median and worst) beside the 50 ms goal, and each unit's poll
// cadence (Modbus requests a second, counted by the unit) with scrapes against without, as a
// ratio. Prints; asserts nothing.
//
//   build-release/bench/tw_bench_serve

#include "e2e/httpclient.h"
#include "support/besideprogram.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Split evenly over the two families that startUnit chooses by the parity of the index: 8 of each.
constexpr int kUnits = 16;
constexpr int kWindowMs = 10000;
constexpr double kLatencyGoalMs = 50.0;

// Being noreturn lets modbusRequests end in a call to it without a return value. std::exit does
// not unwind main, so the destructors of its local variables do not run.
[[noreturn]] void fail(const QString &why)
{
    std::fprintf(stderr, "tw_bench_serve: %s\n", qPrintable(why));
    std::exit(1);
}

// The process sits behind a pointer because a QProcess can be neither copied nor moved, while a
// vector moves its elements as it grows.
struct Unit
{
    std::unique_ptr<QProcess> process;
    QString port;
};

// An even index gives a bda unit, an odd one an mx2, and the serial number is padded to two
// digits: index 3 is an mx2 with BENCH03.
Unit startUnit(const QString &port, int index)
{
    Unit unit{std::make_unique<QProcess>(), port};
    unit.process->setStandardErrorFile(QProcess::nullDevice());
    unit.process->start(besideProgram(TW_UNITSIM_PROGRAM),
                        {QStringLiteral("--family"), index % 2 ? QStringLiteral("mx2") : QStringLiteral("bda"),
                         QStringLiteral("--serial"), QStringLiteral("BENCH%1").arg(index, 2, 10, QLatin1Char('0')),
                         QStringLiteral("--socket"), port, QStringLiteral("--exit-with-parent")});
    if (!unit.process->waitForStarted())
        fail(QStringLiteral("the simulated unit did not start"));
    // A started process has not necessarily made its socket yet, so this looks for the path up to
    // 100 times, 50 ms apart, about 5 s in all.
    for (int waits = 0; waits < 100 && !QFileInfo::exists(port); ++waits)
        QThread::msleep(50);
    if (!QFileInfo::exists(port))
        fail(QStringLiteral("no socket ") + port);
    // No event loop runs here, so the command has to be pushed out by the blocking wait that
    // follows.
    unit.process->write("line-pacing on\n");
    unit.process->waitForBytesWritten();
    return unit;
}

// The Modbus requests the unit has received, from its status line.
qint64 modbusRequests(Unit &unit)
{
    // Drops output left from earlier commands, so that an old status line is not taken for the
    // answer to this request.
    unit.process->readAll();
    unit.process->write("status\n");
    unit.process->waitForBytesWritten();
    // Each pass handles the complete lines first and then blocks for up to 100 ms, so a silent
    // unit is given up after about 5 s. Lines without the "ok status" start are read and skipped.
    // From a field "modbus=412" the 7 characters of the name are cut and 412 is returned.
    for (int waits = 0; waits < 50; ++waits) {
        while (unit.process->canReadLine()) {
            const QByteArray line = unit.process->readLine();
            for (const QByteArray &field : line.trimmed().split(' ')) {
                if (line.startsWith("ok status") && field.startsWith("modbus="))
                    return field.mid(7).toLongLong();
            }
        }
        unit.process->waitForReadyRead(100);
    }
    fail(QStringLiteral("no status from ") + unit.port);
}

// The units are asked one after another, in the same order every time, so the span between two
// readings is about the same for each unit although they are not read at one instant.
std::vector<qint64> counts(std::vector<Unit> &units)
{
    std::vector<qint64> out;
    for (Unit &unit : units)
        out.push_back(modbusRequests(unit));
    return out;
}

// The list must not be empty. It is taken by value, so sorting leaves the caller's order alone,
// which the per-unit ratios rely on. With 16 values the result is the mean of sorted items 7 and
// 8; with 5 it is item 2.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Each unit's requests a second over the window; scrape: what runs during it (nothing: waits).
std::vector<double> cadence(std::vector<Unit> &units, const std::function<void()> &scrape)
{
    const std::vector<qint64> before = counts(units);
    QElapsedTimer clock;
    clock.start();
    // The limit is checked only between calls, so the last scrape may run past the window.
    while (clock.elapsed() < kWindowMs) {
        if (scrape)
            scrape();
        else
            QThread::msleep(100);
    }
    const std::vector<qint64> after = counts(units);
    // Divides by the time really passed, including the second round of counts, and not by the
    // nominal window: 50 requests in 10.05 s give 4.98 a second.
    const double seconds = double(clock.elapsed()) / 1000.0;
    std::vector<double> out;
    for (std::size_t i = 0; i < units.size(); ++i)
        out.push_back(double(after[i] - before[i]) / seconds);
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        fail(QStringLiteral("no temporary folder"));
    std::vector<Unit> units;
    // Port 0 lets the system choose a free port; servedPort below supplies the number for the
    // scrapes.
    QStringList arguments{QStringLiteral("serve"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")};
    for (int i = 0; i < kUnits; ++i) {
        units.push_back(startUnit(dir.filePath(QStringLiteral("unit-%1.sock").arg(i)), i));
        arguments << units.back().port;
    }
    QProcess serve;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LIBSERIALPORT_PATH"), besideProgram(TW_VSERIAL_LIBRARY));
    env.insert(QStringLiteral("TW_VSERIAL_DIR"), dir.path());
    serve.setProcessEnvironment(env);
    serve.start(besideProgram(TW_CLI_PROGRAM), arguments);
    serve.waitForStarted();
    const int port = servedPort(serve);
    if (port < 0)
        fail(QStringLiteral("serve did not start"));
    // Each matching line counts as one unit, and every wait has its own 60 s limit.
    for (int answered = 0; answered < kUnits;) {
        if (waitForOutputLine(serve, QStringLiteral(" answers"), 60000).isEmpty())
            fail(QStringLiteral("only %1 units answered").arg(answered));
        ++answered;
    }
    // A few polls' time for every unit to settle into its cadence.
    QThread::msleep(3000);

    const std::vector<double> quiet = cadence(units, {});
    std::vector<double> latencies;
    qint64 bytes = 0;
    // The timer covers the whole request, and the next scrape starts only when this one has
    // returned. Any status but 200 ends the benchmark, so failed scrapes do not enter the
    // latencies.
    const std::vector<double> scraped = cadence(units, [&] {
        QElapsedTimer one;
        one.start();
        const HttpAnswer answer = httpGet(port, "/metrics");
        latencies.push_back(double(one.nsecsElapsed()) / 1e6);
        if (answer.status != 200)
            fail(QStringLiteral("a scrape was answered %1").arg(answer.status));
        bytes = answer.body.size();
    });
    std::vector<double> ratios;
    // Index i is the same unit in both lists: 4.0 quiet and 3.9 scraped give 0.975. A unit with no
    // requests in the quiet window gets 0 instead of a division by zero.
    for (std::size_t i = 0; i < units.size(); ++i)
        ratios.push_back(quiet[i] > 0 ? scraped[i] / quiet[i] : 0);
    const double latency = median(latencies);

    std::printf("tarnwell-cli serve, %d units at 115200 8N1 both ways, polled as the Overview does\n", kUnits);
    std::printf("  scrapes of /metrics, back to back:   %zu in %.0f s, %lld bytes each\n", latencies.size(),
                kWindowMs / 1000.0, static_cast<long long>(bytes));
    std::printf("  scrape latency, median:              %.1f ms   goal at most %.0f ms   %s\n", latency, kLatencyGoalMs,
                latency <= kLatencyGoalMs ? "met" : "NOT met");
    std::printf("  scrape latency, worst:               %.1f ms\n",
                *std::max_element(latencies.begin(), latencies.end()));
    std::printf("  poll cadence without scrapes:        %.2f requests/s per unit (median)\n", median(quiet));
    std::printf("  poll cadence while scraped:          %.2f requests/s per unit (median)\n", median(scraped));
    std::printf("  cadence ratio, scraped to quiet:     median %.3f, lowest %.3f, highest %.3f\n", median(ratios),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    // The tool is stopped before the units, so it does not lose them while still polling.
    serve.terminate();
    serve.waitForFinished(5000);
    // All units are told to quit before the first is waited for, so they shut down side by side.
    for (Unit &unit : units) {
        unit.process->write("quit\n");
        unit.process->waitForBytesWritten();
    }
    for (Unit &unit : units) {
        if (!unit.process->waitForFinished(5000))
            unit.process->kill();
    }
    return 0;
}
