/*
 * Each connect builds a fresh link, marks it connected and keeps it for lastLink.
 */
#include "democonnector.h"

#include "link/devicelink.h"

bool DemoConnector::connect(const QString &modelName)
{
    m_lastLink = std::make_shared<DeviceLink>(TwConnectCommsChannels::demo, modelName, [] { return true; });
    m_lastLink->setConnected(true);
    return true;
}
