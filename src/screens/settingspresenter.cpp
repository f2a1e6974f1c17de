/*
 * Swaps the session a screen writes through and recomputes the screen whenever it changes; redraw
 * runs the subclass's rebuild before emitting changed, and does neither without a device.
 */
#include "settingspresenter.h"

SettingsPresenter::SettingsPresenter(QObject *parent) : ScreenPresenter(parent) {}

void SettingsPresenter::setSession(ScreenSession *session)
{
    if (session == m_session)
        return;
    m_session = session;
    emit sessionChanged();
    redraw();
}

void SettingsPresenter::redraw()
{
    if (!device())
        return;
    rebuild(*device());
    emit changed();
}

void SettingsPresenter::showApplyingChanges()
{
    if (m_session)
        m_session->showMessage(QStringLiteral("Applying Changes..."));
}
