#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DeviceLink;

// The serial side of the home screen: lists ports and opens one as a DeviceLink.
class UartConnector
{
public:
    virtual ~UartConnector() = default;

    virtual std::vector<QString> listPortNames() = 0;
    virtual std::optional<QString> describePort(const QString &name) = 0;
    // Opens the port; on success currentLink() is the new, connected link.
    virtual void open(const QString &name, std::function<void(bool)> done) = 0;
    virtual std::shared_ptr<DeviceLink> currentLink() const = 0;
};
