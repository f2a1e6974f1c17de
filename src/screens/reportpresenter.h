#pragma once

#include "base/scheduler.h"
#include "screens/connectionlog.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <QtQmlIntegration>

class DeviceSession;
class DeviceState;
class ReportJob;
class ValueRecorder;
struct Report;

// The drawer's "Record values" and "Save report" tools: every text they and their dialogs show,
// and the two jobs behind them. A recording writes what the shown screen reads, until the
// technician stops it or the connection ends; a report reads every block afresh, then writes the
// PDF and the JSON beside it. The owner emits changed when another screen is shown.
class ReportPresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("per connection")
    Q_PROPERTY(bool recording READ recording NOTIFY changed)
    // A recording is started only on a screen that reads values (not on Firmware); one that runs
    // can always be stopped.
    Q_PROPERTY(bool canRecord READ canRecord NOTIFY changed)
    Q_PROPERTY(QString recordText READ recordText NOTIFY changed)
    Q_PROPERTY(QString recordDetail READ recordDetail NOTIFY changed)
    Q_PROPERTY(QString reportText READ reportText NOTIFY changed)
    Q_PROPERTY(QString reportDetail READ reportDetail NOTIFY changed)
    Q_PROPERTY(bool reportBusy READ reportBusy NOTIFY changed)
    Q_PROPERTY(QString recordDialogTitle READ recordDialogTitle CONSTANT)
    Q_PROPERTY(QString reportDialogTitle READ reportDialogTitle CONSTANT)
    Q_PROPERTY(QString saveLabel READ saveLabel CONSTANT)
    Q_PROPERTY(QStringList csvFilters READ csvFilters CONSTANT)
    Q_PROPERTY(QStringList pdfFilters READ pdfFilters CONSTANT)
    Q_PROPERTY(QString noteDialogTitle READ noteDialogTitle CONSTANT)
    Q_PROPERTY(QString notePrompt READ notePrompt CONSTANT)
    Q_PROPERTY(QString notePlaceholder READ notePlaceholder CONSTANT)
    Q_PROPERTY(QString suggestedCsvName READ suggestedCsvName NOTIFY changed)
    Q_PROPERTY(QString suggestedPdfName READ suggestedPdfName NOTIFY changed)
public:
    using Message = std::function<void(const QString &text, int durationMs)>;
    static constexpr int kMessageMs = 4000;
    // A failure stays longer: the technician has to read a path.
    static constexpr int kFailureMs = 8000;
    // How long a demo unit's first readings may take to come (the report job's wait).
    static constexpr int kDemoWaitMs = 5000;

    ReportPresenter(DeviceSession &session, DeviceState &state, Scheduler &scheduler, Message message,
                    QObject *parent = nullptr);
    ~ReportPresenter() override;

    bool recording() const;
    bool canRecord() const;
    QString recordText() const;
    QString recordDetail() const;
    QString reportText() const;
    QString reportDetail() const;
    bool reportBusy() const { return m_reportBusy; }
    QString recordDialogTitle() const { return QStringLiteral("Record values to"); }
    QString reportDialogTitle() const { return QStringLiteral("Save report as"); }
    QString saveLabel() const { return QStringLiteral("Save"); }
    QStringList csvFilters() const { return {QStringLiteral("CSV files (*.csv)"), QStringLiteral("All files (*)")}; }
    QStringList pdfFilters() const { return {QStringLiteral("PDF files (*.pdf)"), QStringLiteral("All files (*)")}; }
    QString noteDialogTitle() const { return QStringLiteral("Note for the report"); }
    QString notePrompt() const
    {
        return QStringLiteral("A note for the site owner (optional). The report is written as a PDF with a JSON file "
                              "of the same name beside it.");
    }
    QString notePlaceholder() const { return QStringLiteral("e.g. Commissioned after the splice at bay 3."); }
    // "Tunnel_A_bay_3-2026-12-15.csv": the unit's name (or serial number) and today's date.
    QString suggestedCsvName() const;
    QString suggestedPdfName() const;

    // The file chosen in the file dialog (a file: URL, or a plain path).
    // The connection's logbook: a report's full read and the report made are logged.
    void setLog(ConnectionLog *log) { m_log = log; }

    Q_INVOKABLE void startRecording(const QUrl &file);
    Q_INVOKABLE void stopRecording();
    Q_INVOKABLE void saveReport(const QUrl &file, const QString &note);

signals:
    void changed();

private:
    QString fileStem() const;
    // The shown screen reads no values: "the Firmware screen"; empty when it reads some.
    QString readsNothing() const;
    void write(const QString &pdf, const Report &report);
    void finishReport(const QString &message, int durationMs);

    DeviceSession &m_session;
    DeviceState &m_state;
    Scheduler &m_scheduler;
    Message m_message;
    std::unique_ptr<ValueRecorder> m_recorder;
    std::unique_ptr<ReportJob> m_reportJob;
    bool m_reportBusy = false;
    QPointer<ConnectionLog> m_log;
};

// The local path of a file dialog's choice.
QString chosenPath(const QUrl &file);
