/*
 * Plays the unit's side of the line on two levels. receiveBytes unpacks frames into messages,
 * hands them to handleMessage and frames the replies; handleMessage routes on the first byte to
 * Modbus, the BLE tags or the firmware. Settings live in the holding space and measurements in the
 * readings. Input reads are answered from an encoded copy, so refreshInputs has to follow a change
 * to the readings or the profile. tick supplies the time: it moves the readings, or counts down a
 * restart, during which Modbus and firmware requests get no answer.
 */
#include "unitsimulator.h"

#include "registerlayout.h"
#include "ruppacket.h"
#include "settingrefusals.h"

#include <algorithm>
#include <utility>

namespace {
// A frame longer than any the tool sends: the rest of the stream is noise, start afresh.
constexpr std::size_t kMaxFrameBytes = 4096;
// The sending count wraps to 0 after this value, so it does not run on to 255.
constexpr std::uint8_t kLastTxSequence = 254;

UnitProfile profileFor(UnitFamily family, const UnitOptions &options)
{
    UnitProfile p = defaultProfile(family);
    // An empty option leaves the family's value standing, so none of these three texts can be set
    // to empty.
    if (!options.firmwareVersion.isEmpty())
        p.firmwareVersion = options.firmwareVersion;
    if (!options.deviceName.isEmpty())
        p.deviceName = options.deviceName;
    if (!options.serialNumber.isEmpty())
        p.serialNumber = options.serialNumber;
    return p;
}
} // namespace

// Members are initialized in the order of their declaration, not of this list. The readings are
// built from m_profile, so the profile has to be declared before them.
UnitSimulator::UnitSimulator(UnitFamily family, const UnitOptions &options)
    : m_profile(profileFor(family, options)), m_readings(initialReadings(m_profile)), m_input(makeInputSpace()),
      m_holding(makeHoldingSpace()), m_random(options.seed), m_tags(options.seed),
      m_firmware(unitHardwareTarget(family), &m_log)
{
    // Has to come before the gain options, because setGain reads the gain floor out of the holding
    // registers.
    encodeDefaultHoldingRegisters(m_profile, m_holding);
    // A level out of range is refused by its setter, and the unit then starts with the default
    // one.
    if (options.lineVoltage)
        setLineVoltageLevel(m_readings, *options.lineVoltage);
    if (options.outputPower)
        setOutputPowerLevel(m_readings, *options.outputPower);
    if (options.downlinkGain)
        setGain(GainDirection::downlink, *options.downlinkGain);
    if (options.uplinkGain)
        setGain(GainDirection::uplink, *options.uplinkGain);
    refreshInputs();
}

void UnitSimulator::refreshInputs()
{
    encodeInputRegisters(m_profile, m_readings, m_input);
}

// --- Message level ---

std::vector<Bytes> UnitSimulator::handleMessage(std::span<const std::uint8_t> message)
{
    // Without a channel byte there is nothing to route, so an empty message is not counted either.
    if (message.empty())
        return {};
    const std::uint8_t channel = message[0];
    // Counted before the routing, so messages on unhandled channels and those a silent unit
    // ignores are included.
    ++m_messagesPerChannel[channel];
    const auto data = message.subspan(1);
    switch (channel) {
    case UnitChannel::modbus:
        return handleModbus(data);
    case UnitChannel::bleTag: {
        // The tags get the message even when the unit is silent; just their replies are thrown
        // away.
        std::vector<Bytes> replies = m_tags.handleMessage(data);
        return m_silent ? std::vector<Bytes>{} : onBleTagChannel(std::move(replies));
    }
    case UnitChannel::fwUpgrade:
        return handleFirmware(data);
    default:
        // Authentication is ignored by both sides.
        return {};
    }
}

std::vector<Bytes> UnitSimulator::handleModbus(std::span<const std::uint8_t> pdu)
{
    const auto request = ModbusServerPdu::parseRequest(pdu);
    if (!request)
        return {};
    // Recorded ahead of the checks below, so malformed requests and those sent to a silent or
    // restarting unit show up in the counts too.
    m_requests.push_back(*request);
    const Bytes raw(pdu.begin(), pdu.end());
    // Compared byte for byte with the request directly before it: the series A, A, B, A counts one
    // repeat, not two.
    if (raw == m_lastModbusRequest)
        ++m_repeatedRequests;
    m_lastModbusRequest = raw;
    // A unit drops what it cannot parse; the tool's resend covers it. A restarting unit hears nothing.
    if (!request->wellFormed) {
        m_log.write(QStringLiteral("modbus: dropped a malformed request of function %1").arg(request->function));
        return {};
    }
    if (m_silent || restarting())
        return {};

    // When exception answers are switched on the request is not carried out at all, so a write
    // leaves the registers as they were.
    Bytes answer = m_exceptionAnswers
                       ? ModbusServerPdu::exceptionAnswer(request->function, ModbusServerPdu::kSlaveDeviceFailure)
                       : answerModbus(*request);
    // By now a normal request has been carried out, so a write keeps its effect although its
    // answer is spoilt.
    if (m_undecodableAnswers)
        answer.pop_back(); // one byte short: wrong length for every answer kind
    Bytes message{UnitChannel::modbus};
    message.insert(message.end(), answer.begin(), answer.end());
    return {message};
}

Bytes UnitSimulator::answerModbus(const ModbusServerPdu::Request &request)
{
    Bytes answer = modbusAnswer(request);
    // An exception answer is two bytes long, the function code with its top bit set and then the
    // exception code; a refused function 3 starts with 0x83.
    if (answer.size() == 2 && (answer[0] & 0x80))
        m_log.write(QStringLiteral("modbus: refused function %1 at %2 for %3 registers: exception %4")
                        .arg(request.function)
                        .arg(request.start)
                        .arg(request.count)
                        .arg(answer[1]));
    return answer;
}

Bytes UnitSimulator::modbusAnswer(const ModbusServerPdu::Request &request)
{
    switch (request.function) {
    case ModbusServerPdu::kReadInput:
    case ModbusServerPdu::kReadHolding: {
        // The count is judged before the address, so a read of 0 registers at an address outside
        // the space gets the data value exception, not the address one.
        if (request.count == 0 || request.count > ModbusServerPdu::kMaxReadCount)
            return ModbusServerPdu::exceptionAnswer(request.function, ModbusServerPdu::kIllegalDataValue);
        const RegisterSpace &space = request.function == ModbusServerPdu::kReadInput ? m_input : m_holding;
        if (!space.covers(request.start, request.count))
            return ModbusServerPdu::exceptionAnswer(request.function, ModbusServerPdu::kIllegalDataAddress);
        return ModbusServerPdu::readAnswer(request.function, space.read(request.start, request.count));
    }
    case ModbusServerPdu::kWriteMultiple:
        return answerWrite(request);
    default:
        return ModbusServerPdu::exceptionAnswer(request.function, ModbusServerPdu::kIllegalFunction);
    }
}

Bytes UnitSimulator::answerWrite(const ModbusServerPdu::Request &request)
{
    if (request.count == 0 || request.count > ModbusServerPdu::kMaxWriteCount)
        return ModbusServerPdu::exceptionAnswer(request.function, ModbusServerPdu::kIllegalDataValue);
    if (!m_holding.covers(request.start, request.count))
        return ModbusServerPdu::exceptionAnswer(request.function, ModbusServerPdu::kIllegalDataAddress);

    // The command registers act and read back as 0; everything else keeps what was written.
    const quint32 end = quint32(request.start) + request.count;
    // A block touches a register if it starts at or before it and ends beyond it. The end is
    // exclusive and held in 32 bits, so a write to address 65535 ends at 65536 instead of wrapping
    // to 0.
    const bool writesReboot = request.start <= HoldingAddress::reboot && end > HoldingAddress::reboot;
    const bool writesReload = request.start <= HoldingAddress::reloadDefaults && end > HoldingAddress::reloadDefaults;
    // The difference is the register's index within the written block. The flag has to be tested
    // first, because without it the index could lie outside the block.
    if (writesReboot && request.values[HoldingAddress::reboot - request.start] != 1)
        return ModbusServerPdu::exceptionAnswer(request.function, ModbusServerPdu::kIllegalDataValue);
    if (writesReload && request.values[HoldingAddress::reloadDefaults - request.start] != m_profile.reloadDefaultsKey)
        return ModbusServerPdu::exceptionAnswer(request.function, ModbusServerPdu::kIllegalDataValue);
    // The last of the refusals; nothing has been written up to here, so one bad value keeps the
    // whole block out.
    if (const auto refusal = refusedSetting(m_profile, request.start, request.values)) {
        m_log.write(QStringLiteral("modbus: setting out of bounds: %1").arg(*refusal));
        return ModbusServerPdu::exceptionAnswer(request.function, ModbusServerPdu::kIllegalDataValue);
    }

    m_holding.write(request.start, request.values);
    // Both command registers are cleared whether or not this block touched them.
    m_holding.setWord(HoldingAddress::reboot, 0);
    m_holding.setWord(HoldingAddress::reloadDefaults, 0);
    // The firmware takes a new name at its start, so a name write restarts the unit as a reboot does.
    const bool writesName = request.start < HoldingAddress::deviceName + HoldingAddress::deviceNameWords
                            && end > HoldingAddress::deviceName;
    // One block can touch several of these, yet it causes a single restart. A reload goes before a
    // reboot and a reboot before a name, so a block with both commands raises the reload count and
    // not the reboot count.
    if (writesReload)
        reloadDefaults();
    else if (writesReboot)
        reboot();
    else if (writesName)
        startRestart();
    // This answer still goes out although the restart has begun; it is the requests after it that
    // get none.
    return ModbusServerPdu::writeMultipleAnswer(request.start, request.count);
}

std::vector<Bytes> UnitSimulator::handleFirmware(std::span<const std::uint8_t> data)
{
    if (m_silent || restarting())
        return {};
    const auto reply = m_firmware.handle(data);
    // The apply is picked up after handle has run, so its own reply is still sent. The new version
    // is held back until tick finds the countdown over, and the readings restart at that point as
    // well.
    if (const auto version = m_firmware.takeAcceptedApply()) {
        m_versionAfterRestart = *version;
        ++m_reboots;
        m_restartRemaining = kApplyRebootSeconds;
    }
    if (!reply)
        return {};
    Bytes message{UnitChannel::fwUpgrade};
    message.insert(message.end(), reply->begin(), reply->end());
    return {message};
}

// A name write and a reload call startRestart directly, so neither is counted as a reboot.
void UnitSimulator::reboot()
{
    ++m_reboots;
    startRestart();
}

void UnitSimulator::reloadDefaults()
{
    ++m_reloads;
    // The settings go back to the factory's; the readings restart with the unit.
    encodeDefaultHoldingRegisters(m_profile, m_holding);
    startRestart();
}

void UnitSimulator::startRestart()
{
    // The written settings live in the holding registers and survive the restart.
    m_restartRemaining = kRestartSeconds;
    restartReadings(m_readings);
    refreshInputs();
}

// --- Byte level ---

Bytes UnitSimulator::receiveBytes(std::span<const std::uint8_t> chunk)
{
    Bytes out;
    // One chunk may complete several frames or none. The callback queues their messages, and they
    // are answered in that order once feed has returned.
    std::vector<Bytes> messages;
    m_slip.feed(chunk, [&](Bytes frame) {
        RupPacket::Received packet = RupPacket::decode(frame);
        if (packet.fault != RupPacket::Fault::none) {
            ++m_invalidFrames;
            m_log.write(QStringLiteral("line: dropped a frame of %1 bytes: %2")
                            .arg(frame.size())
                            .arg(QLatin1String(RupPacket::faultText(packet.fault))));
            return;
        }
        if (packet.isAck)
            return; // the unit sends no data that waits for one
        // Acknowledgements and faulty frames have left by now. An empty payload still has its
        // sequence recorded, but lacks the channel byte needed to count its length.
        m_rxSequences.push_back(packet.sequence);
        // Decoding has removed the escapes, so the frame is encoded again to count the bytes it
        // takes on the line.
        if (!packet.payload.empty())
            m_lineBytes[packet.payload[0]].in += qint64(SlipFraming::encode(frame).size());
        messages.push_back(std::move(packet.payload));
    });
    // Checked after the whole chunk has been fed, so the limit applies to what is still
    // unfinished, not to the size of the chunk. The dropped rest counts as one invalid frame.
    if (m_slip.pending() > kMaxFrameBytes) {
        m_log.write(QStringLiteral("line: dropped %1 bytes without a frame end").arg(m_slip.pending()));
        m_slip.reset();
        ++m_invalidFrames;
    }
    for (const Bytes &message : messages) {
        for (const Bytes &reply : handleMessage(message)) {
            // Garbling is used up reply by reply, so one chunk can yield garbled answers followed
            // by good ones.
            const Bytes bytes = m_garbleCount > 0 ? garble(reply) : frameMessage(reply);
            // An empty reply has no channel byte to count under. For a garbled one the noise bytes
            // are part of the length.
            if (!reply.empty())
                m_lineBytes[reply[0]].out += qint64(bytes.size());
            out.insert(out.end(), bytes.begin(), bytes.end());
        }
    }
    return out;
}

Bytes UnitSimulator::frameMessage(std::span<const std::uint8_t> message)
{
    const std::uint8_t sequence = m_txSequence;
    // The frame takes the current number and leaves the next one behind: 253, 254, 0.
    m_txSequence = m_txSequence >= kLastTxSequence ? 0 : std::uint8_t(m_txSequence + 1);
    return SlipFraming::encode(RupPacket::encodeData(message, sequence));
}

Bytes UnitSimulator::garble(const Bytes &message)
{
    --m_garbleCount;
    // Noise first: bytes that are neither END nor ESC, so they run into the next frame start.
    Bytes out;
    // bounded(17) gives 0 to 16, so the noise is 8 to 24 bytes long.
    const int noise = 8 + int(m_random.bounded(17));
    for (int i = 0; i < noise; ++i) {
        auto b = std::uint8_t(m_random.bounded(256));
        if (b == SlipFraming::kEnd || b == SlipFraming::kEsc)
            b = 0x55;
        out.push_back(b);
    }
    // Then the answer itself with its CRC broken.
    const std::uint8_t sequence = m_txSequence;
    // A garbled answer uses up a sequence number as a good one does, so the numbering goes on
    // without a gap.
    m_txSequence = m_txSequence >= kLastTxSequence ? 0 : std::uint8_t(m_txSequence + 1);
    Bytes packet = RupPacket::encodeData(message, sequence);
    // XOR with 0xFF changes every bit, so the byte cannot stay as it was. It is done before the
    // SLIP encoding, which then escapes the altered byte where needed and leaves the framing
    // intact.
    packet.back() ^= 0xFF;
    const Bytes framed = SlipFraming::encode(packet);
    out.insert(out.end(), framed.begin(), framed.end());
    return out;
}

// --- Time ---

std::vector<Bytes> UnitSimulator::tick(double seconds)
{
    // The step that ends a restart is used up by it: with 3 s left, a step of 5 s brings the unit
    // up at uptime 0, not 2, and the readings do not move.
    if (restarting()) {
        m_restartRemaining -= seconds;
        if (!restarting()) {
            m_restartRemaining = 0.0;
            // exchange empties the stored version, so a later plain reboot leaves the profile
            // alone. It has to happen before refreshInputs for the registers to carry the new
            // version.
            if (m_versionAfterRestart) // an applied upgrade: the unit comes up with its new image
                m_profile.firmwareVersion = *std::exchange(m_versionAfterRestart, std::nullopt);
            restartReadings(m_readings); // up again: the uptime counts from here
            refreshInputs();
        }
        return {};
    }
    // The gain floor is read from the holding registers at every such step, so a newly written one
    // takes effect at the next tick.
    advanceReadings(m_readings, m_profile, seconds, gainFloorFromHolding(m_holding), m_random);
    refreshInputs();
    // The tags' time runs on while the unit is silent, although their reports are then dropped.
    std::vector<Bytes> reports = m_tags.tick(seconds);
    return m_silent ? std::vector<Bytes>{} : onBleTagChannel(std::move(reports));
}

std::vector<Bytes> UnitSimulator::onBleTagChannel(std::vector<Bytes> replies) const
{
    for (Bytes &reply : replies)
        reply.insert(reply.begin(), UnitChannel::bleTag);
    return replies;
}

// --- Record ---

int UnitSimulator::requestCount(quint8 function) const
{
    return int(std::count_if(m_requests.begin(), m_requests.end(),
                             [&](const ModbusServerPdu::Request &r) { return r.function == function; }));
}

int UnitSimulator::requestCount(quint8 function, quint16 start) const
{
    // Compares the first address alone: a block that begins lower and runs across start is not
    // counted.
    return int(std::count_if(m_requests.begin(), m_requests.end(), [&](const ModbusServerPdu::Request &r) {
        return r.function == function && r.start == start;
    }));
}

int UnitSimulator::messageCount(std::uint8_t channel) const
{
    // operator[] would add an entry for a channel not seen yet and cannot be used in a const
    // method, hence find.
    const auto it = m_messagesPerChannel.find(channel);
    return it == m_messagesPerChannel.end() ? 0 : it->second;
}

UnitSimulator::LineBytes UnitSimulator::lineBytes(std::uint8_t channel) const
{
    const auto it = m_lineBytes.find(channel);
    return it == m_lineBytes.end() ? LineBytes{} : it->second;
}

// The byte counts per channel and the log keep their contents.
void UnitSimulator::clearRecord()
{
    m_requests.clear();
    m_rxSequences.clear();
    m_messagesPerChannel.clear();
    m_invalidFrames = 0;
    m_reboots = 0;
    m_reloads = 0;
    m_repeatedRequests = 0;
    // With the last request forgotten, the same request sent again after the clear does not count
    // as a repeat.
    m_lastModbusRequest.clear();
}

// --- Faults ---

void UnitSimulator::swapUniqueId()
{
    // A toggle: calling it a second time brings the unit's own ID back.
    m_readings.uniqueIdSwapped = !m_readings.uniqueIdSwapped;
    refreshInputs();
}

void UnitSimulator::setMainPowerSource(UnitPowerSource source)
{
    m_readings.mainPowerSource = int(source);
    refreshInputs();
}

bool UnitSimulator::setLineVoltage(double volts)
{
    // A refused value has changed no reading, so the registers need no refresh.
    if (!setLineVoltageLevel(m_readings, volts))
        return false;
    refreshInputs();
    return true;
}

bool UnitSimulator::setOutputPower(double dBm)
{
    if (!setOutputPowerLevel(m_readings, dBm))
        return false;
    refreshInputs();
    return true;
}

bool UnitSimulator::setGain(GainDirection direction, double dB)
{
    if (!setGainLevel(m_readings, direction, dB))
        return false;
    // The unit holds its downlink gain at the floor the user set, however low the level.
    if (direction == GainDirection::downlink) {
        // Lifts the reading and not the level: with a floor of 10 and a level of 5 the gain reads
        // 10, and once the floor is lowered the next tick lets it fall towards 5.
        m_readings.downlinkGain = std::max(m_readings.downlinkGain, gainFloorFromHolding(m_holding));
        // setGainLevel worked out the input power from the gain before it was lifted, so it is
        // computed again.
        m_readings.inputPower = m_readings.outputPower - m_readings.downlinkGain;
    }
    refreshInputs();
    return true;
}

// The leading :: below picks the free function; the bare name would find this member instead.
void UnitSimulator::setAlarmScene(AlarmScene scene)
{
    ::setAlarmScene(m_readings, scene);
    refreshInputs();
}

UnitPowerSource UnitSimulator::mainPowerSource() const
{
    return UnitPowerSource(m_readings.mainPowerSource);
}
