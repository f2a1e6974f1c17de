/*
 * Turns the channel's messages into the list of tags in range. Each tag report is decoded, merged
 * into m_tags by identity and, if it had an event type, followed by publishing the whole list.
 * Other messages are decoded and then ignored.
 */
#include "bletagclient.h"

#include "ble/bletagcodec.h"
#include "base/debuglog.h"

#include <algorithm>

bool applyTagReport(std::vector<BleTagReport> &tags, const BleTagReport &report)
{
    if (!report.eventType)
        return false;
    const auto same = std::find_if(tags.begin(), tags.end(),
                                   [&](const BleTagReport &t) { return t.sameTagAs(report); });
    // A departure of an unlisted tag still returns true, so the unchanged list is published again.
    if (*report.eventType == TwBleTagEventTypeEnum::departure) {
        if (same != tags.end())
            tags.erase(same);
    } else if (same != tags.end()) {
        *same = report;
    } else {
        tags.push_back(report);
    }
    return true;
}

BleTagClient::BleTagClient(Send send, Publish publish) : m_send(std::move(send)), m_publish(std::move(publish)) {}

void BleTagClient::subscribe()
{
    // Cleared before the request goes out, because clearing afterwards could lose a report
    // delivered from within m_send.
    m_tags.clear();
    m_publish(m_tags);
    m_send(encodeSubscriptionRequest(TwBleTagOpCodeEnum::subscribe));
}

void BleTagClient::unsubscribe()
{
    m_send(encodeSubscriptionRequest(TwBleTagOpCodeEnum::unsubscribe));
}

void BleTagClient::onMessage(const Bytes &data)
{
    BleTagMessage message;
    try {
        message = decodeBleTagMessage(data);
    } catch (const DecodeError &e) {
        debugLog(QStringLiteral("BLE tag message dropped: ") + e.text() + QLatin1Char(' ') + byteListText(data));
        return;
    }
    if (message.action == TwBleTagActionTypeEnum::tagReport)
        apply(message.report);
}

void BleTagClient::apply(const BleTagReport &report)
{
    if (applyTagReport(m_tags, report))
        m_publish(m_tags);
}
