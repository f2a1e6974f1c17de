#pragma once

// A session on a simulated unit (or a demo unit) in virtual time: what the session sends
// reaches the unit, its answers come back 20 ms later. The unit's own clock moves with the
// virtual one, so its uptime counts and its cycling alarm comes and goes.

#include "link/devicelink.h"
#include "session/devicesession.h"
#include "model/devicestate.h"
#include "support/virtualscheduler.h"
#include "unitsimulator.h"

#include <functional>
#include <memory>

struct SimulatedLine
{
    VirtualScheduler clock;
    std::unique_ptr<UnitSimulator> unit;
    std::shared_ptr<DeviceLink> link;
    DeviceState state;
    std::unique_ptr<DeviceSession> session;

    // before: sets up the unit or the link before the session starts talking.
    explicit SimulatedLine(UnitFamily family, const std::function<void(SimulatedLine &)> &before = {})
        : unit(std::make_unique<UnitSimulator>(family, UnitOptions{})),
          link(std::make_shared<DeviceLink>(TwConnectCommsChannels::uart, QStringLiteral("COM7"), [] { return false; }))
    {
        link->setConnected(true);
        link->setOutgoingListener([this](const Bytes &message) {
            for (Bytes reply : unit->handleMessage(message))
                clock.arm(20, [this, reply] { link->pushIncoming(reply); });
        });
        if (before)
            before(*this);
        session = std::make_unique<DeviceSession>(link, state, clock);
    }

    // A demo unit of the model.
    explicit SimulatedLine(const QString &model)
        : link(std::make_shared<DeviceLink>(TwConnectCommsChannels::demo, model, [] { return false; }))
    {
        link->setConnected(true);
        session = std::make_unique<DeviceSession>(link, state, clock);
    }

    // Moves both clocks on, one second at a time.
    void run(int seconds)
    {
        for (int i = 0; i < seconds; ++i) {
            if (unit)
                unit->tick(1.0);
            clock.advance(1000);
        }
    }
};
