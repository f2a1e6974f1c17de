// The commands that write files: record (values to CSV) and report (commissioning PDF and JSON).

#include "cli/blockreads.h"
#include "cli/cliconnection.h"
#include "cli/clilogbook.h"
#include "cli/commands.h"
#include "cli/commandsupport.h"
#include "cli/console.h"
#include "session/devicesession.h"
#include "report/reportjob.h"
#include "reportpdf/reportfiles.h"
#include "report/valuerecorder.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <mutex>

// Checks the options before it connects, so a mistyped command line fails without touching a unit.
// The recording then runs until Ctrl+C, the time limit, a write failure, the recorder's own end or
// a lost connection; each way out of the loop passes through recorder.stop().
int runRecord(const QCommandLineParser &parser)
{
    const QString pattern = parser.value(QStringLiteral("csv"));
    if (pattern.isEmpty())
        return reportError({CliExit::usage, QStringLiteral("record needs --csv FILE (see record --help)")});
    // 0 stands for no time limit, which is why a typed 0 is refused below instead of recording
    // without end.
    int seconds = 0;
    if (parser.isSet(QStringLiteral("seconds"))) {
        bool ok = false;
        seconds = parser.value(QStringLiteral("seconds")).toInt(&ok);
        if (!ok || seconds <= 0)
            return reportError({CliExit::usage, QStringLiteral("--seconds takes a whole number of seconds above 0")});
    }
    int screen = 0;
    if (auto error = parseScreen(parser, screen))
        return reportError(*error);
    CliConnection connection;
    if (auto error = connectTarget(parser, connection))
        return reportError(*error);
    const QString path = connection.filePath(pattern);

    // Declared before the recorder, whose callback refers to it, so it is destroyed after the
    // recorder.
    std::optional<QString> writeFailure;
    ValueRecorder recorder(connection.session(), connection.scheduler(),
                           [&writeFailure](const QString &message) { writeFailure = message; });
    if (auto error = recorder.start(path))
        return reportError({CliExit::refused, *error});
    // The recorder is already running when the session turns to this screen, so it is in place for
    // the readings that follow.
    connection.session().showScreen(screen);
    // Ctrl+C is caught before the line that says it stops the recording: from then on it ends
    // the recording with its "stopped" row, never the program.
    const CtrlCWatch ctrlC;
    printLine(QStringLiteral("Recording to %1%2")
                  .arg(path, seconds ? QStringLiteral(" for %1 s").arg(seconds) : QStringLiteral("; Ctrl+C stops")));

    QElapsedTimer elapsed;
    elapsed.start();
    // Widened before multiplying: 3000000 seconds make 3000000000 ms, more than a 32-bit int
    // holds. -1 switches the limit off.
    const qint64 limitMs = seconds > 0 ? qint64(seconds) * 1000 : -1;
    auto finished = [&] {
        return ctrlC.pressed() || writeFailure || !recorder.isRecording()
               || (limitMs >= 0 && elapsed.elapsed() >= limitMs);
    };
    // Each wait lasts 1000 ms at most, so a lost connection, which finished() does not test, is
    // noticed between waits.
    while (!connection.runUntil(finished, 1000)) {
        if (connection.lost())
            break;
    }
    // Noted before stop(), so the exit code reflects how the recording ended and not what happens
    // while it closes.
    const bool lost = connection.lost();
    // Only Ctrl+C passes a reason; the other endings pass an empty text.
    recorder.stop(ctrlC.pressed() ? QStringLiteral("stopped by the user") : QString());
    // Tested after stop(), so a write failure reported during the stop counts too. It takes
    // precedence over a lost connection.
    if (writeFailure)
        return reportError({CliExit::refused, *writeFailure});
    // The count is filled in first and the path last, so a "%1" or "%2" within the path is not
    // taken for a placeholder.
    printLine(QStringLiteral("%1 rows written to %2").arg(recorder.rowsWritten()).arg(path));
    // The row count is printed even then, since the rows written before the loss remain in the
    // file; the exit code still tells of the loss.
    if (lost)
        return reportError(connection.lostError());
    return 0;
}

// Reads everything through a ReportJob, and writes files only once the reads have succeeded. The
// log entries and the printed lines come after saving, so they name reports that were written.
int runReport(const QCommandLineParser &parser)
{
    const QString pdfPattern = parser.value(QStringLiteral("pdf"));
    if (pdfPattern.isEmpty())
        return reportError({CliExit::usage, QStringLiteral("report needs --pdf FILE (see report --help)")});
    CliConnection connection;
    if (auto error = connectTarget(parser, connection))
        return reportError(*error);
    const QString pdf = connection.filePath(pdfPattern);
    CliLog log(parser, connection);
    ReportJob job(connection.session(), connection.scheduler());
    std::optional<ReportJob::Result> result;
    job.start(parser.value(QStringLiteral("note")),
              [&result](const ReportJob::Result &finished) { result = finished; });
    connection.runUntil([&result] { return result.has_value(); });
    // No result means the wait ended before the job did, and readsError is then given nullopt. The
    // dereference of result further down relies on that case returning an error here.
    if (auto error = readsError(connection, result ? std::optional(result->reads) : std::nullopt))
        return reportError(*error);
    // Every block of every screen was read afresh.
    log.fullRead();
    const Report &report = *result->report;
    const QString jsonPattern = parser.value(QStringLiteral("json"));
    // An empty path means no JSON file was asked for; the checks below skip its log entry and its
    // message.
    const QString json = jsonPattern.isEmpty() ? QString() : connection.filePath(jsonPattern);
    {
        // Several units' reports are drawn on several threads; the fonts under Qt's painter
        // (fontconfig) are the process's, so one report is drawn at a time.
        static std::mutex drawing;
        // The mutex is static, so all threads running this command share it. The braces release it
        // before the logging, and other units wait only while files are being drawn and saved.
        const std::lock_guard lock(drawing);
        if (auto error = saveReport(report, pdf, json))
            return reportError({CliExit::refused, *error});
    }
    // Logged as an absolute path, so the entry does not depend on the directory the command was
    // run from.
    log.report(QFileInfo(pdf).absoluteFilePath());
    if (!json.isEmpty())
        log.report(QFileInfo(json).absoluteFilePath());
    printLine(QStringLiteral("Report written to ") + pdf);
    if (!json.isEmpty())
        printLine(QStringLiteral("Report data written to ") + json);
    return 0;
}
