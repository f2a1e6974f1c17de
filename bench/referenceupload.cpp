#include "referenceupload.h"

#include "fwupgrade/fwupgrademessages.h"
#include "link/rupframe.h"
#include "link/serialportapi.h"
#include "link/slipcodec.h"

#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <deque>
#include <thread>

namespace {

constexpr std::uint8_t kFirmwareChannel = 1;

struct Client
{
    const SerialPortApi &api;
    sp_port *port;
    sp_event_set *events;
    SlipCodec slip;
    std::deque<Bytes> answers;
    int sequence = 0;

    void send(const Bytes &message)
    {
        Bytes data{kFirmwareChannel};
        data.insert(data.end(), message.begin(), message.end());
        const Bytes bytes = SlipCodec::encode(encodeDataFrame(data, std::uint8_t(sequence)));
        sequence = sequence >= 254 ? 0 : sequence + 1;
        api.nonblockingWrite(port, bytes.data(), bytes.size());
    }

    // The next firmware answer without a failure result; none on a time-out or an error answer.
    std::optional<Bytes> answer()
    {
        while (answers.empty()) {
            if (api.wait(events, 2000) < 0)
                return std::nullopt;
            const int count = api.inputWaiting(port);
            if (count <= 0)
                return std::nullopt;
            Bytes chunk(static_cast<std::size_t>(count));
            const int read = api.nonblockingRead(port, chunk.data(), chunk.size());
            chunk.resize(std::size_t(std::max(read, 0)));
            slip.decode(chunk, [&](const Bytes &frame) {
                try {
                    RupFrame packet = decodeRupFrame(frame);
                    if (packet.payload[0] == kFirmwareChannel)
                        answers.emplace_back(packet.payload.begin() + 1, packet.payload.end());
                } catch (const std::exception &) {
                }
            });
        }
        Bytes a = std::move(answers.front());
        answers.pop_front();
        if (a.size() < 3 || a[2] != 0)
            return std::nullopt;
        return a;
    }

    bool exchange(const Bytes &message)
    {
        send(message);
        return answer().has_value();
    }
};

} // namespace

std::optional<double> referenceUploadSeconds(const QString &serialLibrary, const QString &portName, const Bytes &image)
{
    QString why;
    const auto api = SerialPortApi::load(serialLibrary, &why);
    if (!api)
        return std::nullopt;
    sp_port *port = nullptr;
    if (api->getPortByName(portName.toLocal8Bit().constData(), &port) != SerialPortApi::kOk)
        return std::nullopt;
    std::optional<double> seconds;
    // The program's connection is let go of a moment after its close.
    bool opened = false;
    for (int attempt = 0; attempt < 50 && !opened; ++attempt) {
        opened = api->open(port, SerialPortApi::kModeReadWrite) == SerialPortApi::kOk;
        if (!opened)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (opened) {
        sp_event_set *events = nullptr;
        api->newEventSet(&events);
        api->addPortEvents(events, port, SerialPortApi::kEventsRxReadyAndError);
        Client client{*api, port, events, {}, {}, 0};
        QElapsedTimer clock;
        clock.start();
        bool ok = client.exchange(fwCommandMessage(TwFwUpgradeOpcodeEnum::startFileTransfer));
        int packet = 0;
        for (std::size_t at = 0; ok && at < image.size(); at += kFwMaxChunk, ++packet) {
            const std::size_t n = std::min(kFwMaxChunk, image.size() - at);
            ok = client.exchange(fwDataPacket(packet, std::span(image).subspan(at, n)));
        }
        ok = ok && client.exchange(fwCommandMessage(TwFwUpgradeOpcodeEnum::endFileTransfer));
        ok = ok && client.exchange(fwCommandMessage(TwFwUpgradeOpcodeEnum::partitionStatusRequest));
        if (ok)
            seconds = double(clock.nsecsElapsed()) / 1e9;
        api->freeEventSet(events);
        api->close(port);
    }
    api->freePort(port);
    return seconds;
}
