// The Logbook page's presenter over a logbook file of the test's own: the units newest first with
// their search and the filter of demo units, a unit's timeline, a snapshot's values, two
// snapshots compared, a note, saving a snapshot's settings, and what it says without a logbook.

#include "logbook/logbook.h"
#include "logbook/snapshotvalues.h"
#include "model/devicestate.h"
#include "screens/logbookpresenter.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>

namespace {

// Gives one column of a row list as strings, in row order, so entry 1 here is row 1 of the list. A
// row without the key adds an empty string, which keeps the positions lined up.
QStringList field(const QVariantList &rows, const char *name)
{
    QStringList out;
    for (const QVariant &row : rows)
        out << row.toMap()[QString::fromLatin1(name)].toString();
    return out;
}

// The first row with the label wins. With no such row the result is an empty map, whose values
// read as an empty string or false.
QVariantMap rowLabelled(const QVariantList &rows, const QString &label)
{
    for (const QVariant &row : rows)
        if (row.toMap()[QStringLiteral("label")].toString() == label)
            return row.toMap();
    return {};
}

// What a snapshot of a bda unit holds: its identity, its gain floor and its line voltage.
struct Values
{
    QByteArray values;
    QByteArray settings;
};
// Both texts come from one DeviceState, so a snapshot's values and its settings agree. Whatever is
// not set here, the uptime for one, stays as DeviceState starts out.
Values unitState(const QString &serial, const QString &name, double gainFloor, double lineVoltage)
{
    DeviceState state;
    state.demo = false;
    state.family = TwProductFamilyEnum::bda;
    state.unit.identity.serialNumber = serial;
    state.unit.identity.partNumber = QStringLiteral("MERLO-MX-V75");
    state.unit.identity.deviceName = name;
    state.amplifier.gainControl.downlink.gainFloor = gainFloor;
    state.unit.rails.lineVoltage = lineVoltage;
    // The order follows the struct: values first, settings second. Both are byte arrays, so a swap
    // would still compile.
    return {snapshotValuesText(state), snapshotSettingsText(state)};
}

} // namespace

// One logbook is filled once and shared by all the tests, while each test makes its own presenter,
// so a search or an open view never carries over. What a test writes to the logbook does stay for
// the tests after it, which run in the order they are declared.
class TestLogbookPresenter : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir so that it is destroyed first: the logbook goes before its directory is
    // removed.
    std::unique_ptr<Logbook> m_logbook;
    qint64 m_tunnelConnection = 0;
    int m_day = 0;

    // Each connection a day after the one before: the unit seen last comes first.
    qint64 connect(const UnitSeen &unit, const QString &port)
    {
        // Inside this class the helper's name hides QObject::connect, so a signal connection here
        // would need the qualified name.
        LoggedConnection connection;
        connection.port = port;
        // The counter steps after use: the first connection starts on 1 December 2026, the second
        // on the 2nd, the third on the 3rd.
        connection.started = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC).addDays(m_day++);
        connection.program = QStringLiteral("tarnwell-connect");
        connection.programVersion = QStringLiteral("0.1.0");
        connection.userName = QStringLiteral("ana");
        connection.firmware = QStringLiteral("2.4.1");
        auto begun = m_logbook->beginConnection(unit, connection);
        // If the logbook gave an error instead of an id, std::get throws here.
        return std::get<qint64>(begun);
    }
    // A failed QVERIFY leaves only this helper, not its caller, but the running test is still
    // marked as failed.
    void snapshot(qint64 connection, const QString &reason, const Values &state)
    {
        QVERIFY(
            std::holds_alternative<qint64>(m_logbook->addSnapshot(connection, reason, state.values, state.settings)));
    }

private slots:
    // Qt Test runs this once before the tests, and a failure here keeps them all from running. The
    // expected titles, orders and counts below rest on the entries made here.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        auto opened = Logbook::open(m_dir.filePath(QStringLiteral("logbook.sqlite")), Logbook::Access::write);
        QVERIFY(std::holds_alternative<std::unique_ptr<Logbook>>(opened));
        m_logbook = std::move(std::get<std::unique_ptr<Logbook>>(opened));

        // Oldest first: a real bda, a demo unit, then the tunnel unit seen last.
        const qint64 b = connect({QStringLiteral("B-2"), false, QStringLiteral("tk2Sv2"), QStringLiteral("TK2"),
                                  QStringLiteral("Shaft 2"), QString()},
                                 QStringLiteral("/dev/ttyUSB1"));
        // With its connection this makes two timeline entries for the unit, the count that the
        // note test starts from.
        snapshot(b, SnapshotReason::identified, unitState(QStringLiteral("B-2"), QStringLiteral("Shaft 2"), 4, 40));
        // The id is dropped because this unit gets no snapshots. Its name is left empty, so the
        // list shows the serial instead: "DEMO1 (demo)".
        connect({QStringLiteral("DEMO1"), true, QStringLiteral("bda"), QStringLiteral("MERLO-MX-V75"), QString(),
                 QString()},
                QStringLiteral("Coaxer"));
        // Kept in a variable because ending the connection needs the same unit again.
        const UnitSeen tunnel{QStringLiteral("A-1"),
                              false,
                              QStringLiteral("bda"),
                              QStringLiteral("MERLO-MX-V75"),
                              QStringLiteral("Tunnel A bay 3"),
                              QString()};
        m_tunnelConnection = connect(tunnel, QStringLiteral("/dev/ttyUSB0"));
        snapshot(m_tunnelConnection, SnapshotReason::identified,
                 unitState(QStringLiteral("A-1"), QStringLiteral("Tunnel A bay 3"), 10, 48.0));
        LoggedWrite write;
        write.connectionId = m_tunnelConnection;
        // One millisecond ahead of the clock, so that the write is later than the snapshot just
        // stored even when both fall in the same millisecond. The timeline test expects the write
        // above that snapshot.
        write.at = QDateTime::currentDateTimeUtc().addMSecs(1);
        write.setting = QStringLiteral("gain-floor");
        write.oldValue = QStringLiteral("10.0");
        write.newValue = QStringLiteral("2.5");
        write.outcome = WriteOutcome::readBack;
        write.source = QStringLiteral("Amplifier screen");
        // The result converts to false when the write was stored, hence the negation. The same
        // holds for endConnection below.
        QVERIFY(!m_logbook->addWrite(write));
        // Noise on the line voltage, a real change of the gain floor.
        snapshot(m_tunnelConnection, SnapshotReason::afterWrite,
                 unitState(QStringLiteral("A-1"), QStringLiteral("Tunnel A bay 3"), 2.5, 48.5));
        // The reason given here comes back at the end of the connection's detail in the timeline.
        QVERIFY(!m_logbook->endConnection(m_tunnelConnection, tunnel, QStringLiteral("Disconnected")));
    }

    // Qt Test calls this first and then runs the test of the same name once for each row. Column
    // names and types must match the QFETCH lines.
    void unitsNewestFirstWithSearchAndDemoFilter_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("hideDemo");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("empty");
        QTest::newRow("all") << "" << false << QStringList{"Tunnel A bay 3", "DEMO1 (demo)", "Shaft 2"} << "";
        QTest::newRow("demo hidden") << "" << true << QStringList{"Tunnel A bay 3", "Shaft 2"} << "";
        // Lower case finds "Tunnel A bay 3", so the search ignores case.
        QTest::newRow("by name") << "tunnel" << false << QStringList{"Tunnel A bay 3"} << "";
        // The serial is matched although the title shows only the name.
        QTest::newRow("by serial") << "B-2" << false << QStringList{"Shaft 2"} << "";
        QTest::newRow("by family") << "tk2" << false << QStringList{"Shaft 2"} << "";
        QTest::newRow("nothing") << "nowhere" << false << QStringList{} << "No unit in the logbook matches.";
        // Search and filter apply together: "DEMO" would find DEMO1, but the filter takes it out,
        // and the text for no match appears.
        QTest::newRow("only demo, hidden") << "DEMO" << true << QStringList{} << "No unit in the logbook matches.";
    }
    void unitsNewestFirstWithSearchAndDemoFilter()
    {
        QFETCH(QString, search);
        QFETCH(bool, hideDemo);
        QFETCH(QStringList, titles);
        QFETCH(QString, empty);
        // The presenter gets a plain pointer and m_logbook keeps ownership. The second argument is
        // the problem text, empty when the logbook is there.
        LogbookPresenter presenter(m_logbook.get(), QString());
        presenter.openAll();
        presenter.setHideDemo(hideDemo);
        presenter.setSearch(search);
        QCOMPARE(field(presenter.units(), "title"), titles);
        QCOMPARE(presenter.unitsEmptyText(), empty);
        QCOMPARE(presenter.view(), int(LogbookPresenter::Units));
    }

    void timelineNewestFirst()
    {
        LogbookPresenter presenter(m_logbook.get(), QString());
        presenter.openAll();
        // The first row is the tunnel unit, connected last.
        presenter.openUnit(presenter.units().first().toMap()[QStringLiteral("id")].toLongLong());
        QCOMPARE(presenter.view(), int(LogbookPresenter::Unit));
        QCOMPARE(presenter.title(), QStringLiteral("Logbook: Tunnel A bay 3"));
        QCOMPARE(field(presenter.timeline(), "kind"), (QStringList{"snapshot", "write", "snapshot", "connection"}));
        const QStringList titles = field(presenter.timeline(), "title");
        // The write was logged under "gain-floor"; the timeline shows the setting's label in its
        // place.
        QCOMPARE(titles[1], QStringLiteral("Downlink gain floor (dB): 10.0 → 2.5"));
        QCOMPARE(field(presenter.timeline(), "detail")[1], QStringLiteral("read back (Amplifier screen)"));
        QCOMPARE(titles[3], QStringLiteral("Connected on /dev/ttyUSB0"));
        QVERIFY(field(presenter.timeline(), "detail")[3].endsWith(QStringLiteral(": Disconnected")));
        // Only snapshots open.
        QCOMPARE(field(presenter.timeline(), "snapshotId")[1], QStringLiteral("0"));
        // A real snapshot id is above zero, which leaves 0 to mark an entry that has none.
        QVERIFY(field(presenter.timeline(), "snapshotId")[0].toLongLong() > 0);
    }

    void snapshotValuesAndComparison()
    {
        LogbookPresenter presenter(m_logbook.get(), QString());
        presenter.openAll();
        presenter.openUnit(presenter.units().first().toMap()[QStringLiteral("id")].toLongLong());
        // The older snapshot, compared with the newer one.
        presenter.openSnapshot(presenter.timeline()[2].toMap()[QStringLiteral("snapshotId")].toLongLong());
        QCOMPARE(presenter.view(), int(LogbookPresenter::SnapshotView));
        const QVariantMap line = rowLabelled(presenter.snapshotRows(), QStringLiteral("Line voltage"));
        QCOMPARE(line[QStringLiteral("value")].toString(), QStringLiteral("48.00 V"));
        const QVariantMap uptime = rowLabelled(presenter.snapshotRows(), QStringLiteral("Uptime"));
        QCOMPARE(uptime[QStringLiteral("value")].toString(), QStringLiteral("not read"));
        QVERIFY(uptime[QStringLiteral("notRead")].toBool());
        // The unit has two snapshots and one is open, so one is left to compare with.
        QCOMPARE(presenter.compareChoices().size(), 1);

        // Kept to check that going back from the comparison shows the same snapshot again.
        const QString shown = presenter.snapshotDetail();
        // The argument is a position in compareChoices, not a snapshot id.
        presenter.compareWith(0);
        QCOMPARE(presenter.view(), int(LogbookPresenter::Compare));
        QVERIFY(presenter.compareFromText().endsWith(QStringLiteral("On connecting")));
        QVERIFY(presenter.compareToText().endsWith(QStringLiteral("After a write")));
        const QVariantMap gain = rowLabelled(presenter.settingsRows(), QStringLiteral("Downlink gain floor (dB)"));
        QCOMPARE(gain[QStringLiteral("from")].toString(), QStringLiteral("10.0"));
        QCOMPARE(gain[QStringLiteral("to")].toString(), QStringLiteral("2.5"));
        QVERIFY(gain[QStringLiteral("differs")].toBool());
        // 48.0 V and 48.5 V: noise, within the tolerance.
        QVERIFY(
            !rowLabelled(presenter.readingsRows(), QStringLiteral("Line voltage"))[QStringLiteral("differs")].toBool());
        // Only the gain floor counts as different. The total is left open, as it depends on how
        // many rows are compared.
        QVERIFY(presenter.compareSummary().startsWith(QStringLiteral("1 of ")));

        // Back, one view at a time, then out of the page.
        QVERIFY(presenter.back());
        QCOMPARE(presenter.view(), int(LogbookPresenter::SnapshotView));
        QCOMPARE(presenter.snapshotDetail(), shown);
        QVERIFY(presenter.back());
        QVERIFY(presenter.back());
        QCOMPARE(presenter.view(), int(LogbookPresenter::Units));
        // Three steps led from the comparison through the snapshot and the unit to the list. With
        // nothing left to go back to, the result is false.
        QVERIFY(!presenter.back());
    }

    void noteAddedToTheTimeline()
    {
        LogbookPresenter presenter(m_logbook.get(), QString());
        presenter.openAll();
        // Leaves only "Shaft 2" in the list, so the note goes to that unit and the tunnel unit's
        // timeline keeps its four entries.
        presenter.setSearch(QStringLiteral("Shaft"));
        presenter.openUnit(presenter.units().first().toMap()[QStringLiteral("id")].toLongLong());
        // A note of spaces alone is not stored: the count stays at two, the snapshot and the
        // connection.
        presenter.addNote(QStringLiteral("   "));
        QCOMPARE(presenter.timeline().size(), 2);
        // Quotes, semicolons and SQL words must come back as plain text, unchanged.
        presenter.addNote(QStringLiteral("Splice at bay 3 redone; gain 'checked'; DROP TABLE unit;"));
        QCOMPARE(presenter.status(), QStringLiteral("Note added."));
        QCOMPARE(presenter.timeline().size(), 3);
        QCOMPARE(field(presenter.timeline(), "kind").first(), QStringLiteral("note"));
        QCOMPARE(field(presenter.timeline(), "detail").first(),
                 QStringLiteral("Splice at bay 3 redone; gain 'checked'; DROP TABLE unit;"));
    }

    void snapshotSettingsSavedAsAFileButNotRestoredWithoutAUnit()
    {
        LogbookPresenter presenter(m_logbook.get(), QString());
        presenter.openAll();
        presenter.openUnit(presenter.units().first().toMap()[QStringLiteral("id")].toLongLong());
        // Entry 0 is the snapshot taken after the write. A note added to this unit earlier would
        // take that place and give the id 0.
        const qint64 id = presenter.timeline()[0].toMap()[QStringLiteral("snapshotId")].toLongLong();
        presenter.openSnapshot(id);
        QVERIFY(!presenter.canRestore());
        QVERIFY(presenter.restoreDetail().contains(QStringLiteral("Tools menu")));
        QVERIFY(!presenter.restore());
        QVERIFY(presenter.canSaveSettings());
        // Spaces in the unit's name become underscores in the file name. Only the start is
        // compared, up to the hyphen.
        QVERIFY(presenter.suggestedSettingsName().startsWith(QStringLiteral("Tunnel_A_bay_3-")));

        const QString path = m_dir.filePath(QStringLiteral("restored.json"));
        presenter.saveSettings(QUrl::fromLocalFile(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto snapshot = std::get<std::optional<Snapshot>>(m_logbook->snapshot(id));
        // The file must hold the stored settings text byte for byte, not a newly formatted copy.
        QCOMPARE(file.readAll(), snapshot->settingsText);
        QCOMPARE(presenter.status(), QStringLiteral("Settings saved to %1").arg(path));

        // The folder does not exist, so the file cannot be created and the status has to say so.
        presenter.saveSettings(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("no-such-folder/x.json"))));
        QVERIFY(presenter.status().startsWith(QStringLiteral("The settings could not be saved")));
    }

    void withoutALogbookSaysWhy()
    {
        LogbookPresenter presenter(nullptr, QStringLiteral("/x/logbook.sqlite is not a logbook."));
        presenter.openAll();
        QCOMPARE(presenter.problem(), QStringLiteral("/x/logbook.sqlite is not a logbook."));
        QVERIFY(presenter.units().isEmpty());
        // The text for no match stays away here, since the problem text already explains the empty
        // list.
        QVERIFY(presenter.unitsEmptyText().isEmpty());
        // Without a logbook, opening a unit must leave the list in view.
        presenter.openUnit(1);
        QCOMPARE(presenter.view(), int(LogbookPresenter::Units));
    }
};

// Runs on QCoreApplication, so no display is needed. The moc file has to be included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestLogbookPresenter)
#include "test_logbookpresenter.moc"
