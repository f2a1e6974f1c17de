// serve: the units' readings for Prometheus, until Ctrl+C.

#include "cli/cliexit.h"
#include "cli/commands.h"
#include "cli/commandsupport.h"
#include "cli/console.h"
#include "cli/metricspages.h"
#include "cli/metricsserver.h"
#include "cli/servedunit.h"
#include "cli/unitboard.h"
#include "cli/unitthread.h"
#include "link/seriallink.h"
#include "session/demodevice.h"

#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace {

// Checks the arguments, binds the metrics server, then runs serveUnitOnThisThread on one
// UnitThread per port while the main thread waits in an event loop for Ctrl+C. Ports named on the
// command line, or the demo model, get their threads once; with --all-ports a PortScan starts and
// retires threads on a timer of the main thread, so its own containers need no lock. All unit
// threads share one UnitBoard by reference, so runServe declares it before them and joins them
// before it returns.
std::unique_ptr<UnitThread> servedOnThreadOfItsOwn(const ServedPort &port, UnitBoard &board)
{
    // The port is copied into the closure because callers pass a temporary or a local that is gone
    // before the thread ends; the board is only referenced and must outlive the thread.
    return std::make_unique<UnitThread>([port, &board] { serveUnitOnThisThread(port, board); });
}

constexpr int kScanMs = 2000;

// "9847" -> "127.0.0.1:9847"; "ADDRESS:PORT" with an IPv4 address (Debian's civetweb is built
// without IPv6).
std::optional<CliError> listenAddress(const QCommandLineParser &parser, QString &out)
{
    QString text = parser.isSet(QStringLiteral("listen")) ? parser.value(QStringLiteral("listen")).trimmed()
                                                          : QStringLiteral("127.0.0.1:9847");
    // Built before a bare port is expanded, so the message quotes the argument as given, not the
    // completed address.
    const CliError error{CliExit::usage,
                         QStringLiteral("--listen takes ADDRESS:PORT with an IPv4 address, such as 127.0.0.1:9847, or "
                                        "a port alone (on 127.0.0.1); not \"%1\"")
                             .arg(text)};
    bool ok = false;
    if (text.toInt(&ok) >= 0 && ok)
        text = QStringLiteral("127.0.0.1:") + text;
    // An address, not a name: what the server binds to is then plain to see.
    static const QRegularExpression kAddress(
        QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3}):(\\d{1,5})$"));
    const QRegularExpressionMatch match = kAddress.match(text);
    if (!match.hasMatch() || match.captured(5).toInt() > 65535)
        return error;
    for (int part = 1; part <= 4; ++part) {
        if (match.captured(part).toInt() > 255)
            return error;
    }
    out = text;
    return std::nullopt;
}

// The ports of --all-ports: every listed port is tried once (with --match, only those whose
// description holds the text, and those are kept whatever answers); a port whose try found no
// unit is left alone while it stays listed.
class PortScan
{
public:
    PortScan(UnitBoard &board, int screen, QString match) : m_board(board), m_screen(screen), m_match(std::move(match))
    {
    }
    // Each thread serves until its event loop is told to quit, so quit() has to come before
    // join(), which would otherwise wait without end.
    ~PortScan()
    {
        for (auto &[port, thread] : m_threads) {
            thread->quit();
            thread->join();
        }
    }

    // Starts threads for new ports, then retires the ended ones, then forgets refused ports that
    // are no longer listed. A port without a unit thus gets a thread in one scan, moves to
    // m_refused in a later one and is skipped from then on; once unplugged it is dropped from
    // m_refused, and plugged in again it is tried anew.
    void scan()
    {
        SerialLink serial(qEnvironmentVariable("LIBSERIALPORT_PATH"));
        std::set<QString> listed;
        for (const QString &port : serial.listPortNames()) {
            listed.insert(port);
            if (m_threads.count(port) || m_refused.count(port))
                continue;
            ServedPort served;
            served.port = port;
            served.screen = m_screen;
            if (!m_match.isEmpty()) {
                // A port without a description counts as an empty one and cannot match. Ports
                // passed over here are not remembered, so their description is read again at the
                // next scan.
                if (!serial.describePort(port).value_or(QString()).contains(m_match, Qt::CaseInsensitive))
                    continue;
            } else {
                // Without a match nothing suggests a unit is there, so the thread may end after
                // one failed try. With a match the flag stays false and the thread keeps retrying.
                served.triedOnce = true;
            }
            m_threads.emplace(port, servedOnThreadOfItsOwn(served, m_board));
        }
        // A thread that ended found no unit on its port.
        for (auto at = m_threads.begin(); at != m_threads.end();) {
            if (at->second->finished()) {
                printLine(QStringLiteral("%1: no unit answers; the port is not tried again while it stays listed")
                              .arg(at->first));
                // The name is copied before erase() destroys the entry that holds it.
                m_refused.insert(at->first);
                at = m_threads.erase(at);
            } else {
                ++at;
            }
        }
        // A port that went away may come back with another device on it.
        for (auto at = m_refused.begin(); at != m_refused.end();)
            at = listed.count(*at) ? std::next(at) : m_refused.erase(at);
    }

private:
    UnitBoard &m_board;
    int m_screen;
    QString m_match;
    // Between scans a port is in at most one of m_threads and m_refused; scan() starts a thread
    // only for a port in neither.
    std::map<QString, std::unique_ptr<UnitThread>> m_threads;
    std::set<QString> m_refused;
};

std::optional<CliError> checkArguments(const QCommandLineParser &parser)
{
    const bool all = parser.isSet(QStringLiteral("all-ports"));
    const bool demo = parser.isSet(QStringLiteral("demo"));
    const QStringList ports = parser.positionalArguments();
    if (parser.isSet(QStringLiteral("match")) && !all)
        return CliError{CliExit::usage, QStringLiteral("--match narrows --all-ports; give --all-ports too")};
    // Exactly one source must be given: "--demo Coaxer COM3" adds up to 2 and an empty command
    // line to 0, and both are refused.
    if (int(all) + int(demo) + int(!ports.isEmpty()) != 1)
        return CliError{CliExit::usage,
                        QStringLiteral("give the ports to serve, --all-ports or --demo MODEL (one of them)")};
    if (demo) {
        const auto &models = DemoDevice::kModels;
        const QString model = parser.value(QStringLiteral("demo"));
        if (std::find(std::begin(models), std::end(models), model) == std::end(models))
            return CliError{CliExit::usage, QStringLiteral("no demo model \"%1\"; the models are \"Coaxer\", "
                                                           "\"Coaxer+Ethernet\" and \"Fourway 2\"")
                                                .arg(model)};
    }
    return std::nullopt;
}

} // namespace

int runServe(const QCommandLineParser &parser)
{
    if (auto error = checkArguments(parser))
        return reportError(*error);
    int screen = 0;
    if (auto error = parseScreen(parser, screen))
        return reportError(*error);
    QString address;
    if (auto error = listenAddress(parser, address))
        return reportError(*error);
    const bool demo = parser.isSet(QStringLiteral("demo"));
    if (!demo) {
        // Opened only to learn whether the library loads, so that its absence ends the command
        // here instead of leaving every thread retrying. A demo unit uses no serial port and skips
        // this.
        const SerialLink serial(qEnvironmentVariable("LIBSERIALPORT_PATH"));
        if (!serial.libraryLoaded())
            return reportError({CliExit::noAnswer, QStringLiteral("the serial port library could not be loaded")});
    }

    // The pages are built on the board and the server on the pages; locals are destroyed in
    // reverse order, so the server goes first and the board last.
    UnitBoard board;
    MetricsPages pages(board);
    MetricsServer server(pages);
    // Binding comes before any unit thread starts, so an address that cannot be used ends the
    // command with no port opened.
    if (auto error = server.listen(address))
        return reportError({CliExit::usage, QStringLiteral("cannot listen on %1: %2").arg(address, *error)});
    // Ctrl+C is caught before the line that says it ends serving: from then on it ends it cleanly.
    const CtrlCWatch ctrlC;
    const QString host = address.left(address.lastIndexOf(QLatin1Char(':')));
    printLine(QStringLiteral("Serving http://%1:%2/metrics, /probe?target=SERIAL-OR-PORT and / (Ctrl+C ends)")
                  .arg(host)
                  .arg(server.port()));

    std::vector<std::unique_ptr<UnitThread>> named;
    QStringList ports = parser.positionalArguments();
    ports.removeDuplicates(); // a port opens once
    // checkArguments lets no ports through beside --demo, so nothing is lost by replacing the
    // list; the model's name stands in for the port's.
    if (demo)
        ports = QStringList{parser.value(QStringLiteral("demo"))};
    for (const QString &port : ports) {
        named.push_back(servedOnThreadOfItsOwn(ServedPort{port, demo, screen, false}, board));
    }
    // Optional so that it exists only for --all-ports and can be ended at a chosen point below,
    // before the function returns.
    std::optional<PortScan> scan;
    QTimer scanTimer;
    if (parser.isSet(QStringLiteral("all-ports"))) {
        scan.emplace(board, screen, parser.value(QStringLiteral("match")));
        // The timer first fires after a whole interval, so the first scan is made directly.
        scan->scan();
        QObject::connect(&scanTimer, &QTimer::timeout, [&scan] { scan->scan(); });
        scanTimer.start(kScanMs);
    }
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (ctrlC.pressed())
            loop.quit();
    });
    // The flag is polled ten times a second, so serving ends about 100 ms after Ctrl+C at the
    // latest when the loop is idle.
    check.start(100);
    loop.exec();
    // The timer's callback reaches through scan, so it is stopped before reset() empties it.
    scanTimer.stop();
    scan.reset();
    // All threads are told to quit before the first is joined, so they wind down side by side and
    // the wait is that of the slowest, not the sum.
    for (const std::unique_ptr<UnitThread> &thread : named)
        thread->quit();
    for (const std::unique_ptr<UnitThread> &thread : named)
        thread->join();
    return 0;
}
