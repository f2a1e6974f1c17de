#pragma once

// The Prometheus name of each value of the device record's table (views/devicevalues.h), made by
// rule from the value's path and unit, never typed per value: the base unit goes into the name
// (volts, amperes, watts, celsius, ratio, dbm, db, seconds, hertz, bits per second), and the
// part of the path that says where on the unit a value is measured becomes a label
// (path="downlink", rail="line", eoc="1", switch_port="2", point="input", threshold="3",
// task="MAIN"). An enumeration is one series with its state's name as a label, and value 1.

#include "views/devicevalues.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct MetricName
{
    // "tarnwell_supply"
    std::string stem;
    // "volts"; empty: none.
    std::string unit;
    // {{"rail", "line"}}
    std::vector<std::pair<std::string, std::string>> labels;
    // What the record's number is multiplied by to be in the base unit (ms -> s: 0.001).
    double scale = 1;

    // The family's name: the stem and the base unit ("tarnwell_supply_volts"); an enumeration's
    // states have no unit ("tarnwell_ethernet_switch_port_speed" with state="mbps100").
    std::string family(bool enumeration = false) const
    {
        return enumeration || unit.empty() ? stem : stem + '_' + unit;
    }
};

// The metric a value of the table is served as; none for a value that is no number, flag or
// enumeration (a text, an address, a list) or one whose unit has no base unit here.
std::optional<MetricName> metricName(const DeviceValue &value);

// The family's HELP text, the same for every unit and scrape: the group and the table's labels
// of the values it gathers ("Gain control: Downlink gain; Uplink gain"), and its base unit.
std::string metricHelp(const MetricName &name, bool enumeration = false);
