#pragma once

// The unit's side of the firmware channel: it stores the packets of a transfer in a scratch
// partition, checks the image when the end message comes, reports the partition, and on apply
// asks the unit to reboot into the new version. It refuses what its bootloader refuses: a data
// packet before a start, one of no or more than 77 image bytes, one out of order, one that
// overruns the partition. Faults for tests: drop the Nth answer, answer an error code, reject
// the hardware, fail the checksum, delay the answers.

#include "firmwarewire.h"
#include "unitbytes.h"
#include "unitlog.h"

#include <QString>
#include <map>
#include <optional>
#include <span>

class UnitFirmware
{
public:
    using Opcode = FirmwareWire::Opcode;
    using Partition = FirmwareWire::Partition;
    using HardwareTarget = FirmwareWire::HardwareTarget;

    // The scratch partition's size: a longer image is refused with "partition full".
    static constexpr std::size_t kScratchCapacity = 1024 * 1024;

    // Refusals are written to log, when there is one.
    explicit UnitFirmware(HardwareTarget ownTarget, UnitLog *log = nullptr) : m_ownTarget(ownTarget), m_log(log) {}

    // One message of the firmware channel (without the channel byte) -> the answer, if any.
    std::optional<Bytes> handle(std::span<const std::uint8_t> data);

    // Set when an apply was accepted: the version the unit is to reboot into. Taken once.
    std::optional<QString> takeAcceptedApply() { return std::exchange(m_acceptedApply, std::nullopt); }

    // --- What it received ---
    int messageCount(Opcode opcode) const;
    // How often the data packet with this number arrived (resends and refused ones included).
    int packetCount(int packetNumber) const;
    const Bytes &scratch() const { return m_scratch; }
    Partition partitionStatus() const { return m_status; }

    // --- Faults ---
    // The nth answer from now (1 = the next) is not sent.
    void dropAnswer(int nth) { m_dropAt = m_answers + nth; }
    // The nth answer from now carries this result code instead of its own.
    void answerError(int nth, int code) { m_errorAt = {m_answers + nth, code}; }
    // Refuse any image at apply with "hardware mismatch".
    void setRejectHardware(bool on) { m_rejectHardware = on; }
    bool rejectsHardware() const { return m_rejectHardware; }
    // Find every transferred image's checksum wrong.
    void setFailChecksum(bool on) { m_failChecksum = on; }
    bool failsChecksum() const { return m_failChecksum; }
    // Hold each answer back this long (the server and the tests honour it).
    void setAnswerDelayMs(int ms) { m_answerDelayMs = ms; }
    int answerDelayMs() const { return m_answerDelayMs; }

private:
    using Result = FirmwareWire::Result;

    std::optional<Bytes> deliver(Bytes answer);
    Bytes onData(const FirmwareWire::Request &request);
    Bytes refuseData(Result result, const char *why, int number);
    void checkScratch();
    Bytes onApply();

    HardwareTarget m_ownTarget;
    UnitLog *m_log;
    bool m_receiving = false;
    int m_expectedPacket = 0;
    Bytes m_scratch;
    Partition m_status = Partition::erased;
    std::optional<FirmwareWire::ImageInfo> m_image; // of a verified scratch partition
    std::optional<QString> m_acceptedApply;

    std::map<int, int> m_messages;
    std::map<int, int> m_packets;
    int m_answers = 0;
    int m_dropAt = 0;
    std::pair<int, int> m_errorAt{0, 0};
    bool m_rejectHardware = false;
    bool m_failChecksum = false;
    int m_answerDelayMs = 0;
};
