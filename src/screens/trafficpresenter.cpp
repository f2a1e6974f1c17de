/*
 * Feeds the traffic list from a recorder attached to the link. While listening, a repeating batch
 * timer calls refresh, which hands the list the ids from m_seenId up to the ring's next id that
 * pass the filter. m_seenId is the shared bookmark: pausing freezes it while recording goes on,
 * and resuming, filtering and clearing move it so that no entry is appended twice. Almost
 * everything QML shows hangs on the single changed signal, so each action ends by emitting it.
 */
#include "trafficpresenter.h"

#include "session/channelrouter.h"
#include "link/devicelink.h"
#include "screens/screencolours.h"
#include "screens/trafficcolours.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStringList>

namespace {

// The channel of each filter after "All channels".
constexpr TwNetAppAppsEnum kFilterChannels[] = {TwNetAppAppsEnum::modbus, TwNetAppAppsEnum::fwUpgrade,
                                                TwNetAppAppsEnum::bleTag, TwNetAppAppsEnum::authentication};

// An invalid alarm colour marks a counter that is no fault, such as frames in; the others take
// their colour only once they are above zero.
QVariantMap counter(const QString &label, quint64 value, const QColor &alarm)
{
    return {{QStringLiteral("label"), label},
            {QStringLiteral("value"), QString::number(value)},
            {QStringLiteral("colour"), value > 0 && alarm.isValid() ? alarm.name() : QString()}};
}

} // namespace

// m_rows keeps a reference to the recorder's ring, so m_recorder must stay declared before m_rows:
// it is then built first and destroyed last.
TrafficPresenter::TrafficPresenter(std::shared_ptr<DeviceLink> link, Scheduler &scheduler, std::size_t capacity,
                                   QObject *parent)
    : QObject(parent), m_link(std::move(link)), m_recorder(scheduler, capacity), m_rows(m_recorder.ring()),
      m_batch(scheduler)
{
}

TrafficPresenter::~TrafficPresenter()
{
    // The pending batch callback captures this, so it must not fire once destruction has begun.
    m_batch.cancel();
    m_recorder.detach();
}

QVariantList TrafficPresenter::legend()
{
    const std::pair<TrafficMark, const char *> marks[] = {{TrafficMark::badFrame, "Bad frame"},
                                                          {TrafficMark::exception, "Refused by the unit"},
                                                          {TrafficMark::resend, "Resend"},
                                                          {TrafficMark::timeout, "Time-out"}};
    QVariantList entries;
    for (const auto &[mark, label] : marks)
        entries.append(QVariantMap{{QStringLiteral("label"), QString::fromLatin1(label)},
                                   {QStringLiteral("colour"), trafficMarkColour(mark)}});
    return entries;
}

QVariantList TrafficPresenter::counters() const
{
    const TrafficCounters &c = m_link->trafficCounters();
    return {counter(QStringLiteral("Frames in"), c.framesIn, {}),
            counter(QStringLiteral("Frames out"), c.framesOut, {}),
            counter(QStringLiteral("CRC failures"), c.crcFailures, ScreenColour::red),
            counter(QStringLiteral("Resends"), c.resends, ScreenColour::orange),
            counter(QStringLiteral("Time-outs"), c.timeouts, QColor(QStringLiteral("#ff5722")))};
}

QStringList TrafficPresenter::channelFilters() const
{
    QStringList names{QStringLiteral("All channels")};
    for (TwNetAppAppsEnum channel : kFilterChannels)
        names << enumText(channel);
    return names;
}

bool TrafficPresenter::passes(const TrafficEntry &entry) const
{
    if (m_filterIndex <= 0)
        return true;
    // Index 0 means all channels and has no array element, so filter 1 reads kFilterChannels[0].
    return entry.channel == enumCode(kFilterChannels[m_filterIndex - 1]);
}

std::vector<quint64> TrafficPresenter::idsBetween(quint64 firstId, quint64 endId) const
{
    const TrafficRing &ring = m_recorder.ring();
    std::vector<quint64> ids;
    // Both ends are clamped to the ids the ring holds, because the result of find is dereferenced
    // without a check. A request for 0 to 60 on a ring that starts at 50 looks at 50 to 59.
    for (quint64 id = std::max(firstId, ring.firstId()); id < std::min(endId, ring.nextId()); ++id) {
        if (passes(*ring.find(id)))
            ids.push_back(id);
    }
    return ids;
}

void TrafficPresenter::setFilterIndex(int index)
{
    // An index equal to the array's size is valid, since "All channels" takes up index 0.
    if (index < 0 || index > int(std::size(kFilterChannels)) || index == m_filterIndex)
        return;
    m_filterIndex = index;
    // A paused list stays where it was; only the rows it had are filtered anew.
    if (!m_paused)
        m_seenId = m_recorder.ring().nextId();
    // Starting from 0 rebuilds the list from everything kept up to the bookmark. Moving the
    // bookmark first, when not paused, takes in entries since the last batch and keeps the next
    // refresh from adding them again.
    m_rows.reset(idsBetween(0, m_seenId));
    emit changed();
}

QString TrafficPresenter::pauseText() const
{
    return m_paused ? QStringLiteral("Resume") : QStringLiteral("Pause");
}

void TrafficPresenter::setShowRaw(bool show)
{
    if (show == m_showRaw)
        return;
    m_showRaw = show;
    emit changed();
}

QString TrafficPresenter::statusText() const
{
    const TrafficRing &ring = m_recorder.ring();
    QString text = QStringLiteral("%1 shown, the last %2 kept").arg(m_rows.rowCount()).arg(ring.capacity());
    if (m_paused) {
        // Entries evicted during the pause can no longer be shown and are not counted: with
        // bookmark 10, first id 50 and next id 60, the result is 10, not 50. The channel filter
        // plays no part in this number.
        const quint64 waiting = ring.nextId() - std::max(m_seenId, ring.firstId());
        text = QStringLiteral("Paused, %1 new not shown. ").arg(waiting) + text;
    }
    return text;
}

QString TrafficPresenter::emptyText() const
{
    if (m_rows.rowCount() > 0)
        return {};
    if (m_filterIndex > 0)
        return QStringLiteral("No traffic on this channel yet");
    return QStringLiteral("No traffic yet");
}

void TrafficPresenter::setListening(bool listening)
{
    // Repeated calls with the same value do nothing, so the recorder is not attached twice.
    if (listening == m_recorder.attached())
        return;
    if (listening) {
        m_recorder.attach(m_link);
        armBatch();
    } else {
        m_recorder.detach();
        m_batch.cancel();
    }
}

void TrafficPresenter::armBatch()
{
    // The timer fires once, so each step arms the next; the chain runs until setListening(false)
    // or the destructor cancels it.
    m_batch.start(kBatchMs, [this] {
        refresh();
        armBatch();
    });
}

void TrafficPresenter::refresh()
{
    if (!m_paused) {
        const quint64 previousSeen = m_seenId;
        m_seenId = m_recorder.ring().nextId();
        // Called even when no new id passes the filter, because update also drops the rows the
        // ring has evicted.
        m_rows.update(idsBetween(previousSeen, m_seenId));
    }
    emit changed();
}

void TrafficPresenter::togglePause()
{
    m_paused = !m_paused;
    // On resuming, this catches up at once from the frozen bookmark; on pausing, it only announces
    // the change.
    refresh();
}

void TrafficPresenter::clear()
{
    m_recorder.ring().clear();
    // The bookmark moves past the cleared entries even while paused, so the waiting count restarts
    // from zero.
    m_seenId = m_recorder.ring().nextId();
    m_rows.reset({});
    emit changed();
}

void TrafficPresenter::select(int row, bool extend)
{
    m_rows.select(row, extend);
    emit changed();
}

void TrafficPresenter::selectAll()
{
    m_rows.selectAll();
    emit changed();
}

QString TrafficPresenter::selectionText() const
{
    QStringList lines;
    for (const TrafficEntry *entry : m_rows.selectedEntries())
        lines << trafficLine(*entry, m_showRaw);
    return lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void TrafficPresenter::copySelection()
{
    // Only a window has a clipboard.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::clipboard()->setText(selectionText());
}
