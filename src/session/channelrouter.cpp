/*
 * Multiplexes the application channels over one link: outgoing data gets a one-byte channel code
 * in front, and an incoming message loses that byte and goes to the receiver registered for its
 * channel. Both directions check the same active flag, so after deactivation nothing is sent or
 * routed. Arriving traffic keeps postponing the silence callback.
 */
#include "channelrouter.h"

#include "base/debuglog.h"
#include "base/decodeerror.h"
#include "link/devicelink.h"

ChannelRouter::ChannelRouter(DeviceLink &link, Scheduler &scheduler, std::function<void()> onSilence)
    : m_link(link), m_silence(scheduler), m_onSilence(std::move(onSilence))
{
}

bool ChannelRouter::sendOnChannel(TwNetAppAppsEnum channel, const Bytes &data)
{
    Bytes message;
    message.reserve(data.size() + 1);
    message.push_back(static_cast<std::uint8_t>(enumCode(channel)));
    message.insert(message.end(), data.begin(), data.end());
    if (channel == TwNetAppAppsEnum::fwUpgrade)
        debugLog(QStringLiteral("TW FW TX ") + byteListText(message));
    m_lastHandOver = handOver(message);
    return true;
}

std::function<void(const Bytes &)> ChannelRouter::sender(TwNetAppAppsEnum channel)
{
    return [this, channel](const Bytes &data) { sendOnChannel(channel, data); };
}

void ChannelRouter::setReceiver(TwNetAppAppsEnum channel, Receiver receiver)
{
    m_receivers.at(static_cast<size_t>(enumPosition(channel))) = std::move(receiver);
}

TwModelControllerError ChannelRouter::handOver(const Bytes &message)
{
    // The active flag is tested first, so after the disconnect the result is undefined even if the
    // link is down as well.
    if (!m_active)
        return TwModelControllerError::undefined;
    if (!m_link.isConnected())
        return TwModelControllerError::commsChError;
    m_link.send(message);
    return TwModelControllerError::noError;
}

void ChannelRouter::startSilenceTimer()
{
    m_silence.start(kSilenceMs, [this] {
        if (m_onSilence)
            m_onSilence();
    });
}

void ChannelRouter::route(const Bytes &message)
{
    if (!m_active)
        return;
    // Restarted before decoding, so even a message with a missing or unknown code counts as a sign
    // of life.
    startSilenceTimer();
    TwNetAppAppsEnum channel;
    try {
        if (message.empty())
            throw DecodeError("Invalid App ID");
        channel = decodeEnum<TwNetAppAppsEnum>(message.front());
    } catch (const DecodeError &e) {
        debugLog(e.text());
        return;
    }
    // A message for a channel without a receiver is dropped; otherwise {2, 1, 3} reaches the
    // modbus receiver as {1, 3}.
    const Receiver &receiver = m_receivers.at(static_cast<size_t>(enumPosition(channel)));
    if (receiver)
        receiver(Bytes(message.begin() + 1, message.end()));
}
