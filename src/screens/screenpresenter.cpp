/*
 * Follows one device record at a time: setDevice drops the old connection before making the new
 * one, and a null record leaves the last rebuilt values standing.
 */
#include "screenpresenter.h"

ScreenPresenter::ScreenPresenter(QObject *parent) : QObject(parent) {}

void ScreenPresenter::setDevice(DeviceState *device)
{
    if (device == m_device)
        return;
    disconnect(m_connection);
    m_device = device;
    if (m_device)
        m_connection = connect(m_device, &Notifier::changed, this, &ScreenPresenter::refresh);
    emit deviceChanged();
    refresh();
}

void ScreenPresenter::refresh()
{
    if (!m_device)
        return;
    rebuild(*m_device);
    emit changed();
}
