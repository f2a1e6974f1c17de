/*
 * Connects a serial port to a DeviceLink in both directions. Received chunks pass through SLIP and
 * RUP decoding to the link's incoming side; outgoing messages are wrapped in RUP, then SLIP, and
 * written to the port. Each successful open starts a new reader and link, while the SLIP decoder
 * and transmit sequence carry over. Closing the link calls back here to stop the reader and let go
 * of the port.
 */
#include "seriallink.h"

#include "base/debuglog.h"
#include "base/decodeerror.h"
#include "link/devicelink.h"
#include "link/rupframe.h"
#include "link/serialreader.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kBaudRate = 115200;
constexpr int kDataBits = 8;
constexpr int kStopBits = 1;
constexpr int kLastSequence = 254;
} // namespace

SerialLink::SerialLink(const QString &librarySetting, QObject *parent) : QObject(parent)
{
    QString why;
    m_api = SerialPortApi::load(librarySetting, &why);
    // m_api stays null from here on; listing, describing and opening test it and come back empty
    // or false.
    if (!m_api) {
        debugLog(QStringLiteral("Serial library not loaded: ") + why);
        return;
    }
    m_api->newConfig(&m_config);
    if (m_config) {
        m_api->setConfigBaudrate(m_config, kBaudRate);
        m_api->setConfigBits(m_config, kDataBits);
        m_api->setConfigStopbits(m_config, kStopBits);
        m_api->setConfigParity(m_config, SerialPortApi::kParityNone);
        m_api->setConfigFlowcontrol(m_config, SerialPortApi::kFlowControlNone);
        m_api->setConfigDtr(m_config, SerialPortApi::kDtrOn);
    }
}

SerialLink::~SerialLink()
{
    m_reader.reset();
    m_stoppedReaders.clear(); // joins: no thread may outlive the library or this object
    // The last holder closes the port through the library, so this must happen while m_api still
    // exists.
    m_port.reset();
    if (m_api && m_config)
        m_api->freeConfig(m_config);
}

void SerialLink::logLastError()
{
    debugLog(m_api->lastError().message);
}

std::vector<QString> SerialLink::listPortNames()
{
    std::vector<QString> names;
    if (!m_api)
        return names;
    sp_port **ports = nullptr;
    const int result = m_api->listPorts(&ports);
    if (m_api->failed(result)) {
        logLastError();
        return names;
    }
    if (result == SerialPortApi::kOk && ports) {
        // The list ends with a null pointer. Names are copied, because freeing the list also frees
        // the ports that own them.
        for (sp_port **p = ports; *p; ++p) {
            if (const char *name = m_api->getPortName(*p))
                names.push_back(QString::fromLocal8Bit(name));
        }
    }
    if (ports)
        m_api->freePortList(ports);
    return names;
}

std::optional<QString> SerialLink::describePort(const QString &name)
{
    if (!m_api)
        return std::nullopt;
    sp_port *port = nullptr;
    const int result = m_api->getPortByName(name.toLocal8Bit().constData(), &port);
    // A null port without an error also means no description, but then there is no library message
    // to log.
    if (m_api->failed(result) || !port) {
        if (m_api->failed(result))
            logLastError();
        return std::nullopt;
    }
    std::optional<QString> description;
    if (const char *text = m_api->getPortDescription(port))
        description = QString::fromLocal8Bit(text);
    m_api->freePort(port);
    return description;
}

void SerialLink::open(const QString &name, std::function<void(bool)> done)
{
    // Opening is synchronous: done has already run when open() returns.
    done(openPort(name));
}

bool SerialLink::openPort(const QString &name)
{
    if (!m_api)
        return false;
    joinFinishedReaders();

    // A port still held from an earlier open is let go first.
    if (m_reader || m_port) {
        // Destroying the reader joins its thread, which ends that thread's hold on the port. The
        // reset of m_port then closes it, before the same name may be opened again below.
        m_reader.reset();
        m_port.reset();
    }

    sp_port *raw = nullptr;
    const int found = m_api->getPortByName(name.toLocal8Bit().constData(), &raw);
    if (m_api->failed(found) || !raw) {
        if (m_api->failed(found))
            logLastError();
        return false;
    }
    // The handle owns raw from here: its last holder closes and frees the port, on the failure
    // return below too.
    auto port = std::make_shared<SerialPortHandle>(*m_api, raw);

    // Replaced before the port is opened, so after a failed open currentLink() gives a new,
    // unconnected link. The callback uses this object, which must therefore outlive any close of
    // the link.
    m_link = std::make_shared<DeviceLink>(TwConnectCommsChannels::uart, name, [this] { return releasePort(); });

    m_api->close(port->port());
    // The port did not open (another program may hold it), or not as configured: the first
    // failure's message is logged, and what this open took is released.
    if (m_api->failed(m_api->open(port->port(), SerialPortApi::kModeReadWrite))
        || m_api->failed(m_api->setConfig(port->port(), m_config))) {
        logLastError();
        return false;
    }
    // Discards bytes buffered before this point, while no reader is running that could pick them
    // up.
    m_api->flush(port->port(), SerialPortApi::kBufferBoth);
    m_api->endBreak(port->port());

    m_port = port;
    SerialReader::Sink sink;
    // The sink is called from the event loop, not the reader's thread, so it uses m_slip and
    // m_link without a lock.
    sink.chunk = [this](const Bytes &chunk) {
        debugLog(QStringLiteral("Serial RX ") + byteListText(chunk));
        receiveChunk(chunk);
    };
    sink.error = [this](const SerialError &) {
        debugLog(QStringLiteral("Serial Error"));
        if (m_link)
            m_link->close();
    };
    m_reader = std::make_unique<SerialReader>(*m_api, m_port, std::move(sink));
    // Deliveries are queued to the event loop, so none is handled before the link is set up below.
    m_reader->start();

    // Set before setConnected() notifies, so an observer that sends at once already reaches the
    // port.
    m_link->setOutgoingListener([this](const Bytes &message) { transmit(message); });
    m_link->setConnected(true);
    return true;
}

bool SerialLink::releasePort()
{
    if (m_reader) {
        m_reader->stop();
        debugLog(QStringLiteral("Serial Done"));
        // Kept instead of destroyed: destruction would wait for the thread, and this call may come
        // from that reader's own error delivery. The thread may hold the port a little longer.
        m_stoppedReaders.push_back(std::move(m_reader));
    }
    m_port.reset();
    return false;
}

void SerialLink::joinFinishedReaders()
{
    // Erasing a reader joins its thread, but finished() is set as the thread's last step, so the
    // wait is short.
    m_stoppedReaders.erase(std::remove_if(m_stoppedReaders.begin(), m_stoppedReaders.end(),
                                          [](const std::unique_ptr<SerialReader> &r) { return r->finished(); }),
                           m_stoppedReaders.end());
}

void SerialLink::receiveChunk(const Bytes &chunk)
{
    m_slip.decode(chunk, [this](const Bytes &frame) {
        debugLog(QStringLiteral("Slip RX ") + byteListText(frame));
        try {
            const RupFrame packet = decodeRupFrame(frame);
            if (m_link)
                m_link->noteFrame(TrafficDirection::in, frame);
            // An ack is counted above and goes no further; the session sees data payloads only.
            if (packet.header.type == RupFrameType::data) {
                debugLog(QStringLiteral("RUP RX"));
                if (m_link)
                    m_link->pushIncoming(packet.payload);
            }
        } catch (const std::exception &error) {
            debugLog(QStringLiteral("Invalid RUP packet"));
            // A rejected packet still counts as a frame in. The CRC failure is recognised by its
            // text, so decodeRupFrame() must keep throwing exactly kRupCrcFailText for it.
            if (m_link)
                m_link->noteFrame(TrafficDirection::in, frame, std::strcmp(error.what(), kRupCrcFailText) == 0);
        }
    });
    logOversizedFrame();
}

// Once for each frame the decoder dropped for its length.
void SerialLink::logOversizedFrame()
{
    if (m_loggedOversizedFrames == m_slip.oversizedFrames())
        return;
    m_loggedOversizedFrames = m_slip.oversizedFrames();
    debugLog(QStringLiteral("Slip RX frame longer than %1 bytes dropped").arg(SlipCodec::kMaxFrameBytes));
}

void SerialLink::transmit(const Bytes &message)
{
    debugLog(QStringLiteral("Start TX"));
    if (m_port) {
        sp_port *port = m_port->port();
        // Waits until earlier output has been sent before this packet is written.
        m_api->drain(port);
        const auto sequence = static_cast<std::uint8_t>(m_txSequence);
        // Advanced before encoding and writing, so a message that fails still uses up its number.
        ++m_txSequence;
        try {
            const Bytes packet = encodeDataFrame(message, sequence);
            const Bytes bytes = SlipCodec::encode(packet);
            if (m_api->failed(m_api->nonblockingWrite(port, bytes.data(), bytes.size())))
                logLastError();
            else if (m_link)
                m_link->noteFrame(TrafficDirection::out, packet);
        } catch (const std::exception &) {
            debugLog(QStringLiteral("Message too long to send"));
        }
        m_api->drain(port);
    }
    debugLog(QStringLiteral("Finish TX"));
    // After 254 is sent the counter stands at 255 and returns to 0, so 255 is never used as a
    // sequence.
    if (m_txSequence > kLastSequence)
        m_txSequence = 0;
}
