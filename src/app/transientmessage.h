#pragma once

#include "base/scheduler.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

// The short notice at the bottom of the window ("Failed to connect...", the version, ...).
// A new message replaces the one shown.
class TransientMessage : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("app-wide")
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool shown READ isShown NOTIFY changed)
public:
    TransientMessage(Scheduler &scheduler, QObject *parent = nullptr);

    QString text() const { return m_text; }
    bool isShown() const { return m_shown; }

    void show(const QString &text, int durationMs);
    Q_INVOKABLE void dismiss();

signals:
    void changed();

private:
    OneShotTimer m_timer;
    QString m_text;
    bool m_shown = false;
};
