/*
 * Renders an SVG resource at the size QML asks for, then recolours it through its own alpha. An
 * unreadable image gives a transparent picture, and an unreadable colour falls back to black.
 */
#include "tintedsvgprovider.h"

#include <QColor>
#include <QPainter>
#include <QSvgRenderer>

QImage TintedSvgProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    // Only the first slash separates, so "ff0000/icons/a.svg" gives colour #ff0000 and resource
    // ":/icons/a.svg".
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    const QColor colour(QLatin1Char('#') + id.left(slash));
    QSvgRenderer renderer(QStringLiteral(":/") + id.mid(slash + 1));

    QSize target = renderer.defaultSize();
    if (!target.isValid() || target.isEmpty())
        target = QSize(24, 24);
    // The aspect ratio is kept: a 24x24 image asked for at 100x48 becomes 48x48.
    if (requestedSize.width() > 0 && requestedSize.height() > 0)
        target = target.scaled(requestedSize, Qt::KeepAspectRatio);
    else if (requestedSize.height() > 0)
        target = QSize(target.width() * requestedSize.height() / qMax(1, target.height()), requestedSize.height());
    else if (requestedSize.width() > 0)
        target = QSize(requestedSize.width(), target.height() * requestedSize.width() / qMax(1, target.width()));

    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (renderer.isValid()) {
        QPainter painter(&image);
        renderer.render(&painter);
        // SourceIn keeps the alpha already drawn and replaces the colour, so the fill stays inside
        // the shape.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), colour.isValid() ? colour : QColor(Qt::black));
    }
    if (size)
        *size = target;
    return image;
}
