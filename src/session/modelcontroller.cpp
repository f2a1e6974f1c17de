/*
 * Turns register block reads into updates of the shared DeviceState, and pending settings into
 * register writes, all through one Modbus client. A read passes through fetch and decodeInto,
 * which ends it with noError, mbTxnFail or, for words that cannot be decoded, nullopt.
 * Construction starts identification, a chain of reads that begins again after a failed
 * transaction until it completes or stop is called. Polls wrap the same reads in one timer per
 * block. Setting writes prefer the pending value and fall back on the value last read, so most of
 * them need their block to have been read first.
 */
#include "modelcontroller.h"

#include "base/decodeerror.h"
#include "model/devicestate.h"
#include "model/registermap.h"
#include "model/firmwareversion.h"

namespace {
const QString kMinimumFirmware = QStringLiteral("2.3.4");
constexpr auto kOk = TwModbusAdapterError::noError;
} // namespace

quint16 reloadDefaultsKeySetting()
{
    bool ok = false;
    // Base 0 lets the prefix choose the base: "0x10" gives 16, "10" gives 10 and "010", taken as
    // octal, gives 8. An unset variable is an empty string, which fails to parse and leaves ok
    // false.
    const uint key = qEnvironmentVariable("TW_RELOAD_DEFAULTS_KEY").toUInt(&ok, 0);
    // The range test comes before the cast, so 65536 falls back to the built-in key instead of
    // being cut down to 0.
    return ok && key <= 0xFFFF ? static_cast<quint16>(key) : RegisterWrites::kReloadDefaultsKey;
}

bool firmwareUpdateRequired(const std::optional<QString> &firmwareVersion)
{
    // An absent version gives false, since nothing is known yet. A version of 2.3.3 gives true and
    // 2.3.4 gives false, because the minimum itself is enough.
    return firmwareVersion && !firmwareVersionAtLeast(*firmwareVersion, kMinimumFirmware);
}

ModelController::ModelController(DeviceState &state, Scheduler &scheduler,
                                 std::function<void(TwModbusAdapterError)> identificationFailed,
                                 ModbusClient::SendFunction send)
    : m_state(state), m_scheduler(scheduler), m_identificationFailed(std::move(identificationFailed)),
      m_client(scheduler, std::move(send))
{
    // This must stay in the body, after the initializers: the first read is submitted through
    // m_client at once.
    identify();
}

ModelController::~ModelController() = default;

double ModelController::nowSeconds() const
{
    return static_cast<double>(m_scheduler.nowMs()) / 1000.0;
}

// Runs fn once after ms milliseconds. Each delay owns a timer in m_delays, and because list
// iterators stay valid while other entries come and go, every callback can erase just its own.
// Destroying the controller destroys the timers still waiting.
void ModelController::after(int ms, std::function<void()> fn)
{
    // The timer goes into the list before it starts, because the callback needs the iterator to
    // its own entry.
    m_delays.push_back(std::make_unique<OneShotTimer>(m_scheduler));
    auto it = std::prev(m_delays.end());
    (*it)->start(ms, [this, it, fn = std::move(fn)]() mutable {
        // This lambda lives inside the timer's scheduler entry; keep what it needs first.
        auto run = std::move(fn);
        // From here on the captures may be gone with the timer, so only the local run is used.
        // Erasing first also means that run may queue further delays.
        m_delays.erase(it);
        run();
    });
}

// ---- Reads

void ModelController::fetch(const RegisterBlock &block, std::function<void(Words)> done)
{
    ModbusRequest request;
    request.functionCode = block.function;
    request.body = RegisterReadRequest{block.start, block.count};
    // The success handler and the completion share this value. It starts as nullopt, so only a
    // proper answer of the right size changes it: 21 values for a block of 22 leave it empty.
    auto words = std::make_shared<Words>();
    const ModbusFunctionCodeEnum function = block.function;
    const std::size_t count = block.count;
    request.onSuccess = [words, function, count](const ModbusResponse &response) {
        // An exception, another function's answer or a short answer is no proper answer.
        if (isProperResponse(response, function) && response.values.size() == count)
            *words = response.values;
    };
    // Nothing to do here, as words is still nullopt and the completion below hands that to done.
    request.onFailure = [] {};
    m_client.submit(std::move(request), [words, done = std::move(done)] { done(*words); });
}

void ModelController::decodeInto(const Words &words, const std::function<void(std::span<const quint16>)> &decode,
                                 const ReadDone &done)
{
    // No words means the transaction failed. This is kept apart from nullopt below, because
    // callers may retry a failed transaction yet give up on an answer that cannot be decoded.
    if (!words) {
        done(TwModbusAdapterError::mbTxnFail);
        return;
    }
    try {
        decode(*words);
    } catch (const DecodeError &) {
        done(std::nullopt);
        return;
    }
    // Listeners are told before done runs, so they see the new values before any follow-up step
    // starts.
    m_state.notify();
    done(kOk);
}

void ModelController::readBlock(const RegisterBlock &block, std::function<void(std::span<const quint16>)> decode,
                                ReadDone done)
{
    fetch(block,
          [this, decode = std::move(decode), done = std::move(done)](Words words) { decodeInto(words, decode, done); });
}

void ModelController::readIdentity(ReadDone done)
{
    // Two halves of 22 registers, 500 ms apart; decoded together as registers 0-43.
    fetch(RegisterBlocks::identityFirstHalf, [this, done = std::move(done)](Words first) mutable {
        // A failed first half ends the read here, without the pause or the second request.
        if (!first) {
            done(TwModbusAdapterError::mbTxnFail);
            return;
        }
        after(kIdentityPauseMs, [this, first = std::move(first), done = std::move(done)]() mutable {
            fetch(RegisterBlocks::identitySecondHalf,
                  [this, first = std::move(first), done = std::move(done)](Words second) {
                      // If the second half is missing, all stays nullopt and decodeInto reports
                      // mbTxnFail, so half an identity never reaches the record.
                      Words all;
                      if (second) {
                          all = *first;
                          // The second half lands behind the first: 22 + 22 words make 44, and its
                          // first word becomes register 22 of the joined block.
                          all->insert(all->end(), second->begin(), second->end());
                      }
                      decodeInto(
                          all, [this](auto w) { decodeIdentity(w, IdentityRead::full, m_state); }, done);
                  });
        });
    });
}

// The single-block reads from here on share one form: readBlock fetches the words and the lambda
// picks the decoder that fills the record.
void ModelController::readIdentityCompact(ReadDone done)
{
    readBlock(
        RegisterBlocks::identityCompact, [this](auto w) { decodeIdentity(w, IdentityRead::compact, m_state); },
        std::move(done));
}

void ModelController::readIdentityTail(ReadDone done)
{
    readBlock(
        RegisterBlocks::identityTail, [this](auto w) { decodeIdentity(w, IdentityRead::tail, m_state); },
        std::move(done));
}

void ModelController::readDeviceName(ReadDone done)
{
    readBlock(
        RegisterBlocks::deviceName, [this](auto w) { decodeDeviceName(w, m_state); }, std::move(done));
}

void ModelController::readAlarms(ReadDone done)
{
    readBlock(
        RegisterBlocks::alarms, [this](auto w) { decodeAlarms(w, m_state); }, std::move(done));
}

void ModelController::readRails(ReadDone done)
{
    readBlock(
        RegisterBlocks::rails, [this](auto w) { decodeRails(w, m_state); }, std::move(done));
}

void ModelController::readVhfFrequencies(ReadDone done)
{
    readBlock(
        RegisterBlocks::vhfFrequencies, [this](auto w) { decodeVhfFrequencies(w, m_state); }, std::move(done));
}

void ModelController::readVhfStatus(ReadDone done)
{
    readBlock(
        RegisterBlocks::vhfStatus, [this](auto w) { decodeVhfStatus(w, m_state); }, std::move(done));
}

void ModelController::readVhfSettings(ReadDone done)
{
    readBlock(
        RegisterBlocks::vhfSettings, [this](auto w) { decodeVhfSettings(w, m_state); }, std::move(done));
}

void ModelController::readEocInterface1(ReadDone done)
{
    readBlock(
        RegisterBlocks::eocInterface1, [this](auto w) { decodeEocInterface1(w, m_state); }, std::move(done));
}

void ModelController::readEocInterface2(ReadDone done)
{
    readBlock(
        RegisterBlocks::eocInterface2, [this](auto w) { decodeEocInterface2(w, m_state); }, std::move(done));
}

void ModelController::readSwitchPorts(ReadDone done)
{
    readBlock(
        RegisterBlocks::switchPorts, [this](auto w) { decodeSwitchPorts(w, m_state); }, std::move(done));
}

void ModelController::readBleModule(ReadDone done)
{
    readBlock(
        RegisterBlocks::bleModule, [this](auto w) { decodeBleModule(w, m_state); }, std::move(done));
}

void ModelController::readBeaconSettings(ReadDone done)
{
    readBlock(
        RegisterBlocks::beaconSettings, [this](auto w) { decodeBeaconSettings(w, m_state); }, std::move(done));
}

void ModelController::readGainStatus(ReadDone done)
{
    readBlock(
        RegisterBlocks::gainStatus,
        [this](auto w) {
            // Decoding comes first: if it throws, the lines below are skipped and no sample is
            // added for that read.
            decodeGainStatus(w, m_state);
            const GainControl &gc = m_state.amplifier.gainControl;
            HistoryRecord &history = m_state.gainHistory;
            // Both series are extended inside the decode step, so the notification that follows
            // covers the gain values and their history together.
            history.append(kDownlinkSeries, gainHistoryValue(gc.downlink), nowSeconds());
            history.append(kUplinkSeries, gainHistoryValue(gc.uplink), nowSeconds());
            history.trim(kDownlinkSeries);
            history.trim(kUplinkSeries);
        },
        std::move(done));
}

void ModelController::readRfPower(ReadDone done)
{
    readBlock(
        RegisterBlocks::rfPower,
        [this](auto w) {
            decodeRfPower(w, m_state);
            // As with the gains, the sample is taken from the freshly decoded record and is added
            // before listeners are notified.
            m_state.rfPowerHistory.append(kOutputDownlinkSeries, m_state.amplifier.rfPower.output.power, nowSeconds());
            m_state.rfPowerHistory.trim(kOutputDownlinkSeries);
        },
        std::move(done));
}

void ModelController::readGainSettings(ReadDone done)
{
    readBlock(
        RegisterBlocks::gainSettings, [this](auto w) { decodeGainSettings(w, m_state); }, std::move(done));
}

void ModelController::readRfThresholds(ReadDone done)
{
    readBlock(
        RegisterBlocks::rfThresholds, [this](auto w) { decodeRfThresholds(w, m_state); }, std::move(done));
}

// Maps a block to its read, for the polls and for the re-read after a write. A new PolledBlock
// value needs a case here, or done would never be called and its poll would not re-arm. The
// compact identity and the BLE module have no value, so they cannot be polled.
void ModelController::read(PolledBlock block, ReadDone done)
{
    switch (block) {
    case PolledBlock::alarms:
        return readAlarms(std::move(done));
    case PolledBlock::identity:
        return readIdentity(std::move(done));
    case PolledBlock::identityTail:
        return readIdentityTail(std::move(done));
    case PolledBlock::rails:
        return readRails(std::move(done));
    case PolledBlock::deviceName:
        return readDeviceName(std::move(done));
    case PolledBlock::vhfFrequencies:
        return readVhfFrequencies(std::move(done));
    case PolledBlock::vhfStatus:
        return readVhfStatus(std::move(done));
    case PolledBlock::vhfSettings:
        return readVhfSettings(std::move(done));
    case PolledBlock::eocInterface1:
        return readEocInterface1(std::move(done));
    case PolledBlock::eocInterface2:
        return readEocInterface2(std::move(done));
    case PolledBlock::switchPorts:
        return readSwitchPorts(std::move(done));
    case PolledBlock::beaconSettings:
        return readBeaconSettings(std::move(done));
    case PolledBlock::gainStatus:
        return readGainStatus(std::move(done));
    case PolledBlock::rfPower:
        return readRfPower(std::move(done));
    case PolledBlock::gainSettings:
        return readGainSettings(std::move(done));
    case PolledBlock::rfThresholds:
        return readRfThresholds(std::move(done));
    }
}

// ---- Identification

void ModelController::applyFirmwareRule()
{
    // The flag is only ever raised here; an absent or sufficient version leaves it unchanged.
    if (firmwareUpdateRequired(m_state.unit.identity.firmwareVersion))
        m_state.firmwareUpdateRequired = true;
}

// The first stage of identification, tried once. Either kind of failure, a lost transaction or an
// undecodable answer, ends identification and is reported through m_identificationFailed.
void ModelController::identify()
{
    readIdentityCompact([this](std::optional<TwModbusAdapterError> result) {
        if (result != kOk) {
            // Cleared before the callback, so identifying() already returns false when the owner
            // is told.
            m_identifying = false;
            // The callback takes a plain error, so an undecodable answer is passed on as
            // mbTxnFail.
            m_identificationFailed(result.value_or(TwModbusAdapterError::mbTxnFail));
            return;
        }
        // The rule is applied before the longer stage, so the flag is set even if the reads there
        // keep failing.
        applyFirmwareRule();
        identificationAttempt();
    });
}

// The second stage reads the full identity, the switch ports and the BLE module in turn. A failure
// at any step, except an undecodable identity, starts again from the identity read, with no limit
// on the number of attempts.
void ModelController::identificationAttempt()
{
    // stop() takes effect here, at the start of the next attempt; reads of an attempt already
    // under way still run to their end.
    if (m_stopped) {
        m_identifying = false;
        return;
    }
    readIdentity([this](std::optional<TwModbusAdapterError> identity) {
        if (!identity) { // an unknown family: identification stops
            m_identifying = false;
            return;
        }
        if (*identity != kOk) {
            identificationAttempt();
            return;
        }
        const auto &uniqueId = m_state.unit.identity.uniqueId;
        // Every saved place is overwritten. If the id read has fewer parts than there are places,
        // the rest become nullopt, so no part of an earlier id remains.
        for (std::size_t i = 0; i < m_state.savedUniqueId.size(); ++i)
            m_state.savedUniqueId[i] = i < uniqueId.size() ? uniqueId[i] : std::nullopt;
        readSwitchPorts([this](std::optional<TwModbusAdapterError> ports) {
            // Comparing with kOk also catches nullopt, so undecodable switch ports lead to a new
            // attempt, unlike an undecodable identity. The BLE step does the same.
            if (ports != kOk) {
                identificationAttempt();
                return;
            }
            readBleModule([this](std::optional<TwModbusAdapterError> ble) {
                if (ble != kOk) {
                    identificationAttempt();
                    return;
                }
                m_identifying = false;
                // The BLE read has already notified, but while m_identifying was still true. This
                // second notification lets listeners see that identification is over.
                m_state.notify();
            });
        });
    });
}

// ---- Polls

void ModelController::startPoll(PolledBlock block)
{
    if (m_stopped)
        return;
    // The first use of a block creates an empty entry, which is filled at once; later calls reuse
    // its timer.
    auto &poll = m_polls[block];
    if (!poll) {
        poll = std::make_unique<PollTimer>(m_scheduler, kPollMs, [this, block](std::function<void()> readFinished) {
            read(block,
                 [this, block, readFinished = std::move(readFinished)](std::optional<TwModbusAdapterError> result) {
                     // Only a good read reaches the observer. A failed transaction skips it but
                     // still re-arms the timer below, so polling goes on after a lost answer.
                     if (result == TwModbusAdapterError::noError && m_pollObserver)
                         m_pollObserver(block);
                     // A block that cannot be decoded stays unpolled until the next screen change.
                     if (result)
                         readFinished();
                 });
        });
    }
    poll->cancel();
    // The first read comes one full period, 1000 ms, after this call.
    poll->start();
}

bool ModelController::isPolling(PolledBlock block) const
{
    // Looked up with find, because operator[] would add an empty entry for a block never polled.
    auto it = m_polls.find(block);
    return it != m_polls.end() && it->second->isActive();
}

void ModelController::stopPolling()
{
    for (auto &[block, poll] : m_polls) {
        if (block != PolledBlock::alarms)
            poll->cancel();
    }
}

void ModelController::cancelAllPolls()
{
    for (auto &[block, poll] : m_polls)
        poll->cancel();
}

// Sets the flag before cancelling, so startPoll refuses from now on and a late caller cannot bring
// a poll back.
void ModelController::stop()
{
    m_stopped = true;
    cancelAllPolls();
}

// ---- Writes

void ModelController::write(const RegisterWriteRequest &request, Done done)
{
    ModbusRequest modbus;
    modbus.functionCode = ModbusFunctionCodeEnum::writeMultipleRegisters;
    modbus.body = request;
    // Starts as false and turns true only on a proper answer to this function, so a failed
    // transaction needs no handling of its own.
    auto proper = std::make_shared<bool>(false);
    modbus.onSuccess = [proper](const ModbusResponse &response) {
        *proper = isProperResponse(response, ModbusFunctionCodeEnum::writeMultipleRegisters);
    };
    modbus.onFailure = [] {};
    m_client.submit(std::move(modbus),
                    [proper, done = std::move(done)] { done(*proper ? kOk : TwModbusAdapterError::mbTxnFail); });
}

// Writes, waits, then reads the block back so that the record shows what the unit now holds. done
// is called once: at once if the write fails, otherwise after the re-read.
void ModelController::writeThenReRead(const RegisterWriteRequest &request, PolledBlock reRead, Done done)
{
    write(request, [this, reRead, done = std::move(done)](TwModbusAdapterError result) mutable {
        if (result != kOk) {
            done(result);
            return;
        }
        after(kReReadDelayMs, [this, reRead, done = std::move(done)]() mutable {
            read(reRead, [done = std::move(done)](std::optional<TwModbusAdapterError> reReadResult) {
                // The re-read decides the result: a write that succeeded is still reported as
                // mbTxnFail when the block cannot be read back or decoded.
                done(reReadResult.value_or(TwModbusAdapterError::mbTxnFail));
            });
        });
    });
}

void ModelController::writeBeaconMinor(Done done)
{
    const BeaconSettings &b = m_state.network.ble.beacon;
    // The value read from the unit must be present, because it is dereferenced as the fallback
    // even when a pending one exists. With 7 read and 9 pending, 9 is written; with nothing
    // pending, 7 is written again.
    if (!b.minor)
        return done(TwModbusAdapterError::valueError);
    write(RegisterWrites::writeBeaconMinor(b.pendingMinor.value_or(*b.minor)), std::move(done));
}

void ModelController::writeBeaconMajor(Done done)
{
    const BeaconSettings &b = m_state.network.ble.beacon;
    if (!b.major)
        return done(TwModbusAdapterError::valueError);
    write(RegisterWrites::writeBeaconMajor(b.pendingMajor.value_or(*b.major)), std::move(done));
}

void ModelController::writeBeaconAdvertising(Done done)
{
    const BeaconSettings &b = m_state.network.ble.beacon;
    // Both values travel in one request, so both must be known: changing only the interval sends
    // the current on/off value along with it.
    if (!b.advertisingEnabled || !b.advertisingInterval)
        return done(TwModbusAdapterError::valueError);
    write(RegisterWrites::writeBeaconAdvertising(b.pendingAdvertisingEnabled.value_or(*b.advertisingEnabled),
                                                 b.pendingAdvertisingInterval.value_or(*b.advertisingInterval)),
          std::move(done));
}

void ModelController::writeBeaconTxPower(Done done)
{
    const BleModule &ble = m_state.network.ble;
    if (!ble.beaconTxPower)
        return done(TwModbusAdapterError::valueError);
    write(RegisterWrites::writeBeaconTxPower(ble.pendingBeaconTxPower.value_or(*ble.beaconTxPower)), std::move(done));
}

void ModelController::rebootUnit(Done done)
{
    write(RegisterWrites::rebootUnit(), std::move(done));
}

void ModelController::reloadDefaults(Done done)
{
    write(RegisterWrites::reloadDefaults(reloadDefaultsKeySetting()), std::move(done));
}

void ModelController::writeDeviceName(Done done)
{
    const auto &pending = m_state.unit.identity.pendingDeviceName;
    // With no pending name there is nothing to send, and this counts as success, not as a
    // valueError.
    if (!pending)
        return done(kOk);
    write(RegisterWrites::writeDeviceName(*pending), std::move(done));
}

void ModelController::writePilot(Done done)
{
    const VhfNetwork &vhf = m_state.network.vhf;
    // The on/off value and the channel are written together, so each needs a value already read
    // from the unit.
    if (!vhf.pilotEnabled || !vhf.pilotChannel)
        return done(TwModbusAdapterError::valueError);
    writeThenReRead(RegisterWrites::writePilot(vhf.pendingPilotEnabled.value_or(*vhf.pilotEnabled),
                                               vhf.pendingPilotChannel.value_or(*vhf.pilotChannel)),
                    PolledBlock::vhfSettings, std::move(done));
}

void ModelController::writeVhfTxPower(Done done)
{
    const VhfNetwork &vhf = m_state.network.vhf;
    if (!vhf.txPower)
        return done(TwModbusAdapterError::valueError);
    writeThenReRead(RegisterWrites::writeVhfTxPower(vhf.pendingTxPower.value_or(*vhf.txPower)),
                    PolledBlock::vhfSettings, std::move(done));
}

void ModelController::writeGainFloor(Done done)
{
    // This family is refused before the record is looked at, and nothing is sent to the unit.
    if (m_state.family == TwProductFamilyEnum::tk2Sv2)
        return done(TwModbusAdapterError::featureNotSupported);
    const GainPath &downlink = m_state.amplifier.gainControl.downlink;
    if (!downlink.gainFloor)
        return done(TwModbusAdapterError::valueError);
    writeThenReRead(RegisterWrites::writeGainFloor(downlink.pendingGainFloor.value_or(*downlink.gainFloor)),
                    PolledBlock::gainSettings, std::move(done));
}
