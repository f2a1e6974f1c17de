/*
 * Checks the texts, messages and files that a ReportPresenter produces while a SimulatedLine plays
 * the unit. A test builds the line, moves it forward with run() in virtual seconds, triggers a
 * save or a recording, and compares the presenter's state with the message its callback received.
 * Reads are answered as run() advances the clock, so a check placed before it sees the pending
 * state and one placed after it sees the outcome. The tests share one temporary directory and keep
 * apart by using different file names.
 */
#include "screens/reportpresenter.h"
#include "support/simulatedline.h"
#include "support/imagefolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// What the drawer's report and recording entries show and tell, against a simulated unit in
// virtual time (the clock starts at 2027-01-15 08:00:00 UTC).
class TestReportPresenter : public QObject
{
    Q_OBJECT

    struct Shown
    {
        // The callback overwrites both fields, so a test sees just the latest message. The tests
        // declare this before the presenter because the callback holds a reference to it.
        QString text;
        int durationMs = 0;
    };

    QTemporaryDir m_dir;

private slots:
    // Qt Test runs this first and skips the tests if it fails, since they would have nowhere to
    // write.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void reportIsSavedAfterFreshReads()
    {
        SimulatedLine line(UnitFamily::bda);
        line.run(2);
        Shown shown;
        ReportPresenter presenter(*line.session, line.state, line.clock, [&shown](const QString &text, int ms) {
            shown = {text, ms};
        });
        // The serial number names the file until the unit's name has been read.
        QCOMPARE(presenter.suggestedPdfName(), QStringLiteral("BD23110457-2027-01-15.pdf"));
        QCOMPARE(presenter.suggestedCsvName(), QStringLiteral("BD23110457-2027-01-15.csv"));
        QVERIFY(!line.state.unit.rails.lineVoltage); // no screen has polled the rails yet
        const QString pdf = m_dir.filePath(QStringLiteral("bay3.pdf"));
        presenter.saveReport(QUrl::fromLocalFile(pdf), QStringLiteral("Checked."));
        // saveReport returns before the report exists: it asks for new reads first, and these are
        // answered as the line runs.
        QVERIFY(presenter.reportBusy());
        QCOMPARE(presenter.reportDetail(), QStringLiteral("Reading the unit..."));
        line.run(2);
        QVERIFY(!presenter.reportBusy());
        QCOMPARE(presenter.reportDetail(), QString());
        // The JSON file takes the chosen name with its suffix replaced, bay3.pdf giving bay3.json
        // in the same folder.
        QCOMPARE(shown.text, QStringLiteral("Report saved to %1 and bay3.json").arg(pdf));
        QCOMPARE(shown.durationMs, 4000);
        QVERIFY(line.state.unit.rails.lineVoltage.has_value());
        // Saving also read the unit's name, which now replaces the serial number in the
        // suggestion.
        QCOMPARE(presenter.suggestedPdfName(), QStringLiteral("Tunnel_A_bay_3-2027-01-15.pdf"));
        QFile json(m_dir.filePath(QStringLiteral("bay3.json")));
        QVERIFY(json.open(QIODevice::ReadOnly));
        QVERIFY(json.readAll().contains("\"note\": \"Checked.\""));
    }

    void refusedReadsSaveNoReport()
    {
        SimulatedLine line(UnitFamily::mx2);
        line.run(2);
        Shown shown;
        ReportPresenter presenter(*line.session, line.state, line.clock, [&shown](const QString &text, int ms) {
            shown = {text, ms};
        });
        // Set after the first two seconds, so that the refusals meet the report's own reads.
        line.unit->setExceptionAnswers(true);
        const QString pdf = m_dir.filePath(QStringLiteral("silent.pdf"));
        presenter.saveReport(QUrl::fromLocalFile(pdf), QString());
        line.run(3);
        QCOMPARE(shown.text, QStringLiteral("The unit did not answer every read; the report was not saved."));
        // Failure messages ask for 8000 ms, twice the 4000 ms of a successful save.
        QCOMPARE(shown.durationMs, 8000);
        QVERIFY(!presenter.reportBusy());
        QVERIFY(!QFile::exists(pdf));
    }

    void noReportDuringAFirmwareTransfer()
    {
        ImageFolder images;
        SimulatedLine line(UnitFamily::tk2Sv2);
        line.run(2);
        line.session->showScreen(9);
        line.run(1);
        QCOMPARE(line.session->startFirmwareUpgrade(), TwModelControllerError::noError);
        // Guards the premise of the test: unless the transfer is under way, the refusal below
        // would prove nothing.
        QCOMPARE(line.state.firmware.state, TwFwUpgradeStateEnum::fileTransfer);
        Shown shown;
        ReportPresenter presenter(*line.session, line.state, line.clock, [&shown](const QString &text, int ms) {
            shown = {text, ms};
        });
        const QString pdf = m_dir.filePath(QStringLiteral("during-upgrade.pdf"));
        presenter.saveReport(QUrl::fromLocalFile(pdf), QString());
        // No run() comes before this check, so the refusal has to be given within saveReport
        // itself.
        QCOMPARE(shown.text,
                 QStringLiteral("A report cannot be made while firmware is being sent; the report was not saved."));
        QCOMPARE(shown.durationMs, 8000);
        QVERIFY(!presenter.reportBusy());
        // Time passes to show that the save was dropped and not merely put off.
        line.run(2);
        QVERIFY(!QFile::exists(pdf));
    }

    void unwritableReportSaysWhy()
    {
        SimulatedLine line(QStringLiteral("Coaxer"));
        Shown shown;
        ReportPresenter presenter(*line.session, line.state, line.clock, [&shown](const QString &text, int ms) {
            shown = {text, ms};
        });
        // The bad folder is not reported at once. The write is tried after the readings are in, so
        // the presenter is still busy one second later.
        presenter.saveReport(QUrl::fromLocalFile(QStringLiteral("/nonexistent-folder/r.pdf")), QString());
        // A demo unit's report waits for its first readings.
        line.run(1);
        QVERIFY(presenter.reportBusy());
        line.run(3);
        QCOMPARE(shown.text,
                 QStringLiteral("Could not write the report to /nonexistent-folder/r.pdf: No such file or directory"));
        QCOMPARE(shown.durationMs, 8000);
    }

    void recordingEntryShowsWhatRuns()
    {
        SimulatedLine line(UnitFamily::tk2Sv2);
        line.run(2);
        Shown shown;
        ReportPresenter presenter(*line.session, line.state, line.clock, [&shown](const QString &text, int ms) {
            shown = {text, ms};
        });
        QCOMPARE(presenter.recordText(), QStringLiteral("Record values"));
        QCOMPARE(presenter.recordDetail(), QString());
        const QString csv = m_dir.filePath(QStringLiteral("night.csv"));
        presenter.startRecording(QUrl::fromLocalFile(csv));
        QVERIFY(presenter.recording());
        QCOMPARE(presenter.recordText(), QStringLiteral("Stop recording"));
        QCOMPARE(presenter.recordDetail(), QStringLiteral("Recording to night.csv"));
        QCOMPARE(shown.text, QStringLiteral("Recording values to ") + csv);
        line.session->showScreen(4);
        // The length of this run fixes the row count checked below, which takes in the header and
        // the started and stopped rows.
        line.run(3);
        presenter.stopRecording();
        QVERIFY(!presenter.recording());
        QCOMPARE(presenter.recordText(), QStringLiteral("Record values"));
        // header, started, two reads each of the identity's tail and the alarms, the PoE alarm, stopped
        QCOMPARE(shown.text, QStringLiteral("Recording stopped: 8 rows in ") + csv);

        // On Linux /dev/full can be opened but refuses what is written to it, so this covers a
        // failing write rather than a failing open.
        presenter.startRecording(QUrl::fromLocalFile(QStringLiteral("/dev/full")));
        QVERIFY(!presenter.recording());
        QCOMPARE(shown.text, QStringLiteral("Could not write the recording to /dev/full: No space left on device"));
        QCOMPARE(presenter.recordText(), QStringLiteral("Record values"));
    }

    void recordingEndsWithTheConnection()
    {
        SimulatedLine line(UnitFamily::bda);
        line.run(2);
        ReportPresenter presenter(*line.session, line.state, line.clock, [](const QString &, int) {});
        presenter.startRecording(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("ends.csv"))));
        QVERIFY(presenter.recording());
        // No time runs after this, so the recording has to end as part of the link's change.
        line.link->setConnected(false);
        QVERIFY(!presenter.recording());
        QCOMPARE(presenter.recordText(), QStringLiteral("Record values"));
    }
};

QTEST_MAIN(TestReportPresenter)
#include "test_reportpresenter.moc"
