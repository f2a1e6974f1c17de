// Draws the product pictures under assets/renders/: one simple, distinct drawing per
// series, model and variant. Run by hand when the set changes:
//   makerenders <output folder>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// A series without a colour of its own gets light grey, so a new one still draws but needs a line
// here to stand out.
QColor seriesColour(const QString &series)
{
    if (series == QLatin1String("MERLO"))
        return QColor(0x1f, 0x5f, 0xbf);
    if (series == QLatin1String("NORVIK"))
        return QColor(0x2e, 0x8b, 0x57);
    if (series == QLatin1String("KV480"))
        return QColor(0x6b, 0x6b, 0x73);
    if (series == QLatin1String("HX"))
        return QColor(0xd9, 0x6c, 0x1a);
    return QColor(0x9e, 0x9e, 0x9e);
}

// Leaves its own pen and brush set on the painter, as rj45() does, so the caller must set them
// again before drawing anything else.
void connector(QPainter &p, QPointF centre)
{
    p.setBrush(QColor(0xc8, 0xa8, 0x4a));
    p.setPen(QPen(QColor(0x55, 0x44, 0x11), 2));
    p.drawEllipse(centre, 14, 14);
    p.setBrush(QColor(0x33, 0x33, 0x33));
    p.drawEllipse(centre, 4, 4);
}

void rj45(QPainter &p, QRectF r)
{
    p.setBrush(QColor(0x22, 0x22, 0x22));
    p.setPen(Qt::NoPen);
    p.drawRect(r);
    // Contact strip, inset 4 pixels on both sides: a 36 pixel port gets a 28 pixel strip.
    p.setBrush(QColor(0xe0, 0xc0, 0x40));
    p.drawRect(QRectF(r.x() + 4, r.y() + 3, r.width() - 8, 4));
}

// Paints from back to front: the body, then its connectors and ports, then the two labels. All
// positions but the bottom caption's derive from the body's box, so moving the box moves the
// details with it.
QImage draw(const QString &series, const QString &model, const QString &variant)
{
    QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before painting; the area around the
    // body stays transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor body = seriesColour(series);

    // The prefix covers MX, MXN, MX2 and MXN2, which get a wide, low body; other models get a
    // square one.
    const bool lineAmp = model.startsWith(QLatin1String("MX"));
    const QRectF box = lineAmp ? QRectF(30, 95, 240, 110) : QRectF(50, 50, 200, 200);
    p.setPen(QPen(body.darker(160), 3));
    QLinearGradient shade(box.topLeft(), box.bottomLeft());
    shade.setColorAt(0, body.lighter(130));
    shade.setColorAt(1, body.darker(115));
    p.setBrush(shade);
    p.drawRoundedRect(box, 14, 14);

    if (lineAmp) {
        connector(p, QPointF(box.left() + 28, box.center().y()));
        connector(p, QPointF(box.right() - 28, box.center().y()));
        if (model.contains(QLatin1Char('N'))) { // Ethernet board: a row of ports
            // A step of 44 leaves 8 pixels between the 36 pixel ports. They span x 110 to 190,
            // centred on the box's middle at 150.
            for (int i = 0; i < 2; ++i)
                rj45(p, QRectF(box.center().x() - 40 + i * 44, box.bottom() - 36, 36, 26));
        }
        if (model.endsWith(QLatin1Char('2'))) { // second generation: a stripe
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 170));
            // With the box top at 95 the stripe covers y 109 to 117, ending just where the model
            // label's area begins.
            p.drawRect(QRectF(box.left() + 60, box.top() + 14, box.width() - 120, 8));
        }
    } else {
        // The order matters: a two-port model takes the first two entries, so its connectors sit
        // in the top corners.
        const QPointF corners[4] = {box.topLeft() + QPointF(34, 34), box.topRight() + QPointF(-34, 34),
                                    box.bottomLeft() + QPointF(34, -34), box.bottomRight() + QPointF(-34, -34)};
        const int ports = model == QLatin1String("TK2") ? 4 : 2;
        for (int i = 0; i < ports; ++i)
            connector(p, corners[i]);
        if (variant == QLatin1String("POE")) {
            // Four ports from x 80 to 221, 7 pixels apart. They end at y 163, one pixel above the
            // label area, so a taller port would run into the model name.
            for (int i = 0; i < 4; ++i)
                rj45(p, QRectF(box.left() + 30 + i * 37, box.center().y() - 13, 30, 26));
        }
    }

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(20);
    p.setFont(font);
    p.setPen(Qt::white);
    const QRectF labelArea = lineAmp ? QRectF(box.left(), box.top() + 22, box.width(), 30)
                                     : QRectF(box.left(), box.bottom() - 86, box.width(), 30);
    p.drawText(labelArea, Qt::AlignCenter, model);
    // The painter keeps its own copy of the font, so the new size takes effect only with another
    // setFont().
    font.setPixelSize(14);
    p.setFont(font);
    p.setPen(QColor(0x30, 0x30, 0x30));
    // The caption starts at y 262, below both body shapes, the lower of which ends at 250.
    p.drawText(QRectF(0, 262, 300, 30), Qt::AlignCenter,
               series.isEmpty() ? QStringLiteral("?") : series + QLatin1Char(' ') + variant);
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    // Drawing text needs the font system, which a QGuiApplication sets up; it must exist before
    // the first draw() call.
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // Each name must have three parts joined by dashes, since the loop reads parts 0 to 2
    // unchecked. The whole name also becomes the start of the file name.
    const char *names[] = {
        "NORVIK-SV2-POE", "MERLO-SV2-POE",  "KV480-SV2-POE", "HX-SV2-POE",      "HX-SV2-DC",      "MERLO-SV2-DC",
        "KV480-SV2-DC",   "NORVIK-TK2-POE", "MERLO-TK2-POE", "KV480-TK2-POE",   "HX-TK2-DC",      "MERLO-TK2-DC",
        "KV480-TK2-DC",   "NORVIK-MX2-V75", "MERLO-MX2-V75", "NORVIK-MXN2-V75", "MERLO-MXN2-V75", "NORVIK-MX-V75",
        "MERLO-MX-V75",   "NORVIK-MXN-V75", "MERLO-MXN-V75",
    };
    for (const char *name : names) {
        const QStringList parts = QString::fromLatin1(name).split(QLatin1Char('-'));
        draw(parts[0], parts[1], parts[2])
            .save(out + QLatin1Char('/') + QLatin1String(name) + QStringLiteral("_rendered.png"));
    }
    // A dashed grey box with a question mark, drawn apart from draw() because it belongs to no
    // series or model.
    QImage unknown(300, 300, QImage::Format_ARGB32_Premultiplied);
    unknown.fill(Qt::transparent);
    {
        // The enclosing block ends the painter before the image is saved.
        QPainter p(&unknown);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x75, 0x75, 0x75), 4, Qt::DashLine));
        p.setBrush(QColor(0xe0, 0xe0, 0xe0));
        p.drawRoundedRect(QRectF(60, 60, 180, 180), 16, 16);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        font.setPixelSize(96);
        p.setFont(font);
        p.drawText(QRectF(60, 60, 180, 180), Qt::AlignCenter, QStringLiteral("?"));
    }
    unknown.save(out + QStringLiteral("/UNKNOWN_rendered.png"));
    return 0;
}
