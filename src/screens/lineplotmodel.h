#pragma once

#include "screens/lineplotgeometry.h"

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration>

// One plot of the Line page in pixels of a plot area that the view sizes: a value of every
// position against the distance, the limits as a band, the baseline round beside the one
// surveyed now. The Line page's presenter hands it the rounds' points on every rebuild.
class LinePlotModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the Line page's presenter")
    Q_PROPERTY(double plotWidth READ plotWidth WRITE setPlotWidth NOTIFY changed)
    Q_PROPERTY(double plotHeight READ plotHeight WRITE setPlotHeight NOTIFY changed)
    // "Line voltage (V)"
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString distanceTitle READ distanceTitle CONSTANT)
    // [{name, colour, dashed, path}]: the baseline's first, so the round surveyed now is drawn over it.
    Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
    // [{x, y, colour}] a dot at every value.
    Q_PROPERTY(QVariantList dots READ dots NOTIFY changed)
    // {top, height, colour}; empty without a band.
    Q_PROPERTY(QVariantMap band READ band NOTIFY changed)
    // [{x, text}] and [{y, text}]
    Q_PROPERTY(QVariantList xTicks READ xTicks NOTIFY changed)
    Q_PROPERTY(QVariantList yTicks READ yTicks NOTIFY changed)
    // [{name, colour, dashed}] and the band's entry last when there is one.
    Q_PROPERTY(QVariantList legend READ legend NOTIFY changed)
    // Shown instead of the lines while no round holds a value.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    // The rounds' colours, as the legend and the pointer's tip use them.
    Q_PROPERTY(QColor currentColour READ currentColour CONSTANT)
    Q_PROPERTY(QColor baselineColour READ baselineColour CONSTANT)
    // What a screen reader says of the whole plot.
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
public:
    static constexpr double kPointerRadius = 12.0;
    static inline const QColor kCurrentColour = QColor::fromRgba(0xFF002D72); // the brand's blue
    static inline const QColor kBaselineColour = QColor::fromRgba(0xFF9E9E9E);
    static inline const QColor kBandColour = QColor::fromRgba(0x4D4CAF50); // green at 30 %

    explicit LinePlotModel(QObject *parent = nullptr);

    void setInput(LinePlotInput input);
    const LinePlotInput &input() const { return m_input; }
    const LinePlotGeometry &geometry() const { return m_geometry; }

    double plotWidth() const { return m_width; }
    double plotHeight() const { return m_height; }
    void setPlotWidth(double w);
    void setPlotHeight(double h);

    QString title() const;
    QColor currentColour() const { return kCurrentColour; }
    QColor baselineColour() const { return kBaselineColour; }
    QString distanceTitle() const { return QStringLiteral("Distance from the head end (m)"); }
    QVariantList lines() const { return m_lines; }
    QVariantList dots() const { return m_dots; }
    QVariantMap band() const { return m_band; }
    QVariantList xTicks() const { return m_xTicks; }
    QVariantList yTicks() const { return m_yTicks; }
    QVariantList legend() const;
    QString emptyText() const;
    QString summary() const;

    // The point under a pointer at pixels of the plot area: {x, y, colour, text} naming the unit,
    // the value and the round; empty when no point is near.
    Q_INVOKABLE QVariantMap pointAt(double x, double y) const;

signals:
    void changed();

private:
    void update();
    QPointF toPixels(QPointF point) const;

    LinePlotInput m_input;
    LinePlotGeometry m_geometry;
    QVariantList m_lines;
    QVariantList m_dots;
    QVariantMap m_band;
    QVariantList m_xTicks;
    QVariantList m_yTicks;
    double m_width = 0.0;
    double m_height = 0.0;
};
