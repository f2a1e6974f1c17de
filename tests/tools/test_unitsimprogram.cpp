// tarnwell-unitsim: its fault commands, and the program itself serving a unit that the
// vserial library opens, driven through its standard input.

#include "modbus/modbuspdu.h"
#include "model/registermap.h"
#include "simcommands.h"
#include "simserver.h"
#include "unitsimfixture.h"
#include "unitprogram.h"
#include "vserialline.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace VserialTest;

using SimCheck = std::function<bool(const UnitSimulator &, const SimServer &)>;
// Lets a QVariant hold the check, which addColumn and QFETCH need to carry it from a data row to
// the test. The macro has to stand at global scope, so it comes before the anonymous namespace.
Q_DECLARE_METATYPE(SimCheck)

namespace {

// Read of the 22 input registers from address 0, with the channel byte in front: 1 + 5 = 6 bytes.
// On the line the frame adds 4 header bytes, 2 CRC bytes and an END at each side, which gives the
// 14 that writeFrame has to return below.
const Bytes kReadIdentity = UnitSimTest::modbusMessage(
    encodeRequest(ModbusFunctionCodeEnum::readInputRegisters, RegisterReadRequest{0, 22}));

} // namespace

// Tests the fault commands at two levels. The table-driven tests call runSimCommand() on a
// simulator and server living in the test process, where state can be looked at directly. The
// others start the program as a child process and see only its output lines, its exit code, its
// socket file and what comes over the port. The socket files lie in one temporary directory, under
// a different name for each test function, so no test meets the socket of another.
class TestUnitSimProgram : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Full path of a file in the temporary directory, which is removed together with the test
    // object.
    QString path(const char *file) const { return m_dir.filePath(QLatin1String(file)); }

private slots:
    // Qt Test runs this once before the first test function, and a failure here keeps the test
    // functions from running at all.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Has to be set before the first port is opened, so it is done here and not in the tests
        // that open one.
        qputenv("TW_VSERIAL_DIR", QFile::encodeName(m_dir.path()));
    }

    // One row per command line: whether it is accepted, and what must hold of the unit and the
    // server afterwards. A refused line is paired with a check for the starting values, so a
    // command that reports an error but still changes something fails its row.
    void commandsSwitchFaults_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<SimCheck>("check");
        // Looks at the three answer faults alone, all of them off in a new simulator.
        const auto untouched = SimCheck([](const UnitSimulator &s, const SimServer &) {
            return !s.silent() && !s.undecodableAnswers() && !s.exceptionAnswers();
        });
        QTest::newRow("silence on") << "silence on" << true
                                    << SimCheck([](const UnitSimulator &s, const SimServer &) { return s.silent(); });
        QTest::newRow("undecodable on") << "undecodable on" << true
                                        << SimCheck([](const UnitSimulator &s, const SimServer &) {
                                               return s.undecodableAnswers();
                                           });
        // The blanks are deliberate: one in front, two between the words and one at the end must
        // not matter.
        QTest::newRow("exception on") << " exception  on " << true
                                      << SimCheck([](const UnitSimulator &s, const SimServer &) {
                                             return s.exceptionAnswers();
                                         });
        // Without a number the command garbles one answer.
        QTest::newRow("garbage") << "garbage" << true << SimCheck([](const UnitSimulator &s, const SimServer &) {
            return s.pendingGarbledAnswers() == 1;
        });
        QTest::newRow("garbage 3") << "garbage 3" << true << SimCheck([](const UnitSimulator &s, const SimServer &) {
            return s.pendingGarbledAnswers() == 3;
        });
        QTest::newRow("delay 1900") << "delay 1900" << true << SimCheck([](const UnitSimulator &, const SimServer &v) {
            return v.answerDelay() == 1900;
        });
        // The delay a new server has. The refused rows use it to show that the bad number was not
        // taken over: -5 is below zero and 60001 ms is one more than a minute.
        const auto noDelay = SimCheck([](const UnitSimulator &, const SimServer &v) { return v.answerDelay() == 0; });
        QTest::newRow("delay negative") << "delay -5" << false << noDelay;
        QTest::newRow("delay a minute and more") << "delay 60001" << false << noDelay;
        // Nothing is inspected after this one, so the row tests only that the line is accepted and
        // answered with ok.
        QTest::newRow("noise") << "noise 64" << true
                               << SimCheck([](const UnitSimulator &, const SimServer &) { return true; });
        QTest::newRow("noise none") << "noise 0" << false << untouched;
        // This command has no default count, unlike "garbage", so the bare word is refused.
        QTest::newRow("endless without count") << "endless" << false << untouched;
        // Takes no on or off: each call swaps, and a second one swaps back, as
        // offSwitchesUndoOnSwitches() relies on.
        QTest::newRow("swap-uid") << "swap-uid" << true << SimCheck([](const UnitSimulator &s, const SimServer &) {
            return s.uniqueIdSwapped();
        });
        QTest::newRow("power usb") << "power usb" << true << SimCheck([](const UnitSimulator &s, const SimServer &) {
            return s.mainPowerSource() == UnitPowerSource::usb;
        });
        QTest::newRow("line-voltage 41.35")
            << "line-voltage 41.35" << true << SimCheck([](const UnitSimulator &s, const SimServer &) {
                   // The register counts hundredths of a volt, so 41.35 reads as 4135, and it does
                   // so without a tick in between.
                   return s.readings().lineVoltage == 41.35 && s.inputRegisters().word(100) == 4135;
               });
        QTest::newRow("rf-output -3.5") << "rf-output -3.5" << true
                                        << SimCheck([](const UnitSimulator &s, const SimServer &) {
                                               // s15 of -35: 15 bits, bit 14 the sign
                                               return s.readings().outputPower == -3.5
                                                      && s.inputRegisters().word(279) == quint16(-35 & 0x7FFF);
                                           });
        // The levels a bda unit starts with. They are compared rather than the readings, because a
        // reading wanders around its level as time passes.
        const auto usualLevels = SimCheck([](const UnitSimulator &s, const SimServer &) {
            return s.readings().lineVoltageLevel == 54.2 && s.readings().outputPowerLevel == 2.8;
        });
        QTest::newRow("line-voltage beyond the register") << "line-voltage 200" << false << usualLevels;
        QTest::newRow("line-voltage negative") << "line-voltage -1" << false << usualLevels;
        QTest::newRow("line-voltage without volts") << "line-voltage" << false << usualLevels;
        QTest::newRow("rf-output loud") << "rf-output loud" << false << usualLevels;
        QTest::newRow("rf-output beyond") << "rf-output 41" << false << usualLevels;
        QTest::newRow("downlink-gain 21.5")
            << "downlink-gain 21.5" << true << SimCheck([](const UnitSimulator &s, const SimServer &) {
                   // The gain registers count tenths of a dB: 21.5 is 215.
                   return s.readings().downlinkGainLevel == 21.5 && s.inputRegisters().word(251) == 215;
               });
        QTest::newRow("uplink-gain -7.5")
            << "uplink-gain -7.5" << true << SimCheck([](const UnitSimulator &s, const SimServer &) {
                   // s9 of -75: 9 bits, bit 8 the sign
                   return s.readings().uplinkGainLevel == -7.5 && s.inputRegisters().word(252) == quint16(-75 & 0x1FF);
               });
        // The starting gain levels of a bda unit, both of which must survive a refused command for
        // either direction.
        const auto usualGains = SimCheck([](const UnitSimulator &s, const SimServer &) {
            return s.readings().downlinkGainLevel == 18.5 && s.readings().uplinkGainLevel == 12.0;
        });
        // A signed 9-bit register of tenths holds -256 to 255, that is -25.6 to 25.5 dB. 25.6 is
        // one step too high here, and -25.7 in the next row one step too low.
        QTest::newRow("downlink-gain beyond the register") << "downlink-gain 25.6" << false << usualGains;
        QTest::newRow("uplink-gain beyond the register") << "uplink-gain -25.7" << false << usualGains;
        QTest::newRow("downlink-gain without dB") << "downlink-gain" << false << usualGains;
        QTest::newRow("uplink-gain high") << "uplink-gain high" << false << usualGains;
        // The word can parse as a number, and NaN compares false with both bounds, so a test for
        // "below or above" would let it pass.
        QTest::newRow("uplink-gain nan") << "uplink-gain nan" << false << usualGains;
        // A surplus argument refuses the whole line; the first value is not taken on its own.
        QTest::newRow("downlink-gain twice") << "downlink-gain 20 21" << false << usualGains;
        QTest::newRow("pacing off") << "pacing off" << true
                                    << SimCheck([](const UnitSimulator &, const SimServer &v) { return !v.pacing(); });
        // Both are checked: the server knows that it is unplugged, and it has stopped listening as
        // well.
        QTest::newRow("unplug") << "unplug" << true << SimCheck([](const UnitSimulator &, const SimServer &v) {
            return !v.plugged() && !v.isListening();
        });
        QTest::newRow("line-pacing on") << "line-pacing on" << true
                                        << SimCheck([](const UnitSimulator &, const SimServer &v) {
                                               return v.linePacing();
                                           });
        QTest::newRow("fw-reject-hardware on")
            << "fw-reject-hardware on" << true
            << SimCheck([](const UnitSimulator &s, const SimServer &) { return s.firmware().rejectsHardware(); });
        QTest::newRow("fw-bad-checksum on")
            << "fw-bad-checksum on" << true
            << SimCheck([](const UnitSimulator &s, const SimServer &) { return s.firmware().failsChecksum(); });
        QTest::newRow("fw-delay 250") << "fw-delay 250" << true
                                      << SimCheck([](const UnitSimulator &s, const SimServer &) {
                                             return s.firmware().answerDelayMs() == 250;
                                         });
        // Dropped answers and forced errors do not show in these two values. For the accepted rows
        // the check therefore proves only that they leave the hardware refusal and the delay
        // alone.
        const auto firmwareUntouched = SimCheck([](const UnitSimulator &s, const SimServer &) {
            return !s.firmware().rejectsHardware() && s.firmware().answerDelayMs() == 0;
        });
        QTest::newRow("fw-drop 3") << "fw-drop 3" << true << firmwareUntouched;
        QTest::newRow("fw-error 2 9") << "fw-error 2 9" << true << firmwareUntouched;
        QTest::newRow("fw-drop 0") << "fw-drop 0" << false << firmwareUntouched;
        // The second number is the result code, which travels in a single byte, so 256 is the
        // first value that does not fit.
        QTest::newRow("fw-error code too big") << "fw-error 1 256" << false << firmwareUntouched;
        QTest::newRow("fw-delay minus") << "fw-delay -5" << false << firmwareUntouched;
        QTest::newRow("fw-reject-hardware maybe") << "fw-reject-hardware maybe" << false << firmwareUntouched;
        QTest::newRow("status") << "status" << true << untouched;
        QTest::newRow("bad-tags") << "bad-tags" << true << SimCheck([](const UnitSimulator &s, const SimServer &) {
            return s.tags().pendingMalformedReports() == 1;
        });
        QTest::newRow("bad-tags 5") << "bad-tags 5" << true << SimCheck([](const UnitSimulator &s, const SimServer &) {
            return s.tags().pendingMalformedReports() == 5;
        });
        const auto noBadTags = SimCheck(
            [](const UnitSimulator &s, const SimServer &) { return s.tags().pendingMalformedReports() == 0; });
        QTest::newRow("bad-tags none") << "bad-tags 0" << false << noBadTags;
        QTest::newRow("bad-tags many") << "bad-tags lots" << false << noBadTags;
        QTest::newRow("silence without a switch") << "silence" << false << untouched;
        QTest::newRow("silence maybe") << "silence maybe" << false << untouched;
        QTest::newRow("power from the sun") << "power solar" << false << untouched;
        QTest::newRow("unknown") << "dance" << false << untouched;
        // A line of blanks is answered with an error, not passed over in silence.
        QTest::newRow("empty") << "   " << false << untouched;
    }
    void commandsSwitchFaults()
    {
        QFETCH(QString, line);
        QFETCH(bool, accepted);
        QFETCH(SimCheck, check);
        UnitSimulator sim(UnitFamily::bda);
        // Declared after the simulator it is built on, so it is destroyed first.
        SimServer server(sim, path("commands.sock"));
        // Listening comes before the command: otherwise the "unplug" row would find a server that
        // is not listening without the command having done anything.
        QVERIFY(server.listen());
        const SimCommandResult result = runSimCommand(line, sim, server);
        QCOMPARE(result.ok, accepted);
        QVERIFY(!result.quit);
        // The prefix tells a reader of the program's output whether a command was taken, so it
        // must agree with the result's ok flag.
        QVERIFY(result.reply.startsWith(accepted ? QLatin1String("ok ") : QLatin1String("error: ")));
        QVERIFY(check(sim, server));
    }

    void offSwitchesUndoOnSwitches()
    {
        UnitSimulator sim(UnitFamily::bda);
        SimServer server(sim, path("toggles.sock"));
        QVERIFY(server.listen());
        // The switches are all set before the first is taken back, so one that cleared another's
        // fault would not be noticed here. swap-uid stands in both halves because it toggles, and
        // "plug" comes last so that the server listens again at the end.
        for (const char *line : {"silence on", "undecodable on", "exception on", "swap-uid", "power usb", "unplug",
                                 "silence off", "undecodable off", "exception off", "swap-uid", "power main", "plug"})
            QVERIFY2(runSimCommand(QString::fromLatin1(line), sim, server).ok, line);
        QVERIFY(!sim.silent() && !sim.undecodableAnswers() && !sim.exceptionAnswers() && !sim.uniqueIdSwapped());
        QCOMPARE(sim.mainPowerSource(), UnitPowerSource::main);
        QVERIFY(server.isListening());
        // The command only sets a flag in its result; ending is left to the caller, which is why
        // the test process goes on.
        QVERIFY(runSimCommand(u"quit", sim, server).quit);
    }

    // The steps build on each other. The sequence numbers 0, 1 and 2 sent along the way are what
    // the "sequences" command has to list near the end.
    void programServesAUnitAndTakesCommands()
    {
        const QString socket = path("program.sock");
        UnitProgram program({QStringLiteral("--family"), QStringLiteral("tk2Sv2"), QStringLiteral("--socket"), socket,
                             QStringLiteral("--firmware"), QStringLiteral("2.3.3"), QStringLiteral("--no-pacing")});
        // The port may be opened only after this line has been printed; before it the socket need
        // not exist yet.
        QVERIFY(program.waitForLine(QStringLiteral("listening tk2Sv2")));
        const QByteArray name = QFile::encodeName(socket);

        sp_port *port = openConfigured(name);
        QVERIFY(port);
        QVERIFY(program.waitForLine(QStringLiteral("client connected")));
        QCOMPARE(writeFrame(port, kReadIdentity, 0), 14);
        std::vector<RupFrame> frames = readFrames(port, 1, 5000);
        QCOMPARE(frames.size(), std::size_t(1));
        // The first payload byte is the channel, so the Modbus response starts at the second.
        const ModbusResponse identity = decodeResponse(std::span(frames[0].payload).subspan(1));
        // Register 2 of the identity is the family code, 3 for tk2Sv2.
        QCOMPARE(identity.values[2], quint16(3));
        // The part number takes registers 3 to 12, two characters each, so 20 at most; this one
        // fills 13 of them.
        QCOMPARE(Reg::text(std::span(identity.values).subspan(3, 10)), QStringLiteral("MERLO-TK2-POE"));

        // Silence: the request goes unanswered until it is switched off.
        QVERIFY(program.command(QStringLiteral("silence on")));
        QCOMPARE(writeFrame(port, kReadIdentity, 1), 14);
        // Here nothing is expected, so the wait runs its full length; 300 ms keeps that short
        // where the other reads allow 5 s.
        QVERIFY(readFrames(port, 1, 300).empty());
        QVERIFY(program.command(QStringLiteral("silence off")));
        QCOMPARE(writeFrame(port, kReadIdentity, 2), 14);
        QCOMPARE(readFrames(port, 1, 5000).size(), std::size_t(1));

        // Unplug: the line ends, the port goes; plug: it is back.
        QVERIFY(program.command(QStringLiteral("unplug")));
        // A port that was open during the unplug must report an error on the next read, not merely
        // run out of time with no bytes.
        QVERIFY(readOnce(port, 5000).failed);
        QVERIFY(sp_last_error_code() != 0);
        // The handle still has to be freed after the line has failed; the port is opened anew
        // after the plug.
        sp_free_port(port);
        QVERIFY(!QFile::exists(socket));
        QCOMPARE(openConfigured(name), nullptr);
        QVERIFY(program.command(QStringLiteral("plug")));
        port = openConfigured(name);
        QVERIFY(port);
        sp_free_port(port);

        QVERIFY(program.command(QStringLiteral("status")));
        QVERIFY(program.lines().last().contains(QLatin1String("family=tk2Sv2")));
        // Every frame the tool numbered reached the unit, the unanswered one too.
        QVERIFY(program.command(QStringLiteral("sequences")));
        // Number 1 was sent during the silence, so silence stops the answer and not the receiving.
        // The list also outlives the unplug and plug that came after the three frames.
        QCOMPARE(program.lines().last(), QStringLiteral("ok sequences n=3 0,1,2"));

        // Commands are read by line, so the newline is needed for this one to be seen.
        program.process().write("quit\n");
        QVERIFY(program.process().waitForFinished(5000));
        QCOMPARE(program.process().exitCode(), 0);
        QVERIFY(!QFile::exists(socket));
        // The program puts a second file beside the socket, and a regular end has to remove both.
        QVERIFY(!QFile::exists(socket + QStringLiteral(".family")));
    }

    // On Unix terminate() sends SIGTERM. A process killed by it would count as a crash exit and
    // leave its socket file behind, so the test holds only if the program handles the signal and
    // ends by itself.
    void programEndsCleanlyOnTerminate()
    {
        const QString socket = path("terminated.sock");
        UnitProgram program({QStringLiteral("--family"), QStringLiteral("bda"), QStringLiteral("--socket"), socket});
        QVERIFY(program.waitForLine(QStringLiteral("listening")));
        QVERIFY(QFile::exists(socket));
        program.process().terminate();
        QVERIFY(program.process().waitForFinished(5000));
        QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
        QVERIFY(!QFile::exists(socket));
    }

    void secondProgramOnTheSamePathIsRefused()
    {
        const QString socket = path("twice.sock");
        UnitProgram first({QStringLiteral("--family"), QStringLiteral("mx2"), QStringLiteral("--socket"), socket});
        QVERIFY(first.waitForLine(QStringLiteral("listening")));
        UnitProgram second({QStringLiteral("--family"), QStringLiteral("bda"), QStringLiteral("--socket"), socket});
        QVERIFY(second.process().waitForFinished(5000));
        // Code 1 stands for a path already in use, as against 2 for arguments the program cannot
        // take.
        QCOMPARE(second.process().exitCode(), 1);
        QVERIFY(QFile::exists(socket)); // the first one still serves it
    }

    // Each row has one thing wrong: the first a known family but no socket, the second a socket
    // but an unknown family.
    void badArgumentsAreRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no socket") << QStringList{QStringLiteral("--family"), QStringLiteral("bda")};
        QTest::newRow("unknown family") << QStringList{QStringLiteral("--family"), QStringLiteral("xyz"),
                                                       QStringLiteral("--socket"), QStringLiteral("/tmp/x.sock")};
    }
    void badArgumentsAreRefused()
    {
        QFETCH(QStringList, arguments);
        UnitProgram program(arguments);
        // The program must end by itself; if it began to serve in spite of the arguments, this
        // wait would time out.
        QVERIFY(program.process().waitForFinished(5000));
        QCOMPARE(program.process().exitCode(), 2);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc include has to follow
// the class, since a class with Q_OBJECT in a .cpp file gets its meta-object code from there.
QTEST_GUILESS_MAIN(TestUnitSimProgram)
#include "test_unitsimprogram.moc"
