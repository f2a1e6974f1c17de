/*
 * Carries channel messages between a session and a transport through a listener at each end, and
 * counts the traffic reported to it. A message passes only while the transport end is open and the
 * receiving side has set a listener; otherwise it is dropped without a result. Nothing here
 * reopens the transport end after a close.
 */
#include "devicelink.h"

DeviceLink::DeviceLink(TwConnectCommsChannels kind, QString name, ConnectorClose connectorClose)
    : m_kind(kind), m_name(std::move(name)), m_connectorClose(std::move(connectorClose))
{
}

void DeviceLink::setConnected(bool connected)
{
    m_connected = connected;
    notify();
}

void DeviceLink::send(const Bytes &message)
{
    if (m_transportOpen && m_outgoing)
        m_outgoing(message);
}

void DeviceLink::pushIncoming(const Bytes &message)
{
    if (m_transportOpen && m_incoming)
        m_incoming(message);
}

bool DeviceLink::close()
{
    // Cleared before notify(), so a message sent or pushed by an observer reaches no listener.
    m_transportOpen = false;
    m_outgoing = nullptr;
    m_connected = false;
    notify();
    return m_connectorClose ? m_connectorClose() : true;
}

void DeviceLink::noteFrame(TrafficDirection direction, std::span<const std::uint8_t> packet, bool crcFailure)
{
    if (direction == TrafficDirection::in)
        ++m_counters.framesIn;
    else
        ++m_counters.framesOut;
    if (crcFailure)
        ++m_counters.crcFailures;
    if (m_tap)
        m_tap->frame(direction, packet);
}

void DeviceLink::noteEvent(TrafficEvent event, int channelCode, std::span<const std::uint8_t> message)
{
    if (event == TrafficEvent::resend)
        ++m_counters.resends;
    else
        ++m_counters.timeouts;
    if (m_tap)
        m_tap->event(event, channelCode, message);
}
