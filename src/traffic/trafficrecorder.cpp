/*
 * Sits as the tap on one link, has the decoder turn each packet or event into an entry, stamps it,
 * files it in the ring and passes the kept copy to the listener.
 */
#include "trafficrecorder.h"

#include "link/devicelink.h"

TrafficRecorder::TrafficRecorder(Scheduler &clock, std::size_t capacity)
    : m_clock(clock), m_startMs(clock.nowMs()), m_ring(capacity)
{
}

TrafficRecorder::~TrafficRecorder()
{
    detach();
}

void TrafficRecorder::attach(std::shared_ptr<DeviceLink> link)
{
    detach();
    m_link = std::move(link);
    if (m_link)
        m_link->setTrafficTap(this);
}

void TrafficRecorder::detach()
{
    // Another tap may have taken this one's place since; that one stays.
    if (m_link && m_link->trafficTap() == this)
        m_link->setTrafficTap(nullptr);
    m_link.reset();
}

void TrafficRecorder::frame(TrafficDirection direction, std::span<const std::uint8_t> packet)
{
    record(m_decoder.decodeFrame(direction, packet));
}

void TrafficRecorder::event(TrafficEvent event, int channelCode, std::span<const std::uint8_t> message)
{
    record(m_decoder.decodeEvent(event, channelCode, message));
}

void TrafficRecorder::record(TrafficEntry entry)
{
    entry.timeMs = m_clock.nowMs() - m_startMs;
    const quint64 id = m_ring.push(std::move(entry));
    if (m_listener) {
        // A ring of capacity 0 keeps nothing, so the listener hears nothing.
        if (const TrafficEntry *kept = m_ring.find(id))
            m_listener(*kept);
    }
}
