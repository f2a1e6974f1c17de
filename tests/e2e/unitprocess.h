#pragma once

#include "app/connectionmanager.h"
#include "link/devicelink.h"
#include "app/homepresenter.h"
#include "app/sessionstate.h"
#include "app/transientmessage.h"
#include "app/workspaceroute.h"
#include "base/qtscheduler.h"
#include "link/seriallink.h"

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
        m_process.start(QStringLiteral(TW_UNITSIM_PROGRAM),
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

// The application-wide objects as the program makes them, with the given serial library.
struct SerialApp
{
    explicit SerialApp(const QString &serialLibrary = QStringLiteral(TW_VSERIAL_LIBRARY)) : library(serialLibrary)
    {
        QObject::connect(&home, &HomePresenter::routeOpened, [this](WorkspaceRoute *r) { route = r; });
        home.start();
    }

    QString library;
    QtScheduler scheduler;
    SessionState session;
    ConnectionManager manager{session, std::make_unique<SerialLink>(library)};
    TransientMessage messages{scheduler};
    HomePresenter home{session, manager, scheduler, messages};
    WorkspaceRoute *route = nullptr;

    bool lists(const QString &id) const
    {
        const QVariantList entries = home.entries();
        return std::any_of(entries.begin(), entries.end(),
                           [&](const QVariant &e) { return e.toMap().value(QStringLiteral("id")).toString() == id; });
    }
};
