#pragma once

// One unit of tarnwell-cli serve, on a thread of its own with its own event loop: it keeps a
// connection to the unit on its port (or a demo unit), polls the blocks of the chosen screen
// and the alarms as the window would, publishes the unit's series to the board after every
// change, and opens the connection again when it ends (unit unplugged, restarted, silent),
// waiting longer after each failed try up to kMaxRetryMs.

#include "base/qtscheduler.h"
#include "session/modelcontroller.h"

#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>

class DeviceLink;
class DeviceSession;
class DeviceState;
class SerialLink;
class UnitBoard;

struct ServedPort
{
    QString port; // the port's name, or the demo model's
    bool demo = false;
    int screen = 0; // the screen whose blocks are polled (with the alarms)
    // A port of --all-ports that no description named: tried once, and kept only if a unit
    // answers there; otherwise its thread ends, and nothing more is sent to the port.
    bool triedOnce = false;
};

class ServedUnit : public QObject
{
    Q_OBJECT
public:
    static constexpr int kFirstRetryMs = 1000;
    static constexpr int kMaxRetryMs = 5000;

    ServedUnit(ServedPort port, UnitBoard &board);
    ~ServedUnit() override;

    void start();

private:
    void connectNow();
    void onStateChanged();
    void onIdentified();
    void onLinkChanged();
    // Ends the connection, then tries again later (or, for a port that never had a unit and
    // is tried once, ends the thread).
    void endConnection();
    void pollForUnit();
    void publish();
    int polledScreen() const;

    ServedPort m_config;
    UnitBoard &m_board;
    std::optional<std::size_t> m_slot;
    QtScheduler m_scheduler;
    std::unique_ptr<SerialLink> m_serial;
    std::unique_ptr<DeviceState> m_state;
    std::shared_ptr<DeviceLink> m_link;
    std::unique_ptr<DeviceSession> m_session;
    QTimer m_retry;
    QTimer m_identifyDeadline;
    bool m_identified = false; // on this connection
    bool m_everIdentified = false;
    bool m_ending = false;
    bool m_restricted = false;
    int m_retryMs = kFirstRetryMs;
    QString m_serialNumber; // of the unit last identified here
    quint64 m_reconnects = 0;
    quint64 m_unansweredBefore = 0; // on connections that have ended
};

// One unit's life on the thread that calls it: the unit is served until the thread's event loop
// is told to quit (UnitThread::quit()), or, for a port tried once, until no unit answered there.
void serveUnitOnThisThread(const ServedPort &port, UnitBoard &board);
