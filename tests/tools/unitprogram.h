/*
 * Starts the simulator when constructed and reads its output only while a caller waits. Each line
 * read is kept in m_lines, up to and including the match, so a wait goes on where the last one
 * stopped. A command is a line written to the child, followed by a wait for its ok reply.
 */
#pragma once

// tarnwell-unitsim run as a child process, with a line-by-line view of what it prints.

#include "support/besideprogram.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

class UnitProgram
{
public:
    explicit UnitProgram(const QStringList &arguments)
    {
        m_process.setProgram(besideProgram(UNITSIM_PROGRAM_PATH));
        m_process.setArguments(arguments + QStringList{QStringLiteral("--exit-with-parent")});
        m_process.start();
    }
    ~UnitProgram()
    {
        // A child still running is killed, and the wait lets it end before the QProcess is
        // destroyed.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Waits for a printed line that starts with prefix.
    bool waitForLine(const QString &prefix, int timeoutMs = 5000)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                m_lines << line;
                if (line.startsWith(prefix))
                    return true;
            }
            // Buffered lines are searched first, so one printed just before the exit is still
            // found.
            if (clock.elapsed() > timeoutMs || m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(100);
        }
    }

    bool command(const QString &line)
    {
        m_process.write((line + QLatin1Char('\n')).toUtf8());
        return waitForLine(QStringLiteral("ok ") + line);
    }

    QProcess &process() { return m_process; }
    const QStringList &lines() const { return m_lines; }

private:
    QProcess m_process;
    QStringList m_lines;
};
