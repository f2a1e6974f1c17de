#include "unitfirmware.h"

#include "imagecheck.h"

using namespace FirmwareWire;

std::optional<Bytes> UnitFirmware::handle(std::span<const std::uint8_t> data)
{
    const std::optional<Request> request = decodeRequest(data);
    if (!request)
        return std::nullopt; // a unit drops what it does not know
    ++m_messages[int(request->opcode)];
    switch (request->opcode) {
    case Opcode::startFileTransfer:
        // Erases the scratch partition.
        m_scratch.clear();
        m_image.reset();
        m_status = Partition::erased;
        m_receiving = true;
        m_expectedPacket = 0;
        return deliver(commandAnswer(Opcode::startFileTransfer, Result::noError));
    case Opcode::continueFileTransfer:
        return deliver(onData(*request));
    case Opcode::endFileTransfer:
        if (m_receiving) {
            m_receiving = false;
            checkScratch();
        }
        return deliver(commandAnswer(Opcode::endFileTransfer, Result::noError));
    case Opcode::partitionStatusRequest:
        return deliver(partitionAnswer(m_status, m_image, std::uint32_t(m_scratch.size())));
    case Opcode::applyUpgrade:
        return deliver(onApply());
    case Opcode::commandResponse:
        break;
    }
    return std::nullopt;
}

Bytes UnitFirmware::onData(const Request &request)
{
    if (!request.packetNumber)
        return refuseData(Result::writeFailed, "cut short before its packet number", -1);
    const int number = *request.packetNumber;
    ++m_packets[number];
    if (!m_receiving)
        return refuseData(Result::writeNotStarted, "before a start", number);
    if (request.chunk.empty() || request.chunk.size() > kMaxChunk)
        return refuseData(Result::writeFailed, "not 1 to 77 bytes", number);
    // The tool resends a packet whose answer it lost: answered again, stored once.
    const int last = (m_expectedPacket - 1) & 0xFFFF;
    if (m_expectedPacket > 0 && number == last)
        return commandAnswer(Opcode::continueFileTransfer, Result::noError);
    if (number != (m_expectedPacket & 0xFFFF))
        return refuseData(Result::invalidFragmentNumber, "out of order", number);
    if (m_scratch.size() + request.chunk.size() > kScratchCapacity)
        return refuseData(Result::scratchPartitionOverrun, "past the end of the partition", number);
    m_scratch.insert(m_scratch.end(), request.chunk.begin(), request.chunk.end());
    ++m_expectedPacket;
    return commandAnswer(Opcode::continueFileTransfer, Result::noError);
}

Bytes UnitFirmware::refuseData(Result result, const char *why, int number)
{
    if (m_log)
        m_log->write(QStringLiteral("firmware: refused data packet %1: %2").arg(number).arg(QLatin1String(why)));
    return commandAnswer(Opcode::continueFileTransfer, result);
}

void UnitFirmware::checkScratch()
{
    const ImageCheck check = checkImage(m_scratch);
    m_status = m_failChecksum ? Partition::simpleCodeChecksumError : check.status;
    m_image = m_status == Partition::simpleCodeVerified ? check.info : std::nullopt;
}

Bytes UnitFirmware::onApply()
{
    if (m_status != Partition::simpleCodeVerified || !m_image)
        return commandAnswer(Opcode::applyUpgrade, Result::upgradeNotFound);
    if (m_rejectHardware || m_image->hardwareTarget != m_ownTarget || m_image->vendor != kMakerVendorCode)
        return commandAnswer(Opcode::applyUpgrade, Result::hardwareMismatch);
    m_acceptedApply = QString::fromLatin1(m_image->version.data(), qsizetype(m_image->version.size()));
    return commandAnswer(Opcode::applyUpgrade, Result::noError);
}

std::optional<Bytes> UnitFirmware::deliver(Bytes answer)
{
    ++m_answers;
    if (m_answers == m_errorAt.first && answer.size() >= 3)
        answer = {answer[0], answer[1], std::uint8_t(m_errorAt.second)};
    if (m_answers == m_dropAt)
        return std::nullopt;
    return answer;
}

int UnitFirmware::messageCount(Opcode opcode) const
{
    const auto it = m_messages.find(int(opcode));
    return it == m_messages.end() ? 0 : it->second;
}

int UnitFirmware::packetCount(int packetNumber) const
{
    const auto it = m_packets.find(packetNumber);
    return it == m_packets.end() ? 0 : it->second;
}
