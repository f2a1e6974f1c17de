#pragma once

// The console tarnwell-cli runs in: whether a person is at it, Ctrl+C, and a line typed in
// answer to a question. console.cpp is the tool's one file with calls of each platform's own.

#include <QByteArray>
#include <QString>
#include <memory>

// Whether standard input comes from a terminal, so that a question can be answered (never on a
// thread whose output is captured: nobody sees the question).
bool stdinIsTerminal();
// Whether standard output goes to a terminal, so that a progress bar can redraw itself.
bool stdoutIsTerminal();
// Whether standard error goes to a terminal (never on a thread whose output is captured).
bool stderrIsTerminal();

// While one lives, a line on a terminal's standard error says what the tool waits for
// ("tarnwell-cli: waiting for ..."); it is wiped when the wait ends, so that nothing of it stays
// in what the command prints. Nothing without a terminal.
class WaitLine
{
public:
    explicit WaitLine(const QString &text);
    ~WaitLine();
    WaitLine(const WaitLine &) = delete;
    WaitLine &operator=(const WaitLine &) = delete;

private:
    bool m_shown = false;
};

// While one lives, Ctrl+C sets its flag instead of ending the program; what Ctrl+C did before
// comes back when the last one ends. Watches may nest and live on several threads: they share
// the flag, which the first one clears.
class CtrlCWatch
{
public:
    CtrlCWatch();
    ~CtrlCWatch();
    CtrlCWatch(const CtrlCWatch &) = delete;
    CtrlCWatch &operator=(const CtrlCWatch &) = delete;

    // Ctrl+C has been pressed since this one began.
    bool pressed() const;
};

// Ctrl+C has been pressed while a watch lives (with none alive, Ctrl+C ends the program).
bool ctrlCPressed();
// A watch lives on this thread: the code running here stops on Ctrl+C in its own way.
bool ctrlCWatchedOnThisThread();

// Reads one line from standard input while the caller runs the event loop. Created on the
// thread that runs the event loop.
class TypedLine
{
public:
    TypedLine();
    // Stops reading; what was typed after is left for others.
    ~TypedLine();
    TypedLine(const TypedLine &) = delete;
    TypedLine &operator=(const TypedLine &) = delete;

    // The line's end, or the input's, has come.
    bool finished() const;
    // What was read, without the line's end.
    QByteArray text() const;

private:
    struct Reader;
    std::unique_ptr<Reader> m_reader;
};
