/*
 * Plays a fixed scene of tags as a stream of reports, driven by subscription and by the clock. A
 * valid subscribe rewinds the clock and the drift; tick then turns elapsed time into whole
 * seconds, and reportsAt writes a report for each tag present in that second. The drift list is
 * matched to the scene by index, so the two must keep the same size and order. The random
 * generator is not reseeded on subscribing, so equal reports need the same seed and the same
 * history of calls.
 */
#include "tagreporter.h"

#include "tagreportwriter.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kSubscriptionRequest = 1;
constexpr std::uint8_t kSubscriptionConfirmation = 2;
constexpr std::uint8_t kSubscribe = 1;
constexpr std::uint8_t kUnsubscribe = 0;
// Bounds the drift on both sides: a tag with base -65 stays between -73 and -57.
constexpr int kMaxDrift = 8;

// One tag of the scene: what it sends, and the seconds of the cycle at which it arrives and
// departs (reported as dwelling in between).
struct SceneTag
{
    HeardTag report;
    int arrives;
    int departs;
};

HeardTag tag(std::optional<TagKind> kind, Bytes mac, int rssi)
{
    HeardTag r;
    r.kind = kind;
    r.mac = std::move(mac);
    r.averageRssi = rssi;
    return r;
}

std::vector<SceneTag> makeScene()
{
    using T = TagKind;
    HeardTag ibeacon = tag(T::ibeacon, {0xC4, 0x7C, 0x8D, 0x6A, 0x3F, 0x01}, -65);
    ibeacon.proximityUuid = {0xF7, 0x82, 0x6D, 0xA6, 0x4F, 0xA2, 0x4E, 0x98,
                             0x80, 0x24, 0xBC, 0x5B, 0x71, 0xE0, 0x89, 0x3E};
    ibeacon.major = 10;
    ibeacon.minor = 7;
    ibeacon.factoryRssi1m = -59;

    const Bytes eddystoneMac{0xE2, 0x15, 0x0A, 0x11, 0x42, 0x9B};
    HeardTag uid = tag(T::eddystoneUid, eddystoneMac, -61);
    uid.namespaceUuid = {0xED, 0xD1, 0xEB, 0xEA, 0xC0, 0x4E, 0x5D, 0xEF, 0xA0, 0x17};
    uid.instanceUuid = {0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10};
    uid.factoryRssi0m = -20;

    // Shares its MAC with the UID entry, so only the kind tells their reports apart.
    HeardTag tlm = tag(T::eddystoneTlm, eddystoneMac, -62);
    tlm.batteryVolts = 2.95;
    tlm.temperature = 23.25;
    tlm.advCount = 48210;
    tlm.uptimeSeconds = 86400.0;

    HeardTag forklift = tag(T::varerTag, {0xD0, 0x4B, 0x1C, 0x72, 0x05, 0xE3}, -72);
    forklift.name = "Forklift 7";
    HeardTag lamp = tag(T::varerLamp, {0xD0, 0x4B, 0x1C, 0x72, 0x05, 0x10}, -55);
    lamp.name = "Lamp B2-14";
    // Without a kind, its reports carry no tag type entry.
    HeardTag other = tag(std::nullopt, {0x5A, 0x33, 0x90, 0x01, 0x7E, 0xC2}, -80);

    // Each departure lies below kCycleSeconds, so a tag departs before its next arrival; seconds
    // 29 and 0 of the cycle have no tags at all.
    return {{ibeacon, 1, 20}, {uid, 2, 26}, {tlm, 3, 26}, {forklift, 4, 14}, {lamp, 5, 28}, {other, 7, 17}};
}

const std::vector<SceneTag> &scene()
{
    static const std::vector<SceneTag> tags = makeScene();
    return tags;
}

} // namespace

TagReporter::TagReporter(quint32 seed) : m_random(seed), m_rssiDrift(scene().size(), 0) {}

std::vector<Bytes> TagReporter::handleMessage(std::span<const std::uint8_t> data)
{
    m_received.emplace_back(data.begin(), data.end());
    if (data.size() != 2 || data[0] != kSubscriptionRequest || (data[1] != kSubscribe && data[1] != kUnsubscribe))
        return {};
    m_subscribed = data[1] == kSubscribe;
    if (m_subscribed) {
        // Every subscription starts the scene afresh, so tags arrive within seconds.
        m_clock = 0.0;
        // The iBeacon's arrival is at second 1, so the first whole second already brings a report.
        m_nextSecond = 1;
        std::fill(m_rssiDrift.begin(), m_rssiDrift.end(), 0);
    }
    return {Bytes{kSubscriptionConfirmation, data[1]}};
}

std::vector<Bytes> TagReporter::tick(double seconds)
{
    if (!m_subscribed)
        return {};
    m_clock += seconds;
    std::vector<Bytes> out;
    // Catches up on every second passed and keeps the remainder: from 0, tick(2.5) reports seconds
    // 1 and 2, and a further 0.5 brings second 3.
    while (m_clock >= m_nextSecond) {
        for (Bytes &report : reportsAt(m_nextSecond)) {
            // A malformed report goes out only ahead of a real one, so those queued wait while the
            // scene is empty.
            if (m_malformedPending > 0) {
                --m_malformedPending;
                out.push_back(malformedReport());
            }
            out.push_back(std::move(report));
        }
        ++m_nextSecond;
    }
    // Malformed reports count as sent too.
    m_reportsSent += int(out.size());
    return out;
}

std::vector<Bytes> TagReporter::reportsAt(int second)
{
    // Only the place in the cycle wraps: second 31 gives 1, and the iBeacon arrives again.
    const int s = second % kCycleSeconds;
    std::vector<Bytes> out;
    for (std::size_t i = 0; i < scene().size(); ++i) {
        const SceneTag &t = scene()[i];
        if (s < t.arrives || s > t.departs)
            continue;
        // A copy, so drift and counters are added to the untouched base values each time.
        HeardTag r = t.report;
        if (s == t.arrives) {
            r.event = TagEvent::arrival;
            m_rssiDrift[i] = 0;
        } else {
            r.event = s == t.departs ? TagEvent::departure : TagEvent::dwell;
            // bounded(5) gives 0 to 4, so a step is -2 to 2; a drift of 7 stepping by 2 is held at
            // 8.
            m_rssiDrift[i] = std::clamp(m_rssiDrift[i] + int(m_random.bounded(5)) - 2, -kMaxDrift, kMaxDrift);
        }
        *r.averageRssi += m_rssiDrift[i];
        // Uses second rather than s, so the count keeps rising across cycles: 48240 at second 3,
        // 48540 at second 33.
        if (r.advCount)
            *r.advCount += second * 10; // ten advertisements a second
        if (r.uptimeSeconds)
            *r.uptimeSeconds += second;
        out.push_back(writeTagReport(r));
    }
    return out;
}

Bytes TagReporter::malformedReport()
{
    static const Bytes kinds[] = {
        {0x00, 0x06, 0xC4, 0x7C, 0x8D}, // MAC cut short
        {0x00, 0x89, 0x00, 0x11, 0x00}, // TLV tag 17, which no unit defines
        {0x00, 0x09, 0x09, 0x11, 0x00}, // tag type 9
        {0x00, 0x11, 0x07},             // event type 7
        {0x00, 0x49},                   // a lone byte after the action
        {0x00, 0x67, 0x20, 0x41, 0x42}, // a name shorter than its length byte
    };
    // Takes the kinds in turn and begins again after the last; clearRecord does not restart the
    // sequence.
    const Bytes &kind = kinds[std::size_t(m_malformedSent) % std::size(kinds)];
    ++m_malformedSent;
    return kind;
}

std::vector<int> TagReporter::subscriptionOpcodes() const
{
    std::vector<int> opcodes;
    for (const Bytes &m : m_received) {
        // Must stay the same test as in handleMessage, or this list would disagree with the
        // requests confirmed.
        if (m.size() == 2 && m[0] == kSubscriptionRequest && (m[1] == kSubscribe || m[1] == kUnsubscribe))
            opcodes.push_back(m[1]);
    }
    return opcodes;
}

// Leaves the subscription, the clock and the queued malformed reports alone, so a running scene
// goes on.
void TagReporter::clearRecord()
{
    m_received.clear();
    m_reportsSent = 0;
}
