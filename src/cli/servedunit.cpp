/*
 * Keeps one unit connected and publishes its readings, as a cycle driven by the event loop of the
 * thread it lives on. connectNow() opens the link and a session that fills m_state; the record's
 * changes lead to onStateChanged(), which first waits for identification and afterwards publishes.
 * Failures, silence and a changed unit all go through endConnection(), which tears down on a later
 * turn of the loop and arms the retry timer that leads back to connectNow(). Only the board is
 * shared with other threads.
 */
#include "servedunit.h"

#include "cli/cliconnection.h"
#include "cli/cliexit.h"
#include "cli/unitboard.h"
#include "link/devicelink.h"
#include "link/seriallink.h"
#include "metrics/unitmetrics.h"
#include "model/devicestate.h"
#include "model/screenindex.h"
#include "model/visiblescreens.h"
#include "session/devicesession.h"
#include "session/screenpolls.h"

#include <QEventLoop>
#include <QThread>
#include <algorithm>

// m_state is made here already because start() publishes, and so reads it, before the first
// connection. A port tried once gets no slot yet, which makes publish() do nothing until a unit
// has identified.
ServedUnit::ServedUnit(ServedPort port, UnitBoard &board)
    : m_config(std::move(port)), m_board(board), m_state(std::make_unique<DeviceState>())
{
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &ServedUnit::connectNow);
    m_identifyDeadline.setSingleShot(true);
    connect(&m_identifyDeadline, &QTimer::timeout, this, [this] {
        if (!m_identified)
            endConnection();
    });
    // A named port is listed from the start, with tarnwell_up 0 until its unit answers.
    if (!m_config.triedOnce)
        m_slot = m_board.add(m_config.port);
}

// The session is disconnected while the link and the record it was built on still exist.
ServedUnit::~ServedUnit()
{
    if (m_session)
        m_session->disconnect();
}

void ServedUnit::start()
{
    publish();
    connectNow();
}

// Begins a try with a fresh record, so no reading of an earlier unit is published as this one's.
// On a retry, endConnection() has already dropped the old session that referred to the previous
// record. Clearing m_ending lets this try be ended in turn.
void ServedUnit::connectNow()
{
    m_identified = false;
    m_ending = false;
    m_state = std::make_unique<DeviceState>();
    if (m_config.demo) {
        m_link = std::make_shared<DeviceLink>(TwConnectCommsChannels::demo, m_config.port, [] { return true; });
        m_link->setConnected(true);
    } else {
        m_serial = std::make_unique<SerialLink>(qEnvironmentVariable("LIBSERIALPORT_PATH"));
        const auto names = m_serial->listPortNames();
        bool opened = false;
        // The name is looked up among the listed ports first, so an unplugged port counts as a
        // failed try without being opened.
        if (std::find(names.begin(), names.end(), m_config.port) != names.end())
            m_serial->open(m_config.port, [&opened](bool ok) { opened = ok; });
        if (!opened || !m_serial->currentLink()) {
            m_serial.reset();
            endConnection();
            return;
        }
        m_link = m_serial->currentLink();
    }
    connect(m_link.get(), &Notifier::changed, this, &ServedUnit::onLinkChanged);
    connect(m_state.get(), &Notifier::changed, this, &ServedUnit::onStateChanged);
    m_session = std::make_unique<DeviceSession>(m_link, *m_state, m_scheduler);
    m_identifyDeadline.start(CliConnection::kIdentifyMs);
}

// Both showScreen() and publish() take the screen from here, so the blocks reported as polled are
// those of the screen the session was told to show.
int ServedUnit::polledScreen() const
{
    return m_restricted ? TabIndex::maintenance : m_config.screen;
}

namespace {

// The unit offers only the screens that stay safe (firmware too old, an mx2 not on line power).
bool restrictedMode(const DeviceState &state)
{
    // An empty list counts as unrestricted; only a list that starts with another screen than the
    // overview is restricted.
    const std::vector<int> tabs = visibleTabs(state);
    return !tabs.empty() && tabs.front() != TabIndex::overview;
}

} // namespace

void ServedUnit::onStateChanged()
{
    // Drops changes that arrive while the session is being constructed, or between the end of a
    // connection and its teardown.
    if (m_ending || !m_session)
        return;
    const DeviceState &state = *m_state;
    if (!m_identified) {
        ModelController *controller = m_session->controller();
        // With a controller, identification is over when the controller says so; without one, a
        // serial number has to have arrived. Being over is not success: a part number is needed as
        // well.
        const bool done = controller ? !controller->identifying() : state.unit.identity.serialNumber.has_value();
        if (!done)
            return;
        if (state.unit.identity.partNumber)
            onIdentified();
        else
            endConnection(); // answered, but not as a unit does
        return;
    }
    // Another unit on the same port, or a unit whose power source changed: the window ends such
    // a connection, and so does serve, to start afresh.
    if (state.unit.identity.serialNumber.value_or(QString()) != m_serialNumber
        || restrictedMode(state) != m_restricted) {
        endConnection();
        return;
    }
    publish();
}

void ServedUnit::onIdentified()
{
    const DeviceState &state = *m_state;
    m_identified = true;
    m_identifyDeadline.stop();
    // The next lost connection is retried after the shortest wait again, whatever the earlier
    // failures had raised it to.
    m_retryMs = kFirstRetryMs;
    // The first identification is not a reconnect: a unit identified three times has m_reconnects
    // at 2.
    if (m_everIdentified)
        ++m_reconnects;
    m_everIdentified = true;
    m_serialNumber = state.unit.identity.serialNumber.value_or(QString());
    if (!m_slot)
        m_slot = m_board.add(m_config.port);
    // Set before showScreen(), because polledScreen() depends on it.
    m_restricted = restrictedMode(state);
    m_session->showScreen(polledScreen());
    // Said once the unit's series are there to scrape.
    publish();
    printLine(QStringLiteral("%1: unit %2 (%3) answers%4")
                  .arg(m_config.port, m_serialNumber, enumName(state.family),
                       m_restricted ? QStringLiteral("; it offers only the screens that stay safe, so its identity, "
                                                     "tarnwell_up and alarms alone are served")
                                    : QString()));
}

void ServedUnit::onLinkChanged()
{
    if (m_link && !m_link->isConnected() && !m_ending)
        endConnection();
}

// Runs in two stages: the unit is marked and published as down at once, then the session is
// dropped and the retry armed from the event loop. Several notifications may report the same
// ending; m_ending lets only the first through, so timeouts are added and the retry is scheduled
// once.
void ServedUnit::endConnection()
{
    if (m_ending)
        return;
    m_ending = true;
    m_identifyDeadline.stop();
    const bool wasUp = m_identified;
    m_identified = false;
    publish();
    // Not from inside the link's or the record's own notification: the session goes once it
    // has returned.
    QTimer::singleShot(0, this, [this, wasUp] {
        // The link's count is added before the link goes, so the published total does not drop:
        // with 3 from before and 2 on this link, publish() gives 3 + 2, and after the reset 5 + 0.
        if (m_link)
            m_unansweredBefore += m_link->trafficCounters().timeouts;
        if (m_session)
            m_session->disconnect();
        m_session.reset();
        m_link.reset();
        m_serial.reset();
        publish();
        // Quitting ends the loop in serveUnitOnThisThread and with it the thread, which PortScan
        // then finds finished. A port that has ever had a unit is retried instead.
        if (m_config.triedOnce && !m_everIdentified) {
            QThread::currentThread()->quit();
            return;
        }
        if (wasUp)
            printLine(
                QStringLiteral("%1: the connection to unit %2 ended; trying again").arg(m_config.port, m_serialNumber));
        // Failed tries in a row wait 1000, 2000, 4000, then 5000 ms each, since doubling 4000 is
        // capped at kMaxRetryMs.
        m_retry.start(m_retryMs);
        m_retryMs = std::min(m_retryMs * 2, kMaxRetryMs);
    });
}

void ServedUnit::publish()
{
    if (!m_slot)
        return;
    UnitScrape scrape;
    scrape.port = m_config.port;
    // Taken from the member, not from m_state, so a unit that is down keeps its serial number
    // after connectNow() has replaced the record.
    scrape.serial = m_serialNumber;
    scrape.up = m_identified && m_link && m_link->isConnected();
    scrape.restricted = m_restricted;
    const std::span<const PolledBlock> blocks = screenPolls(polledScreen());
    scrape.polled.assign(blocks.begin(), blocks.end());
    scrape.reconnects = m_reconnects;
    scrape.unanswered = m_unansweredBefore + (m_link ? m_link->trafficCounters().timeouts : 0);
    UnitSnapshot snapshot;
    snapshot.port = m_config.port;
    snapshot.serial = m_serialNumber;
    snapshot.name = m_state->unit.identity.deviceName.value_or(QString());
    snapshot.family = m_state->family == TwProductFamilyEnum::unknown ? QString() : enumName(m_state->family);
    snapshot.up = scrape.up;
    snapshot.families = unitMetrics(*m_state, scrape);
    m_board.publish(*m_slot, std::move(snapshot));
}

void serveUnitOnThisThread(const ServedPort &port, UnitBoard &board)
{
    // Built on the calling thread so that its timers and notifications run on that thread's loop;
    // when the loop ends, the destructor disconnects the session there too.
    ServedUnit unit(port, board);
    unit.start();
    QEventLoop loop;
    loop.exec();
}
