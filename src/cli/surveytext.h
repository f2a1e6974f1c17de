#pragma once

// The line survey's rows as tarnwell-cli survey prints them: a heading with the line and the
// round, then each position with its unit and, below it, each value with its change since the
// baseline and its marks.

#include "logbook/surveyrows.h"

#include <QStringList>

// "Round "Annual 2027", 2027-05-01, technician jsmith (open); baseline "Acceptance"".
QString surveyRoundLine(const SurveyReport &report);
// The heading and every row.
QStringList surveyReportLines(const SurveyReport &report);
// One row: its position line, then its values, alarms and readings.
QStringList surveyRowLines(const SurveyRow &row, const SurveyReport &report);
