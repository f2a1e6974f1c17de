#pragma once

// The Modbus PDUs carried on the modbus channel: a bare function code and its data, with no
// unit address, transaction number or Modbus CRC (the RUP packet has its own CRC).
// Every number is big-endian.

#include "base/bytes.h"
#include "base/enuminfo.h"

#include <QtGlobal>
#include <optional>
#include <span>
#include <variant>
#include <vector>

// The error codes are the request codes with the top bit set: the unit's refusals.
// writeSingleRegisteError is spelt as the unit's protocol names it.
enum class ModbusFunctionCodeEnum {
    readInputRegisters,
    readHoldingRegisters,
    writeSingleRegister,
    writeMultipleRegisters,
    readInputRegistersError,
    readHoldingRegistersError,
    writeSingleRegisteError,
    writeMultipleRegistersError,
};
template <>
struct EnumTable<ModbusFunctionCodeEnum>
{
    static constexpr const char *typeName = "ModbusFunctionCodeEnum";
    static constexpr std::optional<ModbusFunctionCodeEnum> fallback = std::nullopt;
    static constexpr const char *failText = "Invalid Function Code";
    static constexpr EnumEntry<ModbusFunctionCodeEnum> entries[] = {
        {ModbusFunctionCodeEnum::readInputRegisters, "readInputRegisters", 0x04, "Read Input Registers"},
        {ModbusFunctionCodeEnum::readHoldingRegisters, "readHoldingRegisters", 0x03, "Read Holding Registers"},
        {ModbusFunctionCodeEnum::writeSingleRegister, "writeSingleRegister", 0x06, "Write Single Register"},
        {ModbusFunctionCodeEnum::writeMultipleRegisters, "writeMultipleRegisters", 0x10, "Write Multiple Registers"},
        {ModbusFunctionCodeEnum::readInputRegistersError, "readInputRegistersError", 0x84,
         "Read Input Registers Error"},
        {ModbusFunctionCodeEnum::readHoldingRegistersError, "readHoldingRegistersError", 0x83,
         "Read Holding Registers Error"},
        {ModbusFunctionCodeEnum::writeSingleRegisteError, "writeSingleRegisteError", 0x86,
         "Write Single Register Error"},
        {ModbusFunctionCodeEnum::writeMultipleRegistersError, "writeMultipleRegistersError", 0x90,
         "Write Multiple Registers Error"},
    };
};

enum class ModbusErrorExceptionCodeEnum {
    illegalFunction,
    illegalDataAddress,
    illegalDataValue,
    slaveDeviceFailure,
    acknowledge,
    slaveDeviceBusy,
    memoryParityError,
    gatewayPathUnavailable,
    gatewayTargetDeviceFailedToRespond,
};
template <>
struct EnumTable<ModbusErrorExceptionCodeEnum>
{
    static constexpr const char *typeName = "ModbusErrorExceptionCodeEnum";
    static constexpr std::optional<ModbusErrorExceptionCodeEnum> fallback = std::nullopt;
    static constexpr const char *failText = "Invalid Exception Code";
    static constexpr EnumEntry<ModbusErrorExceptionCodeEnum> entries[] = {
        {ModbusErrorExceptionCodeEnum::illegalFunction, "illegalFunction", 1, "Illegal Function"},
        {ModbusErrorExceptionCodeEnum::illegalDataAddress, "illegalDataAddress", 2, "Illegal Data Address"},
        {ModbusErrorExceptionCodeEnum::illegalDataValue, "illegalDataValue", 3, "Illegal Data Value"},
        {ModbusErrorExceptionCodeEnum::slaveDeviceFailure, "slaveDeviceFailure", 4, "Slave Device Failure"},
        {ModbusErrorExceptionCodeEnum::acknowledge, "acknowledge", 5, "Acknowledge"},
        {ModbusErrorExceptionCodeEnum::slaveDeviceBusy, "slaveDeviceBusy", 6, "Slave Device Busy"},
        {ModbusErrorExceptionCodeEnum::memoryParityError, "memoryParityError", 8, "Memory Parity Error"},
        {ModbusErrorExceptionCodeEnum::gatewayPathUnavailable, "gatewayPathUnavailable", 10,
         "Gateway Path Unavailable"},
        {ModbusErrorExceptionCodeEnum::gatewayTargetDeviceFailedToRespond, "gatewayTargetDeviceFailedToRespond", 11,
         "Gateway Target Device Failed To Respond"},
    };
};

// Body of readInputRegisters and readHoldingRegisters.
struct RegisterReadRequest
{
    quint16 startAddress = 0;
    quint16 count = 0;
};

// Body of writeMultipleRegisters. The byte count is one byte, so at most 127 values.
struct RegisterWriteRequest
{
    static constexpr std::size_t kMaxValues = 127;

    quint16 startAddress = 0;
    std::vector<quint16> values;

    friend bool operator==(const RegisterWriteRequest &, const RegisterWriteRequest &) = default;
};

using ModbusRequestBody = std::variant<RegisterReadRequest, RegisterWriteRequest>;

// Which body a response carries; it follows from the function code.
enum class ModbusBodyKind { inputRegisters, holdingRegisters, singleWrite, multipleWrite, exception };

struct ModbusResponse
{
    ModbusFunctionCodeEnum functionCode = ModbusFunctionCodeEnum::readInputRegisters;
    ModbusBodyKind kind = ModbusBodyKind::inputRegisters;
    std::vector<quint16> values; // the register words of the two read bodies; empty otherwise
    std::optional<ModbusErrorExceptionCodeEnum> exceptionCode; // exception bodies only
};

// Throws DecodeError "Invalid Function Code For Request" for the error codes and for
// writeSingleRegister (the program never issues it), and another DecodeError when the body
// does not fit the function or a write has more than 127 values.
Bytes encodeRequest(ModbusFunctionCodeEnum functionCode, const ModbusRequestBody &body);

// Throws DecodeError with the fixed texts of the known faults, and with other texts when the
// response is too short to hold what its function code announces. Never reads outside the input.
ModbusResponse decodeResponse(std::span<const std::uint8_t> pdu);

// The body kind a proper answer to a request with this function code carries
// (nullopt for codes that are not requests).
std::optional<ModbusBodyKind> expectedBodyKind(ModbusFunctionCodeEnum requestFunction);

// True when the response is the unit's proper answer to a request of this function
// (an exception answer or another function's body is not).
bool isProperResponse(const ModbusResponse &response, ModbusFunctionCodeEnum requestFunction);
