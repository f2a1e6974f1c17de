#pragma once

#include <QQuickImageProvider>

// Draws a vector image from the resources in one colour: "image://tinted/<rrggbb>/<path>".
// Works on both the software and the OpenGL renderer.
class TintedSvgProvider : public QQuickImageProvider
{
public:
    TintedSvgProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
