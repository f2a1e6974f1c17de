// When the drawer's tools can be used, and what they say when they cannot, against simulated
// units in virtual time: a unit whose firmware is too old offers none of its settings, so it is
// neither saved into an empty file nor "applied" with nothing to write; recording is offered on a
// screen that reads values; the comparison names each setting as its screen does.

#include "screens/reportpresenter.h"
#include "screens/screensession.h"
#include "screens/settingsfilepresenter.h"
#include "support/simulatedline.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>

namespace {

// A bda unit with firmware older than the tool takes.
std::unique_ptr<SimulatedLine> restrictedUnit()
{
    // The callback swaps in a simulator built with its own options, so the line talks to a unit
    // that reports 2.3.0. The rest of the line is set up as for any other bda unit.
    auto line = std::make_unique<SimulatedLine>(UnitFamily::bda, [](SimulatedLine &l) {
        UnitOptions options;
        options.firmwareVersion = QStringLiteral("2.3.0");
        l.unit = std::make_unique<UnitSimulator>(UnitFamily::bda, options);
    });
    // Callers rely on this run: restrictedUnitSavesNoEmptyFile checks firmwareUpdateRequired
    // straight after, without running the line itself.
    line->run(3);
    return line;
}

// Takes the first argument of the latest signal. With no signal yet it gives an empty string, so a
// comparison fails with a readable difference instead of reading past an empty list.
QString lastMessage(const QSignalSpy &spy)
{
    return spy.isEmpty() ? QString() : spy.last().at(0).toString();
}

// The comparison's row of a setting, by its key.
QVariantMap rowOf(const SettingsFilePresenter &presenter, const QString &key)
{
    for (const QVariant &row : presenter.rows()) {
        if (row.toMap()[QStringLiteral("key")].toString() == key)
            return row.toMap();
    }
    // A key without a row gives an empty map, whose fields all read as empty strings, so the
    // caller's comparison with a real label or value fails.
    return {};
}

} // namespace

// Each test builds its own line, session and presenter, and shares only the temporary directory.
// Every file name in it is used by one test alone, so the tests do not depend on their order.
class TestToolAvailability : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Without a working directory, the checks that a file does not exist would pass for the wrong
    // reason; a failure here keeps the tests from running.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void restrictedUnitSavesNoEmptyFile()
    {
        auto line = restrictedUnit();
        QVERIFY(line->state.firmwareUpdateRequired);
        ScreenSession screens(*line->session, line->clock);
        // The spy has to exist before save() is called, as it records only what is emitted after
        // its creation.
        QSignalSpy messages(&screens, &ScreenSession::messageRequested);
        SettingsFilePresenter presenter(screens);
        const QString reason = QStringLiteral("The unit's firmware is too old for its settings to be read or "
                                              "written; update it on the Firmware screen first.");
        QCOMPARE(presenter.unavailableReason(), reason);

        // Asked all the same (the window offers it disabled): said why, nothing written.
        const QString path = m_dir.filePath(QStringLiteral("old.json"));
        presenter.save(QUrl::fromLocalFile(path));
        // Virtual time passes before the checks, so a write that was merely put off would show up
        // as a file or a busy presenter.
        line->run(3);
        QCOMPARE(lastMessage(messages), reason + QStringLiteral(" The settings were not saved."));
        QVERIFY(!QFile::exists(path));
        QVERIFY(!presenter.busy());
    }

    // Two units take part: a full one writes a valid file, then a restricted one opens it. The
    // refusal therefore comes from the unit's firmware and not from a fault in the file.
    void restrictedUnitAppliesNothing()
    {
        // A file saved from a unit of the family that offers its settings.
        SimulatedLine full(UnitFamily::bda);
        full.run(3);
        ScreenSession fullScreens(*full.session, full.clock);
        SettingsFilePresenter fullPresenter(fullScreens);
        QVERIFY(fullPresenter.unavailableReason().isEmpty());
        QSignalSpy saved(&fullScreens, &ScreenSession::messageRequested);
        const QString path = m_dir.filePath(QStringLiteral("full.json"));
        fullPresenter.save(QUrl::fromLocalFile(path));
        full.run(3);
        QVERIFY2(lastMessage(saved).startsWith(QLatin1String("Saved ")), qPrintable(lastMessage(saved)));
        QVERIFY(QFile::exists(path));

        auto line = restrictedUnit();
        ScreenSession screens(*line->session, line->clock);
        SettingsFilePresenter presenter(screens);
        presenter.open(QUrl::fromLocalFile(path));
        line->run(3);
        QCOMPARE(presenter.phase(), SettingsFilePresenter::Phase::refused);
        // Only the start is compared, so the status may say more after the reason.
        QVERIFY2(presenter.status().startsWith(presenter.unavailableReason()), qPrintable(presenter.status()));
        QVERIFY(presenter.statusIsProblem());
        QVERIFY(!presenter.canApply());
        QVERIFY(presenter.rows().isEmpty());
        presenter.closePage();
    }

    // The file is saved from the same unit and one value in it is changed, so the expected
    // difference is known: 10.0 in the unit, 7.5 in the file.
    void comparisonNamesSettingsAsTheScreensDo()
    {
        SimulatedLine line(UnitFamily::bda);
        line.run(3);
        ScreenSession screens(*line.session, line.clock);
        SettingsFilePresenter presenter(screens);
        const QString path = m_dir.filePath(QStringLiteral("bda.json"));
        presenter.save(QUrl::fromLocalFile(path));
        line.run(3);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        // replace() changes nothing, silently, when the text is not found. This check stops the
        // test here and prints the file, rather than letting it fail later on a comparison without
        // a difference.
        QVERIFY2(text.contains("\"gain-floor\": 10.0,"), text.constData());
        text.replace("\"gain-floor\": 10.0,", "\"gain-floor\": 7.5,");
        const QString edited = m_dir.filePath(QStringLiteral("bda-edited.json"));
        QFile out(edited);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text);
        // Closing flushes the text to disk before the presenter opens the file by its path.
        out.close();

        presenter.open(QUrl::fromLocalFile(edited));
        line.run(3);
        QCOMPARE(presenter.phase(), SettingsFilePresenter::Phase::comparison);
        const QVariantMap gain = rowOf(presenter, QStringLiteral("gain-floor"));
        QCOMPARE(gain[QStringLiteral("label")].toString(), QStringLiteral("Downlink gain floor (dB)"));
        QCOMPARE(gain[QStringLiteral("unit")].toString(), QStringLiteral("10.0"));
        QCOMPARE(gain[QStringLiteral("file")].toString(), QStringLiteral("7.5"));
        // The name was not edited, yet it has a row: the comparison is not limited to settings
        // that differ.
        QCOMPARE(rowOf(presenter, QStringLiteral("name"))[QStringLiteral("label")].toString(), QStringLiteral("Name"));
        // Every row is named, none by its key alone.
        for (const QVariant &row : presenter.rows()) {
            const QVariantMap r = row.toMap();
            QVERIFY2(r[QStringLiteral("label")].toString() != r[QStringLiteral("key")].toString(),
                     qPrintable(r[QStringLiteral("key")].toString()));
        }

        // The results after Apply keep the names.
        presenter.apply();
        line.run(4);
        QCOMPARE(presenter.phase(), SettingsFilePresenter::Phase::result);
        const QVariantMap ended = rowOf(presenter, QStringLiteral("gain-floor"));
        QCOMPARE(ended[QStringLiteral("label")].toString(), QStringLiteral("Downlink gain floor (dB)"));
        QCOMPARE(ended[QStringLiteral("outcome")].toString(), QStringLiteral("written and read back"));
    }

    void recordingIsOfferedWhereTheScreenReadsValues()
    {
        SimulatedLine line(UnitFamily::mx2);
        line.run(3);
        QStringList shown;
        // The callback keeps a reference to the list, so the list is declared first and outlives
        // the presenter.
        ReportPresenter presenter(*line.session, line.state, line.clock,
                                  [&shown](const QString &text, int) { shown << text; });
        line.session->showScreen(9);
        QVERIFY(!presenter.canRecord());
        QCOMPARE(presenter.recordDetail(),
                 QStringLiteral("The Firmware screen reads no values; open another screen to record."));
        const QString early = m_dir.filePath(QStringLiteral("firmware.csv"));
        presenter.startRecording(QUrl::fromLocalFile(early));
        QVERIFY(!presenter.recording());
        QVERIFY(!QFile::exists(early));
        QCOMPARE(shown.last(), presenter.recordDetail());

        // The line is not run between the change of screen and the checks: canRecord() and
        // recordDetail() follow the shown screen at once.
        line.session->showScreen(0);
        QVERIFY(presenter.canRecord());
        QCOMPARE(presenter.recordDetail(), QString());
        const QString csv = m_dir.filePath(QStringLiteral("overview.csv"));
        presenter.startRecording(QUrl::fromLocalFile(csv));
        QVERIFY(presenter.recording());
        line.run(2);
        // Moved to Firmware, it can still be stopped, and says that nothing is read there.
        line.session->showScreen(9);
        QVERIFY(presenter.canRecord());
        QCOMPARE(presenter.recordDetail(),
                 QStringLiteral("Recording to overview.csv; nothing is read on the Firmware screen"));
        presenter.stopRecording();
        QVERIFY(!presenter.recording());
        // Still on the Firmware screen, so only the running recording had kept canRecord() true
        // there.
        QVERIFY(!presenter.canRecord());
    }

    void restrictedUnitRecordsNothing()
    {
        auto line = restrictedUnit();
        ReportPresenter presenter(*line->session, line->state, line->clock, [](const QString &, int) {});
        line->session->showScreen(9);
        QVERIFY(!presenter.canRecord());
        // Unlike the mx2 unit on the same screen, this one is not told to open another screen.
        QCOMPARE(presenter.recordDetail(), QStringLiteral("The Firmware screen reads no values to record."));
    }
};

// The presenters are tested without any window, so a core application is enough.
QTEST_GUILESS_MAIN(TestToolAvailability)
#include "test_toolavailability.moc"
