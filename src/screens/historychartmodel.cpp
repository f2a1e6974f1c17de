/*
 * Scales chart geometry to the plot size and keeps the result as variant lists for the view. A new
 * record or a new plot size ends in update, which rebuilds the lines, bands, labels and grid lines
 * from the stored geometry and then emits changed once. valuesAt goes the other way, from a pixel
 * to chart seconds, and reads the geometry instead of the lists.
 */
#include "historychartmodel.h"

#include "screens/screencolours.h"

#include <QVariantMap>

HistoryChartModel::HistoryChartModel(QObject *parent) : QObject(parent) {}

void HistoryChartModel::setRecord(const HistoryRecord &record, double yMin, double yMax)
{
    m_geometry = chartGeometry(record, yMin, yMax, ScreenColour::teal);
    // The legend holds no pixel positions, so it is built here and not again on each resize.
    m_legend.clear();
    for (const auto &entry : chartLegend(record))
        m_legend.append(QVariantMap{{QStringLiteral("name"), entry.name}, {QStringLiteral("colour"), entry.colour}});
    update();
}

QString HistoryChartModel::waitingText() const
{
    return chartHasLine(m_geometry) ? QString() : QStringLiteral("Collecting readings...");
}

void HistoryChartModel::setPlotWidth(double w)
{
    // An unchanged size ends here without a signal, so a view that writes its size back when
    // changed arrives does not start a loop.
    if (w == m_width)
        return;
    m_width = w;
    update();
}

void HistoryChartModel::setPlotHeight(double h)
{
    if (h == m_height)
        return;
    m_height = h;
    update();
}

QPointF HistoryChartModel::toPixels(QPointF p) const
{
    const double span = m_geometry.yMax - m_geometry.yMin;
    // Chart x runs from minus the window at the left edge to 0 at the right, so minus half the
    // window lands at half the width.
    const double x = (p.x() + kChartWindowSeconds) / kChartWindowSeconds * m_width;
    // Pixel y grows downwards, so yMax maps to 0 and yMin to the full height. A range without a
    // positive span puts everything on the bottom edge instead of dividing by zero.
    const double y = span > 0 ? (m_geometry.yMax - p.y()) / span * m_height : m_height;
    return {x, y};
}

void HistoryChartModel::update()
{
    auto num = [](double v) { return QString::number(v, 'f', 2); };

    m_lines.clear();
    for (const auto &s : m_geometry.series) {
        QString path;
        for (const auto &run : s.runs) {
            // Needs every run in the geometry to hold at least one point.
            const QPointF first = toPixels(run.points.front());
            path += QStringLiteral("M %1 %2").arg(num(first.x()), num(first.y()));
            if (run.points.size() == 1) {
                // A lone reading between gaps: a dot as wide as the line.
                path += QStringLiteral(" L %1 %2 ").arg(num(first.x() + 0.01), num(first.y()));
                continue;
            }
            for (std::size_t i = 1; i < run.points.size(); ++i) {
                const QPointF p = toPixels(run.points[i]);
                path += QStringLiteral(" L %1 %2").arg(num(p.x()), num(p.y()));
            }
            path += QLatin1Char(' ');
        }
        m_lines.append(QVariantMap{{QStringLiteral("name"), s.name},
                                   {QStringLiteral("colour"), s.colour},
                                   {QStringLiteral("width"), s.width},
                                   {QStringLiteral("path"), path.trimmed()}});
    }

    m_bands.clear();
    for (const auto &band : m_geometry.bands) {
        // The upper limit has the smaller pixel y, which makes the height below positive. Only y
        // is used, so the x of 0 is arbitrary.
        const double top = toPixels({0, band.to}).y();
        const double bottom = toPixels({0, band.from}).y();
        m_bands.append(QVariantMap{{QStringLiteral("top"), top},
                                   {QStringLiteral("height"), bottom - top},
                                   {QStringLiteral("colour"), fromArgb(band.colour)}});
    }

    m_labels.clear();
    m_gridLines.clear();
    for (const auto &label : m_geometry.labels) {
        const double y = toPixels({0, label.value}).y();
        m_labels.append(QVariantMap{{QStringLiteral("text"), label.text}, {QStringLiteral("y"), y}});
        m_gridLines.append(y);
    }
    // All properties share this signal, so it comes after every list is replaced; a handler then
    // never reads a mix of old and new scales.
    emit changed();
}

QVariantList HistoryChartModel::valuesAt(double pixelX) const
{
    QVariantList out;
    if (m_width <= 0)
        return out;
    // The inverse of the x formula in toPixels, which is why an unsized plot has to return before
    // this division.
    const double x = pixelX / m_width * kChartWindowSeconds - kChartWindowSeconds;
    for (const auto &v : chartValuesAt(m_geometry, x)) {
        // The x and y given are those of the point found, which need not lie exactly at pixelX.
        out.append(
            QVariantMap{{QStringLiteral("name"), v.name},
                        {QStringLiteral("colour"), v.colour},
                        {QStringLiteral("text"), v.name + QStringLiteral(": ") + QString::number(v.point.y(), 'f', 2)},
                        {QStringLiteral("x"), toPixels(v.point).x()},
                        {QStringLiteral("y"), toPixels(v.point).y()}});
    }
    return out;
}
