#pragma once

#include "base/scheduler.h"
#include "screens/trafficlistmodel.h"
#include "traffic/trafficrecorder.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <QtQmlIntegration>

class DeviceLink;

// The traffic view of a serial connection: the live list of decoded frames and events, the
// counters since the connection opened, pause, clear, a channel filter and copy. It records
// only while the view listens (the page is open); the list takes the new entries in batches,
// kBatchMs apart, so a busy line does not slow the window.
class TrafficPresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the workspace route")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(TrafficListModel *rows READ rows CONSTANT)
    Q_PROPERTY(QVariantList counters READ counters NOTIFY changed) // [{label, value, colour}]
    // What each colour of a marked row means: [{label, colour}]
    Q_PROPERTY(QVariantList legend READ legend CONSTANT)
    Q_PROPERTY(QStringList channelFilters READ channelFilters CONSTANT)
    Q_PROPERTY(int filterIndex READ filterIndex WRITE setFilterIndex NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    Q_PROPERTY(QString pauseText READ pauseText NOTIFY changed)
    Q_PROPERTY(bool showRaw READ showRaw WRITE setShowRaw NOTIFY changed)
    Q_PROPERTY(bool canCopy READ canCopy NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
public:
    static constexpr int kBatchMs = 250;

    TrafficPresenter(std::shared_ptr<DeviceLink> link, Scheduler &scheduler,
                     std::size_t capacity = TrafficRing::kDefaultCapacity, QObject *parent = nullptr);
    ~TrafficPresenter() override;

    QString title() const { return QStringLiteral("Traffic"); }
    TrafficListModel *rows() { return &m_rows; }
    QVariantList counters() const;
    static QVariantList legend();
    QStringList channelFilters() const;
    int filterIndex() const { return m_filterIndex; }
    void setFilterIndex(int index);
    bool paused() const { return m_paused; }
    QString pauseText() const;
    bool showRaw() const { return m_showRaw; }
    void setShowRaw(bool show);
    bool canCopy() const { return m_rows.hasSelection(); }
    QString statusText() const;
    QString emptyText() const;

    // The page is open (attach to the link) or closed (detach: the link does no work for it).
    Q_INVOKABLE void setListening(bool listening);
    bool listening() const { return m_recorder.attached(); }
    Q_INVOKABLE void togglePause();
    // Empties the list; the counters go on counting since the connection opened.
    Q_INVOKABLE void clear();
    Q_INVOKABLE void select(int row, bool extend);
    Q_INVOKABLE void selectAll();
    // Puts the selection on the clipboard as text, one line per row (and its bytes when shown).
    Q_INVOKABLE void copySelection();
    QString selectionText() const;

    // The batch step: the list takes what came since the last one; the counters are read again.
    void refresh();

signals:
    void changed();

private:
    bool passes(const TrafficEntry &entry) const;
    // The kept entries with firstId <= id < endId that pass the filter.
    std::vector<quint64> idsBetween(quint64 firstId, quint64 endId) const;
    void armBatch();

    std::shared_ptr<DeviceLink> m_link;
    TrafficRecorder m_recorder;
    TrafficListModel m_rows;
    OneShotTimer m_batch;
    quint64 m_seenId = 1; // the next entry the list has not looked at
    int m_filterIndex = 0;
    bool m_paused = false;
    bool m_showRaw = false;
};
