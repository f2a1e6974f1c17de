/*
 * Formats bytes as decimal numbers in square brackets, so an empty list gives "[]".
 */
#include "bytes.h"

#include <QStringList>

QString byteListText(const Bytes &bytes)
{
    QStringList parts;
    parts.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::uint8_t b : bytes)
        parts << QString::number(b);
    return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
}
