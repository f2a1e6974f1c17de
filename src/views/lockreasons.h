#pragma once

// Why a setting row cannot be edited, shown small beside its lock.

#include <QString>

namespace LockReason {
// The demo has no unit to write to.
inline QString demoUnit()
{
    return QStringLiteral("read-only on a demo unit");
}
// A change that restarts the unit has been sent; the connection ends shortly.
inline QString restarting()
{
    return QStringLiteral("unit restarting");
}
// Another change of the screen is being written.
inline QString applying()
{
    return QStringLiteral("applying changes");
}
} // namespace LockReason
