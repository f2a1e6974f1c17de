#pragma once

#include "screens/chartgeometry.h"

#include <QObject>
#include <QVariantList>
#include <QtQmlIntegration>

// What the history chart and its legend draw, in pixels of a plot area that the view sizes.
// The owning presenter hands it the record and the y range on every rebuild.
class HistoryChartModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a screen presenter")
    Q_PROPERTY(double plotWidth READ plotWidth WRITE setPlotWidth NOTIFY changed)
    Q_PROPERTY(double plotHeight READ plotHeight WRITE setPlotHeight NOTIFY changed)
    // [{name, colour, width, path}] with path an SVG path in pixels; gaps start a new subpath.
    Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
    // [{top, height, colour}]
    Q_PROPERTY(QVariantList bands READ bands NOTIFY changed)
    // [{text, y}] and the y of each grid line
    Q_PROPERTY(QVariantList labels READ labels NOTIFY changed)
    Q_PROPERTY(QVariantList gridLines READ gridLines NOTIFY changed)
    // [{name, colour}]
    Q_PROPERTY(QVariantList legend READ legend NOTIFY changed)
    // Shown instead of the lines while there is no line to draw yet; empty once there is.
    Q_PROPERTY(QString waitingText READ waitingText NOTIFY changed)
public:
    explicit HistoryChartModel(QObject *parent = nullptr);

    void setRecord(const HistoryRecord &record, double yMin, double yMax);

    double plotWidth() const { return m_width; }
    double plotHeight() const { return m_height; }
    void setPlotWidth(double w);
    void setPlotHeight(double h);

    QVariantList lines() const { return m_lines; }
    QVariantList bands() const { return m_bands; }
    QVariantList labels() const { return m_labels; }
    QVariantList gridLines() const { return m_gridLines; }
    QVariantList legend() const { return m_legend; }
    QString waitingText() const;
    const ChartGeometry &geometry() const { return m_geometry; }

    // The tooltip at a pixel x: [{name, colour, text, y}] with y in pixels.
    Q_INVOKABLE QVariantList valuesAt(double pixelX) const;

    // Chart units to pixels of the plot area.
    QPointF toPixels(QPointF chartPoint) const;

signals:
    void changed();

private:
    // Scales the geometry to the plot size and tells the view.
    void update();

    ChartGeometry m_geometry;
    QVariantList m_lines;
    QVariantList m_bands;
    QVariantList m_labels;
    QVariantList m_gridLines;
    QVariantList m_legend;
    double m_width = 0.0;
    double m_height = 0.0;
};
