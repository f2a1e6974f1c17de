#pragma once

#include <QObject>

// A record that tells its listeners after every change. Listeners connect to changed();
// they rebuild from the whole record, there is no per-field event.
class Notifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void notify() { emit changed(); }

signals:
    void changed();
};
