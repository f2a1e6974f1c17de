// The vserial library against simulated units served on sockets: listing, descriptions,
// opening, the tool's line settings, reading and writing, the busy port and the unplugged one.

#include "support/besideprogram.h"
#include "modbus/modbuspdu.h"
#include "servedunit.h"
#include "unitprogram.h"
#include "unitsimfixture.h"
#include "vserialline.h"

#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <cerrno>
#include <sys/socket.h>
#include <thread>
#include <sys/un.h>
#include <unistd.h>

using namespace VserialTest;

namespace {

// The message is 6 bytes: the channel byte, then a read PDU of function, start address 0 and count
// 22. Framed, it is the 14 bytes that the writes below expect.
const Bytes kReadIdentity = UnitSimTest::modbusMessage(
    encodeRequest(ModbusFunctionCodeEnum::readInputRegisters, RegisterReadRequest{0, 22}));

// A failed listing comes back as one odd entry rather than an empty list, so a comparison shows
// the failure and does not take it for "no ports".
QStringList listedNames()
{
    sp_port **ports = nullptr;
    if (sp_list_ports(&ports) != SP_OK)
        return {QStringLiteral("<failed>")};
    QStringList names;
    // The array has no length; a null pointer marks its end.
    for (sp_port **p = ports; *p; ++p)
        names << QString::fromUtf8(sp_get_port_name(*p));
    // The names belong to the listed ports, so they are copied into QStrings before the list goes.
    sp_free_port_list(ports);
    return names;
}

// Takes a handle only for the lookup. The text is copied before the port is freed, and a failed
// lookup gives a marker that no description equals.
QString describe(const QByteArray &name)
{
    sp_port *port = nullptr;
    if (sp_get_port_by_name(name.constData(), &port) < 0)
        return QStringLiteral("<not found>");
    const QString description = QString::fromUtf8(sp_get_port_description(port));
    sp_free_port(port);
    return description;
}

// A socket nobody serves: listed like any other, but nothing answers on it.
void makeBareSocket(const QString &path)
{
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    // The extra byte copies the terminating null, so the path and its null together have to fit in
    // sun_path.
    std::memcpy(address.sun_path, native.constData(), std::size_t(native.size()) + 1);
    // bind() alone creates the socket file. Without listen() a connection is refused, and closing
    // the descriptor leaves the file behind, so the caller has to remove it.
    QVERIFY(::bind(s, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0);
    ::close(s);
}

} // namespace

// The tests share one temporary directory and keep apart by socket name. A test with a _data slot
// runs once for each row and serves its unit anew under the same name each time. The units are
// locals, so they go out of scope at the end of a test, after its ports have been freed.
class TestVserial : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Gives the full path in the file system's encoding, the form in which ports are looked up and
    // listed here. Where constData() is taken from the returned temporary, the pointer holds only
    // until the end of that statement.
    QByteArray portName(const char *file) const { return QFile::encodeName(m_dir.filePath(QLatin1String(file))); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Set here because initTestCase runs before the tests: the listing is expected to show the
        // full paths of sockets in this directory.
        qputenv("TW_VSERIAL_DIR", QFile::encodeName(m_dir.path()));
    }

    void exportsEveryCallTheToolResolves()
    {
        // Loads the library at run time and looks each call up by name, so a missing export fails
        // here with the symbol as the message.
        QLibrary library(besideProgram(VSERIAL_LIBRARY_PATH));
        QVERIFY2(library.load(), qPrintable(library.errorString()));
        for (const char *symbol : {"sp_list_ports",
                                   "sp_get_port_name",
                                   "sp_free_port_list",
                                   "sp_get_port_by_name",
                                   "sp_free_port",
                                   "sp_get_port_description",
                                   "sp_open",
                                   "sp_close",
                                   "sp_new_config",
                                   "sp_free_config",
                                   "sp_set_config",
                                   "sp_set_config_baudrate",
                                   "sp_set_config_bits",
                                   "sp_set_config_stopbits",
                                   "sp_set_config_parity",
                                   "sp_set_config_flowcontrol",
                                   "sp_set_config_dtr",
                                   "sp_flush",
                                   "sp_end_break",
                                   "sp_nonblocking_write",
                                   "sp_drain",
                                   "sp_new_event_set",
                                   "sp_add_port_events",
                                   "sp_wait",
                                   "sp_free_event_set",
                                   "sp_input_waiting",
                                   "sp_nonblocking_read",
                                   "sp_last_error_code",
                                   "sp_last_error_message",
                                   "sp_free_error_message"})
            QVERIFY2(library.resolve(symbol), symbol);
        // Once loaded, fileName() gives the full name of the file that was really found, with its
        // suffix.
        QVERIFY(library.fileName().endsWith(QLatin1String("libvserial.so")));
    }

    void listsTheUnitsSocketsWithTheirFamilies()
    {
        // The unit created first gets the later name, so the expected order below can only come
        // from sorting by name, not from the order of creation.
        ServedUnit mx2(UnitFamily::mx2, m_dir.filePath(QStringLiteral("b-unit.sock")));
        ServedUnit bda(UnitFamily::bda, m_dir.filePath(QStringLiteral("a-unit.sock")));
        QVERIFY(mx2.listening() && bda.listening());
        makeBareSocket(m_dir.filePath(QStringLiteral("tk2Sv2.sock")));
        // It has the same suffix as the others, so only the type of the file can keep it out of
        // the list.
        QFile plain(m_dir.filePath(QStringLiteral("plain.sock"))); // not a socket
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();

        QCOMPARE(listedNames(),
                 (QStringList{QString::fromUtf8(portName("a-unit.sock")), QString::fromUtf8(portName("b-unit.sock")),
                              QString::fromUtf8(portName("tk2Sv2.sock"))}));
        // These socket names say nothing of the family, so the description has to get it from
        // elsewhere.
        QCOMPARE(describe(portName("a-unit.sock")), QStringLiteral("Simulated bda unit"));
        QCOMPARE(describe(portName("b-unit.sock")), QStringLiteral("Simulated mx2 unit"));
        // Without a family file the socket's name says it.
        QCOMPARE(describe(portName("tk2Sv2.sock")), QStringLiteral("Simulated tk2Sv2 unit"));

        // No unit stands behind these two files, so they are removed by hand from the directory
        // the later tests share.
        QFile::remove(m_dir.filePath(QStringLiteral("tk2Sv2.sock")));
        QFile::remove(m_dir.filePath(QStringLiteral("plain.sock")));
    }

    void missingPortIsNotFound_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("no such socket") << portName("gone.sock");
        QTest::newRow("no such folder") << QByteArray("/nonexistent/unit.sock");
        QTest::newRow("empty name") << QByteArray("");
    }
    void missingPortIsNotFound()
    {
        QFETCH(QByteArray, name);
        // Starts as a non-null pointer that is never followed, so the null found afterwards must
        // have been stored by the failed lookup.
        sp_port *port = reinterpret_cast<sp_port *>(this);
        QVERIFY(sp_get_port_by_name(name.constData(), &port) < 0);
        QCOMPARE(port, nullptr);
        const LastError e = lastError();
        QVERIFY(e.code != 0);
        QCOMPARE(e.message, QStringLiteral("Port not found"));
    }

    void exchangesFramesWithTheUnit()
    {
        ServedUnit unit(UnitFamily::bda, m_dir.filePath(QStringLiteral("bda.sock")), true);
        sp_port *port = openConfigured(portName("bda.sock"));
        QVERIFY(port);

        QCOMPARE(writeFrame(port, kReadIdentity, 0), 14); // the example request, 14 bytes on the line
        const std::vector<RupFrame> frames = readFrames(port, 1, 5000);
        QCOMPARE(frames.size(), std::size_t(1));
        QCOMPARE(frames[0].sequence, std::uint8_t(0));
        // The payload starts with the channel byte, which is dropped because decodeResponse takes
        // the bare PDU.
        const ModbusResponse r = decodeResponse(std::span(frames[0].payload).subspan(1));
        QCOMPARE(r.values.size(), std::size_t(22));
        QCOMPARE(r.values[2], quint16(1));

        int seen = 0;
        // The counter belongs to the simulator, so it is read through run() and not directly from
        // the test. The lambda has to have finished before seen is compared.
        unit.run([&] { seen = unit.sim().requestCount(ModbusServerPdu::kReadInput, 0); });
        QCOMPARE(seen, 1);
        QCOMPARE(sp_close(port), SP_OK);
        sp_free_port(port);
    }

    void pacedAnswersTakeTheLineTime()
    {
        // 20 answers of 55 bytes are 1100 bytes, at ten bits a byte on a 115200-baud line at
        // least 95.5 ms from the first request to the last answer. The bound is the line's own;
        // a loaded machine can only make the time longer, never shorter.
        ServedUnit unit(UnitFamily::bda, m_dir.filePath(QStringLiteral("paced.sock")), true);
        sp_port *port = openConfigured(portName("paced.sock"));
        QVERIFY(port);
        // Started after the port is open, so time spent on opening cannot help to reach the bound.
        QElapsedTimer clock;
        clock.start();
        // All the requests are written before an answer is read, each with its own sequence
        // number, 0 to 19.
        for (int i = 0; i < 20; ++i)
            QCOMPARE(writeFrame(port, kReadIdentity, std::uint8_t(i)), 14);
        // An answer holds 22 registers, 44 bytes, and with function, byte count and channel byte
        // 47. The 8 bytes that framing adds to the 6-byte request make it 55.
        QCOMPARE(readFrames(port, 20, 10000).size(), std::size_t(20));
        // 1100 * 10 * 1000000000 / 115200 is 95486111 ns. The LL suffix keeps the product, 11
        // million million, in 64 bits.
        QVERIFY2(clock.nsecsElapsed() >= 1100LL * 10 * 1000000000 / 115200,
                 qPrintable(QString::number(clock.nsecsElapsed())));
        sp_free_port(port);
    }

    // A drain lasts as long as the line takes to send what was written at 115200 8N1: ten
    // bits a byte. 40 frames of 14 bytes are 560 bytes, 48.6 ms on the line. Only the lower
    // bound is checked: a loaded machine can only make the drain longer.
    void drainTakesTheLineTime()
    {
        ServedUnit unit(UnitFamily::bda, m_dir.filePath(QStringLiteral("drain.sock")));
        sp_port *port = openConfigured(portName("drain.sock"));
        QVERIFY(port);
        QElapsedTimer clock;
        // Started before the first write, because the line is already sending early frames while
        // later ones are written. Started after the loop, it would miss that part and the bound
        // could fail.
        clock.start();
        for (int i = 0; i < 40; ++i)
            QCOMPARE(writeFrame(port, kReadIdentity, std::uint8_t(i)), 14);
        QCOMPARE(sp_drain(port), SP_OK);
        // 560 * 10 * 1000000000 / 115200 is 48611111 ns. The answers stay unread, as only the
        // sending direction is timed.
        QVERIFY2(clock.nsecsElapsed() >= 560LL * 10 * 1000000000 / 115200,
                 qPrintable(QString::number(clock.nsecsElapsed())));
        sp_free_port(port);
    }

    void waitEndsAtItsTimeoutWithoutData()
    {
        ServedUnit unit(UnitFamily::mx2, m_dir.filePath(QStringLiteral("quiet.sock")));
        sp_port *port = openConfigured(portName("quiet.sock"));
        QVERIFY(port);
        // Nothing was asked, so the 50 ms run out. A timeout must look like an empty read and not
        // a failed one, since a failed read is how a lost unit shows itself.
        const ReadResult r = readOnce(port, 50);
        QVERIFY(!r.failed);
        QVERIFY(r.bytes.empty());
        sp_free_port(port);
    }

    void configuringAPortThatDidNotOpenFails()
    {
        ServedUnit unit(UnitFamily::bda, m_dir.filePath(QStringLiteral("held.sock")));
        sp_port *first = openConfigured(portName("held.sock"));
        QVERIFY(first);

        // A second handle on the same unit: the unit takes one client, so this one does not
        // open, which shows when the configuration is applied.
        LastError error;
        // The helper hands back no port when a step fails and reports the error through its second
        // argument, so there is nothing to free here.
        QCOMPARE(openConfigured(portName("held.sock"), &error), nullptr);
        QVERIFY(error.code != 0);
        QCOMPARE(error.message, QStringLiteral("Port not open"));

        // The first connection is unharmed, and once it closes the unit can be opened again.
        QCOMPARE(writeFrame(first, kReadIdentity, 0), 14);
        QCOMPARE(readFrames(first, 1, 5000).size(), std::size_t(1));
        sp_close(first);
        sp_free_port(first);
        // The unit notices the closed connection some time after sp_close() returns, so this
        // polls. The macro evaluates the whole expression again on each try, and the lambda is
        // called each time to ask the unit afresh.
        QTRY_VERIFY([&] {
            bool free = false;
            unit.run([&] { free = !unit.server().hasClient(); });
            return free;
        }());
        sp_port *again = openConfigured(portName("held.sock"));
        QVERIFY(again);
        sp_free_port(again);
    }

    // A unit answers only at its own line settings; every other one is refused where it is
    // applied, with the library's failure, and the port keeps the settings it had.
    void refusesLineSettingsOtherThanTheUnits_data()
    {
        // setting picks the one value that is wrong: 0 baud rate, 1 data bits, 2 stop bits, 3
        // parity, 4 flow control, 5 DTR. The test gives the other five the unit's values.
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("9600 baud") << 0 << 9600 << "Line settings refused: baud rate 9600 (the unit runs at 115200)";
        QTest::newRow("7 data bits") << 1 << 7 << "Line settings refused: data bits 7 (the unit uses 8)";
        QTest::newRow("2 stop bits") << 2 << 2 << "Line settings refused: stop bits 2 (the unit uses 1)";
        // The messages print the enum's number, so even parity appears as 2 and none as 0.
        QTest::newRow("even parity") << 3 << int(SP_PARITY_EVEN)
                                     << "Line settings refused: parity 2 (the unit uses none, 0)";
        QTest::newRow("RTS/CTS flow control")
            << 4 << int(SP_FLOWCONTROL_RTSCTS) << "Line settings refused: flow control 2 (the unit uses none, 0)";
        QTest::newRow("DTR off") << 5 << int(SP_DTR_OFF) << "Line settings refused: DTR 0 (the unit needs it on, 1)";
        // A value of -1 makes the test leave out the baud rate call, so the configuration keeps
        // the unset state it was created with.
        QTest::newRow("baud rate never set")
            << 0 << -1 << "Line settings refused: baud rate unset (the unit runs at 115200)";
    }
    void refusesLineSettingsOtherThanTheUnits()
    {
        QFETCH(int, setting);
        QFETCH(int, value);
        QFETCH(QString, message);
        ServedUnit unit(UnitFamily::bda, m_dir.filePath(QStringLiteral("line.sock")));
        sp_port *port = nullptr;
        // Opened step by step instead of through openConfigured, because the first configuration
        // applied has to be a wrong one.
        QCOMPARE(sp_get_port_by_name(portName("line.sock").constData(), &port), SP_OK);
        QCOMPARE(sp_open(port, SP_MODE_READ_WRITE), SP_OK);

        sp_port_config *config = nullptr;
        sp_new_config(&config);
        // For the row 0, -1 both conditions are false and the call is skipped. For 0, 9600 the
        // rate is 9600; for 1, 7 it is 115200 and the data bits below become 7.
        if (setting != 0 || value > 0)
            sp_set_config_baudrate(config, setting == 0 ? value : 115200);
        sp_set_config_bits(config, setting == 1 ? value : 8);
        sp_set_config_stopbits(config, setting == 2 ? value : 1);
        sp_set_config_parity(config, setting == 3 ? sp_parity(value) : SP_PARITY_NONE);
        sp_set_config_flowcontrol(config, setting == 4 ? sp_flowcontrol(value) : SP_FLOWCONTROL_NONE);
        sp_set_config_dtr(config, setting == 5 ? sp_dtr(value) : SP_DTR_ON);
        QCOMPARE(sp_set_config(port, config), SP_ERR_FAIL);
        // Fetched before the next library call, which could replace the error.
        const LastError e = lastError();
        QCOMPARE(e.code, EINVAL);
        QCOMPARE(e.message, message);
        // Nothing reaches the unit over a line it cannot understand.
        QCOMPARE(writeFrame(port, kReadIdentity, 0), int(SP_ERR_FAIL));
        QCOMPARE(lastError().message, QStringLiteral("Write failed: the line is not set up as the unit's"));

        // The unit's own settings are taken, and the line works.
        setUnitLine(config);
        // The same configuration object is used again, now with its wrong or unset value
        // overwritten. It can be freed straight after, and the port goes on working with what was
        // applied.
        QCOMPARE(sp_set_config(port, config), SP_OK);
        sp_free_config(config);
        QCOMPARE(writeFrame(port, kReadIdentity, 0), 14);
        QCOMPARE(readFrames(port, 1, 5000).size(), std::size_t(1));
        sp_free_port(port);
    }

    // The open mode decides which direction works, as with a device file.
    void openModeLimitsTheDirections_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("writes");
        QTest::addColumn<bool>("reads");
        QTest::newRow("read") << int(SP_MODE_READ) << false << true;
        QTest::newRow("write") << int(SP_MODE_WRITE) << true << false;
        QTest::newRow("read and write") << int(SP_MODE_READ_WRITE) << true << true;
    }
    void openModeLimitsTheDirections()
    {
        QFETCH(int, mode);
        QFETCH(bool, writes);
        QFETCH(bool, reads);
        ServedUnit unit(UnitFamily::mx2, m_dir.filePath(QStringLiteral("mode.sock")));
        // Opening and configuring succeed in all three modes; a direction that was not asked for
        // fails only when it is used.
        sp_port *port = openConfigured(portName("mode.sock"), nullptr, sp_mode(mode));
        QVERIFY(port);

        const int written = writeFrame(port, kReadIdentity, 0);
        if (writes) {
            QCOMPARE(written, 14);
        } else {
            QCOMPARE(written, int(SP_ERR_FAIL));
            // This is the system's text for EBADF, the error a device file gives when it is
            // written to after being opened for reading only.
            QCOMPARE(lastError().message, QStringLiteral("Write failed: Bad file descriptor"));
        }
        std::uint8_t byte = 0;
        const int waiting = sp_input_waiting(port);
        const int read = sp_nonblocking_read(port, &byte, 1);
        if (reads) {
            // Zero is allowed: in read mode nothing was asked, and in read and write mode the
            // answer may still be on its way.
            QVERIFY(waiting >= 0);
            QVERIFY(read >= 0);
        } else {
            QCOMPARE(waiting, int(SP_ERR_FAIL));
            QCOMPARE(read, int(SP_ERR_FAIL));
            // Both calls have failed by now, and the last error is the one of the later call, the
            // read.
            QCOMPARE(lastError().message, QStringLiteral("Read failed: Bad file descriptor"));
        }
        sp_free_port(port);
    }

    void openWithoutADirectionIsRefused()
    {
        ServedUnit unit(UnitFamily::mx2, m_dir.filePath(QStringLiteral("nomode.sock")));
        sp_port *port = nullptr;
        QCOMPARE(sp_get_port_by_name(portName("nomode.sock").constData(), &port), SP_OK);
        // No direction is a wrong argument, hence SP_ERR_ARG and not the SP_ERR_FAIL of a call the
        // system refuses.
        QCOMPARE(sp_open(port, sp_mode(0)), SP_ERR_ARG);
        QCOMPARE(lastError().message, QStringLiteral("Invalid flags"));
        QCOMPARE(sp_input_waiting(port), SP_ERR_FAIL); // still not open
        sp_free_port(port);
    }

    void unpluggingEndsTheLine()
    {
        ServedUnit unit(UnitFamily::tk2Sv2, m_dir.filePath(QStringLiteral("plug.sock")));
        sp_port *port = openConfigured(portName("plug.sock"));
        QVERIFY(port);
        unit.run([&] { unit.server().unplug(); });

        // The reader's wait returns on the hang-up and the input count turns negative.
        const ReadResult r = readOnce(port, 5000);
        QVERIFY(r.failed);
        const LastError e = lastError();
        QVERIFY(e.code != 0);
        QVERIFY(!e.message.isEmpty());
        // Writing to the gone unit fails too, without blocking or a signal.
        const Bytes frame = SlipCodec::encode(encodeDataFrame(kReadIdentity, 1));
        // The frame is written by the library call itself, so the result compared is exactly what
        // that call returned.
        QCOMPARE(sp_nonblocking_write(port, frame.data(), frame.size()), SP_ERR_FAIL);
        QVERIFY(lastError().message.startsWith(QStringLiteral("Write failed: ")));
        sp_close(port);
        sp_free_port(port);

        // The port is gone until it is plugged back in.
        QVERIFY(!listedNames().contains(QString::fromUtf8(portName("plug.sock"))));
        QCOMPARE(describe(portName("plug.sock")), QStringLiteral("<not found>"));
        unit.run([&] { unit.server().plug(); });
        QVERIFY(listedNames().contains(QString::fromUtf8(portName("plug.sock"))));
        // The old handle was freed above, so the returned unit is looked up and opened as a new
        // port under the same path.
        sp_port *back = openConfigured(portName("plug.sock"));
        QVERIFY(back);
        QCOMPARE(writeFrame(back, kReadIdentity, 2), 14);
        QCOMPARE(readFrames(back, 1, 5000).size(), std::size_t(1));
        sp_free_port(back);
    }

    void callsOnAClosedPortFail_data()
    {
        QTest::addColumn<int>("call");
        QTest::newRow("set config") << 0;
        QTest::newRow("input waiting") << 1;
        QTest::newRow("write") << 2;
        QTest::newRow("read") << 3;
    }
    void callsOnAClosedPortFail()
    {
        QFETCH(int, call);
        ServedUnit unit(UnitFamily::bda, m_dir.filePath(QStringLiteral("closed.sock")));
        // Looked up but never passed to sp_open(), so the handle is valid while the port is
        // closed.
        sp_port *port = nullptr;
        QCOMPARE(sp_get_port_by_name(portName("closed.sock").constData(), &port), SP_OK);
        sp_port_config *config = nullptr;
        // Only the first row uses the configuration; creating it for each row keeps the cleanup
        // the same.
        sp_new_config(&config);
        std::uint8_t byte = 0;
        int result = 0;
        // The numbers are those of the rows; the default case is row 3, the read.
        switch (call) {
        case 0:
            result = sp_set_config(port, config);
            break;
        case 1:
            result = sp_input_waiting(port);
            break;
        case 2:
            result = sp_nonblocking_write(port, &byte, 1);
            break;
        default:
            result = sp_nonblocking_read(port, &byte, 1);
            break;
        }
        QVERIFY(result < 0);
        const LastError e = lastError();
        QVERIFY(e.code != 0);
        QCOMPARE(e.message, QStringLiteral("Port not open"));
        sp_free_config(config);
        sp_free_port(port);
    }

    // The tool's two threads on one port: a reader waiting and reading, the user-interface
    // thread writing and draining, and finally closing the port under the waiting reader.
    // The unit runs as a process and the reader is a plain thread, so that under the thread
    // sanitizer only this library's own synchronisation is in play.
    void readerAndWriterThreadsShareAPort()
    {
        const QString socket = m_dir.filePath(QStringLiteral("threads.sock"));
        UnitProgram unit({QStringLiteral("--family"), QStringLiteral("mx2"), QStringLiteral("--socket"), socket});
        // The child process creates the socket, so opening has to wait until it reports that it is
        // listening.
        QVERIFY(unit.waitForLine(QStringLiteral("listening")));
        sp_port *port = openConfigured(QFile::encodeName(socket));
        QVERIFY(port);

        constexpr int kRequests = 40;
        // Written by the reader thread and read by the test's thread, hence atomic.
        std::atomic<int> framesSeen{0};
        std::atomic<bool> endedByError{false};
        std::thread reader([&] {
            // Kept outside the loop, because a read can end in the middle of a frame and the rest
            // comes with a later chunk.
            SlipCodec slip;
            sp_event_set *events = nullptr;
            sp_new_event_set(&events);
            sp_add_port_events(events, port, sp_event(SP_EVENT_RX_READY | SP_EVENT_ERROR));
            for (;;) {
                // The result is not needed: data, a timeout and a hang-up are told apart by the
                // count asked for next.
                sp_wait(events, 500);
                const int count = sp_input_waiting(port);
                if (count < 0) {
                    endedByError = sp_last_error_code() != 0;
                    break;
                }
                // The wait ended without data, so the loop goes back to waiting; only a negative
                // count ends it.
                if (count == 0)
                    continue;
                Bytes chunk(std::size_t(count), 0);
                const int got = sp_nonblocking_read(port, chunk.data(), chunk.size());
                // Fewer bytes than counted may arrive, and a failed read is negative. Cast
                // directly, -2 would ask for a chunk of 18446744073709551614 bytes; with max() it
                // becomes empty, and the next count shows the failure.
                chunk.resize(std::size_t(std::max(got, 0)));
                slip.decode(chunk, [&](const Bytes &frame) {
                    // A frame that does not decode is left uncounted, so the total below falls
                    // short. The exception has to stop here, since one leaving a thread's function
                    // ends the whole program.
                    try {
                        decodeRupFrame(frame);
                        ++framesSeen;
                    } catch (const std::exception &) {
                    }
                });
            }
            sp_free_event_set(events);
        });

        for (int i = 0; i < kRequests; ++i) {
            QCOMPARE(writeFrame(port, kReadIdentity, std::uint8_t(i)), 14);
            // Forty pauses spread the writes over at least 80 ms, so answers come in while
            // requests are still going out.
            QThread::msleep(2);
        }
        // Waits for every answer before closing, as the close would cut off those still on the
        // way. More than 40 frames would fail as well.
        QTRY_COMPARE_WITH_TIMEOUT(framesSeen.load(), kRequests, 10000);

        sp_close(port); // wakes the reader, whose next count is negative
        // The port may be freed only after this, because the reader uses it until its loop ends.
        // The close has to come first, or the reader would wait on and the join would never
        // return.
        reader.join();
        QVERIFY(endedByError.load());
        sp_free_port(port);

        QVERIFY(unit.command(QStringLiteral("status")));
        // command() stops reading at the matching reply, so that is the last line. The blank after
        // the number keeps modbus=40 from matching modbus=400.
        QVERIFY2(unit.lines().last().contains(QStringLiteral("modbus=%1 ").arg(kRequests)),
                 qPrintable(unit.lines().last()));
    }
};

// Makes a main() with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestVserial)
#include "test_vserial.moc"
