/*
 * Turns register requests into Modbus PDU bytes and the unit's answers back into ModbusResponse
 * values. The two directions share no state: encodeRequest picks the layout from the function code
 * and requires the variant body to match it, while decodeResponse takes the code from the first
 * byte and passes register data on to decodeRegisters. Input that does not fit ends in a thrown
 * DecodeError rather than a partial result. isProperResponse then weighs a decoded answer against
 * the function that was requested.
 */
#include "modbuspdu.h"

namespace {

void putWord(Bytes &out, quint16 word)
{
    out.push_back(static_cast<std::uint8_t>(word >> 8));
    out.push_back(static_cast<std::uint8_t>(word & 0xFF));
}

// The caller must make sure that pos + 1 lies inside the span, as nothing is checked here. The
// bytes 0x12 0x34 give 0x12 << 8 | 0x34 = 0x1234.
quint16 wordAt(std::span<const std::uint8_t> bytes, std::size_t pos)
{
    return static_cast<quint16>(bytes[pos] << 8 | bytes[pos + 1]);
}

[[noreturn]] void throwBodyMismatch()
{
    throw DecodeError("Request body does not match its function code");
}

ModbusResponse decodeRegisters(ModbusFunctionCodeEnum code, ModbusBodyKind kind, std::span<const std::uint8_t> rest)
{
    // The rest is a byte count followed by whole words, so its length is odd.
    if (!rest.empty() && rest.size() % 2 == 0)
        throw DecodeError("Invalid Packet Length");
    // An empty rest passes the parity test above and must stop here, because the size - 1 and
    // rest[0] below need at least one byte.
    if (rest.empty())
        throw DecodeError("Register response without a byte count");
    ModbusResponse response{code, kind, {}, std::nullopt};
    // The count comes from the received length, not from the byte count, so a wrong byte count
    // cannot lead the loop outside the span. For the rest 04 00 0A 01 00 it is (5 - 1) / 2 = 2,
    // the values are 10 and 256, and 2 * 2 then matches the leading 4.
    const std::size_t count = (rest.size() - 1) / 2;
    response.values.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        response.values.push_back(wordAt(rest, 1 + 2 * i));
    if (2 * count != rest[0])
        throw DecodeError("Invalid Byte Count");
    return response;
}

} // namespace

Bytes encodeRequest(ModbusFunctionCodeEnum functionCode, const ModbusRequestBody &body)
{
    Bytes out;
    // The wire code comes from the enum table, as the enumerator's own value differs:
    // readHoldingRegisters is 1 in C++ but 0x03 on the wire.
    out.push_back(static_cast<std::uint8_t>(enumCode(functionCode)));
    switch (functionCode) {
    case ModbusFunctionCodeEnum::readInputRegisters:
    case ModbusFunctionCodeEnum::readHoldingRegisters: {
        // get_if yields null when the variant holds the other body type, which turns a mismatch
        // into a DecodeError. Holding registers from 0x0010, two of them, become 03 00 10 00 02.
        const auto *read = std::get_if<RegisterReadRequest>(&body);
        if (!read)
            throwBodyMismatch();
        putWord(out, read->startAddress);
        putWord(out, read->count);
        return out;
    }
    case ModbusFunctionCodeEnum::writeMultipleRegisters: {
        const auto *write = std::get_if<RegisterWriteRequest>(&body);
        if (!write)
            throwBodyMismatch();
        // A larger list would wrap the one-byte byte count and go out corrupted.
        if (write->values.size() > RegisterWriteRequest::kMaxValues)
            throw DecodeError("Too many values for one write request");
        const auto quantity = static_cast<quint16>(write->values.size());
        putWord(out, write->startAddress);
        putWord(out, quantity);
        // With 127 values this is 254, which still fits the byte; 128 would give 256 and be cut to
        // 0. Start 0x0100 with the values 1 and 0x0203 goes out as 10 01 00 00 02 04 00 01 02 03.
        out.push_back(static_cast<std::uint8_t>(2 * quantity));
        for (quint16 v : write->values)
            putWord(out, v);
        return out;
    }
    case ModbusFunctionCodeEnum::writeSingleRegister:
    case ModbusFunctionCodeEnum::readInputRegistersError:
    case ModbusFunctionCodeEnum::readHoldingRegistersError:
    case ModbusFunctionCodeEnum::writeSingleRegisteError:
    case ModbusFunctionCodeEnum::writeMultipleRegistersError:
        break;
    }
    throw DecodeError("Invalid Function Code For Request");
}

ModbusResponse decodeResponse(std::span<const std::uint8_t> pdu)
{
    if (pdu.empty())
        throw DecodeError("Empty response");
    const auto code = decodeEnum<ModbusFunctionCodeEnum>(pdu[0]);
    const auto rest = pdu.subspan(1);

    switch (code) {
    case ModbusFunctionCodeEnum::readInputRegisters:
        return decodeRegisters(code, ModbusBodyKind::inputRegisters, rest);
    case ModbusFunctionCodeEnum::readHoldingRegisters:
        return decodeRegisters(code, ModbusBodyKind::holdingRegisters, rest);
    case ModbusFunctionCodeEnum::writeSingleRegister:
        // The echoed address and value are checked for size only.
        if (rest.size() != 4)
            throw DecodeError("Invalid Byte Payload Length");
        return {code, ModbusBodyKind::singleWrite, {}, std::nullopt};
    case ModbusFunctionCodeEnum::writeMultipleRegisters:
        // The echoed start address and quantity must be there; anything after them is ignored.
        if (rest.size() < 4)
            throw DecodeError("Write response too short");
        return {code, ModbusBodyKind::multipleWrite, {}, std::nullopt};
    case ModbusFunctionCodeEnum::readInputRegistersError:
    case ModbusFunctionCodeEnum::readHoldingRegistersError:
    case ModbusFunctionCodeEnum::writeSingleRegisteError:
    case ModbusFunctionCodeEnum::writeMultipleRegistersError:
        if (rest.size() != 1)
            throw DecodeError("Invalid Byte Payload Length");
        // The bytes 83 02, for example, decode to readHoldingRegistersError with
        // illegalDataAddress.
        return {code, ModbusBodyKind::exception, {}, decodeEnum<ModbusErrorExceptionCodeEnum>(rest[0])};
    }
    throw DecodeError("Invalid Function Code"); // unreachable: every code is handled above
}

std::optional<ModbusBodyKind> expectedBodyKind(ModbusFunctionCodeEnum requestFunction)
{
    switch (requestFunction) {
    case ModbusFunctionCodeEnum::readInputRegisters:
        return ModbusBodyKind::inputRegisters;
    case ModbusFunctionCodeEnum::readHoldingRegisters:
        return ModbusBodyKind::holdingRegisters;
    case ModbusFunctionCodeEnum::writeSingleRegister:
        return ModbusBodyKind::singleWrite;
    case ModbusFunctionCodeEnum::writeMultipleRegisters:
        return ModbusBodyKind::multipleWrite;
    default:
        return std::nullopt;
    }
}

bool isProperResponse(const ModbusResponse &response, ModbusFunctionCodeEnum requestFunction)
{
    // Compares an optional with a plain value: for an error code the optional is empty, so the
    // result is false whatever the response holds.
    return expectedBodyKind(requestFunction) == response.kind;
}
