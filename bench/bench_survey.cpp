// The line survey report of a long line: 60 positions, three rounds (acceptance and two yearly
// rounds), every position read in each. Making the report (the line's rows read from the logbook
// and built, then the PDF, CSV and JSON written) beside a reference measured in the same run: the
// commissioning report of one unit, PDF and JSON, which the technician already waits for.
// Printed as the ratio, never asserted; the goal is the report within 2 s. tw_bench_survey FILE.pdf
// also keeps the last report in FILE.pdf.

#include "logbook/snapshotvalues.h"
#include "logbook/survey.h"
#include "model/devicestate.h"
#include "report/reportcontent.h"
#include "reportpdf/reportfiles.h"
#include "reportpdf/surveyreportpdf.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kPositions = 60;
constexpr int kRounds = 3;
constexpr int kRuns = 5;
constexpr double kGoalMs = 2000;

// A unit of the line as read: the size of a real snapshot, its line voltage falling along the cable.
void fill(DeviceState &s, int position, int round)
{
    s.family = TwProductFamilyEnum::bda;
    DeviceIdentity &id = s.unit.identity;
    id.partNumber = QStringLiteral("MERLO-BDA-V75");
    id.serialNumber = QStringLiteral("BDA%1").arg(position, 7, 10, QLatin1Char('0'));
    id.firmwareVersion = QStringLiteral("2.4.1");
    id.deviceName = QStringLiteral("Tunnel_bay_%1").arg(position);
    s.unit.uptime = 3600.0 * (round + 1);
    s.unit.environment.temperature = 30.0 + position * 0.1;
    s.unit.rails.lineVoltage = 56.0 - position * 0.25 - round * 0.1;
    s.unit.rails.radioVoltage = 3.3;
    s.amplifier.gainControl.downlink.gain = 18.5 + (position % 7 == 0 ? round : 0);
    s.amplifier.gainControl.uplink.gain = 12.0;
    s.amplifier.rfPower.output.power = 3.0 - (position % 11) * 0.2;
    s.amplifier.rfPower.input.power = -15.5;
    s.network.vhf.beaconInputLevel = -60.0 - position * 0.1;
}

template <typename Fn>
double medianMs(Fn fn)
{
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        fn();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

template <typename T>
T valueOf(LogbookResult<T> result)
{
    if (auto *error = std::get_if<LogbookError>(&result))
        qFatal("logbook: %s", qPrintable(error->message));
    return std::move(std::get<T>(result));
}

// The line with its positions, units, limits and every round's readings.
qint64 makeLine(Logbook &logbook)
{
    LineSurvey survey(logbook);
    const SurveyLine line = valueOf(survey.ensureLine({QStringLiteral("Bench"), QStringLiteral("Long line")}));
    survey.setLimit(line.id, {SurveyQuantity::lineVoltage, 40.0, 56.0});
    survey.setLimit(line.id, {SurveyQuantity::rfOutput, {}, 10.0});
    for (int round = 0; round < kRounds; ++round) {
        const QString name = round == 0 ? QStringLiteral("Acceptance") : QStringLiteral("Annual %1").arg(2026 + round);
        const SurveyRound opened = valueOf(survey.openRound(line.id, name, QStringLiteral("bench"), {}));
        for (int position = 0; position < kPositions; ++position) {
            DeviceState state;
            fill(state, position, round);
            UnitSeen unit{
                *state.unit.identity.serialNumber, false, QStringLiteral("bda"), QStringLiteral("P1"), {}, {}};
            LoggedConnection connection;
            connection.port = QStringLiteral("ttyUSB0");
            connection.started = QDateTime::currentDateTimeUtc();
            connection.program = QStringLiteral("bench");
            connection.programVersion = QStringLiteral("1");
            connection.userName = QStringLiteral("bench");
            const qint64 id = valueOf(logbook.beginConnection(unit, connection));
            const qint64 snapshot = valueOf(logbook.addSnapshot(id, SnapshotReason::fullRead, snapshotValuesText(state),
                                                                snapshotSettingsText(state)));
            const SurveyPosition at = valueOf(
                survey.ensurePosition(line.id, position * 75.0, QStringLiteral("Bay %1").arg(position)));
            const qint64 unitId = *valueOf(survey.unitOfSnapshot(snapshot));
            valueOf(survey.placeUnit(unitId, at.id));
            valueOf(survey.addReading(opened.id, at.id, snapshot, surveyAlarms(state)));
        }
        if (round + 1 < kRounds)
            survey.closeRound(opened.id);
    }
    return line.id;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    auto opened = Logbook::open(dir.filePath(QStringLiteral("logbook.sqlite")), Logbook::Access::write);
    if (auto *error = std::get_if<LogbookError>(&opened))
        qFatal("%s", qPrintable(error->message));
    Logbook &logbook = *std::get<std::unique_ptr<Logbook>>(opened);
    const qint64 lineId = makeLine(logbook);

    // The reference: one unit's commissioning report, PDF and JSON.
    DeviceState unit;
    fill(unit, 1, 0);
    const double reference = medianMs([&] {
        const Report report = buildReport(unit, {QDateTime::currentDateTimeUtc(), QStringLiteral("Bench"), {}});
        if (auto error = saveReport(report, dir.filePath(QStringLiteral("unit.pdf")),
                                    dir.filePath(QStringLiteral("unit.json"))))
            qFatal("%s", qPrintable(*error));
    });

    std::size_t rows = 0;
    const double survey = medianMs([&] {
        LineSurvey store(logbook);
        SurveyReport report = buildSurveyReport(valueOf(store.input(lineId)));
        report.notes = QStringLiteral("Bench");
        rows = report.rows.size();
        if (auto error = saveSurveyReport(report, dir.filePath(QStringLiteral("line.pdf")),
                                          dir.filePath(QStringLiteral("line.csv")),
                                          dir.filePath(QStringLiteral("line.json"))))
            qFatal("%s", qPrintable(*error));
    });

    // A file named on the command line gets the last report, to be looked at.
    if (argc > 1 && !QFile::copy(dir.filePath(QStringLiteral("line.pdf")), QString::fromLocal8Bit(argv[1])))
        std::fprintf(stderr, "could not copy the report to %s\n", argv[1]);
    std::printf("Line survey report: %d positions, %d rounds (median of %d runs)\n", kPositions, kRounds, kRuns);
    std::printf("  reference, one unit's commissioning report:  %8.1f ms\n", reference);
    std::printf("  survey report (%zu rows; PDF, CSV, JSON):     %8.1f ms   %.2fx the reference\n", rows, survey,
                survey / reference);
    std::printf("  goal: within %.0f ms                          %s\n", kGoalMs, survey <= kGoalMs ? "met" : "NOT met");
    return 0;
}
