#pragma once

#include "base/bytes.h"
#include "base/notifier.h"
#include "link/commschannels.h"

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

private:
    TwConnectCommsChannels m_kind;
    QString m_name;
    ConnectorClose m_connectorClose;
    bool m_connected = false;
    bool m_transportOpen = true;
    MessageListener m_incoming;
    MessageListener m_outgoing;
};
