#pragma once

// The unit's side of a tag report on the bleTag channel: the action byte 0, then one TLV entry
// per field of the heard tag. An entry's first byte holds the tag in bits 7-3 and the value's
// length in bits 2-0; a length of 7 means a length byte follows. Numbers go most significant
// byte first.

#include "unitbytes.h"

#include <optional>
#include <string>

// The kinds of tag the BLE module tells apart, and what a report says happened to one.
enum class TagKind : std::uint8_t { ibeacon = 1, eddystoneUid = 2, eddystoneTlm = 3, varerTag = 4, varerLamp = 5 };
enum class TagEvent : std::uint8_t { arrival = 0, dwell = 1, departure = 2 };

// One tag as the BLE module heard it; empty lists and absent values are left out of a report.
struct HeardTag
{
    Bytes mac;
    std::optional<TagKind> kind;
    std::optional<TagEvent> event;
    Bytes proximityUuid; // iBeacon: with its major and minor
    int major = 0;
    int minor = 0;
    Bytes instanceUuid; // Eddystone UID
    Bytes namespaceUuid;
    std::optional<int> averageRssi; // dBm
    std::optional<int> factoryRssi1m;
    std::optional<int> factoryRssi0m;
    std::optional<std::string> name;
    std::optional<double> batteryVolts;
    std::optional<double> temperature; // °C
    std::optional<std::uint32_t> advCount;
    std::optional<double> uptimeSeconds;
};

// The whole channel message (without the channel byte): MAC, kind, event, a last-heard age,
// then every field the tag has.
Bytes writeTagReport(const HeardTag &tag);
