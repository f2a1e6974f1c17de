/*
 * Formats the fields of a traffic entry and joins them into one aligned log line, optionally
 * followed by the raw bytes in hex.
 */
#include "trafficentry.h"

// Milliseconds become seconds with three decimals: 1234 gives "1.234".
QString trafficTimeText(qint64 ms)
{
    return QString::number(double(ms) / 1000.0, 'f', 3);
}

QString trafficDirectionText(const TrafficEntry &entry)
{
    if (!entry.direction)
        return {};
    return *entry.direction == TrafficDirection::in ? QStringLiteral("in") : QStringLiteral("out");
}

QString trafficSequenceText(const TrafficEntry &entry)
{
    return entry.sequence ? QStringLiteral("#%1").arg(*entry.sequence) : QString();
}

// The space goes before each byte but the first, so nothing trails.
QString trafficHexText(const Bytes &bytes)
{
    QString text;
    text.reserve(int(bytes.size()) * 3);
    for (std::uint8_t b : bytes) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

// Absent fields are padded like present ones, which keeps the columns aligned. Text longer than
// its column is not cut but pushes the rest right.
QString trafficLine(const TrafficEntry &entry, bool withRaw)
{
    QString line = trafficTimeText(entry.timeMs).rightJustified(10) + QStringLiteral("  ")
                   + trafficDirectionText(entry).leftJustified(3) + QStringLiteral("  ")
                   + trafficSequenceText(entry).leftJustified(4) + QStringLiteral("  ")
                   + entry.channelText.leftJustified(14) + QStringLiteral("  ") + entry.message;
    if (withRaw)
        line += QStringLiteral("\n            ") + trafficHexText(entry.raw);
    return line;
}
