#include "app/workspacepresenter.h"
#include "model/devicestate.h"
#include "support/logcapture.h"
#include "unitprocess.h"

#include <QTemporaryDir>

Q_DECLARE_METATYPE(TwProductFamilyEnum)

// The whole path from the port to the workspace, in real time: the program's SerialLink loads
// the vserial library, whose ports are simulated units running as separate processes.
class TestSerialEndToEnd : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<UnitProcess> m_unit;
    QString m_port;

    void startUnit(const QString &family)
    {
        m_port = m_dir.filePath(family + QStringLiteral(".sock"));
        m_unit = std::make_unique<UnitProcess>(m_port, family);
        QVERIFY(m_unit->started());
    }
    void command(const char *line) { m_unit->command(line); }
    QString reply(const char *line) { return m_unit->reply(line); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("TW_VSERIAL_DIR", m_dir.path().toLocal8Bit());
    }

    void cleanup() { m_unit.reset(); }

    void listsAndDescribesSimulatedPorts()
    {
        startUnit(QStringLiteral("bda"));
        SerialLink link(QStringLiteral(TW_VSERIAL_LIBRARY));
        QVERIFY(link.libraryLoaded());
        const auto names = link.listPortNames();
        QVERIFY(std::find(names.begin(), names.end(), m_port) != names.end());
        QCOMPARE(link.describePort(m_port), std::optional<QString>(QStringLiteral("Simulated bda unit")));

        LogCapture log;
        bool opened = true;
        link.open(m_dir.filePath(QStringLiteral("nothing.sock")), [&](bool ok) { opened = ok; });
        QVERIFY(!opened);
        QVERIFY(!log.lines().isEmpty()); // the library's message
    }

    void secondOpenOfABusyPortFails()
    {
        startUnit(QStringLiteral("mx2"));
        SerialLink first(QStringLiteral(TW_VSERIAL_LIBRARY));
        SerialLink second(QStringLiteral(TW_VSERIAL_LIBRARY));
        bool ok1 = false, ok2 = true;
        first.open(m_port, [&](bool ok) { ok1 = ok; });
        QVERIFY(ok1);
        LogCapture log;
        second.open(m_port, [&](bool ok) { ok2 = ok; });
        QVERIFY(!ok2);
        QVERIFY(!log.lines().isEmpty());
        // The failed open took nothing with it: once the other holder lets go, the port opens.
        first.currentLink()->close();
        bool reopened = false;
        for (int attempt = 0; attempt < 50 && !reopened; ++attempt) {
            second.open(m_port, [&](bool ok) { reopened = ok; });
            if (!reopened)
                QTest::qWait(100); // the unit notices the first holder's hang-up
        }
        QVERIFY(reopened);
        QVERIFY(second.currentLink()->isConnected());
        second.currentLink()->close();
    }

    // The sequence bytes as the unit receives them: 0..254, then 0 again; a write that fails
    // still uses up its number, so the frame after a failed 254 carries 0.
    void transmitSequenceOnTheWire()
    {
        startUnit(QStringLiteral("tk2Sv2"));
        LogCapture log;
        SerialLink link(QStringLiteral(TW_VSERIAL_LIBRARY));
        bool opened = false;
        link.open(m_port, [&](bool ok) { opened = ok; });
        QVERIFY(opened);
        auto send = [&link](int frames) {
            for (int i = 0; i < frames; ++i)
                link.currentLink()->send({0}); // the authentication channel: the unit ignores it
        };
        send(256 + 253); // 0..254, 0, then 1..253: the next would be 254
        QTRY_COMPARE_WITH_TIMEOUT(reply("sequences").section(QLatin1Char(' '), 0, 2), QStringLiteral("ok sequences n=509"), 10000);

        // The unit goes away; the write comes before the reader has seen it, and fails.
        QCOMPARE(reply("unplug"), QStringLiteral("ok unplug"));
        send(1);
        QVERIFY2(log.lines().contains(QStringLiteral("Write failed: Broken pipe")), qPrintable(log.lines().join(QLatin1Char(0x0a))));
        QTRY_VERIFY(!link.currentLink()->isConnected());

        QCOMPARE(reply("plug"), QStringLiteral("ok plug"));
        opened = false;
        for (int attempt = 0; attempt < 50 && !opened; ++attempt) {
            link.open(m_port, [&](bool ok) { opened = ok; });
            if (!opened)
                QTest::qWait(100); // the unit notices the earlier client's end
        }
        QVERIFY(opened);
        send(1);

        QStringList expected;
        for (int s = 0; s <= 254; ++s)
            expected << QString::number(s);
        expected << QStringLiteral("0");
        for (int s = 1; s <= 253; ++s)
            expected << QString::number(s);
        expected << QStringLiteral("0");
        QTRY_COMPARE_WITH_TIMEOUT(reply("sequences"),
                                  QStringLiteral("ok sequences n=510 ") + expected.join(QLatin1Char(',')), 10000);
        link.currentLink()->close();
    }

    // Connect, identify, poll: each family is told apart and its live values arrive, logged on
    // the way. How connections end is the fault matrix's (test_faultmatrix).
    void connectsAndPolls_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<TwProductFamilyEnum>("expected");
        QTest::newRow("bda") << "bda" << TwProductFamilyEnum::bda;
        QTest::newRow("tk2Sv2") << "tk2Sv2" << TwProductFamilyEnum::tk2Sv2;
        QTest::newRow("mx2") << "mx2" << TwProductFamilyEnum::mx2;
    }
    void connectsAndPolls()
    {
        QFETCH(QString, family);
        QFETCH(TwProductFamilyEnum, expected);
        startUnit(family);
        LogCapture log;
        SerialApp app;
        QTRY_VERIFY(app.lists(m_port));
        app.home.connectEntry(m_port);
        QVERIFY(app.route);
        QTRY_COMPARE_WITH_TIMEOUT(app.route->workspace()->page(), QStringLiteral("ready"), 10000);
        QCOMPARE(app.route->state().family, expected);
        // Live values arrive through the polls of the screen shown.
        QTRY_VERIFY_WITH_TIMEOUT(app.route->state().unit.rails.lineVoltage.has_value(), 5000);
        const QString lines = log.lines().join(QLatin1Char('\n'));
        for (const char *wanted : {"Serial RX [", "Slip RX [", "RUP RX", "Start TX", "Finish TX"})
            QVERIFY2(lines.contains(QLatin1String(wanted)), wanted);
    }
};

QTEST_GUILESS_MAIN(TestSerialEndToEnd)
#include "test_serial_e2e.moc"
