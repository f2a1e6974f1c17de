#pragma once

#include "base/scheduler.h"
#include "logbook/logbookentries.h"
#include "session/devicesession.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include <QtQmlIntegration>

class Logbook;
class LogbookRecorder;
class ReportJob;

// One connection's part of the logbook, for the window: the recorder (none when no logbook can
// be written), what the screens tell it (writes, reports, firmware transfers), and the Tools
// menu's "Take a reading", which reads every block as a report does and logs a snapshot.
//
// A firmware transfer is logged once: when it stops or fails, or once sent, when it is applied or
// the connection ends first ("sent, not applied").
class ConnectionLog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("per connection")
    Q_PROPERTY(QString readingText READ readingText CONSTANT)
    Q_PROPERTY(QString readingDetail READ readingDetail NOTIFY changed)
    Q_PROPERTY(bool canTakeReading READ canTakeReading NOTIFY changed)
public:
    using Message = std::function<void(const QString &text, int durationMs)>;
    static constexpr int kMessageMs = 4000;
    static constexpr int kFailureMs = 8000;
    static constexpr const char *kProgram = "tarnwell-connect";

    // logbook: none when the window logs nothing; it outlives this object, as the session does.
    ConnectionLog(Logbook *logbook, DeviceSession &session, Scheduler &scheduler, Message message,
                  QObject *parent = nullptr);
    ~ConnectionLog() override;

    // Logs, and has not given up after a failure of the file.
    bool logging() const;

    void beforeWrite();
    void written(const std::vector<LoggedWrite> &writes);
    void fullRead();
    void report(const QString &path);
    void transfer(const LoggedTransfer &transfer);
    // Ends the connection's entry with its reason (the destructor ends it as "disconnected").
    void end(const QString &reason);

    // One write of a screen: the settings it carries (their keys, "gain-floor", and the text each
    // is given; none for Reboot and Reload defaults, named by operation instead), logged with the
    // value the unit held before and how the write ended. source: the screen's name.
    struct ScreenWrite
    {
        DeviceSession::Write write;
        std::vector<std::pair<QString, QString>> values;
        QString operation; // "reboot", "reload-defaults"; empty for settings
        QString source;
    };
    // Runs the write through the session, logged around it; done as the session gives it.
    void write(const ScreenWrite &screenWrite, DeviceSession::Done done);

    QString readingText() const { return QStringLiteral("Take a reading"); }
    QString readingDetail() const;
    bool canTakeReading() const;
    Q_INVOKABLE void takeReading();

signals:
    void changed();

private:
    void readingDone(bool answered);
    // A full read of a unit placed on a line goes into its line's open round as well: where it
    // went ("the round Acceptance of Tunnel A/North (at 120 m)"), or why it could not.
    struct SurveyKept
    {
        QString where;
        QString failure;
    };
    SurveyKept keepSurveyReading();
    // Follows a firmware transfer in the record: its start, how it ended, an apply.
    void followTransfer();
    void logTransfer(const QString &outcome, const QString &toVersion);
    // Emits changed when the tool's detail (and so whether it can be used) is another.
    void detailChanged();

    Logbook *m_logbook;
    DeviceSession &m_session;
    Scheduler &m_scheduler;
    Message m_message;
    std::unique_ptr<LogbookRecorder> m_recorder;
    std::unique_ptr<ReportJob> m_reading;
    bool m_readingBusy = false;
    QString m_shownDetail;
    // The transfer under way or sent and not yet applied: when it started, the version before.
    std::optional<qint64> m_transferStartMs;
    QString m_transferFrom;
    bool m_transferSent = false;
    qint64 m_transferDurationMs = 0;
};
