#pragma once

// The unit's side of the service-port line: its register map with values that change over
// time, the answers to Modbus requests, the SLIP/RUP framing, a record of what it received,
// and faults that tests switch on and off. It speaks the wire with its own codecs, as a unit's
// firmware does, so a fault in the tool's codecs shows against it.

#include "modbusserverpdu.h"
#include "registerspace.h"
#include "slipframing.h"
#include "tagreporter.h"
#include "unitbytes.h"
#include "unitfirmware.h"
#include "unitlog.h"
#include "unitprofile.h"
#include "unitreadings.h"

#include <QRandomGenerator>
#include <map>
#include <optional>
#include <span>
#include <vector>

struct UnitOptions
{
    QString firmwareVersion; // empty: the family's current version
    QString deviceName;      // empty: the family's default name
    quint32 seed = 1;        // the wandering values and the garbage bytes are repeatable
    QString serialNumber;    // empty: the family's own (a second unit of a family needs another)
    // Where it stands on a line: the line voltage (V) and RF output (dBm) it holds; none: the
    // family's usual ones.
    std::optional<double> lineVoltage;
    std::optional<double> outputPower;
    // The gains it holds (dB); none: the family's usual ones.
    std::optional<double> downlinkGain;
    std::optional<double> uplinkGain;
};

// The application channels, by the first byte of a message.
namespace UnitChannel {
inline constexpr std::uint8_t authentication = 0;
inline constexpr std::uint8_t fwUpgrade = 1;
inline constexpr std::uint8_t modbus = 2;
inline constexpr std::uint8_t bleTag = 3;
} // namespace UnitChannel

class UnitSimulator
{
public:
    using Request = ModbusServerPdu::Request;
    // A reboot, a reload of the defaults or a new device name: the unit answers the write, then
    // is silent for this long (of its own clock, see tick) before it answers again from an
    // uptime of 0.
    static constexpr double kRestartSeconds = 4.0;

    explicit UnitSimulator(UnitFamily family, const UnitOptions &options = {});
    UnitSimulator(const UnitSimulator &) = delete; // its firmware writes to its log
    UnitSimulator &operator=(const UnitSimulator &) = delete;

    UnitFamily family() const { return m_profile.family; }
    const UnitProfile &profile() const { return m_profile; }

    // --- Message level (in-process tests that skip the framing) ---

    // One received channel message (channel byte + data) -> the reply messages, each again
    // channel byte + data. Answers on the modbus channel; other channels are counted and
    // not answered. The line faults (silence, exception and undecodable answers) apply here
    // too; garbage is a fault of the byte stream and applies only to receiveBytes.
    std::vector<Bytes> handleMessage(std::span<const std::uint8_t> message);

    // --- Byte level (a serial line or a socket) ---

    // Feeds received bytes to the SLIP decoder; every complete RUP data frame is handled as a
    // message. Returns the bytes to send back: SLIP(RUP data frame(reply)) per reply, with the
    // unit's own transmit sequence. Any input is survived; damaged frames are counted, logged and
    // dropped.
    Bytes receiveBytes(std::span<const std::uint8_t> chunk);
    // Wraps one message for the line, taking the next transmit sequence number (0-254, then 0).
    Bytes frameMessage(std::span<const std::uint8_t> message);
    std::uint8_t nextTxSequence() const { return m_txSequence; }

    // --- Time ---

    // Moves the unit's clock on: the uptime counts, gains and powers wander, the cycling alarm
    // comes and goes. Returns the messages the unit sends unasked: tag reports while the tool
    // is subscribed (none on the modbus channel).
    std::vector<Bytes> tick(double seconds);
    double uptime() const { return m_readings.uptime; }
    const UnitReadings &readings() const { return m_readings; }

    // --- Registers (what a read would return now) ---
    const RegisterSpace &inputRegisters() const { return m_input; }
    const RegisterSpace &holdingRegisters() const { return m_holding; }

    // --- BLE tags: the subscription, what was received, malformed reports on request ---
    TagReporter &tags() { return m_tags; }
    const TagReporter &tags() const { return m_tags; }

    // --- What it received ---
    const std::vector<Request> &requests() const { return m_requests; } // in arrival order
    int requestCount(quint8 function) const;
    int requestCount(quint8 function, quint16 start) const;
    int messageCount(std::uint8_t channel) const;
    int invalidFrameCount() const { return m_invalidFrames; } // SLIP/RUP frames that failed to decode
    // Frames dropped, requests refused, in the unit's words.
    const UnitLog &log() const { return m_log; }
    UnitLog &log() { return m_log; }
    // The sequence byte of every data frame received on the line, in arrival order.
    const std::vector<std::uint8_t> &receivedSequences() const { return m_rxSequences; }
    // Framed bytes of one channel's messages as they crossed the line, each way.
    struct LineBytes
    {
        qint64 in = 0;
        qint64 out = 0;
    };
    LineBytes lineBytes(std::uint8_t channel) const;
    int rebootCount() const { return m_reboots; }
    // Between the restart command and the end of the restart: nothing is answered.
    bool restarting() const { return m_restartRemaining > 0.0; }
    int reloadDefaultsCount() const { return m_reloads; }
    void clearRecord();

    // --- Firmware upgrade (the unit's firmware channel, its faults and counts) ---
    UnitFirmware &firmware() { return m_firmware; }
    const UnitFirmware &firmware() const { return m_firmware; }
    // After an accepted apply the unit restarts (see restarting()) for this long, then runs
    // the new version.
    static constexpr double kApplyRebootSeconds = 3.0;

    // --- Faults, each switchable at any time ---

    // Answer nothing at all (requests are still recorded).
    void setSilent(bool on) { m_silent = on; }
    bool silent() const { return m_silent; }
    // Replace the next count answers on the line by noise bytes followed by the answer's frame
    // with a wrong CRC: the receiver drops both, so each such request goes unanswered.
    void garbleNextAnswers(int count = 1) { m_garbleCount = count; }
    int pendingGarbledAnswers() const { return m_garbleCount; }
    // Answer every Modbus request with an exception (slave device failure).
    void setExceptionAnswers(bool on) { m_exceptionAnswers = on; }
    bool exceptionAnswers() const { return m_exceptionAnswers; }
    // Answer with truncated PDUs that no Modbus decoder accepts.
    void setUndecodableAnswers(bool on) { m_undecodableAnswers = on; }
    bool undecodableAnswers() const { return m_undecodableAnswers; }
    // Modbus requests that repeat, byte for byte, the one just before them: the tool's resends
    // as the unit sees them, on a screen whose polls take turns.
    int repeatedRequests() const { return m_repeatedRequests; }
    // Report another unique ID (toggles back on the second call): another unit on the line.
    void swapUniqueId();
    bool uniqueIdSwapped() const { return m_readings.uniqueIdSwapped; }
    void setMainPowerSource(UnitPowerSource source);
    // The line voltage (V) and downlink RF output (dBm) the unit holds from now on (see
    // setLineVoltageLevel); false, and nothing changed, outside what its registers carry.
    bool setLineVoltage(double volts);
    bool setOutputPower(double dBm);
    // The gain (dB) the unit holds from now on one way (see setGainLevel); the downlink's reading
    // stays at the gain floor while the level is below it. False, and nothing changed, outside
    // what its registers carry.
    bool setGain(GainDirection direction, double dB);
    void setAlarmScene(AlarmScene scene);
    UnitPowerSource mainPowerSource() const;

private:
    std::vector<Bytes> handleModbus(std::span<const std::uint8_t> pdu);
    std::vector<Bytes> onBleTagChannel(std::vector<Bytes> replies) const;
    Bytes answerModbus(const Request &request);
    Bytes modbusAnswer(const Request &request);
    Bytes answerWrite(const Request &request);
    Bytes garble(const Bytes &message);
    void reboot();
    void reloadDefaults();
    void startRestart();
    void refreshInputs();

    std::vector<Bytes> handleFirmware(std::span<const std::uint8_t> data);

    UnitProfile m_profile;
    UnitReadings m_readings;
    RegisterSpace m_input;
    RegisterSpace m_holding;
    QRandomGenerator m_random;
    TagReporter m_tags;

    UnitLog m_log;
    SlipFraming::Receiver m_slip;
    std::uint8_t m_txSequence = 0;

    std::vector<Request> m_requests;
    std::vector<std::uint8_t> m_rxSequences;
    std::map<std::uint8_t, int> m_messagesPerChannel;
    std::map<std::uint8_t, LineBytes> m_lineBytes;
    int m_invalidFrames = 0;
    int m_reboots = 0;
    int m_reloads = 0;
    double m_restartRemaining = 0.0; // seconds of silence left in a restart

    bool m_silent = false;
    int m_garbleCount = 0;
    bool m_exceptionAnswers = false;
    bool m_undecodableAnswers = false;

    UnitFirmware m_firmware;
    std::optional<QString> m_versionAfterRestart; // set by an accepted firmware apply
    Bytes m_lastModbusRequest;
    int m_repeatedRequests = 0;
};
