#pragma once

#include "model/devicestate.h"

#include <QObject>
#include <QPointer>

// Base of the screen presenters: follows one device record and recomputes everything the
// screen shows on each of its notifications. QML sets `device` to the route's record.
class ScreenPresenter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(DeviceState *device READ device WRITE setDevice NOTIFY deviceChanged)
public:
    explicit ScreenPresenter(QObject *parent = nullptr);

    DeviceState *device() const { return m_device; }
    void setDevice(DeviceState *device);

signals:
    void deviceChanged();
    // Everything shown has been recomputed.
    void changed();

protected:
    // Recomputes from the record; called with a record present.
    virtual void rebuild(DeviceState &state) = 0;

private:
    void refresh();

    QPointer<DeviceState> m_device;
    QMetaObject::Connection m_connection;
};
