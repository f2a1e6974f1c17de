#pragma once

// One quantity of a line survey drawn against the distance from the head end: the line's limits
// as a band, the baseline round's values as a dashed grey line, this round's as a solid line whose
// points outside the limits are red. Positions a round did not read leave a gap.

#include "logbook/surveyrows.h"

#include <QRectF>

class QPainter;

// Draws into rect; points: the size of the text in the painter's device's points.
void drawSurveyPlot(QPainter &painter, const QRectF &rect, const SurveyReport &report, SurveyQuantity quantity,
                    double pointsToPixels);
