#pragma once

// The messages of the bleTag channel: the tool's subscription requests and the unit's
// confirmations and tag reports. A tag report is a list of TLV entries, each read into one
// field of a BleTagReport. Pure: bytes in, values or a DecodeError out.

#include "model/bletagreport.h"
#include "base/bytes.h"
#include "base/enuminfo.h"

#include <optional>
#include <span>

enum class TwBleTagActionTypeEnum { tagReport, subscriptionRequest, subscriptionConfirmation };
template <>
struct EnumTable<TwBleTagActionTypeEnum>
{
    static constexpr const char *typeName = "TwBleTagActionTypeEnum";
    static constexpr std::optional<TwBleTagActionTypeEnum> fallback = std::nullopt;
    static constexpr const char *failText = "Invalid Opcode";
    static constexpr EnumEntry<TwBleTagActionTypeEnum> entries[] = {
        {TwBleTagActionTypeEnum::tagReport, "tagReport", 0, "Tag Report"},
        {TwBleTagActionTypeEnum::subscriptionRequest, "subscriptionRequest", 1, "Subscription Request"},
        {TwBleTagActionTypeEnum::subscriptionConfirmation, "subscriptionConfirmation", 2, "Subscription Confirmation"},
    };
};

enum class TwBleTagOpCodeEnum { subscribe, unsubscribe };
template <>
struct EnumTable<TwBleTagOpCodeEnum>
{
    static constexpr const char *typeName = "TwBleTagOpCodeEnum";
    static constexpr std::optional<TwBleTagOpCodeEnum> fallback = std::nullopt;
    static constexpr const char *failText = "Invalid Opcode";
    static constexpr EnumEntry<TwBleTagOpCodeEnum> entries[] = {
        {TwBleTagOpCodeEnum::subscribe, "subscribe", 1, "Subscribe"},
        {TwBleTagOpCodeEnum::unsubscribe, "unsubscribe", 0, "Unsubscribe"},
    };
};

enum class TwBleTagTlvTagEnum {
    macAddress,
    tagType,
    eventType,
    lastHeardAge,
    proximityUuid,
    major,
    minor,
    instanceUuid,
    namespaceUuid,
    averageRssi,
    factoryRssi1m,
    factoryRssi0m,
    tagName,
    batteryVoltage,
    temperature,
    advCount,
    secondsCount,
};
template <>
struct EnumTable<TwBleTagTlvTagEnum>
{
    static constexpr const char *typeName = "TwBleTagTlvTagEnum";
    static constexpr std::optional<TwBleTagTlvTagEnum> fallback = std::nullopt;
    static constexpr const char *failText = "Invalid Opcode";
    static constexpr EnumEntry<TwBleTagTlvTagEnum> entries[] = {
        {TwBleTagTlvTagEnum::macAddress, "macAddress", 0, "MAC Address"},
        {TwBleTagTlvTagEnum::tagType, "tagType", 1, "Tag Type"},
        {TwBleTagTlvTagEnum::eventType, "eventType", 2, "Event Type"},
        {TwBleTagTlvTagEnum::lastHeardAge, "lastHeardAge", 3, "Last Heard"},
        {TwBleTagTlvTagEnum::proximityUuid, "proximityUuid", 4, "Proximity UUID"},
        {TwBleTagTlvTagEnum::major, "major", 5, "iBeacon Major"},
        {TwBleTagTlvTagEnum::minor, "minor", 6, "iBeacon Minor"},
        {TwBleTagTlvTagEnum::instanceUuid, "instanceUuid", 7, "Eddystone Instance UUID"},
        {TwBleTagTlvTagEnum::namespaceUuid, "namespaceUuid", 8, "Eddystone Namespace UUID"},
        {TwBleTagTlvTagEnum::averageRssi, "averageRssi", 9, "Average RSSI"},
        {TwBleTagTlvTagEnum::factoryRssi1m, "factoryRssi1m", 10, "Factory RSSI at 1m"},
        {TwBleTagTlvTagEnum::factoryRssi0m, "factoryRssi0m", 11, "Factory RSSI at 0m"},
        {TwBleTagTlvTagEnum::tagName, "tagName", 12, "Name"},
        {TwBleTagTlvTagEnum::batteryVoltage, "batteryVoltage", 13, "Battery voltage"},
        {TwBleTagTlvTagEnum::temperature, "temperature", 14, "Temperature"},
        {TwBleTagTlvTagEnum::advCount, "advCount", 15, "Advertisement count"},
        {TwBleTagTlvTagEnum::secondsCount, "secondsCount", 16, "Seconds count"},
    };
};

// The value length of a tag in bytes; nullopt for the one variable-length tag (the name).
std::optional<int> tlvFixedLength(TwBleTagTlvTagEnum tag);

// A decoded message from the unit. report is filled only for a tag report, confirmed only
// for a subscription confirmation.
struct BleTagMessage
{
    TwBleTagActionTypeEnum action = TwBleTagActionTypeEnum::tagReport;
    std::optional<TwBleTagOpCodeEnum> confirmed;
    BleTagReport report;
};

// One message of the channel (after the channel byte). Throws DecodeError: "Invalid Opcode"
// for an unknown or missing action, opcode, TLV tag, tag type or event type; "Invalid TLV entry"
// for an entry that is cut short.
BleTagMessage decodeBleTagMessage(std::span<const std::uint8_t> data);
// The TLV entries of a tag report (the bytes after the action byte).
BleTagReport decodeTagReport(std::span<const std::uint8_t> entries);

// The two-byte subscription request: subscriptionRequest, then the opcode.
Bytes encodeSubscriptionRequest(TwBleTagOpCodeEnum opcode);
