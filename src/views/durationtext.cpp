/*
 * Splits a count of seconds into days, hours, minutes and seconds by taking the whole total of
 * each unit and subtracting what the larger units already cover.
 */
#include "durationtext.h"

#include "views/valuetext.h"

QString durationText(qint64 seconds)
{
    // A negative count is written as zero seconds.
    const qint64 d = qMax<qint64>(0, seconds);
    const qint64 days = d / 86400;
    const qint64 totalHours = d / 3600;
    const qint64 totalMinutes = d / 60;

    const QString dayPart = days < 1 ? QString() : QString::number(days) + QStringLiteral("d, ");
    // Tests the total, not the remainder, so 86400 s keeps its zero hour: "1d, 0h 00m 00s".
    const QString hourPart = totalHours == 0 ? QString() : QString::number(totalHours - 24 * days) + QLatin1Char('h');
    QString minutePart;
    if (totalMinutes != 0) {
        const qint64 minutes = totalMinutes - 60 * totalHours;
        minutePart = QStringLiteral("%1m").arg(minutes, hourPart.isEmpty() ? 1 : 2, 10, QLatin1Char('0'));
    }
    const qint64 secs = d - 60 * totalMinutes;
    const QString secondPart = QStringLiteral("%1s").arg(secs, minutePart.isEmpty() ? 1 : 2, 10, QLatin1Char('0'));
    return dayPart + hourPart + QLatin1Char(' ') + minutePart + QLatin1Char(' ') + secondPart;
}

QString uptimeText(const std::optional<qint64> &seconds)
{
    return seconds ? durationText(*seconds) : absentDash();
}
