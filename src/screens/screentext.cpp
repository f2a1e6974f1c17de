#include "screentext.h"

#include "screens/screencolours.h"

#include <QStringList>
#include <cmath>

QString realText(std::optional<double> value, int decimals)
{
    if (!value || !std::isfinite(*value))
        return QStringLiteral("-");
    return QString::number(*value, 'f', decimals);
}

QString durationText(qint64 seconds)
{
    const qint64 d = qMax<qint64>(0, seconds);
    const qint64 days = d / 86400;
    const qint64 totalHours = d / 3600;
    const qint64 totalMinutes = d / 60;

    const QString dayPart = days < 1 ? QString() : QString::number(days) + QStringLiteral("d, ");
    const QString hourPart =
        totalHours == 0 ? QString() : QString::number(totalHours - 24 * days) + QLatin1Char('h');
    QString minutePart;
    if (totalMinutes != 0) {
        const qint64 minutes = totalMinutes - 60 * totalHours;
        minutePart = QStringLiteral("%1m").arg(minutes, hourPart.isEmpty() ? 1 : 2, 10, QLatin1Char('0'));
    }
    const qint64 secs = d - 60 * totalMinutes;
    const QString secondPart =
        QStringLiteral("%1s").arg(secs, minutePart.isEmpty() ? 1 : 2, 10, QLatin1Char('0'));
    return dayPart + hourPart + QLatin1Char(' ') + minutePart + QLatin1Char(' ') + secondPart;
}

QString identityWordsText(std::span<const std::optional<int>> words)
{
    QStringList parts;
    for (const auto &word : words) {
        if (!word)
            return QStringLiteral("-");
        if (parts.size() < 5)
            parts.append(QStringLiteral("%1").arg(*word, 2, 16, QLatin1Char('0')).toUpper());
    }
    return parts.join(QLatin1Char('-'));
}

InfoRow InfoRow::fromReal(const QString &label, std::optional<double> value, int decimals,
                          std::optional<QString> unit)
{
    return InfoRow{label, realText(value, decimals), std::move(unit)};
}

InfoRow InfoRow::fromText(const QString &label, const std::optional<QString> &value,
                          std::optional<QString> unit)
{
    return InfoRow{label, value.value_or(QStringLiteral("-")), std::move(unit)};
}

QVariantMap InfoRow::toVariant() const
{
    return {{QStringLiteral("label"), label},
            {QStringLiteral("value"), value},
            {QStringLiteral("unit"), unit.value_or(QString())}};
}

namespace {

QColor agcStateColour(TwGainCtrlAgcStateEnum state)
{
    using S = TwGainCtrlAgcStateEnum;
    switch (state) {
    case S::signalMissing:
    case S::upperGainLimitReached:
    case S::lowerGainLimitReached:
    case S::beaconRssiTooLow:
    case S::beaconRssiUnknown:
        return ScreenColour::red;
    case S::scanForBeacon:
    case S::filterNotReady:
        return ScreenColour::orange;
    case S::upstreamTopologyChange:
    case S::tuning:
    case S::locked:
    case S::lockedAndSaved:
        return ScreenColour::green;
    case S::unknown:
        break;
    }
    return ScreenColour::grey;
}

} // namespace

StatusChip gainControlChip(TwGainCtrlAgcStateEnum state, TwGainCtrlAlgorithmEnum algorithm,
                           TwGainCtrlSwPosEnum switchPosition)
{
    using A = TwGainCtrlAlgorithmEnum;
    const bool missing = state == TwGainCtrlAgcStateEnum::signalMissing;
    switch (algorithm) {
    case A::auto_:
        if (missing)
            return {QStringLiteral("PXC NOT FOUND"), ScreenColour::red};
        return {enumText(state).toUpper(), agcStateColour(state)};
    case A::pilot:
        if (missing) {
            return {switchPosition == TwGainCtrlSwPosEnum::auto_ ? QStringLiteral("PXC & PILOT NOT FOUND")
                                                                 : QStringLiteral("PILOT NOT FOUND"),
                    ScreenColour::red};
        }
        return {enumText(state).toUpper(), agcStateColour(state)};
    case A::manual:
        return {QStringLiteral("MANUAL"), ScreenColour::grey};
    case A::unknown:
    case A::shutdown:
        break;
    }
    return {QStringLiteral("-"), ScreenColour::grey};
}
