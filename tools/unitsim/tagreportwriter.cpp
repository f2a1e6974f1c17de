/*
 * Builds a tag report by appending one entry after another to a single buffer, skipping the fields
 * the tag lacks. Helpers first turn each number into bytes of its field's width, and entry then
 * puts the tag and length in front.
 */
#include "tagreportwriter.h"

#include <cmath>

namespace {

constexpr std::uint8_t kTagReport = 0;
constexpr int kLengthByteFollows = 7;

// The tag is shifted left by 3 within one byte, so a value here must stay below 32.
enum Tlv : std::uint8_t {
    macAddress = 0,
    tagType = 1,
    eventType = 2,
    lastHeardAge = 3,
    proximityUuid = 4,
    major = 5,
    minor = 6,
    instanceUuid = 7,
    namespaceUuid = 8,
    averageRssi = 9,
    factoryRssi1m = 10,
    factoryRssi0m = 11,
    tagName = 12,
    batteryVoltage = 13,
    temperature = 14,
    advCount = 15,
    secondsCount = 16,
};

// Short values carry their length in the entry's first byte, longer ones in a length byte.
void entry(Bytes &out, Tlv tag, const Bytes &value)
{
    // Length 7 is the marker, so even a 7-byte value takes the length byte. A 6-byte MAC starts
    // with 0x06, a 16-byte proximity UUID with 0x27 0x10. Values must not exceed 255 bytes.
    if (value.size() < kLengthByteFollows) {
        out.push_back(std::uint8_t(tag << 3 | value.size()));
    } else {
        out.push_back(std::uint8_t(tag << 3 | kLengthByteFollows));
        out.push_back(std::uint8_t(value.size()));
    }
    out.insert(out.end(), value.begin(), value.end());
}

// Keeps the low size bytes: 300 in 2 bytes gives 0x01 0x2C.
Bytes bigEndian(std::uint32_t value, int size)
{
    Bytes b;
    for (int i = size - 1; i >= 0; --i)
        b.push_back(std::uint8_t(value >> (8 * i)));
    return b;
}

// Two's complement, for -128 to 127: -65 becomes 0xBF.
Bytes signedByte(int value)
{
    return {std::uint8_t(std::int8_t(value))};
}

} // namespace

Bytes writeTagReport(const HeardTag &r)
{
    Bytes out{kTagReport};
    if (!r.mac.empty())
        entry(out, macAddress, r.mac);
    if (r.kind)
        entry(out, tagType, {std::uint8_t(*r.kind)});
    if (r.event)
        entry(out, eventType, {std::uint8_t(*r.event)});
    entry(out, lastHeardAge, bigEndian(1, 2));
    // Major and minor have no absent state of their own, so the UUID decides whether they are
    // sent.
    if (!r.proximityUuid.empty()) {
        entry(out, proximityUuid, r.proximityUuid);
        entry(out, major, bigEndian(std::uint32_t(r.major), 2));
        entry(out, minor, bigEndian(std::uint32_t(r.minor), 2));
    }
    if (!r.instanceUuid.empty())
        entry(out, instanceUuid, r.instanceUuid);
    if (!r.namespaceUuid.empty())
        entry(out, namespaceUuid, r.namespaceUuid);
    if (r.averageRssi)
        entry(out, averageRssi, signedByte(*r.averageRssi));
    if (r.factoryRssi1m)
        entry(out, factoryRssi1m, signedByte(*r.factoryRssi1m));
    if (r.factoryRssi0m)
        entry(out, factoryRssi0m, signedByte(*r.factoryRssi0m));
    if (r.name)
        entry(out, tagName, Bytes(r.name->begin(), r.name->end()));
    // Millivolts; the added half rounds where the cast alone would cut off: 2.95 V gives 2950.
    if (r.batteryVolts)
        entry(out, batteryVoltage, bigEndian(std::uint32_t(*r.batteryVolts * 1000.0 + 0.5), 2));
    if (r.temperature) {
        // 8.8 fixed point: the whole degrees below the value, then the fraction in 256ths.
        const int scaled = int(std::floor(*r.temperature * 256.0 + 0.5));
        entry(out, temperature, {std::uint8_t(std::int8_t(scaled >> 8)), std::uint8_t(scaled & 0xFF)});
    }
    if (r.advCount)
        entry(out, advCount, bigEndian(*r.advCount, 4));
    // Tenths of a second: 86400.0 is sent as 864000.
    if (r.uptimeSeconds)
        entry(out, secondsCount, bigEndian(std::uint32_t(*r.uptimeSeconds * 10.0 + 0.5), 4));
    return out;
}
