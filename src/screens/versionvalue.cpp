/*
 * Packs the three numbers of a version text into one integer, so that versions compare
 * numerically: "v2.10.0-rc1" gives 2010000, above 2003004 for "2.3.4".
 */
#include "versionvalue.h"

#include <QRegularExpression>

std::optional<qint64> versionValue(const QString &text)
{
    // The second separator may be any character. The trailing .* takes the rest of the line, so a
    // further match can only come from a later line.
    static const QRegularExpression pattern(QStringLiteral("([0-9]*)\\.([0-9]*).([0-9]*).*"));
    QRegularExpressionMatch last;
    auto matches = pattern.globalMatch(text);
    while (matches.hasNext())
        last = matches.next();
    if (!last.hasMatch())
        return std::nullopt;

    qint64 value = 0;
    for (int group = 1; group <= 3; ++group) {
        bool ok = false;
        const qint64 number = last.captured(group).toLongLong(&ok);
        if (!ok)
            return std::nullopt; // empty group or too many digits
        const qint64 weight = group == 1 ? 1000000 : group == 2 ? 1000 : 1;
        qint64 weighted = 0;
        if (__builtin_mul_overflow(number, weight, &weighted) || __builtin_add_overflow(value, weighted, &value))
            return std::nullopt;
    }
    return value;
}

bool versionAtLeast(const QString &version, const QString &reference)
{
    const auto a = versionValue(version);
    const auto b = versionValue(reference);
    // An unreadable text on either side gives false.
    return a && b && *a >= *b;
}
