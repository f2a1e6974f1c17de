// The window's logbook file: which one (--logbook, TW_LOGBOOK, the user's data folder), and what
// the window does with a file it cannot use: a file that is not a logbook is left as it was and the
// window logs beside it; a folder it cannot write leaves it logging nothing. Either is said once,
// naming the file.

#include "app/windowlogbook.h"
#include "logbook/logbook.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Fingerprint of a file's bytes, to tell whether anything changed them; an empty result means the
// file could not be opened.
QByteArray digest(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

} // namespace

class TestWindowLogbook : public QObject
{
    Q_OBJECT
private slots:
    // Each row expects either a path or an error and leaves the other empty. The paths are made
    // up, as only the choice between them is compared.
    void fileChosen_data()
    {
        QTest::addColumn<QStringList>("arguments"); // after the program's name
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");
        QTest::newRow("--logbook FILE") << QStringList{"--logbook", "/a/b.sqlite"} << ""
                                        << "/a/b.sqlite"
                                        << "";
        QTest::newRow("--logbook=FILE") << QStringList{"--logbook=/a/b.sqlite"} << ""
                                        << "/a/b.sqlite"
                                        << "";
        // The two spellings set one option, so the later /b replaces /a.
        QTest::newRow("the last one counts") << QStringList{"--logbook", "/a", "--logbook=/b"} << ""
                                             << "/b"
                                             << "";
        // Another option and its value stand in front and are passed over; /a then beats the path
        // from the environment.
        QTest::newRow("option over environment") << QStringList{"--theme", "dark", "--logbook", "/a"} << "/env.sqlite"
                                                 << "/a"
                                                 << "";
        QTest::newRow("environment") << QStringList{} << "/env.sqlite"
                                     << "/env.sqlite"
                                     << "";
        // Leaving the file out is an error with an empty path, not a way to ask for the default
        // one. The row after this one expects the same of an empty value.
        QTest::newRow("without its file") << QStringList{"--logbook"} << ""
                                          << ""
                                          << "--logbook needs a file";
        QTest::newRow("empty") << QStringList{"--logbook="} << ""
                               << ""
                               << "--logbook needs a file";
    }
    void fileChosen()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, environment);
        QFETCH(QString, path);
        QFETCH(QString, error);
        // Set for this one call and removed straight after it, ahead of the comparisons: a failing
        // QCOMPARE returns from the function, and the variable would otherwise leak into later
        // tests.
        qputenv("TW_LOGBOOK", environment.toLocal8Bit());
        const LogbookOption chosen = logbookFromCommandLine(QStringList{"tarnwell-connect"} + arguments);
        qunsetenv("TW_LOGBOOK");
        QCOMPARE(chosen.path, path);
        QCOMPARE(chosen.error, error);
    }

    void defaultIsInTheUsersDataFolder()
    {
        // A value inherited from the shell that runs the tests would take the place of the default
        // path.
        qunsetenv("TW_LOGBOOK");
        const LogbookOption chosen = logbookFromCommandLine({QStringLiteral("tarnwell-connect")});
        QVERIFY(chosen.error.isEmpty());
        QCOMPARE(chosen.path, Logbook::defaultPath());
        // The ending is spelled out too, because the comparison with defaultPath() holds wherever
        // that function points.
        QVERIFY(chosen.path.endsWith(QStringLiteral("/tarnwell-connect/logbook.sqlite")));
    }

    void usableFileOpensQuietly()
    {
        // Declared before `opened`, so the logbook is destroyed first and the folder is removed
        // after it.
        QTemporaryDir dir;
        const WindowLogbook opened = openWindowLogbook(dir.filePath(QStringLiteral("logbook.sqlite")));
        QVERIFY(opened.logbook);
        QVERIFY(opened.notice.isEmpty());
    }

    void notALogbookLeftUntouchedAndLoggedBeside()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("logbook.sqlite"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Plain text under a logbook's usual file name, so only the content can tell that it is
        // not one.
        file.write("Site survey, bay 3: gains as found\n");
        // Closed before the digest is taken, so that buffered text has reached the file and is
        // part of what is compared.
        file.close();
        const QByteArray before = digest(path);

        const WindowLogbook opened = openWindowLogbook(path);
        QVERIFY(opened.logbook);
        // The run goes to the path that besidePath() derives from the refused one, and the notice
        // has to name both files.
        QCOMPARE(opened.logbook->path(), Logbook::besidePath(path));
        QVERIFY2(
            opened.notice.contains(QStringLiteral("logbook.sqlite"))
                && opened.notice.contains(QStringLiteral("this run is logged in %1.").arg(Logbook::besidePath(path))),
            qPrintable(opened.notice));
        // Equal digests show that trying the file as a logbook wrote nothing into it.
        QCOMPARE(digest(path), before);
    }

    void unwritableFolderLogsNothing()
    {
        QTemporaryDir dir;
        // The owner may still list and enter the folder but can no longer create files in it.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        // Tried out instead of looked up, since permission bits do not bind every account. Where
        // the probe can be created, the situation this test needs cannot be set up.
        if (QFile(dir.filePath(QStringLiteral("probe"))).open(QIODevice::WriteOnly))
            QSKIP("this account writes into a read-only folder (root)");
        const WindowLogbook opened = openWindowLogbook(dir.filePath(QStringLiteral("logbook.sqlite")));
        QVERIFY(!opened.logbook);
        QVERIFY2(opened.notice.endsWith(QStringLiteral("This run is not logged.")), qPrintable(opened.notice));
        // Gives the owner write permission again, which removing anything from the folder requires
        // when `dir` cleans up.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

QTEST_GUILESS_MAIN(TestWindowLogbook)
#include "test_windowlogbook.moc"
