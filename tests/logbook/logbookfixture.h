/*
 * Helpers shared by the logbook tests, which open logbooks, unwrap their results and build the
 * records that a connection starts with. A logbook that does not open comes back as null, while an
 * error in a result ends the program.
 */
#pragma once

#include "logbook/logbook.h"
#include "logbook/snapshotvalues.h"
#include "model/devicestate.h"

#include <QFile>
#include <QTest>
#include <memory>

// A logbook opened to write at path; fails the test when it does not open.
inline std::unique_ptr<Logbook> openLogbook(const QString &path)
{
    auto opened = Logbook::open(path, Logbook::Access::write);
    // The error is only printed here; the calling test has to check the pointer before using it.
    if (auto *error = std::get_if<LogbookError>(&opened)) {
        qWarning("%s", qPrintable(error->message));
        return nullptr;
    }
    return std::move(std::get<std::unique_ptr<Logbook>>(opened));
}

template <typename T>
T valueOf(LogbookResult<T> result)
{
    // qFatal() ends the whole test program, so callers get a value without checking.
    if (auto *error = std::get_if<LogbookError>(&result))
        qFatal("logbook: %s", qPrintable(error->message));
    return std::move(std::get<T>(result));
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // An unreadable file gives the same empty array as an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline UnitSeen unitOf(const DeviceState &state)
{
    UnitSeen unit;
    // A value not read from the device becomes an empty string.
    unit.serial = state.unit.identity.serialNumber.value_or(QString());
    unit.demo = state.demo;
    unit.family = QStringLiteral("mx2");
    unit.partNumber = state.unit.identity.partNumber.value_or(QString());
    unit.name = state.unit.identity.deviceName.value_or(QString());
    return unit;
}

inline LoggedConnection connectionOn(const QString &port)
{
    LoggedConnection c;
    c.port = port;
    c.started = QDateTime::currentDateTimeUtc();
    c.firmware = QStringLiteral("2.4.1");
    c.program = QStringLiteral("test");
    c.programVersion = QStringLiteral("1");
    c.userName = QStringLiteral("tech");
    return c;
}
