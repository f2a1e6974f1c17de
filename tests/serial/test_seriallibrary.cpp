#include "link/seriallink.h"
#include "link/serialportapi.h"
#include "support/logcapture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Which file the serial library is loaded from, and a program that lives without it.
class TestSerialLibrary : public QObject
{
    Q_OBJECT
private slots:
    void candidates()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("custom-serial.so"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();

        // An existing file is loaded as it is.
        QCOMPARE(serialLibraryCandidates(file), QStringList{file});
        // A folder: the library's file names in that folder.
        QCOMPARE(serialLibraryCandidates(dir.path()), (QStringList{dir.filePath(QStringLiteral("libserialport.so.0")),
                                                                   dir.filePath(QStringLiteral("libserialport.so"))}));
        // Anything else that is set is a library name; the extension is added when missing.
        QCOMPARE(serialLibraryCandidates(QStringLiteral("vendorserial")), QStringList{"vendorserial.so"});
        QCOMPARE(serialLibraryCandidates(QStringLiteral("vendorserial.so.2")), QStringList{"vendorserial.so.2"});
        // Unset: the system's library.
        QCOMPARE(serialLibraryCandidates(QString()), (QStringList{"libserialport.so.0", "libserialport.so"}));
    }

    void missingLibraryListsNothing()
    {
        LogCapture log;
        SerialLink link(QStringLiteral("/nonexistent/libnothing.so"));
        QVERIFY(!link.libraryLoaded());
        QVERIFY(log.lines().join(QString()).startsWith(QStringLiteral("Serial library not loaded")));
        QVERIFY(link.listPortNames().empty());
        QVERIFY(!link.describePort(QStringLiteral("/dev/ttyUSB0")));
        bool result = true;
        link.open(QStringLiteral("/dev/ttyUSB0"), [&](bool ok) { result = ok; });
        QVERIFY(!result);
    }

    void libraryWithoutTheCallsIsRefused()
    {
        // Any shared library lacking the serial calls (here the C library) is not used.
        QString why;
        QVERIFY(!SerialPortApi::load(QStringLiteral("libc.so.6"), &why));
        QVERIFY(why.contains(QStringLiteral("sp_list_ports")));
    }

    void systemLibraryLoads()
    {
        QString why;
        auto api = SerialPortApi::load(QString(), &why);
        QVERIFY2(api, qPrintable(why));
    }
};

QTEST_GUILESS_MAIN(TestSerialLibrary)
#include "test_seriallibrary.moc"
