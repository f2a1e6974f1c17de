// What the traffic tap costs the receive path of a poll answer: SLIP, RUP, the link and the
// Modbus decode, with no tap call at all (the reference), with the link noting the frame and
// no recorder attached (the traffic view closed), and with a recorder attached (the view open).
// Printed as time per frame and as the ratio to the reference measured in the same run.

#include "link/devicelink.h"
#include "link/rupframe.h"
#include "link/slipcodec.h"
#include "modbus/modbuspdu.h"
#include "base/qtscheduler.h"
#include "traffic/trafficrecorder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

constexpr int kFrames = 200'000;
constexpr int kRounds = 5;

enum class Mode { reference, detached, attached };

// The answer to the alarm poll: 21 input registers.
Bytes pollAnswer()
{
    Bytes message{0x02, 0x04, 42};
    for (int i = 0; i < 21; ++i) {
        message.push_back(0);
        message.push_back(std::uint8_t(i));
    }
    return SlipCodec::encode(encodeDataFrame(message, 9));
}

double nsPerFrame(Mode mode)
{
    QtScheduler clock;
    auto link = std::make_shared<DeviceLink>(TwConnectCommsChannels::uart, QStringLiteral("bench"),
                                             [] { return true; });
    std::size_t registers = 0;
    link->setIncomingListener([&registers](const Bytes &message) {
        registers += decodeResponse(std::span(message).subspan(1)).values.size();
    });
    TrafficRecorder recorder(clock);
    if (mode == Mode::attached)
        recorder.attach(link);
    SlipCodec slip;
    const Bytes chunk = pollAnswer();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kFrames; ++i) {
        slip.decode(chunk, [&](const Bytes &frame) {
            const RupFrame packet = decodeRupFrame(frame);
            if (mode != Mode::reference)
                link->noteFrame(TrafficDirection::in, frame);
            link->pushIncoming(packet.payload);
        });
    }
    const double ns = double(timer.nsecsElapsed()) / kFrames;
    if (registers != std::size_t(kFrames) * 21)
        std::fprintf(stderr, "lost frames\n");
    return ns;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    double best[3] = {1e30, 1e30, 1e30};
    for (int round = 0; round < kRounds; ++round) {
        for (Mode mode : {Mode::reference, Mode::detached, Mode::attached})
            best[int(mode)] = std::min(best[int(mode)], nsPerFrame(mode));
    }
    std::printf("receive path of one poll answer, best of %d rounds of %d frames\n", kRounds, kFrames);
    std::printf("%-34s %10s %8s\n", "", "ns/frame", "ratio");
    const char *names[] = {"no tap call (reference)", "tap detached (view closed)", "recorder attached (view open)"};
    for (int i = 0; i < 3; ++i)
        std::printf("%-34s %10.0f %8.2f\n", names[i], best[i], best[i] / best[0]);
    return 0;
}
