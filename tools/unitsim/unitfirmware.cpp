/*
 * Runs a firmware transfer as a small state machine: a start empties the scratch partition, data
 * packets append to it, the end checks the image, and an apply succeeds only on a verified one.
 * Each answer passes through deliver, which counts it and applies the faults set for tests. By
 * then the message has already taken effect, so a dropped answer does not undo it.
 */
#include "unitfirmware.h"

#include "imagecheck.h"

std::optional<Bytes> UnitFirmware::handle(std::span<const std::uint8_t> data)
{
    const std::optional<FirmwareWire::Request> request = FirmwareWire::decodeRequest(data);
    if (!request)
        return std::nullopt; // a unit drops what it does not know
    // Counted before any state check, so refused messages are included.
    ++m_messages[int(request->opcode)];
    switch (request->opcode) {
    case FirmwareWire::Opcode::startFileTransfer:
        // Erases the scratch partition.
        m_scratch.clear();
        // Forgets the previous image, so an apply during the new transfer finds no upgrade.
        m_image.reset();
        m_status = FirmwareWire::Partition::erased;
        m_receiving = true;
        m_expectedPacket = 0;
        return deliver(
            FirmwareWire::commandAnswer(FirmwareWire::Opcode::startFileTransfer, FirmwareWire::Result::noError));
    case FirmwareWire::Opcode::continueFileTransfer:
        return deliver(onData(*request));
    case FirmwareWire::Opcode::endFileTransfer:
        // An end with no transfer open is still answered with noError, but the earlier check
        // result stands.
        if (m_receiving) {
            m_receiving = false;
            checkScratch();
        }
        return deliver(
            FirmwareWire::commandAnswer(FirmwareWire::Opcode::endFileTransfer, FirmwareWire::Result::noError));
    case FirmwareWire::Opcode::partitionStatusRequest:
        return deliver(FirmwareWire::partitionAnswer(m_status, m_image, std::uint32_t(m_scratch.size())));
    case FirmwareWire::Opcode::applyUpgrade:
        return deliver(onApply());
    case FirmwareWire::Opcode::commandResponse:
        break;
    }
    return std::nullopt;
}

Bytes UnitFirmware::onData(const FirmwareWire::Request &request)
{
    if (!request.packetNumber)
        return refuseData(FirmwareWire::Result::writeFailed, "cut short before its packet number", -1);
    const int number = *request.packetNumber;
    ++m_packets[number];
    if (!m_receiving)
        return refuseData(FirmwareWire::Result::writeNotStarted, "before a start", number);
    if (request.chunk.empty() || request.chunk.size() > FirmwareWire::kMaxChunk)
        return refuseData(FirmwareWire::Result::writeFailed, "not 1 to 77 bytes", number);
    // The tool resends a packet whose answer it lost: answered again, stored once.
    const int last = (m_expectedPacket - 1) & 0xFFFF;
    // At 0 there is no earlier packet, and last would be 65535, so the first test keeps that
    // number from passing as a resend.
    if (m_expectedPacket > 0 && number == last)
        return FirmwareWire::commandAnswer(FirmwareWire::Opcode::continueFileTransfer, FirmwareWire::Result::noError);
    // The count runs on while packet numbers wrap at 16 bits: after 65536 packets the next number
    // is 0. A refusal leaves the count alone, so the expected packet can still follow.
    if (number != (m_expectedPacket & 0xFFFF))
        return refuseData(FirmwareWire::Result::invalidFragmentNumber, "out of order", number);
    // Tested before storing, so a refused packet leaves the partition unchanged; filling it
    // exactly is allowed.
    if (m_scratch.size() + request.chunk.size() > kScratchCapacity)
        return refuseData(FirmwareWire::Result::scratchPartitionOverrun, "past the end of the partition", number);
    m_scratch.insert(m_scratch.end(), request.chunk.begin(), request.chunk.end());
    ++m_expectedPacket;
    return FirmwareWire::commandAnswer(FirmwareWire::Opcode::continueFileTransfer, FirmwareWire::Result::noError);
}

Bytes UnitFirmware::refuseData(FirmwareWire::Result result, const char *why, int number)
{
    if (m_log)
        m_log->write(QStringLiteral("firmware: refused data packet %1: %2").arg(number).arg(QLatin1String(why)));
    return FirmwareWire::commandAnswer(FirmwareWire::Opcode::continueFileTransfer, result);
}

void UnitFirmware::checkScratch()
{
    const ImageCheck check = checkImage(m_scratch);
    // The fault is read only here, so changing it later does not alter a finished transfer's
    // status.
    m_status = m_failChecksum ? FirmwareWire::Partition::simpleCodeChecksumError : check.status;
    m_image = m_status == FirmwareWire::Partition::simpleCodeVerified ? check.info : std::nullopt;
}

Bytes UnitFirmware::onApply()
{
    // Guards the reads of m_image below.
    if (m_status != FirmwareWire::Partition::simpleCodeVerified || !m_image)
        return FirmwareWire::commandAnswer(FirmwareWire::Opcode::applyUpgrade, FirmwareWire::Result::upgradeNotFound);
    if (m_rejectHardware || m_image->hardwareTarget != m_ownTarget || m_image->vendor != FirmwareWire::kMakerVendorCode)
        return FirmwareWire::commandAnswer(FirmwareWire::Opcode::applyUpgrade, FirmwareWire::Result::hardwareMismatch);
    // Kept until takeAcceptedApply collects it. The partition stays verified, so a repeated apply
    // is accepted again.
    m_acceptedApply = QString::fromLatin1(m_image->version.data(), qsizetype(m_image->version.size()));
    return FirmwareWire::commandAnswer(FirmwareWire::Opcode::applyUpgrade, FirmwareWire::Result::noError);
}

std::optional<Bytes> UnitFirmware::deliver(Bytes answer)
{
    // Counting starts at 1, so the initial 0 in m_dropAt and m_errorAt matches no answer. After
    // four answers, dropAnswer(1) stores 5 and hits the next one; a dropped answer is counted too.
    ++m_answers;
    if (m_answers == m_errorAt.first && answer.size() >= 3)
        answer = {answer[0], answer[1], std::uint8_t(m_errorAt.second)};
    if (m_answers == m_dropAt)
        return std::nullopt;
    return answer;
}

int UnitFirmware::messageCount(FirmwareWire::Opcode opcode) const
{
    // Looks up without inserting, so an opcode not yet received gives 0 and adds no entry.
    const auto it = m_messages.find(int(opcode));
    return it == m_messages.end() ? 0 : it->second;
}

int UnitFirmware::packetCount(int packetNumber) const
{
    const auto it = m_packets.find(packetNumber);
    return it == m_packets.end() ? 0 : it->second;
}
