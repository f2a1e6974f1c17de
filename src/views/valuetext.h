#pragma once

// The texts of single readings, each with what stands for a reading that is absent (its block
// not read yet): the screens and the report write "-", the value recorder leaves its field empty.

#include <QString>
#include <optional>
#include <span>

// What a person reads for an absent reading.
inline QString absentDash()
{
    return QStringLiteral("-");
}

// Exactly `decimals` decimals; `absent` for an absent number or one that is not a number.
QString realText(std::optional<double> value, int decimals, const QString &absent = absentDash());

// A whole number; `absent` when absent.
QString wholeText(std::optional<qint64> value, const QString &absent = absentDash());

// The numbers joined by `separator`, as decimals or as two upper-case hexadecimal digits each
// ("192.168.10.21", "00:1A:2B:3C:4D:5E"); `absent` when any of them is absent.
QString joinedText(std::span<const std::optional<int>> numbers, QChar separator, bool hex,
                   const QString &absent = absentDash());

// A text followed by its unit after a space ("12.35 V"), or the text alone when it is the
// absent text or there is no unit.
QString withUnit(const QString &text, const QString &unit, const QString &absent = absentDash());
