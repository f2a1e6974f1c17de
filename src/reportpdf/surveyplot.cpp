/*
 * Draws one quantity of a survey against distance, inside the given rectangle. The rows and limits
 * are first gathered into ranges, which are widened to round axis steps; px() and py() then map
 * metres and values to pixels for everything drawn in the plot area. The limits' band is painted
 * first, then the grid and the rounds, so each lies over the one before. The painter's state is
 * saved at the start and restored on both ways out.
 */
#include "surveyplot.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

const QColor kCurrent(0x1F, 0x5A, 0xA6);
const QColor kBaseline(0x8A, 0x8A, 0x8A);
const QColor kBand(0xDD, 0xF0, 0xDD);
const QColor kOut(0xC6, 0x28, 0x28);

// A step of 1, 2 or 5 times a power of ten that cuts span into about count parts.
double niceStep(double span, int count)
{
    // The step is rounded up: a span of 37 in 5 parts gives 7.4, which is above 5 and so becomes
    // 10. The span must be above zero, since its logarithm is taken; the caller widens flat ranges
    // first.
    const double raw = span / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0}) {
        if (raw <= factor * power)
            return factor * power;
    }
    return 10 * power;
}

// The first value sets both ends. Without the empty flag the initial zeros would count as data and
// stretch a range of 20 to 30 down to 0.
struct Range
{
    double low = 0;
    double high = 0;
    bool empty = true;
    void add(double v)
    {
        low = empty ? v : std::min(low, v);
        high = empty ? v : std::max(high, v);
        empty = false;
    }
};

QFont plotFont(double points, double pointsToPixels, bool bold = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // Sized in pixels, so the text follows the caller's scale and not the device's own resolution.
    // The floor of 1 is there because Qt does not accept a pixel size of zero.
    f.setPixelSize(std::max(1, int(points * pointsToPixels)));
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

} // namespace

void drawSurveyPlot(QPainter &painter, const QRectF &rect, const SurveyReport &report, SurveyQuantity quantity,
                    double pointsToPixels)
{
    painter.save();
    // The height of 7 points serves as the unit for margins, labels and legend, so the whole
    // layout scales together.
    const double text = 7 * pointsToPixels;
    const QString unit = surveyQuantityUnit(quantity);
    painter.setFont(plotFont(8, pointsToPixels, true));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(rect.left(), rect.top(), rect.width(), text * 1.8), Qt::AlignLeft | Qt::AlignVCenter,
                     surveyQuantityLabel(quantity) + (unit.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(unit)));
    // Leaves 5 units at the left for the value labels, 2.2 above for the title and legend, 3 below
    // for the distance labels and axis title, and half a unit at the right.
    const QRectF area(rect.left() + text * 5, rect.top() + text * 2.2, rect.width() - text * 5.5,
                      rect.height() - text * 5.2);

    Range x;
    Range y;
    // Distance is counted from 0 even when the first row lies further on, as px() maps 0 to the
    // left edge.
    x.add(0);
    for (const SurveyRow &row : report.rows) {
        x.add(row.metres);
        const SurveyCell &cell = row.cell(quantity);
        if (cell.value)
            y.add(*cell.value);
        if (cell.baseline)
            y.add(*cell.baseline);
    }
    // The limits widen the value range too, so their band stays inside the plot when the readings
    // are far from them. They also give an axis when there are no readings.
    const std::optional<SurveyLimit> limit = report.limitOf(quantity);
    if (limit && limit->lower)
        y.add(*limit->lower);
    if (limit && limit->upper)
        y.add(*limit->upper);
    if (y.empty) {
        painter.setFont(plotFont(7, pointsToPixels));
        painter.setPen(kBaseline);
        painter.drawRect(area);
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("No readings of this value."));
        painter.restore();
        return;
    }
    // Equal values would give a height of zero to divide by. A lone reading of 20 gets the range
    // 19 to 21.
    if (y.high - y.low < 1e-9) {
        y.low -= 1;
        y.high += 1;
    }
    // With 8% of room at each end, 19 to 21 becomes 18.84 to 21.16. The step is then 0.5, and
    // rounding outwards to whole steps gives an axis from 18.5 to 21.5.
    const double yPad = (y.high - y.low) * 0.08;
    const double yStep = niceStep(y.high - y.low + 2 * yPad, 5);
    const double yLow = std::floor((y.low - yPad) / yStep) * yStep;
    const double yHigh = std::ceil((y.high + yPad) / yStep) * yStep;
    // With no row beyond 0 m the axis still needs a length, because px() divides by it.
    if (x.high <= 0)
        x.high = 1;
    // A survey of 130 m gives a step of 50 and an axis to 150.
    const double xStep = niceStep(x.high, 6);
    const double xHigh = std::ceil(x.high / xStep) * xStep;
    auto px = [&](double metres) { return area.left() + area.width() * metres / xHigh; };
    // Painter coordinates grow downwards, so the value is taken off the bottom edge: yLow lands on
    // the bottom and yHigh on the top.
    auto py = [&](double value) { return area.bottom() - area.height() * (value - yLow) / (yHigh - yLow); };

    // The limits' band: between the bounds, or to the plot's edge where one is absent.
    if (limit && (limit->lower || limit->upper)) {
        const double top = py(limit->upper.value_or(yHigh));
        const double bottom = py(limit->lower.value_or(yLow));
        painter.fillRect(QRectF(area.left(), top, area.width(), bottom - top), kBand);
    }

    // Grid and axes.
    painter.setFont(plotFont(6.5, pointsToPixels));
    painter.setPen(QPen(QColor(0xDD, 0xDD, 0xDD), 0));
    // Just enough decimals to tell the steps apart: 1 for a step of 0.5, none for a step of 20.
    const int decimals = std::max(0, -int(std::floor(std::log10(yStep))));
    // Repeated addition gathers rounding error. The half step of slack keeps the last line from
    // being lost to it.
    for (double v = yLow; v <= yHigh + yStep / 2; v += yStep) {
        painter.setPen(QPen(QColor(0xDD, 0xDD, 0xDD), 0));
        painter.drawLine(QPointF(area.left(), py(v)), QPointF(area.right(), py(v)));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(rect.left(), py(v) - text, text * 4.6, text * 2), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(v, 'f', decimals));
    }
    for (double m = 0; m <= xHigh + xStep / 2; m += xStep) {
        painter.setPen(QPen(QColor(0xDD, 0xDD, 0xDD), 0));
        painter.drawLine(QPointF(px(m), area.top()), QPointF(px(m), area.bottom()));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(px(m) - text * 4, area.bottom() + text * 0.3, text * 8, text * 1.6), Qt::AlignCenter,
                         QString::number(m, 'g', 10));
    }
    painter.setPen(QPen(Qt::black, 0));
    painter.drawRect(area);
    painter.drawText(QRectF(area.left(), area.bottom() + text * 1.7, area.width(), text * 1.6), Qt::AlignCenter,
                     QStringLiteral("Distance from the head end (m)"));

    // The two rounds; a position not read breaks the line.
    const double dot = 1.3 * pointsToPixels;
    auto series = [&](bool baseline) {
        QPainterPath path;
        // Tells whether the previous row had a value. With readings at 0, 10 and 30 m but none at
        // 20, the line joins 0 to 10 and the reading at 30 stands as a lone dot.
        bool open = false;
        std::vector<std::pair<QPointF, bool>> points;
        for (const SurveyRow &row : report.rows) {
            const SurveyCell &cell = row.cell(quantity);
            const std::optional<double> value = baseline ? cell.baseline : cell.value;
            if (!value) {
                open = false;
                continue;
            }
            const QPointF p(px(row.metres), py(*value));
            if (open)
                path.lineTo(p);
            else
                path.moveTo(p);
            open = true;
            // Only the current round is marked as out of limits; baseline points keep their grey.
            points.emplace_back(p, !baseline && cell.outOfLimits());
        }
        QPen pen(baseline ? kBaseline : kCurrent, 0.35 * pointsToPixels, baseline ? Qt::DashLine : Qt::SolidLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        // The dots come after the line so that they cover it: white-filled for the baseline, solid
        // for the current round.
        for (const auto &[p, out] : points) {
            painter.setPen(QPen(out ? kOut : (baseline ? kBaseline : kCurrent), 0.3 * pointsToPixels));
            painter.setBrush(baseline ? QBrush(Qt::white) : QBrush(out ? kOut : kCurrent));
            painter.drawEllipse(p, dot, dot);
        }
    };
    // The clip reaches two dot radii beyond the area, so a dot on the edge is drawn whole.
    painter.setClipRect(area.adjusted(-dot * 2, -dot * 2, dot * 2, dot * 2));
    // The baseline goes first, leaving the current round on top where they cross.
    if (report.baseline)
        series(true);
    series(false);
    // The legend lies above the plot area and would be cut off by the clip.
    painter.setClipping(false);

    // The legend, at the top right.
    painter.setFont(plotFont(6.5, pointsToPixels));
    QStringList names;
    if (report.round)
        names << report.round->name;
    if (report.baseline)
        names << report.baseline->name + QStringLiteral(" (baseline)");
    double right = rect.right();
    // Entries are placed from the right edge leftwards, so the loop runs backwards to keep the
    // current round's name before the baseline's.
    for (int i = int(names.size()) - 1; i >= 0; --i) {
        const bool baseline = report.baseline && i == int(names.size()) - 1 && names.size() == 2;
        const double width = painter.fontMetrics().horizontalAdvance(names[i]) + text * 3.5;
        const QRectF box(right - width, rect.top(), width, text * 1.8);
        painter.setPen(
            QPen(baseline ? kBaseline : kCurrent, 0.35 * pointsToPixels, baseline ? Qt::DashLine : Qt::SolidLine));
        painter.drawLine(QPointF(box.left() + text * 0.3, box.center().y()),
                         QPointF(box.left() + text * 2.3, box.center().y()));
        painter.setPen(Qt::black);
        painter.drawText(box.adjusted(text * 2.7, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, names[i]);
        right -= width + text;
    }
    // Same condition as for the band itself, so the legend names it only when it was drawn. Its
    // entry goes to the left of the names.
    if (limit && (limit->lower || limit->upper)) {
        const QString name = QStringLiteral("limits");
        const double width = painter.fontMetrics().horizontalAdvance(name) + text * 3.5;
        const QRectF box(right - width, rect.top(), width, text * 1.8);
        painter.fillRect(QRectF(box.left() + text * 0.3, box.top() + text * 0.4, text * 2, text), kBand);
        painter.drawText(box.adjusted(text * 2.7, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, name);
    }
    painter.restore();
}
