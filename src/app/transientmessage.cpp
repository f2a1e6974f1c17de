/*
 * Shows one notice at a time and hides it when its time is up or when dismiss is called.
 */
#include "transientmessage.h"

TransientMessage::TransientMessage(Scheduler &scheduler, QObject *parent) : QObject(parent), m_timer(scheduler) {}

void TransientMessage::show(const QString &text, int durationMs)
{
    m_text = text;
    m_shown = true;
    emit changed();
    m_timer.start(durationMs, [this] { dismiss(); });
}

void TransientMessage::dismiss()
{
    m_timer.cancel();
    if (!m_shown)
        return;
    m_shown = false;
    emit changed();
}
