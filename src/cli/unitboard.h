#pragma once

// What tarnwell-cli serve knows of each unit, handed from the units' threads to the web
// server's: each unit's thread publishes its series after every change of its record, and a
// scrape copies what is there without waiting on any unit.

#include <QString>
#include <mutex>
#include <prometheus/metric_family.h>
#include <vector>

struct UnitSnapshot
{
    QString port;
    QString serial;
    QString name;
    QString family;
    bool up = false;
    std::vector<prometheus::MetricFamily> families;
};

class UnitBoard
{
public:
    // A place for one more unit; its index for publish().
    std::size_t add(const QString &port);
    void publish(std::size_t index, UnitSnapshot snapshot);
    // Every unit's latest, in the order they were added.
    std::vector<UnitSnapshot> all() const;

private:
    mutable std::mutex m_mutex;
    std::vector<UnitSnapshot> m_units;
};
