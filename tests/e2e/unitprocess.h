#pragma once

// Simulated units and tarnwell-cli as child processes, seeing each other through the vserial
// library: its ports are the units' sockets in one folder.

#include "support/besideprogram.h"
#include "tools/unitprogram.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <memory>

// A tarnwell-unitsim process serving one family on a socket, with its fault commands.
class UnitProcess
{
public:
    // Starts the unit; the caller checks started() (QVERIFY cannot return from here).
    UnitProcess(const QString &socketPath, const QString &family, const QStringList &extra = {}) : m_port(socketPath)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(besideProgram(TW_UNITSIM_PROGRAM),
                        QStringList{QStringLiteral("--family"), family, QStringLiteral("--socket"), socketPath,
                                    QStringLiteral("--exit-with-parent")}
                            + extra);
    }
    ~UnitProcess()
    {
        command("quit");
        if (!m_process.waitForFinished(3000))
            m_process.kill();
    }

    bool started()
    {
        if (!m_process.waitForStarted())
            return false;
        for (int waits = 0; waits < 100 && !QFileInfo::exists(m_port); ++waits)
            QTest::qWait(50);
        return QFileInfo::exists(m_port);
    }
    const QString &port() const { return m_port; }

    void command(const QByteArray &line)
    {
        m_process.write(line + '\n');
        m_process.waitForBytesWritten();
    }

    // Runs a unit command and returns its "ok ..." answer. Waits on the unit's output alone,
    // without running the caller's event loop.
    QString reply(const QByteArray &line)
    {
        command(line);
        const QString expected = QStringLiteral("ok ") + QString::fromLatin1(line);
        for (int waits = 0; waits < 50;) {
            if (!m_process.canReadLine()) {
                m_process.waitForReadyRead(100);
                ++waits;
                continue;
            }
            const QString answer = QString::fromUtf8(m_process.readLine()).trimmed();
            if (answer.startsWith(expected) || answer.startsWith(QLatin1String("error")))
                return answer;
        }
        return QStringLiteral("no answer to ") + QString::fromLatin1(line);
    }

    // One number of the "status" line ("modbus", "repeats", ...), or -1.
    int statusValue(const QString &key)
    {
        for (const QString &field : reply("status").split(QLatin1Char(' '))) {
            if (field.startsWith(key + QLatin1Char('=')))
                return field.section(QLatin1Char('='), 1).toInt();
        }
        return -1;
    }

private:
    QProcess m_process;
    QString m_port;
};

// A simulated unit of the family in a process of its own, serving the socket port; waits (up to
// 5 s) for the socket to appear.
inline std::unique_ptr<UnitProgram> startUnitProgram(const QString &port, const QString &family,
                                                     const QStringList &extra = {})
{
    auto unit = std::make_unique<UnitProgram>(
        QStringList{QStringLiteral("--family"), family, QStringLiteral("--socket"), port} + extra);
    for (int waits = 0; waits < 100 && !QFileInfo::exists(port); ++waits)
        QTest::qWait(50);
    return unit;
}

// A finished tarnwell-cli run: its exit code (-1 when it did not end by itself) and its output.
struct CliRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts tarnwell-cli with the vserial library as its serial library, whose ports are the
// sockets in portDir.
inline void startCli(QProcess &process, const QString &portDir, const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LIBSERIALPORT_PATH"), besideProgram(TW_VSERIAL_LIBRARY));
    env.insert(QStringLiteral("TW_VSERIAL_DIR"), portDir);
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    // Without it Qt has a notice about the runtime folder on every report (fonts): the tool must
    // keep such notices off its standard error.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    // A test's runs log into a logbook of the test's own, never the user's (--logbook wins).
    env.insert(QStringLiteral("TW_LOGBOOK"), portDir + QStringLiteral("/logbook.sqlite"));
    process.setProcessEnvironment(env);
    process.start(besideProgram(TW_CLI_PROGRAM), arguments);
    process.waitForStarted();
}

// Waits for the run to end, keeping this thread's event loop going (a port may be served
// here); a run still going after 90 s is killed.
inline CliRun finishCli(QProcess &process)
{
    QElapsedTimer clock;
    clock.start();
    while (process.state() != QProcess::NotRunning && clock.elapsed() < 90000)
        QTest::qWait(20);
    if (process.state() != QProcess::NotRunning)
        process.kill();
    process.waitForFinished();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

inline CliRun runCli(const QString &portDir, const QStringList &arguments)
{
    QProcess process;
    startCli(process, portDir, arguments);
    return finishCli(process);
}
