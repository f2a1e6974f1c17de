#pragma once

#include "screens/lineplotmodel.h"

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQmlIntegration>

// Draws a LinePlotModel's plot area in one pass: the limits' band, the grid at the ticks, each
// round's line (the baseline dashed) and a dot at every reading. One painted item instead of an
// item per line, dot and grid line keeps a plot of 60 positions quick to open. The colours are
// the page's, for its theme; the places are the model's.
class LinePlotCanvas : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LinePlotModel *source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QColor currentColour MEMBER m_currentColour NOTIFY coloursChanged)
    Q_PROPERTY(QColor baselineColour MEMBER m_baselineColour NOTIFY coloursChanged)
    Q_PROPERTY(QColor gridColour MEMBER m_gridColour NOTIFY coloursChanged)
public:
    explicit LinePlotCanvas(QQuickItem *parent = nullptr);

    LinePlotModel *source() const { return m_source; }
    void setSource(LinePlotModel *source);

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();
    void coloursChanged();

private:
    QPointer<LinePlotModel> m_source;
    QColor m_currentColour;
    QColor m_baselineColour;
    QColor m_gridColour;
};
