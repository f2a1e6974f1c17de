#pragma once

#include <QString>

// Reads "seconds,rss_kb,cpu_percent" rows (after a header line) and draws resident memory and
// CPU over time, one above the other, into a small PNG. False when the CSV cannot be read or
// the picture not written.
bool drawSoakPlot(const QString &csvPath, const QString &pngPath);
