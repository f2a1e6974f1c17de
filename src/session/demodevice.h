#pragma once

#include "base/scheduler.h"
#include "session/polltimer.h"

#include <QRandomGenerator>
#include <QString>
#include <memory>
#include <vector>

class DeviceState;

// A simulated unit for the demo entries: fills the whole record with a plausible unit and
// keeps changing its readings at random every 2 s. Sends and answers nothing.
class DemoDevice
{
public:
    // The demo models, in the order the device list shows them.
    static constexpr const char *kModels[3] = {"Coaxer", "Coaxer+Ethernet", "Fourway 2"};
    static constexpr int kTickMs = 2000;
    static constexpr int kFirstFillMs = 500;

    // seed: 0 takes a fresh seed from the system (every run differs); tests pass their own.
    DemoDevice(DeviceState &state, QString productName, Scheduler &scheduler, quint32 seed = 0);
    ~DemoDevice();

    // Cancels every simulator's timer; nothing changes the record afterwards.
    void stop();

private:
    // U(a, b): real in [a, b); N(a, b): whole number in [a, b - 1].
    double uniform(double a, double b);
    int whole(int a, int b);

    void fillIdentity();
    void baseTick();
    void alarmCycle();
    void tagCycle();
    void initGain();
    void gainTick();
    void initEthernet();
    void ethernetTick();
    void initPoe();
    void poeTick();

    DeviceState &m_state;
    QString m_productName;
    Scheduler &m_scheduler;
    QRandomGenerator m_random;
    OneShotTimer m_firstFill;
    std::vector<std::unique_ptr<PollTimer>> m_simulators;
    qint64 m_uptime = -2;
    int m_alarmCount = 0;
    int m_tagCount = 0;
    bool m_stopped = false;
};
