#pragma once

// A line survey's rows as CSV and JSON files (the PDF is drawn in reportpdf/surveyreportpdf.h).

#include "logbook/surveyrows.h"

#include <QByteArray>
#include <QJsonObject>

// One header, then one line per row: position, place, state, unit, family, firmware, each
// quantity's value, its change and its mark, alarms, time of the reading. UTF-8, comma-separated,
// fields quoted where needed; text that a spreadsheet would run as a formula is written with a
// leading apostrophe.
QByteArray surveyCsv(const SurveyReport &report);
// The report as one JSON object: line, round, baseline, limits, rows (each value with its
// change and marks), as tarnwell-cli survey show --json prints it.
QJsonObject surveyJson(const SurveyReport &report);
// A round as that JSON holds it: name, date, technician, open, baseline, readings.
QJsonObject surveyRoundJson(const SurveyRound &round);
