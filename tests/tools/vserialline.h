#pragma once

// Talking to a port of the vserial library as the tool's reader and transmit step do.

#include "base/bytes.h"
#include "link/rupframe.h"
#include "link/slipcodec.h"
#include "vserial.h"

#include <QElapsedTimer>
#include <vector>

namespace VserialTest {

// The port's last error as the tool reads it; the message is released.
struct LastError
{
    int code = 0;
    QString message;
};

inline LastError lastError()
{
    char *text = sp_last_error_message();
    LastError e{sp_last_error_code(), QString::fromUtf8(text)};
    sp_free_error_message(text);
    return e;
}

// The unit's line, as the tool sets it up: 115200 baud, 8N1, no flow control, DTR on.
inline void setUnitLine(sp_port_config *config)
{
    sp_set_config_baudrate(config, 115200);
    sp_set_config_bits(config, 8);
    sp_set_config_stopbits(config, 1);
    sp_set_config_parity(config, SP_PARITY_NONE);
    sp_set_config_flowcontrol(config, SP_FLOWCONTROL_NONE);
    sp_set_config_dtr(config, SP_DTR_ON);
}

// Opens by name and applies the tool's line settings; nullptr when any checked step failed.
inline sp_port *openConfigured(const QByteArray &name, LastError *error = nullptr, sp_mode mode = SP_MODE_READ_WRITE)
{
    sp_port *port = nullptr;
    if (sp_get_port_by_name(name.constData(), &port) < 0) {
        if (error)
            *error = lastError();
        return nullptr;
    }
    sp_close(port);
    sp_open(port, mode);
    sp_port_config *config = nullptr;
    sp_new_config(&config);
    setUnitLine(config);
    const sp_return configured = sp_set_config(port, config);
    sp_free_config(config);
    if (configured < 0) {
        if (error)
            *error = lastError();
        sp_free_port(port);
        return nullptr;
    }
    sp_flush(port, SP_BUF_BOTH);
    sp_end_break(port);
    return port;
}

// What one reader pass yields: received bytes, or the end of the line.
struct ReadResult
{
    Bytes bytes;
    bool failed = false; // the input count went negative
};

// One turn of the tool's reader loop: wait up to waitMs, then read what is waiting.
inline ReadResult readOnce(sp_port *port, unsigned int waitMs)
{
    sp_event_set *events = nullptr;
    sp_new_event_set(&events);
    sp_add_port_events(events, port, sp_event(SP_EVENT_RX_READY | SP_EVENT_ERROR));
    sp_wait(events, waitMs);
    sp_free_event_set(events);
    ReadResult result;
    const int count = sp_input_waiting(port);
    if (count < 0) {
        result.failed = true;
        return result;
    }
    result.bytes.resize(std::size_t(count));
    if (count > 0) {
        const int got = sp_nonblocking_read(port, result.bytes.data(), result.bytes.size());
        result.bytes.resize(std::size_t(got < 0 ? 0 : got));
    }
    return result;
}

// Reads until `frames` whole SLIP frames arrived or timeoutMs passed; the RUP frames found.
inline std::vector<RupFrame> readFrames(sp_port *port, std::size_t frames, int timeoutMs)
{
    SlipCodec slip;
    std::vector<RupFrame> out;
    QElapsedTimer clock;
    clock.start();
    while (out.size() < frames && clock.elapsed() < timeoutMs) {
        const ReadResult r = readOnce(port, 100);
        if (r.failed)
            break;
        slip.decode(r.bytes, [&](const Bytes &frame) {
            try {
                out.push_back(decodeRupFrame(frame));
            } catch (const std::exception &) {
            }
        });
    }
    return out;
}

inline int writeFrame(sp_port *port, const Bytes &message, std::uint8_t sequence)
{
    const Bytes bytes = SlipCodec::encode(encodeDataFrame(message, sequence));
    sp_drain(port);
    const int written = sp_nonblocking_write(port, bytes.data(), bytes.size());
    sp_drain(port);
    return written;
}

} // namespace VserialTest
