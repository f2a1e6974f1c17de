#pragma once

// The firmware channel as the unit's bootloader speaks it. The tool sends one-byte commands
// (partition status request 0, start 1, end 3, apply 4) and data packets (2, packet number
// high, low, then 1 to 77 image bytes); the unit answers each with a command response:
//
//   5, the command answered, the result
//   + for a partition status request: the status, and for a verified image its vendor,
//     hardware target, run mode, a 32-bit value (least significant byte first) and the
//     version text to the end

#include "unitbytes.h"

#include <optional>
#include <span>
#include <string>

namespace FirmwareWire {

enum class Opcode : std::uint8_t {
    partitionStatusRequest = 0,
    startFileTransfer = 1,
    continueFileTransfer = 2,
    endFileTransfer = 3,
    applyUpgrade = 4,
    commandResponse = 5,
};

// The result byte of a command response (4 is not used).
enum class Result : std::uint8_t {
    noError = 0,
    busy = 1,
    scratchPartitionNotErased = 2,
    writeNotStarted = 3,
    invalidFragmentNumber = 5,
    scratchPartitionOverrun = 6,
    writeFailed = 7,
    upgradeNotFound = 8,
    hardwareMismatch = 9,
    outOfMemory = 10,
};

enum class Partition : std::uint8_t {
    unknown = 0,
    erased = 1,
    simpleCodeVerified = 2,
    simpleCodeChecksumError = 3,
    progOther = 4,
};

enum class HardwareTarget : std::uint8_t { unknown = 0, bdaMx = 1, pxc = 2, tk2Sv2 = 3, mx2 = 4 };
enum class RunMode : std::uint8_t { unknown = 0, user = 1, eng = 2, userEng = 3 };

// The maker's vendor byte in every image the units accept.
inline constexpr std::uint8_t kMakerVendorCode = 0x4F;
// The most image bytes one data packet carries.
inline constexpr std::size_t kMaxChunk = 77;

// What an image says about itself (its application information).
struct ImageInfo
{
    std::uint8_t vendor = 0;
    HardwareTarget hardwareTarget = HardwareTarget::unknown;
    RunMode runMode = RunMode::unknown;
    std::string version;
};

// One message from the tool as the unit reads it.
struct Request
{
    Opcode opcode = Opcode::partitionStatusRequest;
    // Data packets: the packet number, none when the message ends before it.
    std::optional<int> packetNumber;
    std::span<const std::uint8_t> chunk; // data packets: the image bytes
};

// None for an empty message, an unknown opcode, or a command response (which only a unit sends).
std::optional<Request> decodeRequest(std::span<const std::uint8_t> message);

// The unit's answers.
Bytes commandAnswer(Opcode command, Result result);
Bytes partitionAnswer(Partition status, const std::optional<ImageInfo> &image, std::uint32_t value);
// "erased", "simpleCodeVerified", ...: for the unit's status line.
const char *partitionName(Partition status);

// The tool's side, for a client of the unit: a one-byte command, a data packet.
Bytes command(Opcode opcode);
Bytes dataPacket(int number, std::span<const std::uint8_t> chunk);

// The command and result of a command response; none for anything else or a cut-short one.
struct Answer
{
    std::uint8_t command = 0;
    std::uint8_t result = 0;
};
std::optional<Answer> decodeAnswer(std::span<const std::uint8_t> message);

} // namespace FirmwareWire
