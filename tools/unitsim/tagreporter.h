#pragma once

// The tags the simulated unit's BLE module hears. Once subscribed it confirms and, on every
// second of the unit's clock, reports a changing scene: tags of every kind arrive, dwell with
// drifting RSSI and depart, on a repeating 30-second cycle. It stops on unsubscribe and can be
// told to send malformed reports.

#include "unitbytes.h"

#include <QRandomGenerator>
#include <span>
#include <vector>

class TagReporter
{
public:
    static constexpr int kCycleSeconds = 30;

    explicit TagReporter(quint32 seed);

    // One bleTag message from the tool (without the channel byte) -> the replies (each again
    // without the channel byte). A well-formed subscription request is confirmed; anything
    // else is recorded and not answered.
    std::vector<Bytes> handleMessage(std::span<const std::uint8_t> data);
    // Moves the module's clock on; returns the reports due, when subscribed.
    std::vector<Bytes> tick(double seconds);

    bool subscribed() const { return m_subscribed; }
    // Every bleTag message received, in arrival order (the data after the channel byte).
    const std::vector<Bytes> &received() const { return m_received; }
    // The opcodes of the well-formed subscription requests: 1 subscribe, 0 unsubscribe.
    std::vector<int> subscriptionOpcodes() const;
    int reportsSent() const { return m_reportsSent; }

    // The next count reports are preceded by one malformed report each (cut-short entries,
    // unknown codes, a lone byte), which the tool must drop.
    void queueMalformedReports(int count) { m_malformedPending += count; }
    int pendingMalformedReports() const { return m_malformedPending; }
    void clearRecord();

private:
    std::vector<Bytes> reportsAt(int second);
    Bytes malformedReport();

    QRandomGenerator m_random;
    bool m_subscribed = false;
    double m_clock = 0.0; // seconds since the subscription
    int m_nextSecond = 1;
    std::vector<int> m_rssiDrift; // per scene tag, dB from its base RSSI
    std::vector<Bytes> m_received;
    int m_reportsSent = 0;
    int m_malformedPending = 0;
    int m_malformedSent = 0;
};
