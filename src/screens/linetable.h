#pragma once

// What the Line page's table shows of a survey's rows: the columns' titles and widths, and each
// row's texts and marks. Pure: built from the engine's rows, which hold every value with the
// table of values' unit and decimals.

#include "logbook/surveyrows.h"

#include <QString>
#include <QVariantList>
#include <vector>

struct LineColumn
{
    QString title;
    int width; // in the page's units, wide enough for the longest value it shows
};

// Position, Place, Unit, Family, Firmware, one per quantity ("Line voltage (V)"), Active alarms,
// Read.
std::vector<LineColumn> lineColumns();

// A cell's mark as the table words it beside the value: "LOW", "HIGH", "CHANGED"; empty unmarked.
QString lineCellMark(const SurveyCell &cell);
// The same, said in full for a screen reader: "below the lower limit of 46.00 V".
QString lineCellMarkSpoken(const SurveyCell &cell, const SurveyReport &report);

// One map per row, in cable order:
//   {positionId, position, place, unit, unitDetail, family, firmware, state ("read", "notVisited",
//    "empty"), stateText, marked, alarms, alarmsActive, read, spoken,
//    cells: [{text, change, mark, markKind ("limit", "gain", ""), spoken}]}
QVariantList lineRows(const SurveyReport &report);

// "12 of 14 positions read in Annual 2027; 2 marked"
QString lineSummary(const SurveyReport &report);
