// The Line page of a line of 60 positions surveyed in three rounds: from the request to open it
// (the logbook's reads, the rows, the page pushed) to its first frame, then from the Plot tab
// pressed to the frame that draws the plots. Beside a reference measured in the same run and the
// same window: a bare page pushed onto the same stack to its first frame. Printed as medians and
// as ratios to the reference, never asserted; the goal for the two together is 100 ms.
// Run under an X server: xvfb-run -a build*/bench/tw_bench_linepage

#include "app/appcontroller.h"
#include "app/uiengine.h"
#include "link/seriallink.h"
#include "logbook/logbook.h"
#include "logbook/snapshotvalues.h"
#include "logbook/survey.h"
#include "model/devicestate.h"
#include "screens/linepresenter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kPositions = 60;
constexpr int kRounds = 3;
constexpr int kRuns = 9;

template <typename T>
T ok(LogbookResult<T> &&result)
{
    if (auto *error = std::get_if<LogbookError>(&result)) {
        std::fprintf(stderr, "logbook: %s\n", qPrintable(error->message));
        std::exit(1);
    }
    return std::get<T>(std::move(result));
}

// 60 units along 6 km, each read in three rounds: the line voltage falling along the cable.
qint64 buildLine(Logbook &logbook)
{
    LineSurvey survey(logbook);
    const qint64 lineId = ok(survey.ensureLine({QStringLiteral("Bench"), QStringLiteral("Long line")})).id;
    survey.setLimit(lineId, {SurveyQuantity::lineVoltage, 40.0, 56.0});
    survey.setLimit(lineId, {SurveyQuantity::rfOutput, 5.0, 20.0});
    std::vector<qint64> positions;
    std::vector<qint64> connections;
    for (int p = 0; p < kPositions; ++p) {
        const QString serial = QStringLiteral("BENCH%1").arg(p, 4, 10, QLatin1Char('0'));
        LoggedConnection c;
        c.port = QStringLiteral("/dev/ttyUSB0");
        c.started = QDateTime::currentDateTimeUtc();
        c.program = QStringLiteral("tarnwell-connect");
        c.programVersion = QStringLiteral("0.1.0");
        c.firmware = QStringLiteral("2.4.1");
        connections.push_back(ok(logbook.beginConnection(
            {serial, false, QStringLiteral("mx2"), QStringLiteral("MERLO-MX2-V75"), QString(), QString()}, c)));
        const SurveyPosition at = ok(survey.ensurePosition(lineId, 100.0 * p, QStringLiteral("Shaft %1").arg(p)));
        ok(survey.placeUnit(ok(logbook.findUnit(serial))->id, at.id));
        positions.push_back(at.id);
    }
    for (int r = 0; r < kRounds; ++r) {
        const SurveyRound round = ok(
            survey.openRound(lineId, QStringLiteral("Round %1").arg(r + 1), QStringLiteral("bench"), QDate()));
        for (int p = 0; p < kPositions; ++p) {
            DeviceState s;
            s.family = TwProductFamilyEnum::mx2;
            s.unit.identity.serialNumber = QStringLiteral("BENCH%1").arg(p, 4, 10, QLatin1Char('0'));
            s.unit.rails.lineVoltage = 55.0 - 0.2 * p - 0.1 * r;
            s.unit.environment.temperature = 30.0 + r;
            s.amplifier.rfPower.input.power = -20.0 + 0.01 * p;
            s.amplifier.rfPower.output.power = 10.0 - 0.05 * p;
            s.amplifier.gainControl.downlink.gain = 18.0 + (p % 7 == 0 ? r : 0);
            s.amplifier.gainControl.uplink.gain = 12.0;
            s.network.vhf.beaconInputLevel = -40.0 - 0.1 * p;
            const qint64 snapshot = ok(logbook.addSnapshot(connections[static_cast<std::size_t>(p)],
                                                           SnapshotReason::fullRead, snapshotValuesText(s), {}));
            ok(survey.addReading(round.id, positions[static_cast<std::size_t>(p)], snapshot, {}));
        }
        if (r + 1 < kRounds)
            survey.closeRound(round.id);
    }
    return lineId;
}

void pause(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Milliseconds from start() to the window's next frame.
double untilFrame(QQuickWindow &window, const std::function<void()> &start)
{
    bool swapped = false;
    auto c = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { swapped = true; });
    QElapsedTimer t;
    t.start();
    start();
    while (!swapped && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    QObject::disconnect(c);
    return double(t.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QQuickItem *find(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name && item->isVisible())
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = find(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logbook.sqlite"));
    qint64 lineId = 0;
    {
        auto opened = Logbook::open(path, Logbook::Access::write);
        lineId = buildLine(*std::get<std::unique_ptr<Logbook>>(opened));
    }

    // The reference's page: a label on the page's own background.
    const QString barePath = dir.filePath(QStringLiteral("BarePage.qml"));
    {
        QFile bareFile(barePath);
        bareFile.open(QIODevice::WriteOnly);
        bareFile.write(
            "import QtQuick\nimport QtQuick.Controls\nPage { Label { anchors.centerIn: parent; text: \"Bare page\" } }\n");
    }
    const QUrl bare = QUrl::fromLocalFile(barePath);

    AppController controller(std::make_unique<SerialLink>(QString()));
    controller.useLogbook(path);
    QQmlApplicationEngine engine;
    setUpUiEngine(engine, controller);
    engine.load(QUrl(QString::fromLatin1(kMainQml)));
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    pause(1500);
    QObject *stack = window->findChild<QObject *>(QStringLiteral("stack"));
    auto settle = [&] {
        while (stack->property("busy").toBool())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        pause(100);
    };
    // The stack's push and pop are JavaScript methods: called as the page's QML calls them.
    auto evaluate = [&](const QString &script) {
        QQmlExpression expression(qmlContext(stack), stack, script);
        expression.evaluate();
        if (expression.hasError())
            std::fprintf(stderr, "%s\n", qPrintable(expression.error().toString()));
    };
    auto pop = [&] {
        evaluate(QStringLiteral("pop()"));
        settle();
    };

    std::vector<double> reference, opening, plotting, reading;
    for (int run = 0; run < kRuns; ++run) {
        // The reference: a bare page with one label, pushed onto the same stack.
        reference.push_back(
            untilFrame(*window, [&] { evaluate(QStringLiteral("push(\"%1\")").arg(bare.toString())); }));
        settle();
        pop();

        opening.push_back(untilFrame(*window, [&] {
            QMetaObject::invokeMethod(window, "openLines", Q_ARG(QVariant, QVariant::fromValue(lineId)));
        }));
        settle();
        QQuickItem *tabs = find(window->contentItem(), QStringLiteral("lineTabs"));
        if (!tabs || controller.lines()->rows().size() != kPositions) {
            std::fprintf(stderr, "the Line page did not open with its %d rows\n", kPositions);
            return 1;
        }
        plotting.push_back(untilFrame(*window, [&] { tabs->setProperty("currentIndex", 1); }));
        settle();
        pop();

        // The presenter's share of the opening: the logbook's reads and the rows.
        QElapsedTimer t;
        t.start();
        controller.lines()->openLine(lineId);
        reading.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double ref = median(reference);
    const double open = median(opening);
    const double plot = median(plotting);
    std::printf("Line page of %d positions, %d rounds (median of %d runs)\n", kPositions, kRounds, kRuns);
    std::printf("  reference: a bare page pushed, to its first frame   %7.1f ms\n", ref);
    std::printf("  Line page opened, to its first frame               %7.1f ms  (x%.1f)\n", open, open / ref);
    std::printf("  of which the logbook's reads and the rows          %7.1f ms\n", median(reading));
    std::printf("  Plot tab pressed, to the frame with the plots      %7.1f ms  (x%.1f)\n", plot, plot / ref);
    std::printf("  together                                           %7.1f ms  (goal 100 ms)\n", open + plot);
    return 0;
}
