// The line survey report drawn as an A4 landscape PDF: the title block (line, round, baseline),
// the plots, the table of positions in cable order (a row never splits across pages; the
// table's head comes again on each page), the notes and the sign-off.

#include "reportpdf/surveyreportpdf.h"

#include "logbook/surveyfiles.h"
#include "reportpdf/surveyplot.h"
#include "views/valuetext.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QJsonDocument>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

// Named apart from the commissioning report's drawing, which shares its unity batch.
namespace surveypdf {
namespace {

// Layout is in device pixels at 300 dpi: kMm turns millimetres into pixels (10 mm is about 118)
// and kPoint does the same for text sizes. writeSurveyReportPdf must give the writer this same
// kDpi, or lengths and text would come out at the wrong scale.
constexpr int kDpi = 300;
constexpr double kMm = kDpi / 25.4;
constexpr double kPoint = kDpi / 72.0;

const QColor kTitle(0x2B, 0x45, 0x6E);
const QColor kStripe(0xF0, 0xF3, 0xF8);
const QColor kOutFill(0xF8, 0xD7, 0xD7);
const QColor kGainFill(0xFF, 0xEB, 0xC2);
const QColor kGrey(0x60, 0x60, 0x60);

// Sizes the font in pixels, so its size follows from kPoint alone. The cast drops the fraction: 7
// pt is 29.17 and becomes 29 pixels.
QFont pdfFont(double points, bool bold = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(int(points * kPoint));
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

QString title(const SurveyReport &report)
{
    return QStringLiteral("Line survey: ") + report.line.lineName().text();
}

// A column of the table: its heading, its share of the width, and its text for a row.
struct Column
{
    QString heading;
    double weight;
    std::function<QString(const SurveyRow &)> text;
    std::optional<SurveyQuantity> quantity; // a value's column: its change below, its marks as a colour
};

// The order matters: drawRow keeps the first three columns black in rows that were not read, so
// those must stay the ones that identify the position. Weights are relative: the fixed ones add up
// to 6.1 and each quantity adds 1.0, so with four quantities the Unit column gets 1.5 / 10.1,
// about 15% of the width.
std::vector<Column> columns()
{
    std::vector<Column> out{
        {QStringLiteral("Position"), 0.7, [](const SurveyRow &r) { return surveyMetresText(r.metres); }, {}},
        {QStringLiteral("Place"), 1.3, [](const SurveyRow &r) { return r.place; }, {}},
        {QStringLiteral("Unit"),
         1.5,
         [](const SurveyRow &r) {
             QString text = r.serial.isEmpty() ? QStringLiteral("-") : r.serial;
             if (!r.family.isEmpty())
                 text += QLatin1Char(' ') + r.family;
             if (!r.firmware.isEmpty())
                 text += QStringLiteral("\nfirmware ") + r.firmware;
             if (!r.earlierSerials.empty())
                 text += QStringLiteral("\nbefore: ")
                         + QStringList(r.earlierSerials.begin(), r.earlierSerials.end()).join(QLatin1Char(' '));
             return text;
         },
         {}},
    };
    for (const SurveyQuantityInfo &info : surveyQuantities()) {
        const QString unit = surveyQuantityUnit(info.quantity);
        // The lambda captures the quantity by value, since it runs long after this loop has ended.
        out.push_back(
            {surveyQuantityLabel(info.quantity) + (unit.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(unit)), 1.0,
             [q = info.quantity](const SurveyRow &r) {
                 const SurveyCell &cell = r.cell(q);
                 if (!cell.value)
                     return QStringLiteral("-");
                 return realText(*cell.value, surveyQuantityDecimals(q));
             },
             info.quantity});
    }
    out.push_back({QStringLiteral("Alarms"),
                   1.6,
                   [](const SurveyRow &r) {
                       // An unread row leaves the cell blank; "none" is kept for rows that were
                       // read and had no alarms.
                       if (r.state != SurveyRow::State::read)
                           return QString();
                       return r.alarms.empty() ? QStringLiteral("none")
                                               : QStringList(r.alarms.begin(), r.alarms.end()).join(QLatin1Char('\n'));
                   },
                   {}});
    out.push_back({QStringLiteral("Read"),
                   1.0,
                   [](const SurveyRow &r) {
                       // For a row that was not read, its state takes the place of the time. Below
                       // this check readAt is dereferenced, so a row in state read must carry a
                       // time.
                       if (r.state != SurveyRow::State::read)
                           return surveyRowStateText(r.state);
                       QString text = r.readAt->toUTC().toString(QStringLiteral("yyyy-MM-dd\nHH:mm 'UTC'"));
                       if (r.readingsInRound > 1)
                           text += QStringLiteral("\n(%1 readings)").arg(r.readingsInRound);
                       return text;
                   },
                   {}});
    return out;
}

// Draws the report from top to bottom with one cursor, m_y. titleBlock sets it and must come
// first; plots, table and notesAndSignOff each go on from where the last one stopped. A block that
// would pass m_bottom calls newPage first.
class SurveyPages
{
public:
    SurveyPages(QPdfWriter &writer, QPainter &painter, const SurveyReport &report)
        : m_writer(writer), m_painter(painter), m_report(report), m_columns(columns())
    {
        // The paint rectangle leaves out the margins, so the writer's page layout has to be set
        // before this object is made. A4 landscape with the margins set below leaves 273 by 188
        // mm: content ends at 178 mm and the footer starts at 181 mm.
        const QRect page = writer.pageLayout().paintRectPixels(kDpi);
        m_width = page.width();
        m_bottom = page.height() - 10 * kMm;
        m_footerTop = page.height() - 7 * kMm;
        double total = 0;
        for (const Column &c : m_columns)
            total += c.weight;
        double x = 0;
        for (const Column &c : m_columns) {
            const double w = m_width * c.weight / total;
            m_lefts.push_back(x);
            m_widths.push_back(w);
            x += w;
        }
    }

    // Starts at the top edge of the page, not at m_y, and leaves m_y below itself: 12 mm for the
    // title, three lines of 5 mm and a 2 mm gap put the next block at 29 mm.
    void titleBlock()
    {
        m_painter.setFont(pdfFont(18, true));
        m_painter.setPen(kTitle);
        m_painter.drawText(QRectF(0, 0, m_width, 11 * kMm), Qt::AlignLeft | Qt::AlignVCenter, title(m_report));
        m_painter.setPen(Qt::black);
        QStringList lines;
        if (m_report.round) {
            const SurveyRound &r = *m_report.round;
            // One arg call fills the places in a single pass, so a round named "%2" is printed as
            // it is instead of being replaced by the date.
            lines << QStringLiteral("Round \"%1\" of %2, technician %3%4")
                         .arg(r.name, r.date.toString(Qt::ISODate),
                              r.technician.isEmpty() ? QStringLiteral("-") : r.technician,
                              r.isOpen() ? QStringLiteral(" (still open)") : QString());
        } else {
            lines << QStringLiteral("No round yet");
        }
        lines << (m_report.baseline ? QStringLiteral("Changes since the baseline round \"%1\" of %2")
                                          .arg(m_report.baseline->name, m_report.baseline->date.toString(Qt::ISODate))
                                    : QStringLiteral("This round is the baseline: no changes to show"));
        QStringList about;
        if (!m_report.line.headEnd.isEmpty())
            about << QStringLiteral("Head end: ") + m_report.line.headEnd;
        about << QStringLiteral("%1 of %2 positions read, %3 marked")
                     .arg(m_report.visited)
                     .arg(m_report.rows.size())
                     .arg(m_report.marked);
        about << QStringLiteral("Made %1 with Tarnwell Connect " TW_VERSION)
                     .arg(m_report.made.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'")));
        lines << about.join(QStringLiteral("  \u00b7  "));
        m_painter.setFont(pdfFont(9.5));
        double y = 12 * kMm;
        for (const QString &line : lines) {
            m_painter.drawText(QRectF(0, y, m_width, 5 * kMm), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += 5 * kMm;
        }
        m_y = y + 2 * kMm;
    }

    // A single plot takes the full width; otherwise they go two to a row, an odd last one leaving
    // the right half empty. On a width of 273 mm two across are (273 - 8) / 2 = 132.5 mm each.
    void plots()
    {
        const auto &plotted = m_report.plotted;
        if (plotted.empty() || m_report.rows.empty())
            return;
        const int across = plotted.size() == 1 ? 1 : 2;
        const double gap = 8 * kMm;
        const double width = (m_width - gap * (across - 1)) / across;
        const double height = 62 * kMm;
        for (std::size_t i = 0; i < plotted.size(); ++i) {
            // The cursor moves and the page breaks only at the left column, so a pair shares one
            // height and one page. From 29 mm the first row ends at 91 and the second spans 94 to
            // 156; a third would end at 221, past 178, so it opens a new page.
            const int column = int(i % across);
            if (column == 0 && i > 0)
                m_y += height + 3 * kMm;
            if (column == 0 && m_y + height > m_bottom)
                newPage();
            drawSurveyPlot(m_painter, QRectF(column * (width + gap), m_y, width, height), m_report, plotted[i], kPoint);
        }
        m_y += height + 5 * kMm;
    }

    void table()
    {
        if (m_report.rows.empty()) {
            paragraph(QStringLiteral("The line has no positions yet."));
            return;
        }
        // Asks for room for the head and the first row together, so a head is not left alone at
        // the foot of a page.
        if (m_y + headHeight() + rowHeight(m_report.rows.front()) > m_bottom)
            newPage();
        head();
        int index = 0;
        for (const SurveyRow &row : m_report.rows) {
            // Worked out once for the page test, the drawing and the cursor, so the three agree.
            const double height = rowHeight(row);
            if (m_y + height > m_bottom) {
                newPage();
                head();
            }
            // index runs on across pages, so the striping continues after a break; the first row
            // is plain and the second shaded.
            drawRow(row, height, index++ % 2 == 1);
            m_y += height;
        }
        m_painter.setFont(pdfFont(7));
        m_painter.setPen(kGrey);
        const double keyHeight = 5 * kMm;
        if (m_y + keyHeight > m_bottom)
            newPage();
        m_painter.fillRect(QRectF(0, m_y + 1.5 * kMm, 4 * kMm, 2.5 * kMm), kOutFill);
        m_painter.drawText(QRectF(5 * kMm, m_y, 60 * kMm, keyHeight), Qt::AlignLeft | Qt::AlignVCenter,
                           QStringLiteral("outside the line's limits"));
        m_painter.fillRect(QRectF(62 * kMm, m_y + 1.5 * kMm, 4 * kMm, 2.5 * kMm), kGainFill);
        m_painter.drawText(QRectF(67 * kMm, m_y, 120 * kMm, keyHeight), Qt::AlignLeft | Qt::AlignVCenter,
                           QStringLiteral("gain more than %1 dB from the baseline's; below each value its change since "
                                          "the baseline")
                               .arg(QString::number(m_report.line.gainToleranceDb)));
        m_painter.setPen(Qt::black);
        m_y += keyHeight + 3 * kMm;
    }

    void notesAndSignOff()
    {
        QStringList notes;
        if (!m_report.line.notes.trimmed().isEmpty())
            notes << m_report.line.notes.trimmed();
        if (!m_report.notes.trimmed().isEmpty())
            notes << m_report.notes.trimmed();
        // Room for the sign-off is asked for along with the Notes heading (8 + 24 = 32 mm), so the
        // section starts no lower than 146 mm. Longer notes can still use that room up, hence the
        // second test below.
        const double signOff = 24 * kMm;
        if (m_y + 8 * kMm + signOff > m_bottom)
            newPage();
        heading(QStringLiteral("Notes"));
        for (const QString &text : notes.isEmpty() ? QStringList{QStringLiteral("-")} : notes)
            paragraph(text);
        // heading makes no page check of its own, so this one keeps the sign-off heading and its
        // fields together.
        if (m_y + signOff > m_bottom)
            newPage();
        m_y += 4 * kMm;
        heading(QStringLiteral("Sign-off"));
        m_painter.setFont(pdfFont(9.5));
        const double third = m_width / 3;
        const QStringList fields{QStringLiteral("Surveyed by"), QStringLiteral("Accepted by"), QStringLiteral("Date")};
        for (int i = 0; i < fields.size(); ++i) {
            const double left = i * third;
            m_painter.drawText(QRectF(left, m_y + 8 * kMm, third - 6 * kMm, 5 * kMm), Qt::AlignLeft | Qt::AlignBottom,
                               fields[i]);
            m_painter.fillRect(QRectF(left, m_y + 14 * kMm, third - 10 * kMm, 0.3 * kMm), Qt::black);
        }
        m_y += 16 * kMm;
    }

    // Draws at a fixed height below m_bottom and leaves m_y alone. It has to run while its page is
    // still the current one: newPage calls it for the page being left, writeSurveyReportPdf for
    // the last.
    void footer()
    {
        m_painter.setFont(pdfFont(7.5));
        m_painter.setPen(kGrey);
        const QRectF rect(0, m_footerTop, m_width, 5 * kMm);
        QString left = title(m_report);
        if (m_report.round)
            left += QStringLiteral(" \u2013 round \"%1\"").arg(m_report.round->name);
        m_painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, left);
        m_painter.drawText(rect, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Page %1").arg(m_page));
        m_painter.setPen(Qt::black);
    }

private:
    void heading(const QString &text)
    {
        m_painter.setFont(pdfFont(11, true));
        m_painter.setPen(kTitle);
        m_painter.drawText(QRectF(0, m_y, m_width, 6 * kMm), Qt::AlignLeft | Qt::AlignBottom, text);
        m_painter.fillRect(QRectF(0, m_y + 6.5 * kMm, m_width, 0.3 * kMm), QColor(0x66, 0x81, 0xAA));
        m_painter.setPen(Qt::black);
        m_y += 8 * kMm;
    }

    // Splits at line breaks and measures and draws each part on its own, so a long text can run on
    // to further pages, with the break falling between parts.
    void paragraph(const QString &text)
    {
        m_painter.setFont(pdfFont(9.5));
        for (const QString &part : text.split(QLatin1Char('\n'))) {
            const QFontMetricsF metrics(pdfFont(9.5), &m_writer);
            // The height of 1e6 leaves the text unbounded downwards, so only the width makes it
            // wrap. An empty part is measured as a space, otherwise a blank line in the notes
            // would shrink to the 1 mm added here.
            const double height = metrics
                                      .boundingRect(QRectF(0, 0, m_width, 1e6), Qt::TextWordWrap,
                                                    part.isEmpty() ? QStringLiteral(" ") : part)
                                      .height()
                                  + kMm;
            if (m_y + height > m_bottom)
                newPage();
            m_painter.drawText(QRectF(0, m_y, m_width, height), Qt::AlignLeft | Qt::TextWordWrap, part);
            m_y += height;
        }
    }

    double textHeight(const QString &text, double width, const QFont &font) const
    {
        const QFontMetricsF metrics(font, &m_writer);
        return metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height();
    }

    // The tallest heading decides, wrapped in its column less 1 mm at each side, with 1 mm added
    // above and below. head draws with the same insets, so the two must change together.
    double headHeight() const
    {
        double h = 0;
        for (std::size_t i = 0; i < m_columns.size(); ++i)
            h = std::max(h, textHeight(m_columns[i].heading, m_widths[i] - 2 * kMm, pdfFont(7, true)));
        return h + 2 * kMm;
    }

    void head()
    {
        const double height = headHeight();
        m_painter.fillRect(QRectF(0, m_y, m_width, height), QColor(0xDD, 0xE4, 0xEF));
        m_painter.setFont(pdfFont(7, true));
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            m_painter.drawText(QRectF(m_lefts[i] + kMm, m_y + kMm, m_widths[i] - 2 * kMm, height - 2 * kMm),
                               Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, m_columns[i].heading);
        }
        m_y += height;
    }

    // Serves the measuring in rowHeight; drawRow draws value and change separately, in two font
    // sizes. A change counts here as one more line, so the row has room for it.
    QString cellText(const Column &column, const SurveyRow &row) const
    {
        QString text = column.text(row);
        if (column.quantity) {
            const SurveyCell &cell = row.cell(*column.quantity);
            if (!cell.changeShown.isEmpty())
                text += QLatin1Char('\n') + cell.changeShown;
        }
        return text;
    }

    double rowHeight(const SurveyRow &row) const
    {
        double h = 0;
        for (std::size_t i = 0; i < m_columns.size(); ++i)
            h = std::max(h, textHeight(cellText(m_columns[i], row), m_widths[i] - 2 * kMm, pdfFont(7)));
        return h + 2 * kMm;
    }

    // Paints from back to front: stripe, mark, text, then the rule at the bottom, which the fills
    // would otherwise hide. It draws at m_y without moving it; table does that.
    void drawRow(const SurveyRow &row, double height, bool stripe)
    {
        if (stripe)
            m_painter.fillRect(QRectF(0, m_y, m_width, height), kStripe);
        const bool read = row.state == SurveyRow::State::read;
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            const Column &column = m_columns[i];
            const QRectF cell(m_lefts[i], m_y, m_widths[i], height);
            if (column.quantity) {
                const SurveyCell &value = row.cell(*column.quantity);
                // A cell gets one colour: a value outside the limits wins over a changed gain.
                if (value.outOfLimits())
                    m_painter.fillRect(cell, kOutFill);
                else if (value.gainChanged)
                    m_painter.fillRect(cell, kGainFill);
            }
            m_painter.setPen(read || i < 3 ? Qt::black : kGrey);
            m_painter.setFont(pdfFont(7, column.quantity && row.cell(*column.quantity).outOfLimits()));
            const QRectF inner = cell.adjusted(kMm, kMm, -kMm, -kMm);
            if (column.quantity && !row.cell(*column.quantity).changeShown.isEmpty()) {
                // The value, then its change smaller and grey.
                const double line = QFontMetricsF(pdfFont(7), &m_writer).height();
                m_painter.drawText(QRectF(inner.left(), inner.top(), inner.width(), line), Qt::AlignLeft,
                                   column.text(row));
                m_painter.setPen(kGrey);
                m_painter.setFont(pdfFont(6.3));
                m_painter.drawText(QRectF(inner.left(), inner.top() + line, inner.width(), line), Qt::AlignLeft,
                                   row.cell(*column.quantity).changeShown);
            } else {
                m_painter.drawText(inner, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, column.text(row));
            }
        }
        m_painter.setPen(Qt::black);
        m_painter.fillRect(QRectF(0, m_y + height - 0.1 * kMm, m_width, 0.1 * kMm), QColor(0xCC, 0xCC, 0xCC));
    }

    // The footer comes first because it prints m_page before that is raised, and because after
    // m_writer.newPage the painter draws on the next page. The table's head is not repeated here;
    // table does that itself.
    void newPage()
    {
        footer();
        m_writer.newPage();
        ++m_page;
        m_y = 0;
    }

    QPdfWriter &m_writer;
    QPainter &m_painter;
    const SurveyReport &m_report;
    const std::vector<Column> m_columns;
    std::vector<double> m_lefts;
    std::vector<double> m_widths;
    double m_width = 0;
    double m_bottom = 0;
    double m_footerTop = 0;
    // Top of the next thing to be drawn, in pixels from the top of the printable area.
    double m_y = 0;
    int m_page = 1;
};

QString failure(const QString &path, const QString &reason)
{
    return QStringLiteral("Could not write the survey report to %1: %2").arg(path, reason);
}

// Writes through a temporary file beside path; the target is replaced only when all is written.
template <typename Write>
std::optional<QString> saveWhole(const QString &path, Write write)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failure(path, file.errorString());
    // What the writes return is not looked at; a failed one is found through the file's error
    // state just after.
    write(file);
    if (file.error() != QFileDevice::NoError) {
        // The reason is taken first, since cancelWriting sets an error of its own. Cancelling
        // drops the temporary file, so a file already at path stays as it was.
        const QString reason = file.errorString();
        file.cancelWriting();
        return failure(path, reason);
    }
    if (!file.commit())
        return failure(path, file.errorString());
    return std::nullopt;
}

} // namespace
} // namespace surveypdf

void writeSurveyReportPdf(const SurveyReport &report, QIODevice &device)
{
    QPdfWriter writer(&device);
    // Resolution and layout come before SurveyPages, whose constructor works out the column widths
    // and the page's limits from them.
    writer.setResolution(surveypdf::kDpi);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 10),
                                     QPageLayout::Millimeter));
    writer.setTitle(surveypdf::title(report));
    writer.setCreator(QStringLiteral("Tarnwell Connect " TW_VERSION));
    // Declared after the writer, so it is destroyed first. That ends the painting and finishes the
    // PDF on the device before this function returns, which lets saveWhole see errors from the
    // last writes.
    QPainter painter(&writer);
    surveypdf::SurveyPages pages(writer, painter, report);
    pages.titleBlock();
    pages.plots();
    pages.table();
    pages.notesAndSignOff();
    pages.footer();
}

std::optional<QString> writeSurveyReportPdf(const SurveyReport &report, const QString &pdfPath)
{
    return surveypdf::saveWhole(pdfPath, [&report](QSaveFile &file) { writeSurveyReportPdf(report, file); });
}

// Writes the PDF, then the CSV, then the JSON, and stops at the first failure. Files finished
// before that stay on disk: if the CSV fails, the new PDF is there and the JSON has not been
// touched.
std::optional<QString> saveSurveyReport(const SurveyReport &report, const QString &pdfPath, const QString &csvPath,
                                        const QString &jsonPath)
{
    if (auto error = writeSurveyReportPdf(report, pdfPath))
        return error;
    if (!csvPath.isEmpty()) {
        if (auto error = surveypdf::saveWhole(csvPath, [&report](QSaveFile &file) { file.write(surveyCsv(report)); }))
            return error;
    }
    if (!jsonPath.isEmpty()) {
        if (auto error = surveypdf::saveWhole(jsonPath, [&report](QSaveFile &file) {
                file.write(QJsonDocument(surveyJson(report)).toJson(QJsonDocument::Indented));
            }))
            return error;
    }
    return std::nullopt;
}
