/*
 * Keeps the state behind the Line page and turns the logbook's surveys into lists, texts, plots
 * and files. A line is loaded in one pass: its rounds and input are read, the report is built from
 * them, and the table rows and plots are derived from that report. The texts and the saved files
 * come from the same report, so they agree with what is shown. Without a report the texts about it
 * are empty and saving does nothing. Actions that load or choose clear or update the state first
 * and emit changed() once at the end, and a failed read leaves its message in m_status.
 */
#include "linepresenter.h"

#include "logbook/logbook.h"
#include "logbook/survey.h"
#include "logbook/surveyfiles.h"
#include "reportpdf/surveyreportpdf.h"
#include "screens/linetable.h"
#include "screens/reportpresenter.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QVariantMap>
#include <algorithm>

namespace {

// Unpacks a logbook result: the value goes to out, or the error's message goes to status and the
// answer is false. On success status is left alone, so callers clear it before a new action. On
// failure out keeps what it held.
template <typename T>
bool take(LogbookResult<T> &&result, T &out, QString &status)
{
    if (auto *error = std::get_if<LogbookError>(&result)) {
        status = error->message;
        return false;
    }
    out = std::get<T>(std::move(result));
    return true;
}

QString roundName(const SurveyRound &round)
{
    return round.baseline ? QStringLiteral("%1 (baseline)").arg(round.name) : round.name;
}

QString dateText(const QDate &date)
{
    return date.toString(Qt::ISODate);
}

// The value of every position in the round shown, and the baseline's beside it.
LinePlotInput plotInput(const SurveyReport &report, SurveyQuantity quantity)
{
    LinePlotInput input;
    input.valueLabel = surveyQuantityLabel(quantity);
    input.valueUnit = surveyQuantityUnit(quantity);
    if (const auto limit = report.limitOf(quantity)) {
        input.lower = limit->lower;
        input.upper = limit->upper;
    }
    // The baseline and the current round both walk report.rows and add a point for every row, even
    // without a value. The same index therefore means the same position in both rounds.
    if (report.baseline) {
        LinePlotRound baseline{report.baseline->name, true, {}};
        for (const SurveyRow &row : report.rows) {
            const SurveyCell &cell = row.cell(quantity);
            // The baseline reading may have come from a unit since replaced, so its own serial is
            // preferred; without one the row's present serial stands in.
            const QString unit = row.baselineSerial.isEmpty() ? row.serial : row.baselineSerial;
            baseline.points.push_back({row.metres, cell.baseline, unit,
                                       cell.baseline ? surveyValueText(quantity, *cell.baseline) : QString()});
        }
        input.rounds.push_back(std::move(baseline));
    }
    if (report.round) {
        LinePlotRound current{report.round->name, false, {}};
        for (const SurveyRow &row : report.rows) {
            const SurveyCell &cell = row.cell(quantity);
            // A position that is not in the read state gets no value, which leaves a gap in the
            // line instead of joining its neighbours as if it had been measured.
            const bool read = row.state == SurveyRow::State::read;
            current.points.push_back({row.metres, read ? cell.value : std::nullopt, row.serial, cell.shown});
        }
        input.rounds.push_back(std::move(current));
    }
    return input;
}

QString fileStem(QString text)
{
    // A whole run of other characters becomes one underscore: "Tunnel A / North" gives
    // "Tunnel_A_North". Letters outside A to Z are replaced too.
    text.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]+")), QStringLiteral("_"));
    return text;
}

} // namespace

LinePresenter::LinePresenter(Logbook *logbook, QString problem, QObject *parent)
    : QObject(parent), m_logbook(logbook), m_problem(std::move(problem))
{
    // One model for each quantity, made once and owned by this object. Its index in m_plots is the
    // quantity's index in surveyQuantities(), which updatePlots() and plots() rely on. Nothing is
    // read from the logbook here.
    for (std::size_t i = 0; i < surveyQuantities().size(); ++i)
        m_plots.push_back(new LinePlotModel(this));
}

void LinePresenter::setLogbook(Logbook *logbook, const QString &problem)
{
    m_logbook = logbook;
    m_problem = problem;
    // Going back to the list also drops the line id and report, which belong to the logbook just
    // replaced.
    openAll();
}

QString LinePresenter::title() const
{
    if (m_view == Line && m_report)
        return QStringLiteral("Line %1").arg(m_report->line.lineName().text());
    return QStringLiteral("Lines");
}

QString LinePresenter::linesEmptyText() const
{
    // Without a logbook the list is empty for another reason, which the problem text gives, so the
    // hint about placing a unit is held back.
    if (!m_lines.isEmpty() || !m_logbook)
        return QString();
    return QStringLiteral("No line yet: connect a unit and place it on a line from the Tools menu's \"Place on a "
                          "line...\".");
}

void LinePresenter::openAll()
{
    m_view = Lines;
    m_lineId.reset();
    m_report.reset();
    m_rounds.clear();
    m_rows.clear();
    // Cleared before loadLines(), which may put an error there; clearing afterwards would wipe it.
    m_status.clear();
    loadLines();
    updatePlots();
    emit changed();
}

void LinePresenter::loadLines()
{
    m_lines.clear();
    if (!m_logbook)
        return;
    std::vector<SurveyLine> lines;
    // On a failed read the list stays empty, as it was cleared above, and m_status holds the
    // reason.
    if (!take(LineSurvey(*m_logbook).lines(), lines, m_status))
        return;
    for (const SurveyLine &line : lines) {
        QString detail = QStringLiteral("%1 positions, %2 rounds").arg(line.positions).arg(line.rounds);
        if (!line.headEnd.isEmpty())
            detail += QStringLiteral("; head end: %1").arg(line.headEnd);
        m_lines.append(QVariantMap{{QStringLiteral("id"), line.id},
                                   {QStringLiteral("title"), line.lineName().text()},
                                   {QStringLiteral("detail"), detail}});
    }
}

void LinePresenter::openLine(qint64 lineId)
{
    m_status.clear();
    loadLine(lineId, QString());
    // The view moves to the line only once a report exists. After a failed load it stays as it
    // was.
    if (m_report)
        m_view = Line;
    emit changed();
}

void LinePresenter::loadLine(qint64 lineId, QString roundName)
{
    // Everything about the previous line goes first, so a failed load cannot leave its rows under
    // the new line's id.
    m_report.reset();
    m_rows.clear();
    m_rounds.clear();
    // Set even if the load fails, so that refresh() in the line view can try the same line again.
    m_lineId = lineId;
    if (m_logbook) {
        LineSurvey survey(*m_logbook);
        SurveyInput input;
        // The second read runs only if the first succeeded, so m_status keeps the first error. If
        // only the second fails, m_rounds is filled but there is no report, and roundIndex() then
        // gives -1.
        if (take(survey.rounds(lineId), m_rounds, m_status) && take(survey.input(lineId, roundName), input, m_status)) {
            m_report = buildSurveyReport(input);
            // The report carries its own copy of the choice; setPlotted() has to keep the two
            // equal.
            m_report->plotted = m_plotted;
            m_rows = lineRows(*m_report);
        }
    }
    updatePlots();
}

void LinePresenter::updatePlots()
{
    const auto &quantities = surveyQuantities();
    for (std::size_t i = 0; i < quantities.size(); ++i) {
        const bool chosen = std::find(m_plotted.begin(), m_plotted.end(), quantities[i].quantity) != m_plotted.end();
        // A plot not chosen keeps its old input, which does no harm because plots() leaves it out.
        // Choosing it later passes through here before changed() is emitted, so it is filled anew
        // by then.
        if (chosen && m_report)
            m_plots[i]->setInput(plotInput(*m_report, quantities[i].quantity));
    }
}

void LinePresenter::chooseRound(int index)
{
    if (!m_lineId || index < 0 || index >= static_cast<int>(m_rounds.size()))
        return;
    m_status.clear();
    // A copy: loading replaces the rounds.
    const QString name = m_rounds[static_cast<std::size_t>(index)].name;
    loadLine(*m_lineId, name);
    emit changed();
}

void LinePresenter::refresh()
{
    m_status.clear();
    // Passing the shown round's name keeps the reader on that round, even if a newer one has been
    // opened meanwhile. With no round shown, the empty name lets the survey pick.
    if (m_view == Line && m_lineId)
        loadLine(*m_lineId, m_report && m_report->round ? QString(m_report->round->name) : QString());
    else
        loadLines();
    emit changed();
}

bool LinePresenter::back()
{
    m_status.clear();
    if (m_view == Lines)
        return false;
    openAll();
    return true;
}

QStringList LinePresenter::roundChoices() const
{
    QStringList out;
    for (const SurveyRound &round : m_rounds)
        out.append(roundName(round));
    return out;
}

int LinePresenter::roundIndex() const
{
    if (!m_report || !m_report->round)
        return -1;
    for (std::size_t i = 0; i < m_rounds.size(); ++i) {
        // Compared by id, not by name, against the report's round. -1 means that no round is shown
        // or that it is not among those loaded.
        if (m_rounds[i].id == m_report->round->id)
            return static_cast<int>(i);
    }
    return -1;
}

QString LinePresenter::roundText() const
{
    if (!m_report || !m_report->round)
        return QString();
    const SurveyRound &round = *m_report->round;
    QString text = QStringLiteral("%1, %2").arg(round.name, dateText(round.date));
    if (!round.technician.isEmpty())
        text += QStringLiteral(", by %1").arg(round.technician);
    text += round.isOpen() ? QStringLiteral("; open") : QStringLiteral("; closed");
    return text;
}

QString LinePresenter::baselineText() const
{
    if (!m_report || !m_report->round)
        return QString();
    // A baseline to compare with comes first; only without one does it matter whether the round
    // shown is itself the baseline.
    if (m_report->baseline)
        return QStringLiteral("Changes since the baseline round %1 (%2)")
            .arg(m_report->baseline->name, dateText(m_report->baseline->date));
    if (m_report->round->baseline)
        return QStringLiteral("This round is the line's baseline: the later rounds are compared with it.");
    return QStringLiteral("No baseline round to compare with.");
}

QString LinePresenter::summary() const
{
    return m_report ? lineSummary(*m_report) : QString();
}

QVariantList LinePresenter::columns() const
{
    QVariantList out;
    for (const LineColumn &column : lineColumns())
        out.append(QVariantMap{{QStringLiteral("title"), column.title}, {QStringLiteral("width"), column.width}});
    return out;
}

QString LinePresenter::rowsEmptyText() const
{
    // Says nothing when no report is loaded, since the number of positions is then unknown rather
    // than zero.
    if (!m_report || !m_report->rows.empty())
        return QString();
    return QStringLiteral("This line has no position yet: place a unit on it from a connection's Tools menu.");
}

QVariantList LinePresenter::plotChoices() const
{
    QVariantList out;
    for (const SurveyQuantityInfo &info : surveyQuantities())
        out.append(QVariantMap{{QStringLiteral("key"), QString::fromLatin1(info.key)},
                               {QStringLiteral("label"), surveyQuantityLabel(info.quantity)},
                               {QStringLiteral("chosen"),
                                std::find(m_plotted.begin(), m_plotted.end(), info.quantity) != m_plotted.end()}});
    return out;
}

QList<QObject *> LinePresenter::plots() const
{
    QList<QObject *> out;
    if (!m_report)
        return out;
    const auto &quantities = surveyQuantities();
    for (std::size_t i = 0; i < quantities.size(); ++i) {
        // Walks the quantities instead of m_plotted, so that the index also finds the model in
        // m_plots.
        if (std::find(m_plotted.begin(), m_plotted.end(), quantities[i].quantity) != m_plotted.end())
            out.append(m_plots[i]);
    }
    return out;
}

void LinePresenter::setPlotted(const QString &key, bool plotted)
{
    const auto quantity = surveyQuantityByKey(key);
    if (!quantity)
        return;
    const auto at = std::find(m_plotted.begin(), m_plotted.end(), *quantity);
    // Asking for the state already held ends here. This keeps a quantity from entering twice, and
    // it guarantees that the iterator is valid when erase() is reached below.
    if (plotted == (at != m_plotted.end()))
        return;
    if (plotted)
        m_plotted.push_back(*quantity);
    else
        m_plotted.erase(at);
    // In the table's order, as the report draws them.
    std::vector<SurveyQuantity> ordered;
    for (const SurveyQuantityInfo &info : surveyQuantities()) {
        if (std::find(m_plotted.begin(), m_plotted.end(), info.quantity) != m_plotted.end())
            ordered.push_back(info.quantity);
    }
    m_plotted = std::move(ordered);
    if (m_report)
        m_report->plotted = m_plotted;
    // The plots are filled before the signal, as plots() may hand out a model that was not chosen
    // until now.
    updatePlots();
    emit changed();
}

QString LinePresenter::reportDetail() const
{
    if (!m_report)
        return QString();
    if (!m_report->round)
        return QStringLiteral("The report lists every position; no round has readings yet.");
    return QStringLiteral("The report of %1: the table, the plots chosen, a sign-off line.").arg(m_report->round->name);
}

QString LinePresenter::suggestedReportName() const
{
    if (!m_report)
        return QString();
    QString stem = QStringLiteral("%1-%2").arg(m_report->line.site, m_report->line.name);
    if (m_report->round)
        stem += QStringLiteral("-%1").arg(m_report->round->name);
    return fileStem(stem);
}

void LinePresenter::saveReport(const QUrl &pdf)
{
    const QString path = chosenPath(pdf);
    if (path.isEmpty() || !m_report)
        return;
    // A copy takes the time of making, so the report on the page stays as it was loaded.
    SurveyReport report = *m_report;
    report.made = QDateTime::currentDateTimeUtc();
    if (const auto failure = writeSurveyReportPdf(report, path))
        m_status = *failure;
    else
        m_status = QStringLiteral("Line survey report saved to %1").arg(path);
    emit changed();
}

void LinePresenter::saveFile(const QUrl &file, const QByteArray &bytes, const QString &what)
{
    const QString path = chosenPath(file);
    if (path.isEmpty() || !m_report)
        return;
    QSaveFile out(path);
    // The steps stop at the first failure, and a short write counts as one. QSaveFile puts the
    // data in a temporary file and replaces the target only in commit(), so a failed save leaves
    // an earlier file of that name intact.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        m_status =
            QStringLiteral("The survey's rows could not be saved as %1 to %2: %3").arg(what, path, out.errorString());
    else
        m_status = QStringLiteral("The survey's rows saved as %1 to %2").arg(what, path);
    emit changed();
}

void LinePresenter::saveCsv(const QUrl &file)
{
    // Checked here as well as in saveFile(), because the report is read to make the bytes before
    // that call.
    if (m_report)
        saveFile(file, surveyCsv(*m_report), QStringLiteral("CSV"));
}

void LinePresenter::saveJson(const QUrl &file)
{
    if (m_report)
        saveFile(file, QJsonDocument(surveyJson(*m_report)).toJson(), QStringLiteral("JSON"));
}
