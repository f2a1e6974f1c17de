/*
 * Feeds the tag list from the device state into the list model on each rebuild, and sets the "No
 * tags in range" message once, when a timer started at construction fires.
 */
#include "bletagspresenter.h"

#include "base/qtscheduler.h"

BleTagsPresenter::BleTagsPresenter(QObject *parent) : BleTagsPresenter(std::make_unique<QtScheduler>(), nullptr, parent)
{
}

BleTagsPresenter::BleTagsPresenter(Scheduler &scheduler, QObject *parent)
    : BleTagsPresenter(nullptr, &scheduler, parent)
{
}

// m_ownScheduler is declared before m_messageTimer, so it exists before the timer refers to it.
BleTagsPresenter::BleTagsPresenter(std::unique_ptr<QtScheduler> own, Scheduler *scheduler, QObject *parent)
    : ScreenPresenter(parent), m_ownScheduler(std::move(own)), m_messageTimer(scheduler ? *scheduler : *m_ownScheduler)
{
    m_messageTimer.start(kMessageDelayMs, [this] {
        m_message = QStringLiteral("No tags in range");
        emit changed();
    });
}

BleTagsPresenter::~BleTagsPresenter() = default;

void BleTagsPresenter::rebuild(DeviceState &state)
{
    m_tags.setTags(state.network.ble.tags);
}
