#pragma once

// The unit's side of the Modbus PDUs: taking requests apart and building answers.

#include "unitbytes.h"

#include <QtGlobal>
#include <optional>
#include <span>
#include <vector>

namespace ModbusServerPdu {

inline constexpr quint8 kReadHolding = 0x03;
inline constexpr quint8 kReadInput = 0x04;
inline constexpr quint8 kWriteSingle = 0x06;
inline constexpr quint8 kWriteMultiple = 0x10;

inline constexpr quint8 kIllegalFunction = 1;
inline constexpr quint8 kIllegalDataAddress = 2;
inline constexpr quint8 kIllegalDataValue = 3;
inline constexpr quint8 kSlaveDeviceFailure = 4;

// The most registers one read may ask for, and one write may carry.
inline constexpr int kMaxReadCount = 125;
inline constexpr int kMaxWriteCount = 123;

// One request as the unit understood it.
struct Request
{
    quint8 function = 0;
    quint16 start = 0;
    quint16 count = 0;           // registers read or written (1 for a single write)
    std::vector<quint16> values; // the words of a write
    bool wellFormed = true;      // false: the PDU is too short or its byte count is wrong
};

// Never fails: an empty PDU has no request at all (nullopt); a PDU that is too short for its
// function, or a write whose byte count does not match, is a request that is not well formed.
// Unknown function codes are taken as they are, with whatever address bytes follow.
std::optional<Request> parseRequest(std::span<const std::uint8_t> pdu);

Bytes readAnswer(quint8 function, std::span<const quint16> words);
Bytes writeMultipleAnswer(quint16 start, quint16 count);
Bytes exceptionAnswer(quint8 function, quint8 exceptionCode);

} // namespace ModbusServerPdu
