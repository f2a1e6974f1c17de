#pragma once

#include "base/scheduler.h"
#include "screens/bletaglistmodel.h"
#include "screens/screenpresenter.h"

#include <memory>
#include <QtQmlIntegration>

class QtScheduler;

// The BLE tags screen: one card per tag of the list, in the list's order, or while the list is
// empty a busy indicator with a message that reads "No tags in range" from 5 s after the
// screen was made.
class BleTagsPresenter : public ScreenPresenter
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(BleTagListModel *tags READ tags CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
public:
    static constexpr int kMessageDelayMs = 5000;

    // The program's: its own timer on the event loop.
    explicit BleTagsPresenter(QObject *parent = nullptr);
    // Tests: the message timer runs on the given clock.
    explicit BleTagsPresenter(Scheduler &scheduler, QObject *parent = nullptr);
    ~BleTagsPresenter() override;

    BleTagListModel *tags() { return &m_tags; }
    bool empty() const { return m_tags.rowCount() == 0; }
    QString message() const { return m_message; }

protected:
    void rebuild(DeviceState &state) override;

private:
    BleTagsPresenter(std::unique_ptr<QtScheduler> own, Scheduler *scheduler, QObject *parent);

    std::unique_ptr<QtScheduler> m_ownScheduler;
    OneShotTimer m_messageTimer;
    BleTagListModel m_tags;
    QString m_message;
};
