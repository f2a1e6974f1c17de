#pragma once

#include "base/bytes.h"
#include "base/notifier.h"
#include "link/commschannels.h"
#include "link/traffictap.h"

#include <QString>
#include <functional>

// One open connection to a unit, whatever carries it: a two-ended pipe of channel messages
// plus a connected flag. The session writes outgoing messages and listens for incoming ones;
// the transport reads the outgoing ones and pushes what it receives.
class DeviceLink : public Notifier
{
    Q_OBJECT
public:
    using MessageListener = std::function<void(const Bytes &)>;
    // What the connector does on close after the common steps; yields the close result.
    using ConnectorClose = std::function<bool()>;

    DeviceLink(TwConnectCommsChannels kind, QString name, ConnectorClose connectorClose);

    TwConnectCommsChannels kind() const { return m_kind; }
    const QString &name() const { return m_name; }
    bool isConnected() const { return m_connected; }
    void setConnected(bool connected);

    // Session end.
    void send(const Bytes &message);
    void setIncomingListener(MessageListener listener) { m_incoming = std::move(listener); }

    // Transport end.
    void setOutgoingListener(MessageListener listener) { m_outgoing = std::move(listener); }
    void pushIncoming(const Bytes &message);

    // Closes the transport end (the incoming stream ends), clears connected and notifies,
    // then runs the connector's own close. Safe to run more than once.
    bool close();

    // Traffic observation: the transport and the channel users report here; counting is
    // always on, the tap only sees anything while one is attached (nullptr detaches).
    void setTrafficTap(TrafficTap *tap) { m_tap = tap; }
    TrafficTap *trafficTap() const { return m_tap; }
    const TrafficCounters &trafficCounters() const { return m_counters; }
    void noteFrame(TrafficDirection direction, std::span<const std::uint8_t> packet, bool crcFailure = false);
    void noteEvent(TrafficEvent event, int channelCode, std::span<const std::uint8_t> message);

private:
    TwConnectCommsChannels m_kind;
    QString m_name;
    ConnectorClose m_connectorClose;
    bool m_connected = false;
    bool m_transportOpen = true;
    MessageListener m_incoming;
    MessageListener m_outgoing;
    TrafficCounters m_counters;
    TrafficTap *m_tap = nullptr;
};
