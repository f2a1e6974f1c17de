// tarnwell-unitsim: a simulated unit served on a Unix-domain socket, with fault commands on
// standard input (see simcommands.h). With the vserial library loaded as the serial library,
// the tool lists the socket as a serial port.
//
//   tarnwell-unitsim --family bda|tk2Sv2|mx2 --socket <path> [--firmware 2.3.3] [--name <text>]
//                    [--serial <text>] [--no-pacing] [--seed <n>] [--exit-with-parent]

#include "simcommands.h"
#include "simserver.h"
#include "unitsimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The signal handler writes to end 1 and the event loop watches end 0.
int g_signalPipe[2] = {-1, -1};

// Runs in signal context, where Qt calls are not allowed, so it does nothing but write one byte.
// The event loop wakes on that byte and does the actual quitting.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the event loop, so the socket file is removed on the way out.
void quitOnSignals(QCoreApplication &app)
{
    // The pair has to exist before the handlers are installed, since they write to it. If it
    // cannot be made, the signals keep their default action and end the process at once.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    // Writing to a socket or pipe whose reader has gone then returns an error instead of killing
    // the process.
    std::signal(SIGPIPE, SIG_IGN);
}

// Flushes after each line, because standard output into a pipe is block buffered and a program
// reading it would otherwise wait for the text.
void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// Reads commands from standard input; at its end the unit goes on running.
void readCommands(QCoreApplication &app, UnitSimulator &sim, SimServer &server)
{
    auto *notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
    // Holds the unfinished part of a line between reads, so it must outlive this function; it is
    // freed with the application. The simulator and the server are captured by reference and must
    // last as long as the event loop runs.
    auto *pending = new QByteArray;
    QObject::connect(&app, &QObject::destroyed, [pending] { delete pending; });
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app, &sim, &server, notifier, pending] {
        char buffer[1024];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // At end of input the descriptor stays readable, so a notifier left enabled would fire
        // without pause. A read error is handled the same way.
        if (n <= 0) {
            notifier->setEnabled(false);
            return;
        }
        pending->append(buffer, qsizetype(n));
        qsizetype end;
        // One read may bring several commands or only part of one. After "a\nb" the command "a"
        // runs and "b" waits for its newline.
        while ((end = pending->indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending->left(end)).trimmed();
            pending->remove(0, end + 1);
            if (line.isEmpty())
                continue;
            const SimCommandResult result = runSimCommand(line, sim, server);
            say(result.reply);
            // This only asks the event loop to end, so complete lines already in the buffer still
            // run and get their replies.
            if (result.quit)
                app.quit();
        }
        // Checked after the complete lines are taken out, so only an unfinished tail counts
        // towards the limit.
        if (pending->size() > 4096)
            pending->clear(); // no line is that long
    });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarnwell-unitsim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A simulated Tarnwell unit on a Unix-domain socket."));
    parser.addHelpOption();
    const QCommandLineOption family(QStringLiteral("family"), QStringLiteral("bda, tk2Sv2 or mx2."),
                                    QStringLiteral("family"));
    const QCommandLineOption socket(QStringLiteral("socket"), QStringLiteral("Path of the socket to serve."),
                                    QStringLiteral("path"));
    const QCommandLineOption firmware(QStringLiteral("firmware"), QStringLiteral("Firmware version to report."),
                                      QStringLiteral("version"));
    const QCommandLineOption name(QStringLiteral("name"), QStringLiteral("Device name at start."),
                                  QStringLiteral("text"));
    const QCommandLineOption serial(QStringLiteral("serial"), QStringLiteral("Serial number (10 characters)."),
                                    QStringLiteral("text"));
    const QCommandLineOption noPacing(QStringLiteral("no-pacing"),
                                      QStringLiteral("Answer at once instead of at 115200 baud."));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the wandering values."),
                                  QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption exitWithParent(QStringLiteral("exit-with-parent"),
                                            QStringLiteral("End when the process that started it ends (for tests)."));
    const QCommandLineOption lineVoltage(QStringLiteral("line-voltage"),
                                         QStringLiteral("The DC line voltage that reaches the unit (0-150 V)."),
                                         QStringLiteral("volts"));
    const QCommandLineOption rfOutput(QStringLiteral("rf-output"),
                                      QStringLiteral("The downlink RF output the unit holds (-60 to 40 dBm)."),
                                      QStringLiteral("dBm"));
    const QCommandLineOption downlinkGain(QStringLiteral("downlink-gain"),
                                          QStringLiteral("The downlink gain the unit holds (-25.6 to 25.5 dB)."),
                                          QStringLiteral("dB"));
    const QCommandLineOption uplinkGain(QStringLiteral("uplink-gain"),
                                        QStringLiteral("The uplink gain the unit holds (-25.6 to 25.5 dB)."),
                                        QStringLiteral("dB"));
    parser.addOptions({family, socket, firmware, name, serial, noPacing, seed, exitWithParent, lineVoltage, rfOutput,
                       downlinkGain, uplinkGain});
    // Handles --help and unknown options itself, by printing a message and ending the process.
    parser.process(app);

    const auto unitFamily = parseUnitFamily(parser.value(family));
    // A bad command line exits with 2, here and for the levels below, while a socket that cannot
    // be served exits with 1.
    if (!unitFamily || !parser.isSet(socket)) {
        std::fputs("usage: tarnwell-unitsim --family bda|tk2Sv2|mx2 --socket <path> [--firmware <version>] "
                   "[--name <text>] [--serial <text>] [--no-pacing] [--seed <n>] [--exit-with-parent] "
                   "[--line-voltage <volts>] [--rf-output <dBm>] [--downlink-gain <dB>] [--uplink-gain <dB>]\n",
                   stderr);
        return 2;
    }
    // Made absolute so that the directory to create is known and the listening line names the full
    // path.
    const QString path = QFileInfo(parser.value(socket)).absoluteFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());

    // A seed that is not an unsigned number becomes 0, without a message; leaving the option out
    // gives 1. The four levels start out empty and are filled in by the loop below.
    UnitOptions options{
        parser.value(firmware), parser.value(name), parser.value(seed).toUInt(), parser.value(serial), {}, {}, {}, {}};
    // A level the unit cannot report is refused before it starts, as its command refuses it.
    UnitReadings check;
    using SetLevel = bool (*)(UnitReadings &, double);
    // Fixes the direction, so that both gains fit the two-argument signature of the other setters.
    // A lambda without captures converts to that plain function pointer.
    const SetLevel setDownlinkGain = [](UnitReadings &r, double dB) {
        return setGainLevel(r, GainDirection::downlink, dB);
    };
    const SetLevel setUplinkGain = [](UnitReadings &r, double dB) {
        return setGainLevel(r, GainDirection::uplink, dB);
    };
    // Each entry ties an option to the place for its value and to the setter that knows its range.
    // The setters write to the throwaway readings in check, so they serve here only for their
    // verdict, and the option's value is stored once it is accepted.
    for (auto [option, level, set] : {std::tuple{&lineVoltage, &options.lineVoltage, SetLevel(&setLineVoltageLevel)},
                                      std::tuple{&rfOutput, &options.outputPower, SetLevel(&setOutputPowerLevel)},
                                      std::tuple{&downlinkGain, &options.downlinkGain, setDownlinkGain},
                                      std::tuple{&uplinkGain, &options.uplinkGain, setUplinkGain}}) {
        if (!parser.isSet(*option))
            continue;
        bool number = false;
        const double value = parser.value(*option).toDouble(&number);
        // Text that is not a number, such as "abc", is refused with the same message as a number
        // outside the range.
        if (!number || !set(check, value)) {
            std::fprintf(stderr, "tarnwell-unitsim: --%s: %s is out of range\n", qPrintable(option->names().first()),
                         qPrintable(parser.value(*option)));
            return 2;
        }
        *level = value;
    }
    UnitSimulator sim(*unitFamily, options);
    // What the unit drops or refuses, for the person watching it.
    sim.log().setSink([](const QString &line) {
        std::fprintf(stderr, "tarnwell-unitsim: %s\n", qPrintable(line));
        std::fflush(stderr);
    });
    SimServer server(sim, path);
    server.setPacing(!parser.isSet(noPacing));
    QString why;
    if (!server.listen(&why)) {
        std::fprintf(stderr, "tarnwell-unitsim: %s\n", qPrintable(why));
        return 1;
    }
    server.setTickInterval(1000);
    QObject::connect(&server, &SimServer::clientConnected, [] { say(QStringLiteral("client connected")); });
    QObject::connect(&server, &SimServer::clientDisconnected, [] { say(QStringLiteral("client disconnected")); });

    // Must come before the parent-death signal is requested below, or a SIGTERM arriving in
    // between would end the process without cleaning up.
    quitOnSignals(app);
    if (parser.isSet(exitWithParent)) {
        // A test that dies leaves no unit behind: its end sends SIGTERM, handled as above.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The parent may have ended before the request took effect, and then no signal would ever
        // come. A process orphaned that way can show init, process 1, as its parent, so the unit
        // ends by itself.
        if (::getppid() == 1)
            return 0;
    }
    readCommands(app, sim, server);
    // Printed once the server listens and commands can be taken, so a program that starts the unit
    // can wait for this line before it connects.
    say(QStringLiteral("listening %1 %2").arg(unitFamilyName(*unitFamily), path));
    // After the loop ends, the server is destroyed before the simulator it refers to, and both
    // before the application object.
    return app.exec();
}
