#pragma once

#include "terminal.h"
#include "unitprocess.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/types.h>

// What the tests of tarnwell-cli as a child process share: a folder of ports, a simulated unit
// in a process of its own behind one of them (through the vserial library), a terminal for the
// tool's questions, and the readers of its output. Expected values are the simulated units' own.
class CliTest : public QObject
{
    Q_OBJECT

protected:
    using Run = CliRun;

    QTemporaryDir m_dir;
    std::unique_ptr<UnitProgram> m_unit;
    QString m_port;
    int m_units = 0;

    void startUnit(const QString &family, const QStringList &extra = {})
    {
        // A fresh name for each unit: the last one's socket may linger while it exits.
        m_port = m_dir.filePath(QStringLiteral("%1-%2.sock").arg(family).arg(++m_units));
        m_unit = startUnitProgram(m_port, family, extra);
        QTRY_VERIFY(QFileInfo::exists(m_port));
    }

    // Runs the tool to its end; during() runs once its first line of output has come. With a
    // terminal, standard input is that terminal instead of a pipe.
    Run cli(const QStringList &arguments, const std::function<void(QProcess &)> &during = {},
            const Terminal *terminal = nullptr, bool errorsOnTerminal = false)
    {
        QProcess process;
        if (terminal)
            terminal->attach(process, errorsOnTerminal);
        startCli(process, m_dir.path(), arguments);
        if (!process.waitForStarted())
            return {};
        if (during) {
            while (!process.canReadLine() && process.state() == QProcess::Running)
                process.waitForReadyRead(100);
            during(process);
        }
        return finishCli(process);
    }

    static QJsonObject parsed(const Run &run)
    {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(run.out.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            qWarning("not one JSON object: %s", qPrintable(run.out));
        return document.object();
    }

    // The value at a dotted path such as "unit.identity.deviceName" or "network.vhf.txPower".
    static QJsonValue at(const QJsonObject &object, const QString &path)
    {
        QJsonValue value = object;
        for (const QString &key : path.split(QLatin1Char('.')))
            value = value.toObject().value(key);
        return value;
    }

    // The one line of an error on standard error.
    static void checkOneErrorLine(const Run &run, const QString &contains)
    {
        const QStringList lines = run.err.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith(QLatin1String("tarnwell-cli: ")), qPrintable(lines[0]));
        QVERIFY2(lines[0].contains(contains), qPrintable(lines[0]));
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void cleanup()
    {
        if (m_unit && m_unit->command(QStringLiteral("quit")))
            m_unit->process().waitForFinished(5000);
        m_unit.reset();
    }
};
