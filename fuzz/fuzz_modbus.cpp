// The Modbus response decoder on any channel data.

#include "modbus/modbuspdu.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    try {
        const ModbusResponse response = decodeResponse(std::span<const std::uint8_t>(data, size));
        const bool registers = response.kind == ModbusBodyKind::inputRegisters
                               || response.kind == ModbusBodyKind::holdingRegisters;
        // Register values are only ever what the byte count announced.
        if (registers && 2 * response.values.size() != data[1])
            std::abort();
        if (!registers && !response.values.empty())
            std::abort();
    } catch (const DecodeError &) {
    }
    return 0;
}
