/*
 * Holds the last report of one BLE tag, together with the code tables for its tag type and event
 * type. The tables pair each enumerator with its numeric code, its identifier and a display text.
 * A report starts with its optional fields absent, and sameTagAs decides whether two reports
 * belong to the same tag.
 */
#pragma once

// One BLE tag as the unit last reported it.

#include "base/bytes.h"
#include "base/enuminfo.h"

#include <QString>
#include <optional>

enum class TwBleTagTypeEnum { ibeacon, eddystoneUid, eddystoneTlm, varerTag, varerLamp };
template <>
struct EnumTable<TwBleTagTypeEnum>
{
    static constexpr const char *typeName = "TwBleTagTypeEnum";
    static constexpr std::optional<TwBleTagTypeEnum> fallback = std::nullopt;
    static constexpr const char *failText = "Invalid Opcode";
    // The codes start at 1 while the enumerators count from 0, so a plain cast is off by one:
    // ibeacon is 0 in C++ but has code 1 here.
    static constexpr EnumEntry<TwBleTagTypeEnum> entries[] = {
        {TwBleTagTypeEnum::ibeacon, "ibeacon", 1, "iBeacon"},
        {TwBleTagTypeEnum::eddystoneUid, "eddystoneUid", 2, "Eddystone UID"},
        {TwBleTagTypeEnum::eddystoneTlm, "eddystoneTlm", 3, "Eddystone TLM"},
        {TwBleTagTypeEnum::varerTag, "varerTag", 4, "VARER Tag"},
        {TwBleTagTypeEnum::varerLamp, "varerLamp", 5, "VARER Lamp"},
    };
};

enum class TwBleTagEventTypeEnum { arrival, dwell, departure };
template <>
struct EnumTable<TwBleTagEventTypeEnum>
{
    static constexpr const char *typeName = "TwBleTagEventTypeEnum";
    static constexpr std::optional<TwBleTagEventTypeEnum> fallback = std::nullopt;
    static constexpr const char *failText = "Invalid Opcode";
    static constexpr EnumEntry<TwBleTagEventTypeEnum> entries[] = {
        {TwBleTagEventTypeEnum::arrival, "arrival", 0, "Arrival"},
        {TwBleTagEventTypeEnum::dwell, "dwell", 1, "Dwell"},
        {TwBleTagEventTypeEnum::departure, "departure", 2, "Departure"},
    };
};

struct BleTagReport
{
    Bytes macAddress;
    std::optional<TwBleTagTypeEnum> tagType;
    std::optional<TwBleTagEventTypeEnum> eventType;
    Bytes proximityUuid;
    Bytes instanceUuid;
    Bytes namespaceUuid;
    // Unlike the optional fields below, major and minor start at 0, so a reported 0 looks the same
    // as no value.
    int major = 0;
    int minor = 0;
    std::optional<int> averageRssi;
    std::optional<int> factoryRssi1m;
    std::optional<int> factoryRssi0m;
    std::optional<QString> name;
    std::optional<double> batteryVoltage;
    std::optional<double> temperature;
    std::optional<double> uptimeSeconds;
    std::optional<qint64> advCount;

    // Two reports denote the same tag when their types and MAC addresses are equal.
    bool sameTagAs(const BleTagReport &other) const
    {
        // Two absent types compare equal. One MAC address reported as both ibeacon and
        // eddystoneUid counts as two tags.
        return tagType == other.tagType && macAddress == other.macAddress;
    }
};
