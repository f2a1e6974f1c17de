/*
 * Loads a soak log into memory and draws it as a 640 by 360 picture with a caption and two panels
 * stacked below it. Both panels get the same vector of samples, and a pointer to member tells the
 * drawing code which series to plot. Rows must be in time order, because the last one supplies
 * both the length of the time axis and the duration in the caption.
 */
#include "soakplot.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <vector>

namespace {

struct Sample
{
    double seconds;
    double rssMb;
    double cpuPercent;
};

// One panel: the series as a line, its axis range written at the left.
void drawPanel(QPainter &p, const QRectF &area, const std::vector<Sample> &samples, double Sample::*value,
               const QString &label, const QColor &colour)
{
    p.setPen(QColor(0xbb, 0xbb, 0xbb));
    p.drawRect(area);
    if (samples.empty())
        return;
    double lo = samples.front().*value, hi = lo;
    for (const Sample &s : samples) {
        lo = std::min(lo, s.*value);
        hi = std::max(hi, s.*value);
    }
    // A nearly flat series is widened so that the division by hi - lo below has a real range. A
    // constant 50 becomes 49.5 to 50.5 and runs through the middle, while a constant 0 becomes 0
    // to 0.5 and lies on the bottom edge.
    if (hi - lo < 1.0) {
        hi += 0.5;
        lo = std::max(0.0, lo - 0.5);
    }
    // At least one second, so a lone sample at time 0 does not divide by zero.
    const double span = std::max(1.0, samples.back().seconds);
    QPolygonF line;
    for (const Sample &s : samples)
        line << QPointF(area.left() + area.width() * s.seconds / span,
                        area.bottom() - area.height() * (s.*value - lo) / (hi - lo));
    p.setPen(QPen(colour, 2));
    p.drawPolyline(line);
    p.setPen(Qt::black);
    p.drawText(area.adjusted(6, 4, -6, -4), Qt::AlignTop | Qt::AlignLeft,
               QStringLiteral("%1  (%2 to %3)").arg(label).arg(lo, 0, 'f', 1).arg(hi, 0, 'f', 1));
}

} // namespace

bool drawSoakPlot(const QString &csvPath, const QString &pngPath)
{
    QFile csv(csvPath);
    if (!csv.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    std::vector<Sample> samples;
    csv.readLine(); // header
    while (!csv.atEnd()) {
        const QList<QByteArray> fields = csv.readLine().trimmed().split(',');
        // Blank or short rows are dropped, but a field that is not a number reads as 0 and is
        // plotted.
        if (fields.size() < 3)
            continue;
        samples.push_back({fields[0].toDouble(), fields[1].toDouble() / 1024.0, fields[2].toDouble()});
    }
    QImage image(640, 360, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double minutes = samples.empty() ? 0.0 : samples.back().seconds / 60.0;
    p.drawText(QRectF(10, 4, 620, 20), Qt::AlignLeft,
               QStringLiteral("Soak: %1 samples over %2 min").arg(samples.size()).arg(minutes, 0, 'f', 1));
    drawPanel(p, QRectF(10, 28, 620, 150), samples, &Sample::rssMb, QStringLiteral("resident memory, MB"),
              QColor(0x15, 0x65, 0xc0));
    drawPanel(p, QRectF(10, 196, 620, 150), samples, &Sample::cpuPercent, QStringLiteral("CPU, % of one core"),
              QColor(0xc6, 0x28, 0x28));
    p.end();
    return image.save(pngPath);
}
