// tw_bench_figures: the program's speed and memory figures, each beside what it is measured
// against in the same run. Run under a display (xvfb-run) with the vserial library built:
//
//   xvfb-run -a -s "-screen 0 1280x800x24" build-release/bench/tw_bench_figures [--cpu-seconds 60]
//
// The table comes from child runs of this same program ("--child app" and "--child minimal"),
// so that each window starts in a fresh process and is measured the same way:
// - poll path: from the chunk holding an answer's last byte reaching the event loop to the
//   DeviceState notification ("--child session": no window, the record's only listener), and
//   to the end of the notification in the program (every screen listener rebuilt), against
//   the raw SLIP+RUP+Modbus decode of the same answer;
// - resident memory and the allocator's heap at the home screen and after every tab of a demo
//   and of a simulated unit of each family, against a minimal Qt Quick Controls window in the
//   Material style (the heap tells what the program holds from what the renderer maps);
// - frames rendered per second on each screen, beside the record's notifications per second;
// - start to first frame, against the minimal window;
// - the processor time of a screen left open ("--child cpu"): HW diagnostics with and without a
//   standing critical alarm, and a live Overview, each also with its animations stepped every
//   frame (TW_ANIMATION_STEPS=60), as they were drawn before.

#include "eventloopwait.h"
#include "optionvalue.h"
#include "support/besideprogram.h"
#include "app/appcontroller.h"
#include "app/homepresenter.h"
#include "app/uiengine.h"
#include "app/workspacepresenter.h"
#include "app/workspaceroute.h"
#include "base/debuglog.h"
#include "link/rupframe.h"
#include "link/seriallink.h"
#include "link/slipcodec.h"
#include "modbus/modbuspdu.h"
#include "session/devicesession.h"
#include "model/devicestate.h"
#include "link/devicelink.h"
#include "base/qtscheduler.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <map>
#include <sys/resource.h>

namespace {

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Bytes the allocator has handed out and not had back, in all arenas: the heap the process
// holds, apart from the renderer's mapped buffers and the libraries' pages in the resident figure.
long heapKb()
{
    const struct mallinfo2 info = mallinfo2();
    return long((info.uordblks + info.hblkhd) / 1024);
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void say(const QString &key, const QString &value)
{
    std::printf("%s %s\n", qPrintable(key), qPrintable(value));
    std::fflush(stdout);
}

// "[192, 33, 0]" -> bytes.
Bytes bytesOf(const QString &list)
{
    Bytes out;
    const QString inner = list.section(QLatin1Char('['), 1).section(QLatin1Char(']'), 0, 0);
    for (const QString &n : inner.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out.push_back(std::uint8_t(n.trimmed().toInt()));
    return out;
}

// Median time of one SLIP + RUP + Modbus decode of the wire bytes, in microseconds.
double rawDecodeMicros(const Bytes &wire)
{
    std::vector<double> runs;
    for (int run = 0; run < 21; ++run) {
        QElapsedTimer clock;
        clock.start();
        constexpr int kRounds = 2000;
        for (int i = 0; i < kRounds; ++i) {
            SlipCodec slip;
            slip.decode(wire, [](const Bytes &frame) {
                const RupFrame packet = decodeRupFrame(frame);
                volatile auto answer = decodeResponse(std::span(packet.payload).subspan(1)).functionCode;
                (void)answer;
            });
        }
        runs.push_back(double(clock.nsecsElapsed()) / 1000.0 / kRounds);
    }
    return percentile(runs, 0.5);
}

// Counts the frames the window renders and the record's notifications over ms.
void framesAndNotes(QQuickWindow &window, DeviceState *state, int ms, const QString &key)
{
    int frames = 0, notes = 0;
    auto f = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { ++frames; });
    QMetaObject::Connection n;
    if (state)
        n = QObject::connect(state, &Notifier::changed, [&] { ++notes; });
    pause(ms);
    QObject::disconnect(f);
    QObject::disconnect(n);
    say(QStringLiteral("fps ") + key,
        QStringLiteral("%1 %2").arg(frames * 1000.0 / ms, 0, 'f', 1).arg(notes * 1000.0 / ms, 0, 'f', 1));
}

int childMinimal(QGuiApplication &app)
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    QElapsedTimer loading;
    loading.start();
    engine.loadData("import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Controls.Material\n"
                    "ApplicationWindow { visible: true; width: 1024; height: 720; title: \"Minimal\"\n"
                    "  Material.theme: Material.System\n"
                    "  Label { anchors.centerIn: parent; text: \"Minimal window\" } }\n");
    say(QStringLiteral("load-ms"), QString::number(double(loading.nsecsElapsed()) / 1e6, 'f', 1));
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &app, [] { say(QStringLiteral("frame"), QStringLiteral("1")); },
        Qt::SingleShotConnection);
    QTimer::singleShot(0, &app, [&] {
        pause(2000);
        say(QStringLiteral("rss home"), QString::number(residentKb()));
        say(QStringLiteral("heap home"), QString::number(heapKb()));
        framesAndNotes(*window, nullptr, 3000, QStringLiteral("minimal"));
        app.quit();
    });
    return app.exec();
}

// Visits every tab of the route's workspace, counting frames on each, and returns its count.
int visitTabs(QQuickWindow &window, WorkspaceRoute &route, const QString &tag, int settleMs)
{
    WorkspacePresenter &ws = *route.workspace();
    const QVariantList tabs = ws.drawerTabs();
    for (const QVariant &tab : tabs) {
        const QVariantMap t = tab.toMap();
        ws.selectTab(t[QStringLiteral("index")].toInt());
        pause(settleMs);
        // The blinking alarm indicator is one of the screen's own animations: named beside the tab.
        const QString indicator = ws.alarmIndicatorName().isEmpty() ? QStringLiteral("none") : ws.alarmIndicatorName();
        framesAndNotes(window, route.device(), 3000,
                       QStringLiteral("%1 %2 (alarm: %3)")
                           .arg(tag, t[QStringLiteral("title")].toString().replace(QLatin1Char(' '), QLatin1Char('_')),
                                indicator));
    }
    return int(tabs.size());
}

int childApp(QGuiApplication &app, const QStringList &ports, int cpuSecondsWanted)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // Poll path: the time the chunk holding a frame's END reached the loop, paired with the
    // notification that follows it.
    QElapsedTimer clock;
    clock.start();
    qint64 lastEndChunk = -1;
    QString lastFrame;
    std::vector<double> latencies;
    bool measuring = false;
    setDebugLogSink([&](const QString &line) {
        if (line.startsWith(QLatin1String("Serial RX ")) && line.endsWith(QLatin1String("192]")))
            lastEndChunk = clock.nsecsElapsed();
        else if (line.startsWith(QLatin1String("Slip RX ")))
            lastFrame = line;
    });

    AppController controller(std::make_unique<SerialLink>(qEnvironmentVariable("LIBSERIALPORT_PATH")));
    WorkspaceRoute *route = nullptr;
    QObject::connect(controller.home(), &HomePresenter::routeOpened, [&](WorkspaceRoute *r) { route = r; });
    QQmlApplicationEngine engine;
    setUpUiEngine(engine, controller);
    QElapsedTimer loading;
    loading.start();
    engine.load(QUrl(QString::fromLatin1(kMainQml)));
    say(QStringLiteral("load-ms"), QString::number(double(loading.nsecsElapsed()) / 1e6, 'f', 1));
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &app, [] { say(QStringLiteral("frame"), QStringLiteral("1")); },
        Qt::SingleShotConnection);

    QTimer::singleShot(0, &app, [&] {
        waitFor([&] { return window->isVisible(); }, 5000);
        pause(2000);
        say(QStringLiteral("rss home"), QString::number(residentKb()));
        say(QStringLiteral("heap home"), QString::number(heapKb()));
        framesAndNotes(*window, nullptr, 3000, QStringLiteral("home"));

        // A demo unit, every tab.
        HomePresenter &home = *controller.home();
        home.selectSource(1);
        home.connectEntry(home.entries().value(0).toMap().value(QStringLiteral("id")).toString());
        if (!route || !waitFor([&] { return route->workspace()->page() == QLatin1String("ready"); }, 10000)) {
            say(QStringLiteral("error"), QStringLiteral("demo did not open"));
            app.exit(1);
            return;
        }
        visitTabs(*window, *route, QStringLiteral("demo"), 1000);
        say(QStringLiteral("rss demo"), QString::number(residentKb()));
        say(QStringLiteral("heap demo"), QString::number(heapKb()));
        if (cpuSecondsWanted > 0) {
            const double before = cpuSeconds();
            pause(cpuSecondsWanted * 1000);
            say(QStringLiteral("cpu demo"),
                QString::number((cpuSeconds() - before) * 100.0 / cpuSecondsWanted, 'f', 2));
        }
        WorkspaceRoute *demo = route;
        route = nullptr;
        demo->workspace()->disconnectFromDrawer();
        waitFor([&] { return !window->findChild<QObject *>(QStringLiteral("workspaceScreen")); }, 5000);

        // A simulated unit of each family, every tab, timing the poll path on the way.
        home.selectSource(0);
        for (const QString &port : ports) {
            const QString family = QFileInfo(port).baseName();
            home.refresh();
            home.connectEntry(port);
            if (!route || !waitFor([&] { return route->workspace()->page() == QLatin1String("ready"); }, 15000)) {
                say(QStringLiteral("error"), QStringLiteral("simulated unit did not open"));
                app.exit(1);
                return;
            }
            QObject::connect(route->device(), &Notifier::changed, [&] {
                if (measuring && lastEndChunk >= 0) {
                    latencies.push_back(double(clock.nsecsElapsed() - lastEndChunk) / 1000.0);
                    lastEndChunk = -1;
                }
            });
            measuring = true;
            visitTabs(*window, *route, family, 1000);
            measuring = false;
            say(QStringLiteral("rss ") + family, QString::number(residentKb()));
            say(QStringLiteral("heap ") + family, QString::number(heapKb()));
            WorkspaceRoute *unit = route;
            route = nullptr;
            unit->workspace()->disconnectFromDrawer();
            waitFor([&] { return !window->findChild<QObject *>(QStringLiteral("workspaceScreen")); }, 5000);
        }
        say(QStringLiteral("rss unit"), QString::number(residentKb()));
        say(QStringLiteral("heap unit"), QString::number(heapKb()));
        say(QStringLiteral("poll median-us"), QString::number(percentile(latencies, 0.5), 'f', 1));
        say(QStringLiteral("poll p99-us"), QString::number(percentile(latencies, 0.99), 'f', 1));
        say(QStringLiteral("poll samples"), QString::number(latencies.size()));
        const Bytes frame = bytesOf(lastFrame);
        say(QStringLiteral("poll raw-us"), QString::number(rawDecodeMicros(SlipCodec::encode(frame)), 'f', 2));
        app.quit();
    });
    return app.exec();
}

// The window's processor time over a while on one tab of a simulated unit, as a share of one
// core, with the frames it drew: what a screen costs while it stays open.
int childCpu(QGuiApplication &app, const QString &port, int tab, int seconds)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    AppController controller(std::make_unique<SerialLink>(qEnvironmentVariable("LIBSERIALPORT_PATH")));
    WorkspaceRoute *route = nullptr;
    QObject::connect(controller.home(), &HomePresenter::routeOpened, [&](WorkspaceRoute *r) { route = r; });
    QQmlApplicationEngine engine;
    setUpUiEngine(engine, controller);
    engine.load(QUrl(QString::fromLatin1(kMainQml)));
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    QTimer::singleShot(0, &app, [&] {
        HomePresenter &home = *controller.home();
        // The home screen lists the ports once its first frame is drawn.
        waitFor(
            [&] {
                const QVariantList entries = home.entries();
                return std::any_of(entries.begin(), entries.end(), [&](const QVariant &e) {
                    return e.toMap().value(QStringLiteral("id")).toString() == port;
                });
            },
            10000);
        home.connectEntry(port);
        if (!route || !waitFor([&] { return route->workspace()->page() == QLatin1String("ready"); }, 15000)) {
            say(QStringLiteral("error"), QStringLiteral("simulated unit did not open"));
            app.exit(1);
            return;
        }
        route->workspace()->selectTab(tab);
        pause(3000); // the screen's first polls, and the alarm indicator if any
        int frames = 0;
        auto counting = QObject::connect(window, &QQuickWindow::frameSwapped, [&] { ++frames; });
        const double before = cpuSeconds();
        pause(seconds * 1000);
        QObject::disconnect(counting);
        say(QStringLiteral("cpu-percent"), QString::number((cpuSeconds() - before) * 100.0 / seconds, 'f', 2));
        say(QStringLiteral("frames-per-second"), QString::number(double(frames) / seconds, 'f', 1));
        const QString alarm = route->workspace()->alarmIndicatorName();
        say(QStringLiteral("alarm-shown"), alarm.isEmpty() ? QStringLiteral("none") : alarm);
        app.quit();
    });
    return app.exec();
}

// The poll path with nothing but the session listening: SerialLink, DeviceSession and the
// DeviceState of one connection, no window and no presenters.
int childSession(QGuiApplication &app, const QString &port)
{
    QElapsedTimer clock;
    clock.start();
    qint64 lastEndChunk = -1;
    std::vector<double> latencies;
    setDebugLogSink([&](const QString &line) {
        if (line.startsWith(QLatin1String("Serial RX ")) && line.endsWith(QLatin1String("192]")))
            lastEndChunk = clock.nsecsElapsed();
    });
    SerialLink serial(qEnvironmentVariable("LIBSERIALPORT_PATH"));
    bool opened = false;
    serial.open(port, [&](bool ok) { opened = ok; });
    if (!opened)
        return 1;
    QtScheduler scheduler;
    DeviceState state;
    DeviceSession session(serial.currentLink(), state, scheduler);
    QObject::connect(&state, &Notifier::changed, [&] {
        if (lastEndChunk >= 0)
            latencies.push_back(double(clock.nsecsElapsed() - lastEndChunk) / 1000.0);
        lastEndChunk = -1;
    });
    QTimer::singleShot(0, &app, [&] {
        pause(3000); // identified
        latencies.clear();
        session.showScreen(0); // the overview's twelve polls
        pause(10000);
        say(QStringLiteral("poll bare-median-us"), QString::number(percentile(latencies, 0.5), 'f', 1));
        say(QStringLiteral("poll bare-p99-us"), QString::number(percentile(latencies, 0.99), 'f', 1));
        say(QStringLiteral("poll bare-samples"), QString::number(latencies.size()));
        serial.currentLink()->close();
        app.quit();
    });
    return app.exec();
}

// --- The parent: runs the children and prints the table.

struct ChildRun
{
    double firstFrameMs = -1;
    std::map<QString, QString> values;
};

ChildRun runChild(const QStringList &arguments, const QProcessEnvironment &env)
{
    ChildRun run;
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForStarted();
    while (child.state() != QProcess::NotRunning || child.canReadLine()) {
        if (!child.canReadLine()) {
            child.waitForReadyRead(200);
            continue;
        }
        const QString line = QString::fromUtf8(child.readLine()).trimmed();
        if (line == QLatin1String("frame 1") && run.firstFrameMs < 0) {
            run.firstFrameMs = double(clock.nsecsElapsed()) / 1e6;
            if (arguments.contains(QStringLiteral("--first-frame-only"))) {
                child.kill(); // only the start was wanted
                child.waitForFinished();
                return run;
            }
            continue;
        }
        const qsizetype cut = line.lastIndexOf(
            QLatin1Char(' '), line.startsWith(QLatin1String("fps ")) ? line.lastIndexOf(QLatin1Char(' ')) - 1 : -1);
        run.values[line.left(cut)] = line.mid(cut + 1);
    }
    return run;
}

// Gives a simulated unit a command and waits for its "ok" answer.
void tell(QProcess &unit, const QByteArray &command)
{
    unit.readAllStandardOutput();
    unit.write(command + '\n');
    unit.waitForBytesWritten(1000);
    QByteArray answers;
    while (!answers.contains("ok " + command) && unit.waitForReadyRead(2000))
        answers += unit.readAllStandardOutput();
}

double median(std::vector<double> v)
{
    return percentile(std::move(v), 0.5);
}

int parent(int cpuSecondsWanted)
{
    const QString unitsim = besideProgram(TW_UNITSIM_PROGRAM);
    QTemporaryDir folder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TW_VSERIAL_DIR"), folder.path());
    env.insert(QStringLiteral("LIBSERIALPORT_PATH"), besideProgram(TW_VSERIAL_LIBRARY));
    std::map<QString, std::unique_ptr<QProcess>> units;
    QStringList ports;
    for (const char *family : {"bda", "tk2Sv2", "mx2"}) {
        const QString port = folder.filePath(QString::fromLatin1(family) + QStringLiteral(".sock"));
        auto unit = std::make_unique<QProcess>();
        unit->setStandardErrorFile(QProcess::nullDevice()); // its log would fill the pipe and stall it
        unit->start(unitsim, {QStringLiteral("--family"), QString::fromLatin1(family), QStringLiteral("--socket"), port,
                              QStringLiteral("--exit-with-parent")});
        unit->waitForStarted();
        waitFor([&] { return QFileInfo::exists(port); }, 5000);
        units[QString::fromLatin1(family)] = std::move(unit);
        ports << port;
    }
    QProcess &mx2 = *units[QStringLiteral("mx2")];
    const QString mx2Port = ports.constLast();

    std::vector<double> appStarts, minimalStarts;
    for (int i = 0; i < 5; ++i) {
        minimalStarts.push_back(
            runChild({QStringLiteral("--child"), QStringLiteral("minimal"), QStringLiteral("--first-frame-only")}, env)
                .firstFrameMs);
        appStarts.push_back(
            runChild({QStringLiteral("--child"), QStringLiteral("app"), QStringLiteral("--first-frame-only")}, env)
                .firstFrameMs);
    }
    const ChildRun bare = runChild(
        {QStringLiteral("--child"), QStringLiteral("session"), QStringLiteral("--port"), mx2Port}, env);
    const ChildRun minimal = runChild({QStringLiteral("--child"), QStringLiteral("minimal")}, env);
    const ChildRun app = runChild({QStringLiteral("--child"), QStringLiteral("app"), QStringLiteral("--port"),
                                   ports.join(QLatin1Char(',')), QStringLiteral("--cpu-seconds"),
                                   QString::number(cpuSecondsWanted)},
                                  env);
    // The same walk with Qt's own software renderer: no OpenGL driver in the process, so the
    // heap is the program's and Qt's, without what Mesa's rasteriser keeps.
    QProcessEnvironment softwareEnv = env;
    softwareEnv.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    const ChildRun minimalSoftware = runChild({QStringLiteral("--child"), QStringLiteral("minimal")}, softwareEnv);
    const ChildRun appSoftware = runChild({QStringLiteral("--child"), QStringLiteral("app"), QStringLiteral("--port"),
                                           ports.join(QLatin1Char(',')), QStringLiteral("--cpu-seconds"),
                                           QStringLiteral("0")},
                                          softwareEnv);

    // What a screen left open costs: the mx2 unit on HW diagnostics without an alarm and with a
    // standing critical one, and on a live Overview; drawn in steps, and in a step every frame
    // (60 a second) as the blink and the gauges were drawn before.
    struct CpuRun
    {
        const char *name;
        const char *alarms;
        int tab;
        const char *steps;
    };
    const std::vector<CpuRun> cpuRuns{
        {"HW diagnostics, no alarm", "none", 6, ""},
        {"HW diagnostics, critical alarm", "critical", 6, ""},
        {"HW diagnostics, critical alarm, every frame", "critical", 6, "60"},
        {"Overview, live, no alarm", "none", 0, ""},
        {"Overview, live, no alarm, every frame", "none", 0, "60"},
    };
    std::vector<ChildRun> cpu;
    if (cpuSecondsWanted > 0) {
        for (const CpuRun &run : cpuRuns) {
            tell(mx2, QByteArray("alarms ") + run.alarms);
            QProcessEnvironment cpuEnv = env;
            if (*run.steps)
                cpuEnv.insert(QStringLiteral("TW_ANIMATION_STEPS"), QString::fromLatin1(run.steps));
            cpu.push_back(runChild({QStringLiteral("--child"), QStringLiteral("cpu"), QStringLiteral("--port"), mx2Port,
                                    QStringLiteral("--tab"), QString::number(run.tab), QStringLiteral("--cpu-seconds"),
                                    QString::number(cpuSecondsWanted)},
                                   cpuEnv));
        }
        tell(mx2, "alarms usual");
    }
    for (auto &[family, unit] : units) {
        unit->write("quit\n");
        unit->waitForFinished(3000);
    }

    auto value = [&](const ChildRun &r, const char *key) {
        return r.values.count(QString::fromLatin1(key)) ? r.values.at(QString::fromLatin1(key)) : QStringLiteral("-");
    };
    auto mb = [](const QString &kb) {
        return kb == QLatin1String("-") ? kb : QString::number(kb.toDouble() / 1024.0, 'f', 1);
    };
    std::printf("%-46s %14s %14s %s\n", "Figure", "Tarnwell", "Reference", "Goal");
    auto row = [](const QString &figure, const QString &mine, const QString &reference, const char *goal) {
        std::printf("%-46s %14s %14s %s\n", qPrintable(figure), qPrintable(mine), qPrintable(reference), goal);
    };
    row(QStringLiteral("poll path to the notification, median, us"), value(bare, "poll bare-median-us"),
        value(app, "poll raw-us"), "median < 300 us");
    row(QStringLiteral("  99th percentile (%1 answers)").arg(value(bare, "poll bare-samples")),
        value(bare, "poll bare-p99-us"), value(app, "poll raw-us"), "");
    row(QStringLiteral("poll path to the screens rebuilt, median, us"), value(app, "poll median-us"),
        value(app, "poll raw-us"), "");
    row(QStringLiteral("  99th percentile (%1 answers)").arg(value(app, "poll samples")), value(app, "poll p99-us"),
        value(app, "poll raw-us"), "");
    const double minimalMb = value(minimal, "rss home").toDouble() / 1024.0;
    row(QStringLiteral("resident memory at home, MB (ref: minimal)"), mb(value(app, "rss home")),
        mb(value(minimal, "rss home")), "");
    row(QStringLiteral("resident memory after demo tabs, MB"), mb(value(app, "rss demo")),
        mb(value(minimal, "rss home")), "");
    row(QStringLiteral("resident memory after every family's tabs, MB"), mb(value(app, "rss unit")),
        mb(value(minimal, "rss home")), "");
    row(QStringLiteral("  the same, above the minimal window, MB"),
        QString::number(value(app, "rss unit").toDouble() / 1024.0 - minimalMb, 'f', 1), QStringLiteral("-"), "");
    const double minimalHeapMb = value(minimal, "heap home").toDouble() / 1024.0;
    row(QStringLiteral("heap at home, MB (ref: minimal)"), mb(value(app, "heap home")), mb(value(minimal, "heap home")),
        "");
    row(QStringLiteral("heap after demo tabs, MB"), mb(value(app, "heap demo")), mb(value(minimal, "heap home")), "");
    for (const char *family : {"bda", "tk2Sv2", "mx2"})
        row(QStringLiteral("heap after %1 tabs, MB").arg(QLatin1String(family)),
            mb(value(app, qPrintable(QStringLiteral("heap ") + QLatin1String(family)))),
            mb(value(minimal, "heap home")), "");
    row(QStringLiteral("  after every family, above the minimal window, MB"),
        QString::number(value(app, "heap unit").toDouble() / 1024.0 - minimalHeapMb, 'f', 1), QStringLiteral("-"), "");
    const double minimalSoftwareHeapMb = value(minimalSoftware, "heap home").toDouble() / 1024.0;
    row(QStringLiteral("heap at home, Qt's software renderer, MB"), mb(value(appSoftware, "heap home")),
        mb(value(minimalSoftware, "heap home")), "");
    row(QStringLiteral("heap after every family, software renderer, MB"), mb(value(appSoftware, "heap unit")),
        mb(value(minimalSoftware, "heap home")), "");
    row(QStringLiteral("  the same, above the minimal window, MB"),
        QString::number(value(appSoftware, "heap unit").toDouble() / 1024.0 - minimalSoftwareHeapMb, 'f', 1),
        QStringLiteral("-"), "<= 10 MB");
    row(QStringLiteral("start to first frame, ms (median of 5)"), QString::number(median(appStarts), 'f', 0),
        QString::number(median(minimalStarts), 'f', 0), "<= 1.2 x ref");
    row(QStringLiteral("  ratio to the minimal window"),
        QString::number(median(appStarts) / median(minimalStarts), 'f', 2), QStringLiteral("1.00"), "<= 1.20");
    row(QStringLiteral("  of which loading the main QML file, ms"), value(app, "load-ms"), value(minimal, "load-ms"),
        "");
    if (cpuSecondsWanted > 0) {
        row(QStringLiteral("CPU with a demo unit open %1 s, % of a core").arg(cpuSecondsWanted), value(app, "cpu demo"),
            QStringLiteral("-"), "");
        std::printf("\nA screen left open %d s on a simulated mx2 unit: %% of one core, frames a second:\n",
                    cpuSecondsWanted);
        std::printf("%-46s %14s %14s %s\n", "Window", "CPU %", "frames/s", "alarm shown");
        for (std::size_t i = 0; i < cpu.size(); ++i)
            std::printf("%-46s %14s %14s %s\n", cpuRuns[i].name, qPrintable(value(cpu[i], "cpu-percent")),
                        qPrintable(value(cpu[i], "frames-per-second")), qPrintable(value(cpu[i], "alarm-shown")));
        const double quiet = value(cpu[0], "cpu-percent").toDouble();
        const double stepped = value(cpu[1], "cpu-percent").toDouble() - quiet;
        const double everyFrame = value(cpu[2], "cpu-percent").toDouble() - quiet;
        std::printf("%-46s %14.2f %14.2f %s\n", "the alarm's extra cost, % of a core (ref: every frame)", stepped,
                    everyFrame, "<= ref / 3");
    }
    std::printf("\nFrames per second on each screen, beside the device record's notifications per second\n"
                "(goal: frames only when something changes):\n");
    std::printf("%-46s %14s %14s\n", "Screen", "frames/s", "changes/s");
    const QString minimalFps = value(minimal, "fps minimal");
    std::printf("%-46s %14s %14s\n", "minimal window (ref)", qPrintable(minimalFps.section(QLatin1Char(' '), 0, 0)),
                "0.0");
    for (const auto &[key, v] : app.values) {
        if (key.startsWith(QLatin1String("fps ")))
            std::printf("%-46s %14s %14s\n", qPrintable(key.mid(4)), qPrintable(v.section(QLatin1Char(' '), 0, 0)),
                        qPrintable(v.section(QLatin1Char(' '), 1, 1)));
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto option = [&](const char *name, const QString &fallback) { return optionValue(args, name, fallback); };
    const int cpuSecondsWanted = option("--cpu-seconds", QStringLiteral("60")).toInt();
    const QString child = option("--child", QString());
    if (child.isEmpty())
        return parent(cpuSecondsWanted);
    if (child == QLatin1String("session"))
        return childSession(app, option("--port", QString()));
    if (child == QLatin1String("cpu"))
        return childCpu(app, option("--port", QString()), option("--tab", QStringLiteral("0")).toInt(),
                        cpuSecondsWanted);
    return child == QLatin1String("minimal")
               ? childMinimal(app)
               : childApp(app, option("--port", QString()).split(QLatin1Char(','), Qt::SkipEmptyParts),
                          cpuSecondsWanted);
}
