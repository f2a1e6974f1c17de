// The window's connection logged into a logbook of the test's own, against a simulated unit in
// virtual time: a screen's write with the value before it and how it ended, Reboot, "Take a
// reading" (into a line's round for a unit placed on one), a snapshot's settings restored through the settings page, and a logbook that fails
// mid-connection, which is said once and stops nothing.

#include "base/enuminfo.h"
#include "logbook/logbook.h"
#include "logbook/survey.h"
#include "screens/amplifierpresenter.h"
#include "screens/connectionlog.h"
#include "screens/maintenancepresenter.h"
#include "screens/placepresenter.h"
#include "screens/settingsfilepresenter.h"
#include "settingsbench.h"

#include <QTemporaryDir>

namespace {

// A bench whose connection is logged, as the workspace route logs it.
struct LoggedBench
{
    QTemporaryDir dir;
    std::unique_ptr<Logbook> logbook;
    Bench bench;
    QStringList notices;
    std::unique_ptr<ConnectionLog> log;

    LoggedBench()
    {
        auto opened = Logbook::open(dir.filePath(QStringLiteral("logbook.sqlite")), Logbook::Access::write);
        if (auto *error = std::get_if<LogbookError>(&opened))
            qFatal("%s", qPrintable(error->message));
        logbook = std::move(std::get<std::unique_ptr<Logbook>>(opened));
        log = std::make_unique<ConnectionLog>(logbook.get(), *bench.session, bench.clock,
                                              [this](const QString &text, int) { notices << text; });
        bench.screens->setLog(log.get());
    }

    qint64 unitId()
    {
        auto found = logbook->findUnit(bench.state.unit.identity.serialNumber.value_or(QString()));
        const auto &unit = std::get<std::optional<LoggedUnit>>(found);
        return unit ? unit->id : 0;
    }
    template <typename T>
    std::vector<T> entries()
    {
        std::vector<T> out;
        auto timeline = logbook->timeline(unitId());
        for (const TimelineEntry &e : std::get<std::vector<TimelineEntry>>(timeline))
            if (const T *entry = std::get_if<T>(&e.entry))
                out.push_back(*entry);
        return out;
    }
    QStringList snapshotReasons()
    {
        QStringList out;
        for (const LoggedSnapshot &s : entries<LoggedSnapshot>())
            out << s.reason;
        return out;
    }
};

} // namespace

class TestConnectionLog : public QObject
{
    Q_OBJECT
private slots:
    void connectionLoggedOnceIdentified()
    {
        LoggedBench logged;
        const auto connections = logged.entries<LoggedConnection>();
        QCOMPARE(connections.size(), std::size_t(1));
        QCOMPARE(connections[0].port, QStringLiteral("COM3"));
        QCOMPARE(connections[0].program, QStringLiteral("tarnwell-connect"));
        QCOMPARE(logged.snapshotReasons(), QStringList{SnapshotReason::identified});
    }

    void gainFloorWrite_data()
    {
        QTest::addColumn<bool>("refusing");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("read back") << false << WriteOutcome::readBack;
        QTest::newRow("refused") << true << WriteOutcome::refused;
    }
    void gainFloorWrite()
    {
        QFETCH(bool, refusing);
        QFETCH(QString, outcome);
        LoggedBench logged;
        AmplifierPresenter amplifier;
        logged.bench.attach(amplifier, 1);
        logged.bench.unit.setExceptionAnswers(refusing);
        type(*amplifier.gainFloorRow(), QStringLiteral("2.5"));
        logged.bench.advanceUntil([&] { return !amplifier.applying(); }, 30'000);
        logged.bench.unit.setExceptionAnswers(false);

        const auto writes = logged.entries<LoggedWrite>();
        QCOMPARE(writes.size(), std::size_t(1));
        QCOMPARE(writes[0].setting, QStringLiteral("gain-floor"));
        QCOMPARE(writes[0].oldValue, QStringLiteral("10.0"));
        QCOMPARE(writes[0].newValue, QStringLiteral("2.5"));
        QCOMPARE(writes[0].outcome, outcome);
        QCOMPARE(writes[0].source, QStringLiteral("Amplifier screen"));
        QCOMPARE(logged.snapshotReasons(),
                 (QStringList{SnapshotReason::identified, SnapshotReason::beforeWrite, SnapshotReason::afterWrite}));
        QVERIFY(logged.notices.isEmpty());
    }

    void rebootLoggedAsAnOperation()
    {
        LoggedBench logged;
        MaintenancePresenter maintenance;
        logged.bench.attach(maintenance, 8);
        maintenance.reboot();
        logged.bench.clock.advance(500);
        const auto writes = logged.entries<LoggedWrite>();
        QCOMPARE(writes.size(), std::size_t(1));
        QCOMPARE(writes[0].setting, QStringLiteral("reboot"));
        QVERIFY(writes[0].oldValue.isEmpty() && writes[0].newValue.isEmpty());
        QCOMPARE(writes[0].outcome, WriteOutcome::sent);
        QCOMPARE(writes[0].source, QStringLiteral("Maintenance screen"));
    }

    void readingTakesAFullReadSnapshot()
    {
        LoggedBench logged;
        QVERIFY(logged.log->canTakeReading());
        const std::size_t before = logged.bench.unit.requests().size();
        logged.log->takeReading();
        QVERIFY(!logged.log->canTakeReading()); // one at a time
        logged.bench.advanceUntil([&] { return logged.log->canTakeReading(); }, 30'000);
        // It read the unit: the snapshot holds what the unit answered, not what was there before.
        QVERIFY(logged.bench.unit.requests().size() > before + 5);
        QCOMPARE(logged.snapshotReasons(), (QStringList{SnapshotReason::identified, SnapshotReason::fullRead}));
        QCOMPARE(logged.notices, QStringList{"Reading kept in the logbook"});
    }

    // A unit placed on a line from the Tools menu: the reading that follows goes into the line's
    // first round, opened for it; a later reading into the round open then; with no round open,
    // the reading stays in the logbook and the message says why it is not in a round.
    void placedUnitsReadingsGoIntoItsLinesRound()
    {
        LoggedBench logged;
        PlacePresenter placement(logged.logbook.get(), logged.bench.state, logged.log.get());
        placement.open();
        QCOMPARE(placement.unavailableReason(), QString());
        placement.setSite(QStringLiteral("Tunnel A"));
        placement.setLine(QStringLiteral("North"));
        placement.setMetres(QStringLiteral("120"));
        placement.setPlace(QStringLiteral("Shaft 4"));
        QVERIFY(placement.placeUnit());
        QVERIFY(placement.status().endsWith(QStringLiteral("Reading the unit for the line's round...")));
        logged.bench.advanceUntil([&] { return logged.log->canTakeReading(); }, 30'000);
        QCOMPARE(logged.notices,
                 QStringList{"Reading kept in the logbook and in the round Acceptance of Tunnel A/North (at 120 m)"});

        LineSurvey survey(*logged.logbook);
        auto line = std::get<std::optional<SurveyLine>>(
            survey.findLine({QStringLiteral("Tunnel A"), QStringLiteral("North")}));
        QVERIFY(line);
        auto rounds = std::get<std::vector<SurveyRound>>(survey.rounds(line->id));
        QCOMPARE(rounds.size(), std::size_t(1));
        QCOMPARE(rounds[0].readings, 1);
        // The round's reading is the full read's snapshot.
        const auto readings = std::get<std::vector<SurveyReading>>(survey.readings(rounds[0].id));
        const auto snapshots = logged.entries<LoggedSnapshot>();
        QCOMPARE(readings.at(0).snapshotId, snapshots.back().id);
        QCOMPARE(snapshots.back().reason, SnapshotReason::fullRead);

        // No round open: kept in the logbook alone, and said.
        QVERIFY(!survey.closeRound(rounds[0].id));
        logged.notices.clear();
        logged.log->takeReading();
        logged.bench.advanceUntil([&] { return logged.log->canTakeReading(); }, 30'000);
        QCOMPARE(logged.notices.size(), 1);
        QVERIFY2(logged.notices[0].startsWith(QStringLiteral("Reading kept in the logbook, not in the line's round: ")),
                 qPrintable(logged.notices[0]));

        // The next round takes the next reading.
        QVERIFY(std::holds_alternative<SurveyRound>(
            survey.openRound(line->id, QStringLiteral("Annual 2027"), QStringLiteral("ben"), QDate(2027, 6, 1))));
        logged.notices.clear();
        logged.log->takeReading();
        logged.bench.advanceUntil([&] { return logged.log->canTakeReading(); }, 30'000);
        QCOMPARE(logged.notices,
                 QStringList{"Reading kept in the logbook and in the round Annual 2027 of Tunnel A/North (at 120 m)"});
    }

    // A unit on no line: its reading is the logbook's alone, as before.
    void unplacedUnitsReadingIsTheLogbooksAlone()
    {
        LoggedBench logged;
        logged.log->takeReading();
        logged.bench.advanceUntil([&] { return logged.log->canTakeReading(); }, 30'000);
        QCOMPARE(logged.notices, QStringList{"Reading kept in the logbook"});
        auto lines = std::get<std::vector<SurveyLine>>(LineSurvey(*logged.logbook).lines());
        QVERIFY(lines.empty());
    }

    // A snapshot taken before a change is put back through the settings page: only what differs
    // is written, read back, and logged as a restore.
    void snapshotRestoredThroughTheSettingsPage()
    {
        LoggedBench logged;
        AmplifierPresenter amplifier;
        logged.bench.attach(amplifier, 1);
        SettingsFilePresenter settings(*logged.bench.screens);
        // The settings as they were, in the snapshot the write took before it.
        type(*amplifier.gainFloorRow(), QStringLiteral("2.5"));
        logged.bench.advanceUntil([&] { return !amplifier.applying(); }, 30'000);
        const auto snapshots = logged.entries<LoggedSnapshot>();
        QCOMPARE(snapshots[1].reason, SnapshotReason::beforeWrite);
        auto before = logged.logbook->snapshot(snapshots[1].id);
        const QByteArray settingsText = std::get<std::optional<Snapshot>>(before)->settingsText;
        QVERIFY(!settingsText.isEmpty());

        settings.restore(settingsText, QStringLiteral("snapshot"));
        logged.bench.advanceUntil([&] { return settings.phase() != SettingsFilePresenter::Phase::reading; }, 30'000);
        QCOMPARE(settings.phase(), SettingsFilePresenter::Phase::comparison);
        QVERIFY(settings.canApply());
        settings.apply();
        logged.bench.advanceUntil([&] { return settings.phase() == SettingsFilePresenter::Phase::result; }, 60'000);
        QCOMPARE(logged.bench.state.amplifier.gainControl.downlink.gainFloor, std::optional(10.0));

        const auto writes = logged.entries<LoggedWrite>();
        QCOMPARE(writes.size(), std::size_t(2)); // the screen's change, then the restore of it alone
        QCOMPARE(writes[1].setting, QStringLiteral("gain-floor"));
        QCOMPARE(writes[1].oldValue, QStringLiteral("2.5"));
        QCOMPARE(writes[1].newValue, QStringLiteral("10.0"));
        QCOMPARE(writes[1].outcome, WriteOutcome::readBack);
        QCOMPARE(writes[1].source, QStringLiteral("restore"));
    }

    // A firmware transfer as the record shows it, logged once: when it stops or fails, when it is
    // applied, or, sent but not applied, when the connection ends.
    void firmwareTransferLoggedOnce_data()
    {
        QTest::addColumn<QString>("ending"); // "stopped", "failed", "applied", "left", "cut"
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("toVersion");
        QTest::addColumn<qint64>("durationMs");
        QTest::newRow("stopped") << "stopped"
                                 << "stopped"
                                 << "" << qint64(5000);
        QTest::newRow("failed") << "failed"
                                << "failed: " + enumText(TwFwUpgradeErrorEnum::timeout) << "" << qint64(5000);
        QTest::newRow("applied") << "applied"
                                 << "applied"
                                 << "2.5.0" << qint64(5000);
        QTest::newRow("sent, not applied") << "left"
                                           << "sent, not applied"
                                           << "" << qint64(5000);
        QTest::newRow("connection ended mid-transfer") << "cut"
                                                       << "failed: the connection ended"
                                                       << "" << qint64(5000);
    }
    void firmwareTransferLoggedOnce()
    {
        QFETCH(QString, ending);
        QFETCH(QString, outcome);
        QFETCH(QString, toVersion);
        QFETCH(qint64, durationMs);
        LoggedBench logged;
        DeviceState &state = logged.bench.state;
        const QString installed = state.unit.identity.firmwareVersion.value_or(QString());
        FirmwareUpgradeStatus &fw = state.firmware;
        fw.image = Bytes{1, 2, 3};
        fw.imageInfo = FirmwareImageInfo{TwFwUpgradeVendorIdEnum::invalid, TwFwUpgradeHardwareTargetEnum::unknown,
                                         TwFwUpgradeRunModeEnum::unknown, QStringLiteral("2.5.0")};
        fw.state = TwFwUpgradeStateEnum::fileTransfer;
        state.notify();
        logged.bench.clock.advance(5000);
        fw.resends = 2;
        if (ending == QLatin1String("cut")) {
            logged.log->end(QStringLiteral("Connection lost"));
        } else if (ending == QLatin1String("stopped") || ending == QLatin1String("failed")) {
            if (ending == QLatin1String("failed"))
                fw.error = TwFwUpgradeErrorEnum::timeout;
            fw.state = TwFwUpgradeStateEnum::fileSelected;
            state.notify();
        } else {
            fw.state = TwFwUpgradeStateEnum::uploadComplete;
            state.notify();
            QVERIFY(logged.entries<LoggedTransfer>().empty()); // sent: waits for its apply
            logged.bench.clock.advance(3000);
            if (ending == QLatin1String("applied"))
                state.upgradeApplied = true;
            state.notify();
            if (ending == QLatin1String("left"))
                logged.log->end(QStringLiteral("Disconnected"));
        }
        state.notify(); // a later change logs nothing more
        const auto transfers = logged.entries<LoggedTransfer>();
        QCOMPARE(transfers.size(), std::size_t(1));
        QCOMPARE(transfers[0].outcome, outcome);
        QCOMPARE(transfers[0].fromVersion, installed);
        QCOMPARE(transfers[0].toVersion, toVersion);
        QCOMPARE(transfers[0].imageVersion, QStringLiteral("2.5.0"));
        QCOMPARE(transfers[0].fileName, QStringLiteral("BDA-latest.bin"));
        QCOMPARE(transfers[0].sha256,
                 QStringLiteral("039058c6f2c0cb492c533b0a4d14ef77cc0f78abccced5287d84a1a2011cfb81")); // of 01 02 03
        QCOMPARE(transfers[0].durationMs, durationMs);
        QCOMPARE(transfers[0].resends, qint64(2));
    }

    // The disk fills mid-connection: one notice, the connection and its writes go on unlogged.
    void fullDiskSaidOnceAndStopsNothing()
    {
        LoggedBench logged;
        AmplifierPresenter amplifier;
        logged.bench.attach(amplifier, 1);
        logged.logbook->limitSize(1);
        for (const char *text : {"2.5", "3.0"}) {
            type(*amplifier.gainFloorRow(), QString::fromLatin1(text));
            logged.bench.advanceUntil([&] { return !amplifier.applying(); }, 30'000);
        }
        QCOMPARE(logged.notices.size(), 1);
        QVERIFY2(logged.notices[0].contains(QStringLiteral("logbook.sqlite")), qPrintable(logged.notices[0]));
        QVERIFY(!logged.log->logging());
        QVERIFY(!logged.log->canTakeReading());
        QVERIFY(logged.bench.link->isConnected());
        QCOMPARE(logged.bench.state.amplifier.gainControl.downlink.gainFloor, std::optional(3.0));
    }
};

QTEST_GUILESS_MAIN(TestConnectionLog)
#include "test_connectionlog.moc"
