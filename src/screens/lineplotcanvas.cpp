/*
 * Paints a line plot from the geometry held by its source model, and asks for a repaint when the
 * source, its content or a colour changes. paint converts positions with linePlotToPixels at the
 * item's current size, so a resize needs no new geometry. It works from back to front: band, grid,
 * baseline rounds, then the other rounds.
 */
#include "lineplotcanvas.h"

#include <QPainter>
#include <QPainterPath>

LinePlotCanvas::LinePlotCanvas(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // The colours are MEMBER properties without setters, so their notify signal is the place to
    // catch a change.
    connect(this, &LinePlotCanvas::coloursChanged, this, [this] { update(); });
}

void LinePlotCanvas::setSource(LinePlotModel *source)
{
    if (source == m_source)
        return;
    // Without this the former model would go on repainting the item.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source)
        connect(m_source, &LinePlotModel::changed, this, [this] { update(); });
    emit sourceChanged();
    update();
}

void LinePlotCanvas::paint(QPainter *painter)
{
    // The source is a QPointer, so this test also covers a model that was destroyed while set.
    if (!m_source || width() <= 0 || height() <= 0)
        return;
    const LinePlotGeometry &g = m_source->geometry();
    const QSizeF size(width(), height());
    painter->setRenderHint(QPainter::Antialiasing, true);

    if (g.band) {
        const QPointF top = linePlotToPixels(g, size, {0, g.band->to});
        const QPointF bottom = linePlotToPixels(g, size, {0, g.band->from});
        painter->fillRect(QRectF(0, top.y(), width(), bottom.y() - top.y()), LinePlotModel::kBandColour);
    }

    painter->setPen(QPen(m_gridColour, 1));
    for (const LinePlotTick &tick : g.y.ticks) {
        const double y = linePlotToPixels(g, size, {0, tick.at}).y();
        painter->drawLine(QPointF(0, y), QPointF(width(), y));
    }
    for (const LinePlotTick &tick : g.x.ticks) {
        const double x = linePlotToPixels(g, size, {tick.at, 0}).x();
        painter->drawLine(QPointF(x, 0), QPointF(x, height()));
    }

    // The baseline first: the round shown is drawn over it.
    for (const bool baseline : {true, false}) {
        const QColor colour = baseline ? m_baselineColour : m_currentColour;
        QPen pen(colour, 2);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        if (baseline)
            pen.setDashPattern({3, 2});
        for (const LinePlotGeometry::Round &round : g.rounds) {
            if (round.baseline != baseline)
                continue;
            for (const auto &run : round.runs) {
                // front() is valid because linePlotGeometry stores only runs that hold a point. A
                // run of one point draws no line, just its dot.
                QPainterPath path(linePlotToPixels(g, size, run.front()));
                for (std::size_t i = 1; i < run.size(); ++i)
                    path.lineTo(linePlotToPixels(g, size, run[i]));
                // Set again for each run, because the dots below leave the painter with no pen and
                // a filled brush.
                painter->setPen(pen);
                painter->setBrush(Qt::NoBrush);
                painter->drawPath(path);
                painter->setPen(Qt::NoPen);
                painter->setBrush(colour);
                for (const QPointF &point : run)
                    painter->drawEllipse(linePlotToPixels(g, size, point), 3.5, 3.5);
            }
        }
    }
}
