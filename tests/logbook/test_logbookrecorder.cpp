/*
 * Runs the recorder on a demo unit's session, with time driven by a virtual scheduler, and then
 * reads the timeline to see what was stored. The recorder starts its connection when it is
 * constructed, so the session must already have the unit's identity by then. After that it is told
 * of writes, full reads and reports, and it follows the session to notice a disconnect. Failures
 * come from a logbook that may not grow and from a folder that cannot be written.
 */
#include "link/devicelink.h"
#include "logbook/logbookrecorder.h"
#include "logbookfixture.h"
#include "session/devicesession.h"
#include "support/virtualscheduler.h"

#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

// The recorder on a demo unit's session: what it logs as the connection goes, and a logbook that
// cannot be written, which never stops the connection.
class TestLogbookRecorder : public QObject
{
    Q_OBJECT

    struct Connection
    {
        // Members are destroyed in reverse order, so the session goes before the state, the link
        // and the scheduler it was built from.
        VirtualScheduler scheduler;
        std::shared_ptr<DeviceLink> link = std::make_shared<DeviceLink>(TwConnectCommsChannels::demo,
                                                                        QStringLiteral("Coaxer"), [] { return true; });
        DeviceState state;
        std::unique_ptr<DeviceSession> session;

        Connection()
        {
            // The link is already up when the session is created on it.
            link->setConnected(true);
            session = std::make_unique<DeviceSession>(link, state, scheduler);
            // This is virtual time, so the test does not really wait three seconds.
            scheduler.advance(3000); // the demo's identity and first readings
        }
    };

    QTemporaryDir m_dir;

    static QStringList kindsOf(const std::vector<TimelineEntry> &timeline)
    {
        // Indexed by the entry's position in the variant, so the names must keep the order of its
        // alternatives.
        static const char *const kNames[] = {"connection", "snapshot", "write", "transfer", "report", "note"};
        QStringList out;
        for (const TimelineEntry &entry : timeline) {
            QString name = QString::fromLatin1(kNames[entry.entry.index()]);
            // Snapshots also show their reason, as in snapshot(end), so the tests can tell apart
            // those taken at different moments.
            if (const auto *snapshot = std::get_if<LoggedSnapshot>(&entry.entry))
                name += QLatin1Char('(') + snapshot->reason + QLatin1Char(')');
            out << name;
        }
        return out;
    }

private slots:
    void logsAConnectionAsItHappensAndItsEndWhenTheLinkFalls()
    {
        auto logbook = openLogbook(m_dir.filePath(QStringLiteral("ok.sqlite")));
        QVERIFY(logbook);
        QStringList notices;
        {
            Connection c;
            // Declared after the connection and so destroyed before it, while the session it was
            // given still exists.
            LogbookRecorder recorder(*logbook, *c.session, QStringLiteral("Coaxer"), QStringLiteral("test"),
                                     [&notices](const QString &message) { notices << message; });
            QVERIFY(recorder.connectionId());
            recorder.beforeWrite();
            // The connection id is given as 0 and the time is left empty, yet the write must
            // appear in the timeline of the current connection. The call also produces the
            // snapshot after the write.
            recorder.written({{0, {}, QStringLiteral("reboot"), {}, {}, WriteOutcome::sent, QStringLiteral("test")}});
            recorder.fullRead();
            recorder.report(QStringLiteral("/tmp/report.pdf"));
            // The recorder is not told of the end; it has to see the disconnect itself, take the
            // last snapshot and store its own reason.
            c.session->disconnect();
            // Nothing more once ended.
            recorder.report(QStringLiteral("/tmp/late.pdf"));
        }
        QCOMPARE(notices, QStringList());
        const auto units = valueOf(logbook->units());
        QCOMPARE(units.size(), std::size_t(1));
        QCOMPARE(units[0].serial, QStringLiteral("DEMO1"));
        QVERIFY(units[0].demo);
        // With demo units left out nothing is found, so the one unit above was stored as a demo.
        QCOMPARE(valueOf(logbook->units({{}, false})).size(), std::size_t(0));
        const auto timeline = valueOf(logbook->timeline(units[0].id));
        // One report is expected although two were sent, since the second came after the end.
        QCOMPARE(kindsOf(timeline),
                 (QStringList{"connection", "snapshot(identified)", "snapshot(before write)", "write",
                              "snapshot(after write)", "snapshot(full read)", "report", "snapshot(end)"}));
        const auto &connection = std::get<LoggedConnection>(timeline[0].entry);
        QCOMPARE(connection.endReason, LogbookRecorder::linkLostReason());
        QCOMPARE(connection.port, QStringLiteral("Coaxer"));
        QCOMPARE(connection.program, QStringLiteral("test"));
        // The user name comes from the system running the test, so only its presence can be
        // checked.
        QVERIFY(!connection.userName.isEmpty());
    }

    void anEndItIsToldOfKeepsItsReason()
    {
        auto logbook = openLogbook(m_dir.filePath(QStringLiteral("reason.sqlite")));
        QVERIFY(logbook);
        Connection c;
        LogbookRecorder recorder(*logbook, *c.session, QStringLiteral("Coaxer"), QStringLiteral("test"), {});
        // The explicit end comes first. The disconnect that follows must neither replace its
        // reason nor add a second end snapshot.
        recorder.end(QStringLiteral("Disconnect"));
        c.session->disconnect();
        const auto timeline = valueOf(logbook->timeline(valueOf(logbook->units())[0].id));
        QCOMPARE(std::get<LoggedConnection>(timeline[0].entry).endReason, QStringLiteral("Disconnect"));
        QCOMPARE(kindsOf(timeline).count(QStringLiteral("snapshot(end)")), 1);
    }

    // SQLite's page limit stands in for the disk: it fails the write as a full disk does
    // (SQLITE_FULL).
    void aFullDiskIsSaidOnceAndTheConnectionGoesOn()
    {
        auto logbook = openLogbook(m_dir.filePath(QStringLiteral("full.sqlite")));
        QVERIFY(logbook);
        QStringList notices;
        Connection c;
        LogbookRecorder recorder(*logbook, *c.session, QStringLiteral("Coaxer"), QStringLiteral("test"),
                                 [&notices](const QString &message) { notices << message; });
        QVERIFY(recorder.connectionId());
        // Set after the connection and its first snapshot are stored, so those two remain and the
        // later entries fail.
        logbook->limitSize(0);
        // Five rounds give the recorder many failing entries, and still a single notice is
        // expected.
        for (int i = 0; i < 5; ++i) {
            recorder.beforeWrite();
            recorder.written({{0, {}, QStringLiteral("reboot"), {}, {}, WriteOutcome::sent, QStringLiteral("t")}});
            recorder.fullRead();
            c.scheduler.advance(1000);
        }
        // Ending after the failure must not bring a second notice either.
        recorder.end(QStringLiteral("Disconnect"));
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices[0].contains(QStringLiteral("the disk is full")), qPrintable(notices[0]));
        QVERIFY(notices[0].contains(m_dir.filePath(QStringLiteral("full.sqlite"))));
        QVERIFY(recorder.failed());
        // Losing the logbook must not take the device link down with it.
        QVERIFY(c.link->isConnected());
        // What was committed before stays.
        const auto units = valueOf(logbook->units());
        QCOMPARE(kindsOf(valueOf(logbook->timeline(units[0].id))), (QStringList{"connection", "snapshot(identified)"}));
    }

    // A folder that cannot be written: made read-only, or for the superuser, who writes anywhere
    // on a disk, one under /proc.
    void aFolderThatCannotBeWrittenIsSaidNamingTheFile()
    {
        QString folder = m_dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(folder));
        // The owner may still list and enter the folder but not create a file in it.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        if (::geteuid() == 0)
            folder = QStringLiteral("/proc/self/tarnwell");
        const QString path = folder + QStringLiteral("/logbook.sqlite");
        auto opened = Logbook::open(path, Logbook::Access::write);
        QVERIFY(std::holds_alternative<LogbookError>(opened));
        const LogbookError error = std::get<LogbookError>(opened);
        // A file that could not be created is reported with the kind readOnly, even though there
        // is no file yet.
        QCOMPARE(int(error.kind), int(LogbookError::Kind::readOnly));
        QVERIFY2(error.message.contains(path) && error.message.contains(QStringLiteral("cannot be created")),
                 qPrintable(error.message));
        // Gives write permission back to the folder made above, also when the path under /proc was
        // used, before m_dir removes its tree.
        QFile::setPermissions(m_dir.filePath(QStringLiteral("locked")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

QTEST_GUILESS_MAIN(TestLogbookRecorder)
#include "test_logbookrecorder.moc"
