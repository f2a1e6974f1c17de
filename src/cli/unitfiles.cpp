/*
 * Builds a per-unit file name from a pattern: each value is cleaned before it goes in, while the
 * pattern's own text, folders included, is copied unchanged.
 */
#include "unitfiles.h"

#include <algorithm>
#include <array>

namespace {

const std::array<QLatin1String, 3> kKeys = {QLatin1String("{serial}"), QLatin1String("{port}"),
                                            QLatin1String("{name}")};

QString safePart(const QString &value)
{
    // The result is never empty: "a/b:c" becomes "a_b_c", ".x" becomes "_.x", and an empty value
    // becomes "_".
    QString out;
    for (const QChar c : value) {
        const bool kept = c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')
                          || c == QLatin1Char('.') || c == QLatin1Char('+') || c == QLatin1Char(' ');
        out += kept ? c : QLatin1Char('_');
    }
    // Empty, or dots first: could complete "." or ".." with the pattern's own dots.
    if (out.isEmpty() || out.startsWith(QLatin1Char('.')))
        out.prepend(QLatin1Char('_'));
    return out;
}

QString lastName(const QString &port)
{
    // lastIndexOf() gives -1 for a missing separator, so "COM3" is returned whole by mid(0); in
    // "/dev/ttyUSB0" the cut is at 4 and "ttyUSB0" remains.
    const qsizetype cut = std::max(port.lastIndexOf(QLatin1Char('/')), port.lastIndexOf(QLatin1Char('\\')));
    return port.mid(cut + 1);
}

} // namespace

bool namesAUnitValue(const QString &pattern)
{
    for (const QLatin1String key : kKeys) {
        if (pattern.contains(key))
            return true;
    }
    return false;
}

QString fillFilePattern(const QString &pattern, const UnitNames &names)
{
    // Same order as kKeys: the loop below uses one index for both.
    const std::array<QString, 3> values = {safePart(names.serial), safePart(lastName(names.port)),
                                           safePart(names.name)};
    // One pass, so a value that itself reads "{port}" stays as it is.
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        bool filled = false;
        for (std::size_t k = 0; k < kKeys.size() && !filled; ++k) {
            if (QStringView(pattern).mid(i).startsWith(kKeys[k])) {
                out += values[k];
                i += kKeys[k].size();
                filled = true;
            }
        }
        // Text that matches no key, such as "{other}", goes through one character at a time.
        if (!filled)
            out += pattern[i++];
    }
    return out;
}
