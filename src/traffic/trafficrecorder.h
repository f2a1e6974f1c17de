#pragma once

#include "base/scheduler.h"
#include "link/traffictap.h"
#include "traffic/trafficdecoder.h"
#include "traffic/trafficring.h"

#include <functional>
#include <memory>

class DeviceLink;

// Listens to one link while attached: decodes every frame and event into the ring, with its
// time since the recorder was made. Detached, the link does no work for it at all.
// The link must outlive the attachment: detach (or destroy the recorder) first.
class TrafficRecorder : public TrafficTap
{
public:
    using EntryListener = std::function<void(const TrafficEntry &)>;

    TrafficRecorder(Scheduler &clock, std::size_t capacity = TrafficRing::kDefaultCapacity);
    ~TrafficRecorder() override;
    TrafficRecorder(const TrafficRecorder &) = delete;
    TrafficRecorder &operator=(const TrafficRecorder &) = delete;

    void attach(std::shared_ptr<DeviceLink> link);
    void detach();
    bool attached() const { return m_link != nullptr; }

    // Called with each new entry as it is recorded (the command line prints it).
    void setEntryListener(EntryListener listener) { m_listener = std::move(listener); }

    TrafficRing &ring() { return m_ring; }
    const TrafficRing &ring() const { return m_ring; }

    void frame(TrafficDirection direction, std::span<const std::uint8_t> packet) override;
    void event(TrafficEvent event, int channelCode, std::span<const std::uint8_t> message) override;

private:
    void record(TrafficEntry entry);

    Scheduler &m_clock;
    qint64 m_startMs;
    TrafficDecoder m_decoder;
    TrafficRing m_ring;
    std::shared_ptr<DeviceLink> m_link;
    EntryListener m_listener;
};
