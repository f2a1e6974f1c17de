/*
 * Turns optional readings into display text and gives the caller's absent text whenever a value is
 * missing. withUnit recognises that text by comparison, so it has to be given the same absent
 * string as the call that made the text.
 */
#include "valuetext.h"

#include <QStringList>
#include <cmath>

QString realText(std::optional<double> value, int decimals, const QString &absent)
{
    // Infinities count as absent too, not only NaN.
    if (!value || !std::isfinite(*value))
        return absent;
    return QString::number(*value, 'f', decimals);
}

QString wholeText(std::optional<qint64> value, const QString &absent)
{
    return value ? QString::number(*value) : absent;
}

QString joinedText(std::span<const std::optional<int>> numbers, QChar separator, bool hex, const QString &absent)
{
    QStringList parts;
    for (const auto &number : numbers) {
        // One missing number makes the whole text absent, so a half-read address is not shown in
        // part.
        if (!number)
            return absent;
        parts << (hex ? QStringLiteral("%1").arg(*number, 2, 16, QLatin1Char('0')).toUpper()
                      : QString::number(*number));
    }
    return parts.join(separator);
}

QString withUnit(const QString &text, const QString &unit, const QString &absent)
{
    if (unit.isEmpty() || text == absent)
        return text;
    return text + QLatin1Char(' ') + unit;
}
