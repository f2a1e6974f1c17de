/*
 * Opens a demo or serial link, runs a session on it and lets straight-line command code wait by
 * running a Qt event loop. open chooses the link, calls the link hook, creates the session and
 * waits for the unit's identity; the later waits go through runUntil, which polls a condition and
 * gives up on a lost link, a timeout or Ctrl+C. session() dereferences a pointer that stays null
 * until open has got past the link, so open comes first. What was identified is also kept per
 * thread, where it outlives the connection.
 */
#include "cliconnection.h"

#include "cli/console.h"
#include "cli/unitfiles.h"
#include "link/devicelink.h"
#include "link/seriallink.h"
#include "report/reportcontent.h"
#include "report/reportjob.h"
#include "session/channelrouter.h"
#include "session/demodevice.h"
#include "session/devicesession.h"
#include "session/modelcontroller.h"

#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <atomic>

namespace {

// Atomic, as connections on different threads may read it.
std::atomic<int> s_identifyMs{CliConnection::kIdentifyMs};
// One per thread, so units worked on in parallel do not overwrite each other's identity.
thread_local std::optional<IdentifiedUnit> t_identified;

} // namespace

void CliConnection::setIdentifyTimeoutMs(int ms)
{
    s_identifyMs.store(ms);
}

int CliConnection::identifyTimeoutMs()
{
    return s_identifyMs.load();
}

std::optional<IdentifiedUnit> identifiedOnThisThread()
{
    return t_identified;
}

CliConnection::CliConnection() = default;

CliConnection::~CliConnection()
{
    // There is no session when open failed at the link or was never called. Disconnecting here, in
    // the destructor's body, happens while the link, the state and the scheduler the session was
    // built on still exist.
    if (m_session)
        m_session->disconnect();
}

std::optional<CliError> CliConnection::open(const QString &target, bool demo)
{
    m_target = target;
    m_demo = demo;
    if (demo) {
        const auto &models = DemoDevice::kModels;
        // The match is exact, including upper and lower case, so "coaxer" does not find "Coaxer".
        if (std::find(std::begin(models), std::end(models), target) == std::end(models)) {
            QStringList names;
            for (const char *model : models)
                names << QLatin1Char('"') + QString::fromUtf8(model) + QLatin1Char('"');
            return CliError{CliExit::usage, QStringLiteral("no demo model \"%1\"; the models are %2")
                                                .arg(target, names.join(QStringLiteral(", ")))};
        }
        m_link = std::make_shared<DeviceLink>(TwConnectCommsChannels::demo, target, [] { return true; });
        // lost() takes a link that is not marked connected for a fallen one, so the mark is set
        // before the session starts and the first wait runs.
        m_link->setConnected(true);
    } else if (auto error = openSerial(target)) {
        return error;
    }
    if (m_linkOpened)
        m_linkOpened(m_link);
    m_session = std::make_unique<DeviceSession>(m_link, m_state, m_scheduler);
    return waitForIdentity();
}

std::optional<CliError> CliConnection::openSerial(const QString &port)
{
    m_serial = std::make_unique<SerialLink>(qEnvironmentVariable("LIBSERIALPORT_PATH"));
    if (!m_serial->libraryLoaded())
        return CliError{CliExit::noAnswer, QStringLiteral("the serial port library could not be loaded")};
    const auto names = m_serial->listPortNames();
    if (std::find(names.begin(), names.end(), port) == names.end())
        return CliError{CliExit::usage,
                        QStringLiteral("there is no serial port \"%1\" (\"tarnwell-cli ports\" lists them)").arg(port)};
    bool opened = false;
    // The result is looked at as soon as open returns, so only a callback made during the call
    // counts.
    m_serial->open(port, [&opened](bool ok) { opened = ok; });
    if (!opened || !m_serial->currentLink())
        return CliError{CliExit::noAnswer, QStringLiteral("the serial port \"%1\" could not be opened").arg(port)};
    m_link = m_serial->currentLink();
    return std::nullopt;
}

std::optional<CliError> CliConnection::waitForIdentity()
{
    // Cleared before the wait, so that a unit that fails to identify does not leave an earlier
    // unit's identity on this thread.
    t_identified.reset();
    if (m_demo) {
        const WaitLine waiting(QStringLiteral("starting the demo unit \"%1\"...").arg(m_target));
        runUntil([this] { return m_state.unit.identity.serialNumber.has_value(); });
    } else {
        const int timeoutMs = s_identifyMs.load();
        // Dividing by 1000.0 keeps fractions: 15000 ms is shown as 15 s and 2500 ms as 2.5 s.
        const WaitLine waiting(QStringLiteral("waiting for the unit on \"%1\" to answer (up to %2 s)...")
                                   .arg(m_target)
                                   .arg(timeoutMs / 1000.0));
        // Ready means that nothing is being identified any more, which is also so when the
        // controller is gone. It does not yet mean success; the checks below tell the cases apart.
        const bool finished = runUntil(
            [this] { return !m_session->controller() || !m_session->controller()->identifying(); }, timeoutMs);
        // The order of these checks matters, because a lost link also makes finished false. Lost
        // without a single frame received means no unit is there, lost after some frames means the
        // connection fell, and only then is the timeout considered.
        if (lost() && m_link->trafficCounters().framesIn == 0) {
            // Ended by the session as every connection ends whose unit stays silent.
            return CliError{CliExit::noAnswer,
                            QStringLiteral("no answer from a unit on \"%1\": nothing came for %2 s")
                                .arg(m_target)
                                .arg(ChannelRouter::kSilenceMs / 1000),
                            QStringLiteral("no unit")};
        }
        if (lost())
            return lostError();
        // Identification can also end in time without a part number, which is reported like a
        // timeout.
        if (!finished || !m_state.unit.identity.partNumber)
            return CliError{
                CliExit::noAnswer,
                QStringLiteral("no answer from a unit on \"%1\" within %2 s").arg(m_target).arg(timeoutMs / 1000.0),
                QStringLiteral("no unit")};
    }
    const DeviceIdentity &id = m_state.unit.identity;
    t_identified = IdentifiedUnit{enumName(m_state.family), id.serialNumber.value_or(QString()),
                                  id.deviceName.value_or(QString())};
    return std::nullopt;
}

void CliConnection::waitForDemoReadings()
{
    // Returning here also keeps the waiting line from being shown when the readings are already
    // there.
    if (!m_demo || demoReadingsPresent(m_state))
        return;
    const WaitLine waiting(QStringLiteral("waiting for the demo unit's first readings..."));
    runUntil([this] { return demoReadingsPresent(m_state); }, ReportJob::kDemoWaitMs);
}

QString CliConnection::filePath(const QString &pattern) const
{
    const DeviceIdentity &id = m_state.unit.identity;
    // A serial number or name the unit did not give goes into the pattern as an empty string.
    return fillFilePattern(pattern, {m_target, id.serialNumber.value_or(QString()), id.deviceName.value_or(QString())});
}

bool CliConnection::lost() const
{
    // False while there is no link yet, so a connection that was never opened does not count as
    // lost.
    return m_link && !m_link->isConnected();
}

CliError CliConnection::lostError() const
{
    return CliError{CliExit::noAnswer, QStringLiteral("the connection to \"%1\" was lost").arg(m_target),
                    QStringLiteral("connection lost")};
}

// Ctrl+C while several units are worked on: a wait whose command does not watch Ctrl+C itself
// gives up, so that every unit's command ends (the ones that watch it end in their own way).
static bool stopAsked()
{
    return ctrlCPressed() && !ctrlCWatchedOnThisThread();
}

bool CliConnection::runUntil(const std::function<bool()> &ready, int timeoutMs)
{
    // A condition that already holds returns true without running the event loop, even on a lost
    // link; after the loop, a lost link makes the result false.
    if (ready())
        return true;
    if (stopAsked())
        return false;
    QEventLoop loop;
    QTimer check;
    // The condition is polled, not signalled: a change is noticed within about 20 ms, and a full
    // default wait of 20000 ms makes about 1000 checks. ready must therefore be cheap and bear
    // being called repeatedly.
    check.setInterval(20);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (ready() || lost() || stopAsked())
            loop.quit();
    });
    // With the loop as receiver, the timeout is dropped when the loop is destroyed first, so an
    // early return leaves no timer aimed at a dead object.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    check.start();
    loop.exec();
    // The loop ends alike for ready, lost, Ctrl+C and timeout, so the condition is asked once
    // more. One that came true just at the timeout still counts.
    return ready() && !lost();
}

std::optional<TwModelControllerError> CliConnection::run(
    const std::function<void(std::function<void(TwModelControllerError)>)> &operation)
{
    // Shared, so a result that comes after the wait has given up lands nowhere harmful.
    auto result = std::make_shared<std::optional<TwModelControllerError>>();
    operation([result](TwModelControllerError error) { *result = error; });
    if (!runUntil([&result] { return result->has_value(); }))
        return std::nullopt;
    return *result;
}
