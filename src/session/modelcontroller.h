#pragma once

#include "base/bytes.h"
#include "base/scheduler.h"
#include "modbus/modbusclient.h"
#include "session/polltimer.h"

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <span>

class DeviceState;
struct RegisterBlock;
struct RegisterWriteRequest;

// Blocks that the controller polls once a second.
enum class PolledBlock {
    alarms,
    identity,
    identityTail,
    rails,
    deviceName,
    vhfFrequencies,
    vhfStatus,
    vhfSettings,
    eocInterface1,
    eocInterface2,
    switchPorts,
    beaconSettings,
    gainStatus,
    rfPower,
    gainSettings,
    rfThresholds
};

// What the program knows about a real unit and how it learns it: identifies the unit when
// the connection opens, keeps the record fresh by reading register blocks on 1 s polls, and
// writes the settings that the screens change. It talks only through its Modbus client.
class ModelController
{
public:
    using Done = std::function<void(TwModbusAdapterError)>;
    // A block read ends with a result, or with nullopt when the answer could not be decoded
    // into the record (an unknown family, a bad enumeration code).
    using ReadDone = std::function<void(std::optional<TwModbusAdapterError>)>;

    static constexpr int kPollMs = 1000;
    static constexpr int kIdentityPauseMs = 500;
    static constexpr int kReReadDelayMs = 1000;

    // Creates the client and starts identification at once.
    ModelController(DeviceState &state, Scheduler &scheduler,
                    std::function<void(TwModbusAdapterError)> identificationFailed, ModbusClient::SendFunction send);
    ~ModelController();
    ModelController(const ModelController &) = delete;
    ModelController &operator=(const ModelController &) = delete;

    // Received data of the modbus channel.
    void onResponse(std::span<const std::uint8_t> data) { m_client.onResponse(data); }
    ModbusClient &client() { return m_client; }
    bool identifying() const { return m_identifying; }

    void readIdentity(ReadDone done);
    void readIdentityCompact(ReadDone done);
    void readIdentityTail(ReadDone done);
    void readDeviceName(ReadDone done);
    void readAlarms(ReadDone done);
    void readRails(ReadDone done);
    void readVhfFrequencies(ReadDone done);
    void readVhfStatus(ReadDone done);
    void readVhfSettings(ReadDone done);
    void readEocInterface1(ReadDone done);
    void readEocInterface2(ReadDone done);
    void readSwitchPorts(ReadDone done);
    void readBleModule(ReadDone done);
    void readBeaconSettings(ReadDone done);
    void readGainStatus(ReadDone done);
    void readRfPower(ReadDone done);
    void readGainSettings(ReadDone done);
    void readRfThresholds(ReadDone done);
    void read(PolledBlock block, ReadDone done);

    void writeBeaconMinor(Done done);
    void writeBeaconMajor(Done done);
    void writeBeaconAdvertising(Done done);
    void writeBeaconTxPower(Done done);
    void rebootUnit(Done done);
    void reloadDefaults(Done done);
    void writeDeviceName(Done done);
    void writePilot(Done done);
    void writeVhfTxPower(Done done);
    void writeGainFloor(Done done);

    // Starts the block's 1 s poll, cancelling a running one first.
    void startPoll(PolledBlock block);
    bool isPolling(PolledBlock block) const;
    // Cancels every poll except the alarm poll.
    void stopPolling();
    // Cancels every poll, the alarm poll included.
    void cancelAllPolls();
    // After the session's disconnect: no poll, no further identification attempt.
    void stop();
    // Called after each poll's read that came back whole and was decoded into the record
    // (the value recorder's hook); an empty function removes it.
    void setPollObserver(std::function<void(PolledBlock)> observer) { m_pollObserver = std::move(observer); }

private:
    using Words = std::optional<std::vector<quint16>>;
    // Reads a block's words: none when no proper answer of the block's size came.
    void fetch(const RegisterBlock &block, std::function<void(Words)> done);
    // Decodes words into the record and notifies once; a DecodeError leaves the record as it was.
    void decodeInto(const Words &words, const std::function<void(std::span<const quint16>)> &decode,
                    const ReadDone &done);
    void readBlock(const RegisterBlock &block, std::function<void(std::span<const quint16>)> decode, ReadDone done);
    void write(const RegisterWriteRequest &request, Done done);
    void writeThenReRead(const RegisterWriteRequest &request, PolledBlock reRead, Done done);
    void after(int ms, std::function<void()> fn);
    void identify();
    void identificationAttempt();
    void applyFirmwareRule();
    double nowSeconds() const;

    DeviceState &m_state;
    Scheduler &m_scheduler;
    std::function<void(TwModbusAdapterError)> m_identificationFailed;
    std::map<PolledBlock, std::unique_ptr<PollTimer>> m_polls;
    std::list<std::unique_ptr<OneShotTimer>> m_delays;
    bool m_identifying = true;
    bool m_stopped = false;
    std::function<void(PolledBlock)> m_pollObserver;
    // Declared last: destroyed first, so no queued callback outlives the members above.
    ModbusClient m_client;
};

// The reload-defaults key: TW_RELOAD_DEFAULTS_KEY (decimal, or hexadecimal with 0x) when set
// to a 16-bit value, else the key the units' firmware ships with.
quint16 reloadDefaultsKeySetting();

// The firmware-update-required rule: a present firmware version that cannot be read, or that
// is below 2.3.4, requires an upgrade.
bool firmwareUpdateRequired(const std::optional<QString> &firmwareVersion);
