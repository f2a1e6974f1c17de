#pragma once

// One unit's series for a scrape, from its DeviceState and the table of values: tarnwell_up,
// tarnwell_unit_info, every polled value the unit reports, its alarms, and the exporter's
// counters for it. Every series carries the unit's serial number and port.

#include "session/modelcontroller.h"

#include <QString>
#include <QtGlobal>
#include <prometheus/metric_family.h>
#include <vector>

class DeviceState;

struct UnitScrape
{
    // The port's name, or the demo model's.
    QString port;
    // The serial number last read on this port: the unit's label while it is away.
    QString serial;
    // Connected to an identified unit that has not been silent for the session's silence time.
    bool up = false;
    // The unit offers only the screens that stay safe (firmware too old, an mx2 not on line
    // power): its identity, tarnwell_up and its alarms only.
    bool restricted = false;
    // The blocks polled now: only their values are served.
    std::vector<PolledBlock> polled;
    quint64 reconnects = 0;
    // Requests given up after their last resend, over every connection on this port.
    quint64 unanswered = 0;
};

// The unit's families, each with one series or more; state is the record of the port's last
// connection (an empty one before any).
std::vector<prometheus::MetricFamily> unitMetrics(const DeviceState &state, const UnitScrape &unit);
