/*
 * Plays the serial side of a connection from values the test sets. open() only stores the name and
 * the callback, and finishOpen() uses them up; unless the attempt is held, done has therefore
 * already run when open() returns.
 */
#pragma once

#include "link/devicelink.h"
#include "link/uartconnector.h"

#include <map>

// A serial source with scripted ports: names, descriptions and whether opening succeeds.
class FakeUartConnector : public UartConnector
{
public:
    std::vector<QString> ports;
    std::map<QString, QString> descriptions;
    bool openSucceeds = true;
    int listCalls = 0;
    // When set, open() keeps the attempt running until the test calls finishOpen().
    bool holdOpen = false;

    std::vector<QString> listPortNames() override
    {
        ++listCalls;
        return ports;
    }
    std::optional<QString> describePort(const QString &name) override
    {
        auto it = descriptions.find(name);
        if (it == descriptions.end())
            return std::nullopt;
        return it->second;
    }
    void open(const QString &name, std::function<void(bool)> done) override
    {
        m_pendingName = name;
        m_pending = std::move(done);
        if (!holdOpen)
            finishOpen();
    }
    void finishOpen()
    {
        if (openSucceeds) {
            // Made and marked connected before done runs, so the callback can already fetch it
            // through currentLink(). A failed attempt leaves the earlier link in place.
            m_link = std::make_shared<DeviceLink>(TwConnectCommsChannels::uart, m_pendingName, [] { return false; });
            m_link->setConnected(true);
        }
        // Moved out first, so a callback that calls open() again can store its own without
        // replacing the one that is running.
        auto done = std::move(m_pending);
        done(openSucceeds);
    }
    std::shared_ptr<DeviceLink> currentLink() const override { return m_link; }

private:
    QString m_pendingName;
    std::function<void(bool)> m_pending;
    std::shared_ptr<DeviceLink> m_link;
};
