/*
 * Turns device values into what the screens show: number and identity texts, label rows for QML
 * and the gain control chip. A missing value is shown as "-", so callers can pass optionals on
 * unchecked.
 */
#include "screentext.h"

#include "screens/screencolours.h"

#include <QStringList>
#include <cmath>

QString realText(std::optional<double> value, int decimals)
{
    // NaN and infinity count as missing too.
    if (!value || !std::isfinite(*value))
        return QStringLiteral("-");
    return QString::number(*value, 'f', decimals);
}

// Joins at most five words as upper-case hex of at least two digits: 1, 171, 16 gives "01-AB-10".
// The loop still runs past the fifth word, because a missing one anywhere turns the whole text
// into "-". No words at all give an empty text.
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

// An absent unit becomes an empty string, so QML finds a string under each key.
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
        // Leaves the switch for the grey below, as does a value outside the enum.
        break;
    }
    return ScreenColour::grey;
}

} // namespace

// The algorithm is decided first, as it settles whether the state matters at all. With a missing
// signal the text names what was not found; otherwise the state's own text and colour are used.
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
            // Under the pilot algorithm the switch position picks the wording: auto_ names both
            // PXC and pilot, another position the pilot alone.
            return {switchPosition == TwGainCtrlSwPosEnum::auto_ ? QStringLiteral("PXC & PILOT NOT FOUND")
                                                                 : QStringLiteral("PILOT NOT FOUND"),
                    ScreenColour::red};
        }
        return {enumText(state).toUpper(), agcStateColour(state)};
    // The state is ignored here, so even signalMissing shows a grey "MANUAL" and no red chip.
    case A::manual:
        return {QStringLiteral("MANUAL"), ScreenColour::grey};
    case A::unknown:
    case A::shutdown:
        break;
    }
    return {QStringLiteral("-"), ScreenColour::grey};
}
