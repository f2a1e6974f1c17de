/*
 * Sends a command's text either to the console or, while a capture is installed on the thread,
 * into a CapturedOutput. The print and report functions look at one thread-local pointer, which
 * OutputCapture sets and puts back; printErrorLines goes to standard error regardless of it.
 * Console text passes through writeLines, which writes each block under one lock.
 */
#include "cliexit.h"

#include <cstdio>
#include <mutex>

namespace {

// Null means the console. The pointer does not own its target, which must outlive the
// OutputCapture that set it.
thread_local CapturedOutput *t_capture = nullptr;

// Lines of several units' threads reach the console whole and in one piece each.
std::mutex &consoleMutex()
{
    static std::mutex mutex;
    return mutex;
}

void writeLines(std::FILE *stream, const QStringList &lines)
{
    QByteArray text;
    for (const QString &line : lines)
        text += line.toLocal8Bit() + '\n';
    // The text is joined before the lock is taken, so other threads wait only for the write and
    // flush. One lock serves both streams.
    const std::lock_guard lock(consoleMutex());
    std::fputs(text.constData(), stream);
    std::fflush(stream);
}

} // namespace

QString exitBrief(CliExit code)
{
    switch (code) {
    case CliExit::done:
        return QStringLiteral("done");
    case CliExit::refused:
        return QStringLiteral("refused");
    case CliExit::usage:
        return QStringLiteral("not accepted");
    case CliExit::noAnswer:
        return QStringLiteral("no answer");
    case CliExit::declined:
        return QStringLiteral("declined");
    }
    return QString();
}

int reportError(const CliError &error)
{
    QString line = error.message;
    // Keeps one error on one line: "a\nb" becomes "a b".
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (t_capture) {
        t_capture->errors << line;
        // briefs gets an entry with each error, so both lists keep matching indexes.
        t_capture->briefs << (error.brief.isEmpty() ? exitBrief(error.code) : error.brief);
    } else {
        writeLines(stderr, {QStringLiteral("tarnwell-cli: ") + line});
    }
    return static_cast<int>(error.code);
}

void printLine(const QString &line)
{
    printLines({line});
}

void printLines(const QStringList &lines)
{
    if (t_capture)
        t_capture->out << lines;
    else
        writeLines(stdout, lines);
}

void printJson(const QJsonDocument &document)
{
    // toJson ends its indented text with a newline and writeLines adds another; trimming avoids an
    // empty line.
    printLine(QString::fromUtf8(document.toJson(QJsonDocument::Indented)).trimmed());
}

void reportOutcome(const QString &words)
{
    if (t_capture)
        t_capture->outcome = words;
}

void printErrorLines(const QStringList &lines)
{
    writeLines(stderr, lines);
}

// The previous pointer is saved before the body replaces it, so captures can nest if they end in
// reverse order.
OutputCapture::OutputCapture(CapturedOutput &into) : m_previous(t_capture)
{
    t_capture = &into;
}

OutputCapture::~OutputCapture()
{
    t_capture = m_previous;
}

bool outputCaptured()
{
    return t_capture != nullptr;
}
