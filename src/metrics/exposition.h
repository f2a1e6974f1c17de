#pragma once

// The exposition text of a scrape: the units' families gathered by name and written by
// prometheus-cpp's text serializer (text format 0.0.4).

#include <QtGlobal>
#include <prometheus/metric_family.h>
#include <string>
#include <vector>

// The Content-Type of the text.
inline constexpr const char *kExpositionContentType = "text/plain; version=0.0.4; charset=utf-8";

// tarnwell_scrapes_total: the scrapes answered since the exporter started, this one included.
prometheus::MetricFamily scrapesFamily(quint64 scrapes);

// Families of one name (from several units) become one, with every unit's series; the families
// are sorted by name so that a scrape reads the same from one time to the next.
std::vector<prometheus::MetricFamily> gatheredFamilies(std::vector<prometheus::MetricFamily> families);

// The text of the families, gathered as above.
std::string expositionText(std::vector<prometheus::MetricFamily> families);
