#pragma once

// Both directions of a 115200-baud 8N1 line, strictly: bytes written into one end come out of
// the other no sooner than the line could have carried them after everything sent before.
// Whole writes come out at once, when their last byte would have arrived.

#include "unitbytes.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <map>

class PacedLine : public QObject
{
    Q_OBJECT
public:
    static constexpr double kBytesPerSecond = 11520.0;
    using Deliver = std::function<void(const Bytes &)>;

    explicit PacedLine(QObject *parent = nullptr);

    void toUnit(const Bytes &bytes, Deliver deliver) { carry(m_toUnitFreeNs, bytes, std::move(deliver)); }
    void toClient(const Bytes &bytes, Deliver deliver) { carry(m_toClientFreeNs, bytes, std::move(deliver)); }
    // The client went away: nothing in flight arrives.
    void clear();

private:
    void carry(qint64 &freeNs, const Bytes &bytes, Deliver deliver);
    void arm();
    void runDue();

    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_toUnitFreeNs = 0;
    qint64 m_toClientFreeNs = 0;
    std::multimap<qint64, std::function<void()>> m_due;
};
