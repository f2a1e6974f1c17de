/*
 * Uploads a firmware image over a serial port in strict lockstep, one message and then its answer,
 * and measures how long that takes. The serial library is loaded from a given file at run time,
 * and its functions are reached through a table of pointers that must be complete before any is
 * used. The upload function opens and sets up the port, then drives a client that wraps each
 * message in a packet and a SLIP frame and unwraps the answers. Everything blocks on the calling
 * thread, and a failure at any step gives no time at all.
 */
#include "referenceupload.h"

#include "firmwarewire.h"
#include "ruppacket.h"
#include "slipframing.h"
#include "vserial.h"

#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <deque>
#include <dlfcn.h>
#include <thread>

namespace {

// The first payload byte in both directions: put in front by send, checked and stripped by
// answered.
constexpr std::uint8_t kFirmwareChannel = 1;

// The few calls of the serial library that the client makes, looked up in the library file.
struct SerialCalls
{
    // Null when the file could not be loaded; every pointer below then stays null and complete()
    // is false.
    void *library = nullptr;
    // The types come from the library's own declarations, so a pointer cannot drift from its
    // signature. Inside decltype the functions are only named, not used, so this needs no linking
    // against the library.
    decltype(&sp_get_port_by_name) getPortByName = nullptr;
    decltype(&sp_free_port) freePort = nullptr;
    decltype(&sp_open) open = nullptr;
    decltype(&sp_close) close = nullptr;
    decltype(&sp_new_config) newConfig = nullptr;
    decltype(&sp_set_config_baudrate) setBaudrate = nullptr;
    decltype(&sp_set_config_bits) setBits = nullptr;
    decltype(&sp_set_config_parity) setParity = nullptr;
    decltype(&sp_set_config_stopbits) setStopbits = nullptr;
    decltype(&sp_set_config_flowcontrol) setFlowcontrol = nullptr;
    decltype(&sp_set_config_dtr) setDtr = nullptr;
    decltype(&sp_set_config) setConfig = nullptr;
    decltype(&sp_free_config) freeConfig = nullptr;
    decltype(&sp_new_event_set) newEventSet = nullptr;
    decltype(&sp_add_port_events) addPortEvents = nullptr;
    decltype(&sp_wait) wait = nullptr;
    decltype(&sp_free_event_set) freeEventSet = nullptr;
    decltype(&sp_input_waiting) inputWaiting = nullptr;
    decltype(&sp_nonblocking_read) nonblockingRead = nullptr;
    decltype(&sp_nonblocking_write) nonblockingWrite = nullptr;

    // RTLD_NOW resolves the library's undefined symbols while loading, so an unusable file fails
    // here and not in the middle of an upload.
    explicit SerialCalls(const QString &path) : library(::dlopen(path.toLocal8Bit().constData(), RTLD_NOW))
    {
        find(getPortByName, "sp_get_port_by_name");
        find(freePort, "sp_free_port");
        find(open, "sp_open");
        find(close, "sp_close");
        find(newConfig, "sp_new_config");
        find(setBaudrate, "sp_set_config_baudrate");
        find(setBits, "sp_set_config_bits");
        find(setParity, "sp_set_config_parity");
        find(setStopbits, "sp_set_config_stopbits");
        find(setFlowcontrol, "sp_set_config_flowcontrol");
        find(setDtr, "sp_set_config_dtr");
        find(setConfig, "sp_set_config");
        find(freeConfig, "sp_free_config");
        find(newEventSet, "sp_new_event_set");
        find(addPortEvents, "sp_add_port_events");
        find(wait, "sp_wait");
        find(freeEventSet, "sp_free_event_set");
        find(inputWaiting, "sp_input_waiting");
        find(nonblockingRead, "sp_nonblocking_read");
        find(nonblockingWrite, "sp_nonblocking_write");
    }
    // After this the pointers lead nowhere, so ports, event sets and clients must be finished with
    // first.
    ~SerialCalls()
    {
        if (library)
            ::dlclose(library);
    }
    // A copy would close the same library handle a second time.
    SerialCalls(const SerialCalls &) = delete;
    SerialCalls &operator=(const SerialCalls &) = delete;

    // Must hold before any other call, since a single name not found leaves a null pointer.
    bool complete() const
    {
        return getPortByName && freePort && open && close && newConfig && setBaudrate && setBits && setParity
               && setStopbits && setFlowcontrol && setDtr && setConfig && freeConfig && newEventSet && addPortEvents
               && wait && freeEventSet && inputWaiting && nonblockingRead && nonblockingWrite;
    }

    // The unit's line: 115200 baud, 8 data bits, no parity, 1 stop bit, no flow control, DTR on.
    bool setUnitLine(sp_port *port) const
    {
        sp_port_config *config = nullptr;
        if (newConfig(&config) != SP_OK)
            return false;
        // The chain stops at the first refusal. Only setConfig, the last link, touches the port;
        // the others fill in the config, which is freed whatever the outcome.
        const bool ok = setBaudrate(config, 115200) == SP_OK && setBits(config, 8) == SP_OK
                        && setParity(config, SP_PARITY_NONE) == SP_OK && setStopbits(config, 1) == SP_OK
                        && setFlowcontrol(config, SP_FLOWCONTROL_NONE) == SP_OK && setDtr(config, SP_DTR_ON) == SP_OK
                        && setConfig(port, config) == SP_OK;
        freeConfig(config);
        return ok;
    }

private:
    template <typename Fn>
    void find(Fn &fn, const char *name)
    {
        fn = library ? reinterpret_cast<Fn>(::dlsym(library, name)) : nullptr;
    }
};

// Borrows the library table, the port and the event set; referenceUploadSeconds releases them. The
// SLIP receiver and the queue persist between calls, because one read may bring part of a frame or
// several frames.
struct Client
{
    const SerialCalls &serial;
    sp_port *port;
    sp_event_set *events;
    SlipFraming::Receiver slip;
    std::deque<Bytes> answers;
    int sequence = 0;

    void send(const Bytes &message)
    {
        Bytes data{kFirmwareChannel};
        data.insert(data.end(), message.begin(), message.end());
        const Bytes bytes = SlipFraming::encode(RupPacket::encodeData(data, std::uint8_t(sequence)));
        // Runs from 0 to 254 and then starts again at 0, so 255 is not used as a sequence number.
        sequence = sequence >= 254 ? 0 : sequence + 1;
        serial.nonblockingWrite(port, bytes.data(), bytes.size());
    }

    // The next firmware answer without a failure result; none on a time-out or an error answer.
    bool answered()
    {
        while (answers.empty()) {
            // sp_wait reports a time-out as success, so a time-out shows only as no bytes waiting,
            // which the count check below catches. The 2 s apply to each wait, so they limit the
            // silence and not the whole answer.
            if (serial.wait(events, 2000) < 0)
                return false;
            const int count = serial.inputWaiting(port);
            if (count <= 0)
                return false;
            Bytes chunk(static_cast<std::size_t>(count));
            const int read = serial.nonblockingRead(port, chunk.data(), chunk.size());
            // A failed read is negative and would become a huge size when cast; it is clamped to
            // 0, and the loop waits again.
            chunk.resize(std::size_t(std::max(read, 0)));
            // Packets that are faulty, empty or from another channel are dropped without ending
            // the wait. The empty check must come before the look at the first byte.
            slip.feed(chunk, [&](Bytes frame) {
                const RupPacket::Received packet = RupPacket::decode(frame);
                if (packet.fault == RupPacket::Fault::none && !packet.payload.empty()
                    && packet.payload[0] == kFirmwareChannel)
                    answers.emplace_back(packet.payload.begin() + 1, packet.payload.end());
            });
        }
        // The answer leaves the queue whether good or bad, so the next exchange does not meet it
        // again. One that cannot be decoded counts as a failure.
        const auto answer = FirmwareWire::decodeAnswer(answers.front());
        answers.pop_front();
        return answer && answer->result == std::uint8_t(FirmwareWire::Result::noError);
    }

    bool exchange(const Bytes &message)
    {
        send(message);
        return answered();
    }
};

} // namespace

std::optional<double> referenceUploadSeconds(const QString &serialLibrary, const QString &portName,
                                             std::span<const std::uint8_t> image)
{
    using FirmwareWire::Opcode;
    const SerialCalls serial(serialLibrary);
    if (!serial.complete())
        return std::nullopt;
    sp_port *port = nullptr;
    if (serial.getPortByName(portName.toLocal8Bit().constData(), &port) != SP_OK)
        return std::nullopt;
    std::optional<double> seconds;
    // The program's connection is let go of a moment after its close.
    bool opened = false;
    // Up to 50 tries, 100 ms apart, give the port about 5 s to become free.
    for (int attempt = 0; attempt < 50 && !opened; ++attempt) {
        opened = serial.open(port, SP_MODE_READ_WRITE) == SP_OK;
        if (!opened)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (opened && !serial.setUnitLine(port)) {
        serial.close(port);
        opened = false;
    }
    if (opened) {
        sp_event_set *events = nullptr;
        serial.newEventSet(&events);
        serial.addPortEvents(events, port, sp_event(SP_EVENT_RX_READY | SP_EVENT_ERROR));
        Client client{serial, port, events, {}, {}, 0};
        // Started only after the port is open and set up, so the retries above are not part of the
        // result.
        QElapsedTimer clock;
        clock.start();
        bool ok = client.exchange(FirmwareWire::command(Opcode::startFileTransfer));
        int packet = 0;
        // The offset moves by a full chunk even after a short last one, which ends the loop: an
        // image of two and a half chunks goes out as packets 0, 1 and 2, the last half full. The
        // first failed exchange also ends it.
        for (std::size_t at = 0; ok && at < image.size(); at += FirmwareWire::kMaxChunk, ++packet) {
            const std::size_t n = std::min(FirmwareWire::kMaxChunk, image.size() - at);
            ok = client.exchange(FirmwareWire::dataPacket(packet, image.subspan(at, n)));
        }
        ok = ok && client.exchange(FirmwareWire::command(Opcode::endFileTransfer));
        // The status request counts towards the time: the clock is read only once the unit has
        // answered it.
        ok = ok && client.exchange(FirmwareWire::command(Opcode::partitionStatusRequest));
        if (ok)
            seconds = double(clock.nsecsElapsed()) / 1e9;
        // Released in reverse order of creation: the event set, the open port, then the port
        // itself. The library is unloaded last, when serial goes out of scope.
        serial.freeEventSet(events);
        serial.close(port);
    }
    serial.freePort(port);
    return seconds;
}
