#pragma once

// The messages of the firmware channel (without the channel byte): what the tool sends and
// the unit's command responses.

#include "base/bytes.h"
#include "model/firmwaretypes.h"

#include <span>

inline constexpr std::size_t kFwMaxChunk = 77;

// Start, end, apply and the partition status request: the opcode alone.
Bytes fwCommandMessage(TwFwUpgradeOpcodeEnum opcode);
// 2, packet number (low 16 bits, high byte first), then the chunk.
Bytes fwDataPacket(int packetNumber, std::span<const std::uint8_t> chunk);

// A received message: its opcode, and the response when it is a command response.
struct FwMessage
{
    TwFwUpgradeOpcodeEnum opcode = TwFwUpgradeOpcodeEnum::commandResponse;
    std::optional<FwCommandResponse> response;
};

// DecodeError on an unknown opcode or code, or a response too short for its fields.
FwMessage decodeFwMessage(std::span<const std::uint8_t> data);

// The unit's side: a command response as the unit sends it.
Bytes encodeFwCommandResponse(const FwCommandResponse &response);
