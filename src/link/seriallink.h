#pragma once

#include "base/bytes.h"
#include "link/serialportapi.h"
#include "link/slipcodec.h"
#include "link/uartconnector.h"

#include <QObject>
#include <memory>
#include <vector>

class DeviceLink;
class SerialPortHandle;
class SerialReader;

// The UART connector: lists the serial ports, opens one with the unit's line settings
// (115200 8N1, no flow control, DTR on), reads it on a background thread and writes to it.
// Its receive step turns bytes into channel messages of the open DeviceLink; its transmit
// step frames the link's outgoing messages. It lives for the whole run, and so do its SLIP
// decoder and transmit sequence.
class SerialLink : public QObject, public UartConnector
{
    Q_OBJECT
public:
    // librarySetting: the LIBSERIALPORT_PATH value.
    explicit SerialLink(const QString &librarySetting, QObject *parent = nullptr);
    ~SerialLink() override;

    bool libraryLoaded() const { return m_api != nullptr; }

    std::vector<QString> listPortNames() override;
    std::optional<QString> describePort(const QString &name) override;
    void open(const QString &name, std::function<void(bool)> done) override;
    std::shared_ptr<DeviceLink> currentLink() const override { return m_link; }

    // Receive step: one chunk of bytes from the port, in arrival order.
    void receiveChunk(const Bytes &chunk);
    // Transmit step: one channel message to the port.
    void transmit(const Bytes &message);

    int txSequence() const { return m_txSequence; }

private:
    bool openPort(const QString &name);
    // The connector's part of closing the link: stop the reader, release the port. Yields false.
    bool releasePort();
    void logLastError();
    void joinFinishedReaders();
    void logOversizedFrame();

    std::unique_ptr<SerialPortApi> m_api;
    sp_port_config *m_config = nullptr;
    std::shared_ptr<SerialPortHandle> m_port;
    std::unique_ptr<SerialReader> m_reader;
    // Stopped readers finish their last wait on their own; joined when done or at exit.
    std::vector<std::unique_ptr<SerialReader>> m_stoppedReaders;
    SlipCodec m_slip;
    int m_loggedOversizedFrames = 0;
    int m_txSequence = 0;
    std::shared_ptr<DeviceLink> m_link;
};
