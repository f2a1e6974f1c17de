#pragma once

#include "logbook/surveyrows.h"
#include "screens/lineplotmodel.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <array>
#include <optional>
#include <QtQmlIntegration>

class Logbook;

// The Line page: the lines the logbook holds, and one line's survey in cable order (each value
// with its change since the baseline round, values outside the line's limits and gains that moved
// marked, positions not visited in the round shown as such), plots of the chosen values against
// the distance, and the line survey report (PDF, CSV, JSON) of what is shown. Every text the page
// shows is here; the page lays it out. Reads the logbook as the Logbook page does.
class LinePresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("app-wide")
    Q_PROPERTY(int view READ view NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // Why the logbook cannot be read, naming its file; empty when it works.
    Q_PROPERTY(QString problem READ problem NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    // {id, title, detail}, by site then line.
    Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
    Q_PROPERTY(QString linesEmptyText READ linesEmptyText NOTIFY changed)
    // The line's rounds, oldest first, and the one shown.
    Q_PROPERTY(QStringList roundChoices READ roundChoices NOTIFY changed)
    Q_PROPERTY(int roundIndex READ roundIndex NOTIFY changed)
    Q_PROPERTY(QString roundText READ roundText NOTIFY changed)
    Q_PROPERTY(QString baselineText READ baselineText NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    // {title, width}; rows as lineRows() makes them.
    Q_PROPERTY(QVariantList columns READ columns CONSTANT)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString rowsEmptyText READ rowsEmptyText NOTIFY changed)
    // {key, label, chosen}: the values that can be plotted.
    Q_PROPERTY(QVariantList plotChoices READ plotChoices NOTIFY changed)
    // The chosen values' plots, in the table's order.
    Q_PROPERTY(QList<QObject *> plots READ plots NOTIFY changed)
    Q_PROPERTY(bool canSaveReport READ canSaveReport NOTIFY changed)
    Q_PROPERTY(QString reportDetail READ reportDetail NOTIFY changed)
    // "Tunnel_A-North-Annual_2027": the files' name without its extension.
    Q_PROPERTY(QString suggestedReportName READ suggestedReportName NOTIFY changed)
public:
    enum View { Lines, Line };
    Q_ENUM(View)

    // logbook: none when the window could not open one; problem then says why.
    LinePresenter(Logbook *logbook, QString problem, QObject *parent = nullptr);

    void setLogbook(Logbook *logbook, const QString &problem);

    int view() const { return m_view; }
    QString title() const;
    QString problem() const { return m_problem; }
    QString status() const { return m_status; }
    QVariantList lines() const { return m_lines; }
    QString linesEmptyText() const;
    QStringList roundChoices() const;
    int roundIndex() const;
    QString roundText() const;
    QString baselineText() const;
    QString summary() const;
    QVariantList columns() const;
    QVariantList rows() const { return m_rows; }
    QString rowsEmptyText() const;
    QVariantList plotChoices() const;
    QList<QObject *> plots() const;
    bool canSaveReport() const { return m_report.has_value(); }
    QString reportDetail() const;
    QString suggestedReportName() const;
    const std::optional<SurveyReport> &report() const { return m_report; }

    // Every line (from the home screen).
    Q_INVOKABLE void openAll();
    // One line's open round, else its latest.
    Q_INVOKABLE void openLine(qint64 lineId);
    // index: of roundChoices.
    Q_INVOKABLE void chooseRound(int index);
    // key: a plotChoices key.
    Q_INVOKABLE void setPlotted(const QString &key, bool plotted);
    Q_INVOKABLE void refresh();
    // One view back: line -> lines. False on the list of lines.
    Q_INVOKABLE bool back();
    Q_INVOKABLE void saveReport(const QUrl &pdf);
    Q_INVOKABLE void saveCsv(const QUrl &file);
    Q_INVOKABLE void saveJson(const QUrl &file);

signals:
    void changed();

private:
    void loadLines();
    // The line's rounds and the rows of the round named (empty: the open one, else the latest).
    void loadLine(qint64 lineId, QString roundName); // a copy: loading replaces what it may refer to
    void updatePlots();
    void saveFile(const QUrl &file, const QByteArray &bytes, const QString &what);

    Logbook *m_logbook;
    QString m_problem;
    QString m_status;
    View m_view = Lines;
    QVariantList m_lines;
    std::optional<qint64> m_lineId;
    std::vector<SurveyRound> m_rounds;
    std::optional<SurveyReport> m_report;
    QVariantList m_rows;
    std::vector<SurveyQuantity> m_plotted{SurveyQuantity::lineVoltage, SurveyQuantity::rfOutput};
    std::vector<LinePlotModel *> m_plots; // one per quantity, in surveyQuantities() order
};
