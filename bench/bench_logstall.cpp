// tw_bench_logstall: what logging a connection costs the window's event loop. The window
// (a real one: run under a display) is connected to a simulated mx2 unit on its live Overview;
// a 1 ms timer notes every gap in the loop over a while. Run in turns, each in a fresh process:
// without a logbook, and with one; either way a full reading (every block, as a report reads them)
// every 2 s, far more often than a technician takes one, which with the logbook logs its snapshot.
//
//   xvfb-run -a -s "-screen 0 1280x800x24" build-relwithdebinfo/bench/tw_bench_logstall [--seconds 30] [--runs 3]

#include "eventloopwait.h"
#include "optionvalue.h"
#include "support/besideprogram.h"
#include "app/appcontroller.h"
#include "app/homepresenter.h"
#include "app/uiengine.h"
#include "app/workspacepresenter.h"
#include "app/workspaceroute.h"
#include "base/qtscheduler.h"
#include "link/seriallink.h"
#include "report/reportjob.h"
#include "screens/connectionlog.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

namespace {

// One window: connects, settles on the Overview, then notes the loop's gaps for seconds.
int child(QGuiApplication &app, const QString &port, const QString &logbook, int seconds)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    AppController controller(std::make_unique<SerialLink>(qEnvironmentVariable("LIBSERIALPORT_PATH")));
    if (!logbook.isEmpty()) {
        if (const QString notice = controller.useLogbook(logbook); !notice.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(notice));
            return 1;
        }
    }
    WorkspaceRoute *route = nullptr;
    QObject::connect(controller.home(), &HomePresenter::routeOpened, [&](WorkspaceRoute *r) { route = r; });
    QQmlApplicationEngine engine;
    setUpUiEngine(engine, controller);
    engine.load(QUrl(QString::fromLatin1(kMainQml)));
    if (engine.rootObjects().isEmpty())
        return 1;
    int status = 0;
    QTimer::singleShot(0, &app, [&] {
        HomePresenter &home = *controller.home();
        waitFor(
            [&] {
                home.refresh();
                const QVariantList entries = home.entries();
                return std::any_of(entries.begin(), entries.end(), [&](const QVariant &e) {
                    return e.toMap().value(QStringLiteral("id")).toString() == port;
                });
            },
            10000);
        home.connectEntry(port);
        if (!route || !waitFor([&] { return route->workspace()->page() == QLatin1String("ready"); }, 15000)) {
            std::fprintf(stderr, "the simulated unit did not open\n");
            status = 1;
            app.quit();
            return;
        }
        route->workspace()->selectTab(0);
        pause(3000); // the screen's first polls

        std::vector<double> gapsMs;
        QElapsedTimer clock;
        clock.start();
        qint64 last = clock.nsecsElapsed();
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            gapsMs.push_back(double(now - last) / 1e6);
            last = now;
        });
        tick.start(1);
        // The same full reading every 2 s either way: "Take a reading" with a logbook, the job it
        // runs without one, so that the difference is the logging alone.
        int readings = 0;
        QtScheduler scheduler;
        std::unique_ptr<ReportJob> job;
        QTimer reading;
        QObject::connect(&reading, &QTimer::timeout, [&] {
            if (ConnectionLog *log = route->log(); log && log->logging()) {
                if (log->canTakeReading()) {
                    log->takeReading();
                    ++readings;
                }
                return;
            }
            if (job)
                return;
            job = std::make_unique<ReportJob>(route->session(), scheduler);
            job->start(QString(), [&](const ReportJob::Result &) {
                ++readings;
                QTimer::singleShot(0, &app, [&] { job.reset(); });
            });
        });
        reading.start(2000);
        pause(seconds * 1000);
        tick.stop();
        reading.stop();
        std::printf("max %.2f\np999 %.2f\np99 %.2f\nreadings %d\n", percentile(gapsMs, 1.0), percentile(gapsMs, 0.999),
                    percentile(gapsMs, 0.99), readings);
        std::fflush(stdout);
        app.quit();
    });
    const int code = app.exec();
    return status ? status : code;
}

std::map<QString, QString> runChild(const QStringList &arguments, const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QCoreApplication::applicationFilePath(), arguments);
    process.waitForFinished(-1);
    std::map<QString, QString> values;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 2)
            values[QString::fromUtf8(parts[0])] = QString::fromUtf8(parts[1]);
    }
    return values;
}

int parent(int seconds, int runs)
{
    QTemporaryDir folder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TW_VSERIAL_DIR"), folder.path());
    env.insert(QStringLiteral("LIBSERIALPORT_PATH"), besideProgram(TW_VSERIAL_LIBRARY));
    const QString port = folder.filePath(QStringLiteral("mx2.sock"));
    QProcess unit;
    unit.setStandardErrorFile(QProcess::nullDevice()); // its log would fill the pipe and stall it
    unit.start(besideProgram(TW_UNITSIM_PROGRAM),
               {QStringLiteral("--family"), QStringLiteral("mx2"), QStringLiteral("--socket"), port,
                QStringLiteral("--exit-with-parent")});
    unit.waitForStarted();
    waitFor([&] { return QFileInfo::exists(port); }, 5000);

    const QStringList common{QStringLiteral("--child"), QStringLiteral("--port"), port, QStringLiteral("--seconds"),
                             QString::number(seconds)};
    const QStringList withLogbook{QStringLiteral("--logbook"), folder.filePath(QStringLiteral("log.sqlite"))};
    // Runs alternate, so that what else the machine does falls on both alike; each figure is the
    // median of the runs.
    std::map<QString, std::vector<double>> off, on;
    int readingsOff = 0;
    int readingsOn = 0;
    for (int run = 0; run < runs; ++run) {
        for (const auto &[key, value] : runChild(common, env)) {
            off[key].push_back(value.toDouble());
            if (key == QLatin1String("readings"))
                readingsOff += value.toInt();
        }
        for (const auto &[key, value] : runChild(common + withLogbook, env)) {
            on[key].push_back(value.toDouble());
            if (key == QLatin1String("readings"))
                readingsOn += value.toInt();
        }
    }
    unit.write("quit\n");
    unit.waitForFinished(3000);

    auto median = [](const std::vector<double> &values) { return percentile(values, 0.5); };
    std::printf("The window's event loop over %d s on a live Overview (mx2), median of %d runs each: its longest\n"
                "gaps, ms\n",
                seconds, runs);
    std::printf("%-44s %12s %12s\n", "", "no logbook", "logbook on");
    const std::pair<const char *, const char *> rows[]{
        {"max", "longest gap"}, {"p999", "99.9th percentile"}, {"p99", "99th percentile"}};
    for (const auto &[key, name] : rows) {
        const QString k = QString::fromLatin1(key);
        std::printf("%-44s %12.2f %12.2f\n", name, median(off[k]), median(on[k]));
    }
    std::printf("%-44s %12d %12d\n", "full readings taken (one every 2 s)", readingsOff, readingsOn);
    const double ratio = median(on[QStringLiteral("max")]) / std::max(0.001, median(off[QStringLiteral("max")]));
    std::printf("%-44s %12.2f\n", "longest gap, logbook on / off (goal <= 1)", ratio);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto option = [&](const char *name, const QString &fallback) { return optionValue(args, name, fallback); };
    const int seconds = option("--seconds", QStringLiteral("30")).toInt();
    if (args.contains(QStringLiteral("--child")))
        return child(app, option("--port", QString()), option("--logbook", QString()), seconds);
    return parent(seconds, std::max(1, option("--runs", QStringLiteral("3")).toInt()));
}
