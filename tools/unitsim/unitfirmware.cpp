#include "unitfirmware.h"

#include "fwupgrade/firmwareimage.h"
#include "fwupgrade/fwupgrademessages.h"

using Command = TwFwUpgradeCommandResponseEnum;
using Error = TwFwUpgradeErrorEnum;
using Opcode = TwFwUpgradeOpcodeEnum;
using Partition = TwFwUpgradePartitionStatusEnum;

std::optional<Bytes> UnitFirmware::handle(std::span<const std::uint8_t> data)
{
    if (data.empty())
        return std::nullopt;
    const auto opcode = findEnumByCode<Opcode>(data[0]);
    if (!opcode || *opcode == Opcode::commandResponse)
        return std::nullopt; // a unit drops what it does not know
    ++m_messages[data[0]];
    switch (*opcode) {
    case Opcode::startFileTransfer:
        // Erases the scratch partition.
        m_scratch.clear();
        m_image.reset();
        m_status = Partition::erased;
        m_receiving = true;
        m_expectedPacket = 0;
        return deliver(answer(Command::startFileTransfer, Error::noError));
    case Opcode::continueFileTransfer:
        return deliver(onData(data));
    case Opcode::endFileTransfer:
        if (m_receiving) {
            m_receiving = false;
            checkImage();
        }
        return deliver(answer(Command::endFileTransfer, Error::noError));
    case Opcode::partitionStatusRequest:
        return deliver(partitionAnswer());
    case Opcode::applyUpgrade:
        return deliver(onApply());
    case Opcode::commandResponse:
        break;
    }
    return std::nullopt;
}

Bytes UnitFirmware::onData(std::span<const std::uint8_t> data)
{
    if (data.size() < 3)
        return answer(Command::continueFileTransfer, Error::writeFailed);
    const int number = (int(data[1]) << 8) | int(data[2]);
    ++m_packets[number];
    if (!m_receiving)
        return answer(Command::continueFileTransfer, Error::writeNotStarted);
    const int expected = m_expectedPacket & 0xFFFF;
    if (number == ((m_expectedPacket - 1) & 0xFFFF) && m_expectedPacket > 0)
        return answer(Command::continueFileTransfer, Error::noError); // a resend after a lost answer
    if (number != expected)
        return answer(Command::continueFileTransfer, Error::invalidFragmentNumber);
    const auto chunk = data.subspan(3);
    if (m_scratch.size() + chunk.size() > kScratchCapacity)
        return answer(Command::continueFileTransfer, Error::scratchPartitionOverrun);
    m_scratch.insert(m_scratch.end(), chunk.begin(), chunk.end());
    ++m_expectedPacket;
    return answer(Command::continueFileTransfer, Error::noError);
}

void UnitFirmware::checkImage()
{
    m_image.reset();
    if (m_failChecksum) {
        m_status = Partition::simpleCodeChecksumError;
        return;
    }
    try {
        const auto info = firmwareImageInfo(parseFirmwareImage(m_scratch));
        if (!info) {
            m_status = Partition::progOther;
            return;
        }
        m_image = info;
        m_status = Partition::simpleCodeVerified;
    } catch (const std::exception &) {
        m_status = Partition::simpleCodeChecksumError;
    }
}

Bytes UnitFirmware::partitionAnswer()
{
    FwCommandResponse r;
    r.command = Command::partitionStatusRequest;
    r.partitionStatus = m_status;
    if (m_status == Partition::simpleCodeVerified && m_image) {
        r.vendor = m_image->vendor;
        r.hardwareTarget = m_image->hardwareTarget;
        r.runMode = m_image->runMode;
        r.value = quint32(m_scratch.size());
        r.version = m_image->version;
    }
    return encodeFwCommandResponse(r);
}

Bytes UnitFirmware::onApply()
{
    if (m_status != Partition::simpleCodeVerified || !m_image)
        return answer(Command::applyUpgrade, Error::upgradeNotFound);
    if (m_rejectHardware || m_image->hardwareTarget != m_ownTarget)
        return answer(Command::applyUpgrade, Error::hardwareMismatch);
    if (m_image->vendor != TwFwUpgradeVendorIdEnum::orvane)
        return answer(Command::applyUpgrade, Error::hardwareMismatch);
    m_acceptedApply = m_image->version;
    return answer(Command::applyUpgrade, Error::noError);
}

Bytes UnitFirmware::answer(Command command, Error result)
{
    FwCommandResponse r;
    r.command = command;
    r.result = result;
    return encodeFwCommandResponse(r);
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

int UnitFirmware::messageCount(TwFwUpgradeOpcodeEnum opcode) const
{
    const auto it = m_messages.find(enumCode(opcode));
    return it == m_messages.end() ? 0 : it->second;
}

int UnitFirmware::packetCount(int packetNumber) const
{
    const auto it = m_packets.find(packetNumber);
    return it == m_packets.end() ? 0 : it->second;
}
