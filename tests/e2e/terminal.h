#pragma once

// A terminal for a child process: a pseudo-terminal whose other end stands for a person at the
// keyboard and the screen. The process's standard input and, if asked, its standard error are
// the terminal; what the person types goes in through type(), what the process wrote there
// comes out of screen().

#include <QByteArray>
#include <QProcess>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

class Terminal
{
public:
    Terminal() : m_master(::posix_openpt(O_RDWR | O_NOCTTY))
    {
        if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0) {
            m_slave = QByteArray(::ptsname(m_master));
            ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        }
    }
    ~Terminal()
    {
        if (m_master >= 0)
            ::close(m_master);
    }
    Terminal(const Terminal &) = delete;
    Terminal &operator=(const Terminal &) = delete;

    bool valid() const { return !m_slave.isEmpty(); }

    // Standard input, and with errors standard error too, become the terminal.
    void attach(QProcess &process, bool errors = false) const
    {
        const QByteArray slave = m_slave;
        process.setChildProcessModifier([slave, errors] {
            const int fd = ::open(slave.constData(), O_RDWR);
            if (fd >= 0) {
                ::dup2(fd, STDIN_FILENO);
                if (errors)
                    ::dup2(fd, STDERR_FILENO);
                ::close(fd);
            }
        });
    }
    void attachAsInput(QProcess &process) const { attach(process, false); }

    bool type(const QByteArray &keys) const
    {
        return ::write(m_master, keys.constData(), std::size_t(keys.size())) == keys.size();
    }

    // What the process wrote to the terminal so far (and what it echoed of the typing).
    QByteArray screen()
    {
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(m_master, buffer, sizeof buffer);
            if (got <= 0)
                break;
            m_screen.append(buffer, qsizetype(got));
        }
        return m_screen;
    }

private:
    int m_master = -1;
    QByteArray m_slave;
    QByteArray m_screen;
};
