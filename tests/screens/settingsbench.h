#pragma once

// A serial unit simulated at the other end of the line, with the route's session for the
// settings screens, in virtual time; and typing into a text row.

#include "link/devicelink.h"
#include "session/devicesession.h"
#include "model/devicestate.h"
#include "screens/screensession.h"
#include "screens/settingrow.h"
#include "support/virtualscheduler.h"
#include "unitsimulator.h"

#include <QSignalSpy>
#include <functional>
#include <QTest>

namespace settingsbench {

constexpr quint8 kWrite = 16;
constexpr quint8 kModbusChannel = 2;

// A serial unit at the other end of the line, with the route's session for the screens.
// The unit's own clock ticks once a virtual second, so a restart ends by itself.
struct Bench
{
    VirtualScheduler clock;
    UnitSimulator unit;
    std::shared_ptr<DeviceLink> link;
    DeviceState state;
    std::unique_ptr<DeviceSession> session;
    std::unique_ptr<ScreenSession> screens;
    std::unique_ptr<QSignalSpy> messages;
    // The next write goes missing on the line, as on a flaky cable.
    bool loseNextWrite = false;

    explicit Bench(UnitFamily family = UnitFamily::bda)
        : unit(family),
          link(std::make_shared<DeviceLink>(TwConnectCommsChannels::uart, QStringLiteral("COM3"), [] { return true; }))
    {
        link->setConnected(true);
        link->setOutgoingListener([this](const Bytes &message) {
            const bool write = message.size() > 1 && message[0] == kModbusChannel && message[1] == kWrite;
            if (write && loseNextWrite) {
                loseNextWrite = false; // lost on the line: the unit never sees it
                return;
            }
            for (const Bytes &reply : unit.handleMessage(message))
                clock.arm(20, [this, reply] { link->pushIncoming(reply); });
        });
        tickUnit();
        session = std::make_unique<DeviceSession>(link, state, clock);
        screens = std::make_unique<ScreenSession>(*session, clock);
        messages = std::make_unique<QSignalSpy>(screens.get(), &ScreenSession::messageRequested);
        clock.advance(2000); // identification
    }
    ~Bench()
    {
        screens.reset();
        session.reset();
    }
    void tickUnit()
    {
        clock.arm(1000, [this] {
            unit.tick(1.0);
            tickUnit();
        });
    }
    template <typename Presenter>
    void attach(Presenter &presenter, int screen)
    {
        session->showScreen(screen);
        clock.advance(2000); // the screen's first polls
        presenter.setDevice(&state);
        presenter.setSession(screens.get());
    }
    // The writes the unit received since the given request count: (start, words).
    std::vector<std::pair<int, std::vector<quint16>>> writesSince(std::size_t from) const
    {
        std::vector<std::pair<int, std::vector<quint16>>> out;
        for (std::size_t i = from; i < unit.requests().size(); ++i) {
            const auto &r = unit.requests()[i];
            if (r.function == kWrite)
                out.emplace_back(r.start, r.values);
        }
        return out;
    }
    // Advances the clock in 10 ms steps until done() holds, at most maxMs; the time it took.
    qint64 advanceUntil(const std::function<bool()> &done, qint64 maxMs)
    {
        qint64 took = 0;
        while (!done() && took < maxMs) {
            clock.advance(10);
            took += 10;
        }
        return took;
    }
    QStringList messageTexts() const
    {
        QStringList out;
        for (const auto &m : *messages)
            out.append(m.at(0).toString() + QLatin1Char('/') + QString::number(m.at(1).toInt()));
        return out;
    }
};

using Writes = std::vector<std::pair<int, std::vector<quint16>>>;

inline void type(SettingTextRow &row, const QString &text)
{
    row.editOrSave();
    QCOMPARE(row.state(), QStringLiteral("editing"));
    row.setEditorText(text);
    row.editOrSave();
}

} // namespace settingsbench

using namespace settingsbench;
