#pragma once

#include <QJsonDocument>
#include <QString>
#include <QStringList>

// The tool's exit codes.
enum class CliExit {
    done = 0,
    refused = 1,  // the unit refused, or the write failed
    usage = 2,    // bad usage, or a value a validator refused
    noAnswer = 3, // no answer, or the connection was lost
    declined = 4, // a question was answered no: nothing was changed
};

struct CliError
{
    CliExit code;
    QString message;
    // A few words for the table of several units ("other family"); empty: the exit code's.
    QString brief = {};
};

// The exit code's few words: "refused", "not accepted", "no answer", "declined".
QString exitBrief(CliExit code);

// Writes "tarnwell-cli: <message>" as one line to standard error and yields the exit code.
int reportError(const CliError &error);
// Writes lines to standard output.
void printLine(const QString &line);
// Writes lines to standard output as one block: no other thread's line comes between them.
void printLines(const QStringList &lines);
// Writes the document to standard output, indented.
void printJson(const QJsonDocument &document);
void printErrorLines(const QStringList &lines);

// What a command prints while it works on one unit of several: kept for the summary instead
// of going to the console, where the units' lines would mix.
struct CapturedOutput
{
    QStringList out;
    QStringList errors; // the messages, without the program's name
    QStringList briefs; // each message's few words
    QString outcome;    // what a command that ended well found, in a few words (reportOutcome)
};

// What the table of several units says of this unit when its command ends well ("major alarm");
// nothing when only one unit is worked on, whose command prints what it found.
void reportOutcome(const QString &words);

// While one lives, printLine and reportError on this thread write into the output given.
class OutputCapture
{
public:
    explicit OutputCapture(CapturedOutput &into);
    ~OutputCapture();
    OutputCapture(const OutputCapture &) = delete;
    OutputCapture &operator=(const OutputCapture &) = delete;

private:
    CapturedOutput *m_previous;
};

// This thread's output is being captured (so nobody is at a terminal to see or answer it).
bool outputCaptured();
