#include "cli/console.h"

#include "cli/cliexit.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <cstdio>
#include <io.h>
#include <windows.h>
#else
#include <QSocketNotifier>
#include <csignal>
#include <unistd.h>
#endif

namespace {

// Set from a signal handler (POSIX) or from the thread Windows runs console handlers on.
std::atomic<bool> s_ctrlCPressed{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the Ctrl+C flag is set from a signal handler");

#ifdef _WIN32

BOOL WINAPI onConsoleControl(DWORD type)
{
    if (type != CTRL_C_EVENT)
        return FALSE;
    s_ctrlCPressed.store(true);
    return TRUE;
}

#else

void (*s_previousSigint)(int) = SIG_DFL;

void onSigint(int)
{
    s_ctrlCPressed.store(true);
}

#endif

} // namespace

#ifdef _WIN32

static bool inputIsTerminal()
{
    return _isatty(_fileno(stdin)) != 0;
}

static bool outputIsTerminal()
{
    return _isatty(_fileno(stdout)) != 0;
}

static bool errorIsTerminal()
{
    return _isatty(_fileno(stderr)) != 0;
}

static void catchCtrlC()
{
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

static void releaseCtrlC()
{
    SetConsoleCtrlHandler(onConsoleControl, FALSE);
}

// A console read blocks, so a thread of its own reads the line; the event loop's thread sees
// it through the flag. Ending early cancels the thread's read.
struct TypedLine::Reader
{
    HANDLE thread = nullptr;
    QByteArray text; // written by the thread before it sets finished
    std::atomic<bool> finished{false};

    static DWORD WINAPI run(LPVOID self)
    {
        auto *reader = static_cast<Reader *>(self);
        const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
        char c = 0;
        DWORD got = 0;
        while (ReadFile(input, &c, 1, &got, nullptr) && got == 1 && c != '\n') {
            if (c != '\r')
                reader->text.append(c);
        }
        reader->finished.store(true, std::memory_order_release);
        return 0;
    }
};

TypedLine::TypedLine() : m_reader(std::make_unique<Reader>())
{
    m_reader->thread = CreateThread(nullptr, 0, &Reader::run, m_reader.get(), 0, nullptr);
    if (!m_reader->thread)
        m_reader->finished.store(true, std::memory_order_release);
}

TypedLine::~TypedLine()
{
    if (!m_reader->thread)
        return;
    // The thread may not have reached its read yet when the first cancel comes: cancel until it ends.
    while (WaitForSingleObject(m_reader->thread, 0) != WAIT_OBJECT_0) {
        CancelSynchronousIo(m_reader->thread);
        WaitForSingleObject(m_reader->thread, 50);
    }
    CloseHandle(m_reader->thread);
}

bool TypedLine::finished() const
{
    return m_reader->finished.load(std::memory_order_acquire);
}

QByteArray TypedLine::text() const
{
    return finished() ? m_reader->text : QByteArray();
}

#else

static bool inputIsTerminal()
{
    return isatty(STDIN_FILENO) == 1;
}

static bool outputIsTerminal()
{
    return isatty(STDOUT_FILENO) == 1;
}

static bool errorIsTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

static void catchCtrlC()
{
    s_previousSigint = std::signal(SIGINT, onSigint);
}

static void releaseCtrlC()
{
    std::signal(SIGINT, s_previousSigint);
}

// Standard input is watched by the event loop and read a byte at a time as it comes.
struct TypedLine::Reader
{
    QSocketNotifier notifier{STDIN_FILENO, QSocketNotifier::Read};
    QByteArray text;
    bool finished = false;
};

TypedLine::TypedLine() : m_reader(std::make_unique<Reader>())
{
    Reader &reader = *m_reader;
    QObject::connect(&reader.notifier, &QSocketNotifier::activated, [&reader] {
        char c = 0;
        if (::read(STDIN_FILENO, &c, 1) != 1 || c == '\n') {
            reader.finished = true;
            reader.notifier.setEnabled(false);
        } else {
            reader.text.append(c);
        }
    });
}

TypedLine::~TypedLine() = default;

bool TypedLine::finished() const
{
    return m_reader->finished;
}

QByteArray TypedLine::text() const
{
    return m_reader->text;
}

#endif

namespace {

// Several units' threads watch Ctrl+C at once: the first watch catches it, the last lets it go,
// and one press is seen by all of them.
std::mutex s_watchMutex;
int s_watches = 0;
thread_local int t_watches = 0;

} // namespace

bool stdinIsTerminal()
{
    return !outputCaptured() && inputIsTerminal();
}

bool stdoutIsTerminal()
{
    return !outputCaptured() && outputIsTerminal();
}

bool stderrIsTerminal()
{
    return !outputCaptured() && errorIsTerminal();
}

WaitLine::WaitLine(const QString &text) : m_shown(stderrIsTerminal())
{
    if (!m_shown)
        return;
    std::fputs(qPrintable(QStringLiteral("tarnwell-cli: ") + text), stderr);
    std::fflush(stderr);
}

WaitLine::~WaitLine()
{
    if (!m_shown)
        return;
    // Back to the line's start, and cleared to its end.
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
}

CtrlCWatch::CtrlCWatch()
{
    const std::lock_guard lock(s_watchMutex);
    if (s_watches++ == 0) {
        s_ctrlCPressed.store(false);
        catchCtrlC();
    }
    ++t_watches;
}

CtrlCWatch::~CtrlCWatch()
{
    const std::lock_guard lock(s_watchMutex);
    --t_watches;
    if (--s_watches == 0)
        releaseCtrlC();
}

bool CtrlCWatch::pressed() const
{
    return s_ctrlCPressed.load();
}

bool ctrlCPressed()
{
    const std::lock_guard lock(s_watchMutex);
    return s_watches > 0 && s_ctrlCPressed.load();
}

bool ctrlCWatchedOnThisThread()
{
    return t_watches > 0;
}
