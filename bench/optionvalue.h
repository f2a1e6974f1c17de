#pragma once

#include <QString>
#include <QStringList>

// The word after NAME among a benchmark's arguments (`--seconds 30`), else the fallback.
inline QString optionValue(const QStringList &args, const char *name, const QString &fallback)
{
    const qsizetype at = args.indexOf(QString::fromLatin1(name));
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}
