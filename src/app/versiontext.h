#pragma once

#include <QCoreApplication>
#include <QString>

// "Version " and the application's version, built each time it is shown.
inline QString versionText()
{
    return QStringLiteral("Version ") + QCoreApplication::applicationVersion();
}
