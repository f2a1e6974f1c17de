/*
 * Turns the families of several units into the text of one scrape: expositionText passes them
 * through gatheredFamilies, which merges by name, and then to the serializer.
 */
#include "exposition.h"

#include <algorithm>
#include <map>
#include <prometheus/text_serializer.h>
#include <sstream>

prometheus::MetricFamily scrapesFamily(quint64 scrapes)
{
    prometheus::MetricFamily family{
        "tarnwell_scrapes_total", "Scrapes of /metrics and /probe answered", prometheus::MetricType::Counter, {}};
    prometheus::ClientMetric metric;
    metric.counter.value = double(scrapes);
    family.metric.push_back(std::move(metric));
    return family;
}

std::vector<prometheus::MetricFamily> gatheredFamilies(std::vector<prometheus::MetricFamily> families)
{
    std::map<std::string, prometheus::MetricFamily> byName;
    for (prometheus::MetricFamily &family : families) {
        // The first family of a name is moved in whole, so its help and type stand for the later
        // ones, which add only their series.
        auto [at, added] = byName.try_emplace(family.name);
        if (added) {
            at->second = std::move(family);
            continue;
        }
        std::move(family.metric.begin(), family.metric.end(), std::back_inserter(at->second.metric));
    }
    std::vector<prometheus::MetricFamily> out;
    out.reserve(byName.size());
    // The map iterates in key order, which is what sorts the result.
    for (auto &[name, family] : byName)
        out.push_back(std::move(family));
    return out;
}

std::string expositionText(std::vector<prometheus::MetricFamily> families)
{
    std::ostringstream out;
    prometheus::TextSerializer().Serialize(out, gatheredFamilies(std::move(families)));
    return out.str();
}
