#pragma once

#include "screens/screenpresenter.h"
#include "screens/screensession.h"

#include <QPointer>

// Base of the screens that write to the unit: besides the record, QML hands them the
// route's ScreenSession. Without one (a page shown on its own) nothing can be saved.
class SettingsPresenter : public ScreenPresenter
{
    Q_OBJECT
    Q_PROPERTY(ScreenSession *session READ session WRITE setSession NOTIFY sessionChanged)
public:
    explicit SettingsPresenter(QObject *parent = nullptr);

    ScreenSession *session() const { return m_session; }
    void setSession(ScreenSession *session);

signals:
    void sessionChanged();

protected:
    // Recomputes everything shown after a change of the screen's own state.
    void redraw();
    // "Applying Changes..." at the bottom of the window.
    void showApplyingChanges();

private:
    QPointer<ScreenSession> m_session;
};
