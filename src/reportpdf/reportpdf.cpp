// The report drawn as an A4 PDF for the site owner: a title block with the unit's picture,
// then one two-column table per section, and the technician's note. A table row never splits
// across pages, and a section heading never ends a page.

#include "reportpdf/reportfiles.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

namespace {

constexpr int kDpi = 300;
// Pixels per millimetre, about 11.8, so that lengths below can be written in millimetres.
constexpr double kMm = kDpi / 25.4;

// Lays the report out downwards from m_y, the next free height on the current page. titleBlock()
// sets m_y outright, so it must come first; section() and note() add to it, and newPage() puts it
// back to 0. newPage() draws the footer of the page it leaves, so the caller must draw the last
// one.
class PdfPage
{
public:
    PdfPage(QPdfWriter &writer, QPainter &painter, const Report &report)
        : m_writer(writer), m_painter(painter), m_report(report)
    {
        // The rectangle inside the margins, where the painter has its origin. A4 less the margins
        // is 174 by 267 mm, so content ends at 255 mm and the footer starts at 259 mm.
        const QRect page = writer.pageLayout().paintRectPixels(kDpi);
        m_width = page.width();
        m_bottom = page.height() - 12 * kMm; // room for the footer
        m_footerTop = page.height() - 8 * kMm;
    }

    void titleBlock()
    {
        const double pictureSize = 42 * kMm;
        QImage picture;
        // A picture that does not load stays null and is treated like an empty path: the text then
        // takes the full width.
        if (!m_report.picture.isEmpty())
            picture.load(QStringLiteral(":/") + m_report.picture);
        const double textWidth = picture.isNull() ? m_width : m_width - pictureSize - 6 * kMm;
        m_painter.setFont(font(20, true));
        m_painter.setPen(QColor(0x2B, 0x45, 0x6E));
        const QRectF titleRect(0, 0, textWidth, 14 * kMm);
        m_painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_report.title);
        m_painter.setPen(Qt::black);
        m_painter.setFont(font(10, false));
        m_painter.drawText(QRectF(0, 15 * kMm, textWidth, 7 * kMm), Qt::AlignLeft | Qt::AlignVCenter,
                           QStringLiteral("Made with Tarnwell Connect " TW_VERSION));
        if (!picture.isNull()) {
            // Fitted into the 42 mm square without distortion and set against the right edge: an
            // 800 by 400 picture becomes 42 by 21 mm.
            const QSizeF size = QSizeF(picture.size()).scaled(pictureSize, pictureSize, Qt::KeepAspectRatio);
            m_painter.drawImage(QRectF(m_width - size.width(), 0, size.width(), size.height()), picture);
        }
        // The first section starts at 48 mm with a picture and at 30 mm without. The full square
        // is reserved even when the picture is flatter.
        m_y = (picture.isNull() ? 24 * kMm : pictureSize) + 6 * kMm;
    }

    void section(const ReportSection &section)
    {
        // The heading moves to a new page together with the first row. At 242 mm, 9 mm of heading
        // and a 6.5 mm row would reach 257.5 mm, past the 255 mm limit. A section without rows
        // needs room for its heading only.
        const double first = section.rows.empty() ? 0 : rowHeight(section.rows.front());
        if (m_y + kHeadingHeight + first > m_bottom)
            newPage();
        heading(section.title);
        int index = 0;
        for (const ReportRow &row : section.rows) {
            const double height = rowHeight(row);
            if (m_y + height > m_bottom) {
                newPage();
                heading(section.title + QStringLiteral(" (continued)"));
            }
            // The count runs on across a page break, so the stripes keep alternating. The fill
            // comes before the text, which it would otherwise cover.
            if (index++ % 2 == 1)
                m_painter.fillRect(QRectF(0, m_y, m_width, height), QColor(0xF0, 0xF3, 0xF8));
            // The font is set for each row because heading() and footer() leave their own fonts in
            // the painter.
            m_painter.setFont(font(10, true));
            m_painter.drawText(labelRect(height), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, row.label);
            m_painter.setFont(font(10, false));
            m_painter.drawText(valueRect(height), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, row.value);
            m_y += height;
        }
        m_y += 4 * kMm;
    }

    // A blank note is shown as "-", so the heading is printed in any case.
    void note(const QString &text)
    {
        // The note goes in paragraph by paragraph, so a long note may run onto the next page.
        const QStringList paragraphs = text.trimmed().isEmpty() ? QStringList{QStringLiteral("-")}
                                                                : text.trimmed().split(QLatin1Char('\n'));
        m_painter.setFont(font(10, false));
        const double firstHeight = paragraphHeight(paragraphs.front());
        if (m_y + kHeadingHeight + firstHeight > m_bottom)
            newPage();
        heading(QStringLiteral("Note"));
        m_y += kMm;
        // heading() has left its bold 12 point font set.
        m_painter.setFont(font(10, false));
        for (const QString &paragraph : paragraphs) {
            const double height = paragraphHeight(paragraph);
            if (m_y + height > m_bottom)
                newPage();
            m_painter.drawText(QRectF(2 * kMm, m_y, m_width - 4 * kMm, height), Qt::AlignLeft | Qt::TextWordWrap,
                               paragraph);
            m_y += height;
        }
    }

    void footer()
    {
        m_painter.setFont(font(8, false));
        m_painter.setPen(QColor(0x60, 0x60, 0x60));
        // Lies below m_bottom, in the strip the content leaves free. Both texts share it, one at
        // each end.
        const QRectF rect(0, m_footerTop, m_width, 6 * kMm);
        m_painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter,
                           m_report.title + QStringLiteral(" \u2013 ") + reportTimeText(m_report.madeAt));
        m_painter.drawText(rect, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Page %1").arg(m_pageNumber));
        m_painter.setPen(Qt::black);
    }

private:
    static constexpr double kHeadingHeight = 9 * kMm;

    // A section's title over a rule.
    void heading(const QString &title)
    {
        m_painter.setFont(font(12, true));
        m_painter.setPen(QColor(0x2B, 0x45, 0x6E));
        // Of the 9 mm, the title sits at the bottom of the first 7, and the rule runs from 7.5 to
        // 7.9, leaving a small gap above the first row.
        m_painter.drawText(QRectF(0, m_y, m_width, kHeadingHeight - 2 * kMm), Qt::AlignLeft | Qt::AlignBottom, title);
        m_painter.fillRect(QRectF(0, m_y + kHeadingHeight - 1.5 * kMm, m_width, 0.4 * kMm), QColor(0x66, 0x81, 0xAA));
        m_painter.setPen(Qt::black);
        m_y += kHeadingHeight;
    }

    QFont font(int points, bool bold) const
    {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSize(points);
        f.setBold(bold);
        // No ligatures: "Off" and "fitted" stay plain letters for a reader that searches or copies.
        f.setStyleStrategy(QFont::PreferNoShaping);
        return f;
    }

    // On the 174 mm width, labels run from 2 to 67.6 mm and values from 69.6 to 172 mm.
    // rowHeight() takes its wrapping widths from these two, so measured and drawn text break
    // alike.
    QRectF labelRect(double height) const { return {2 * kMm, m_y, m_width * 0.4 - 4 * kMm, height}; }
    QRectF valueRect(double height) const { return {m_width * 0.4, m_y, m_width * 0.6 - 2 * kMm, height}; }

    // The height is that of the taller cell plus 2 mm, and at least 6.5 mm: 10 mm of wrapped text
    // gives a 12 mm row.
    double rowHeight(const ReportRow &row)
    {
        const double minimum = 6.5 * kMm;
        // The writer is passed as the paint device so that the text is measured at its 300 dpi,
        // not at the screen's resolution.
        const QFontMetricsF label(font(10, true), &m_writer);
        const QFontMetricsF value(font(10, false), &m_writer);
        // The huge height leaves only the width to limit the text, so it wraps to as many lines as
        // it needs.
        const QRectF l = label.boundingRect(QRectF(0, 0, labelRect(0).width(), 1e6), Qt::TextWordWrap, row.label);
        const QRectF v = value.boundingRect(QRectF(0, 0, valueRect(0).width(), 1e6), Qt::TextWordWrap, row.value);
        return std::max(minimum, std::max(l.height(), v.height()) + 2 * kMm);
    }

    double paragraphHeight(const QString &paragraph)
    {
        const QFontMetricsF metrics(font(10, false), &m_writer);
        // An empty paragraph is measured as a space, so a blank line in the note keeps its height.
        const QString shown = paragraph.isEmpty() ? QStringLiteral(" ") : paragraph;
        return metrics.boundingRect(QRectF(0, 0, m_width - 4 * kMm, 1e6), Qt::TextWordWrap, shown).height() + kMm;
    }

    void newPage()
    {
        // The footer must come before the page change and the count, or it would land on the next
        // page with the wrong number.
        footer();
        m_writer.newPage();
        ++m_pageNumber;
        m_y = 0;
    }

    QPdfWriter &m_writer;
    QPainter &m_painter;
    const Report &m_report;
    double m_width = 0;
    double m_bottom = 0;
    double m_footerTop = 0;
    double m_y = 0;
    int m_pageNumber = 1;
};

} // namespace

void writeReportPdf(const Report &report, QIODevice &device)
{
    QPdfWriter writer(&device);
    // Resolution and layout are set before the painter begins and before PdfPage reads its page
    // size from the writer. PdfPage measures with kDpi, so the writer must use the same value.
    writer.setResolution(kDpi);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 16, 18, 14),
                                     QPageLayout::Millimeter));
    writer.setTitle(report.title);
    writer.setCreator(QStringLiteral("Tarnwell Connect " TW_VERSION));
    QPainter painter(&writer);
    PdfPage page(writer, painter, report);
    page.titleBlock();
    for (const ReportSection &section : report.sections)
        page.section(section);
    page.note(report.note);
    page.footer();
}
