/*
 * Builds the label, value and unit rows of the info tables, along with two identity values that
 * need rules of their own. Rows come either from a value the caller holds or, through valueRow,
 * from the table of device values; infoRowsToVariant then converts them for QML in the same order.
 */
#include "screentext.h"

#include "views/devicevalues.h"

#include <QStringList>
#include <cmath>

QString identityWordsText(std::span<const std::optional<int>> words)
{
    QStringList parts;
    for (const auto &word : words) {
        if (!word)
            return QStringLiteral("-");
        // Words after the fifth are not written but are still checked above, so one absent word
        // anywhere turns the whole text into a dash.
        if (parts.size() < 5)
            parts.append(QStringLiteral("%1").arg(*word, 2, 16, QLatin1Char('0')).toUpper());
    }
    return parts.join(QLatin1Char('-'));
}

TwBrdRev displayedProductRevision(const DeviceIdentity &identity)
{
    // A reported revision wins; the board revision is consulted only when the product revision is
    // unknown.
    if (identity.productRevision != TwBrdRev::unknown)
        return identity.productRevision;
    switch (identity.pcbRevision) {
    case TwBrdRev::a:
    case TwBrdRev::b:
    case TwBrdRev::c:
        return TwBrdRev::proto;
    default:
        return TwBrdRev::unknown;
    }
}

InfoRow InfoRow::fromReal(const QString &label, std::optional<double> value, int decimals, std::optional<QString> unit)
{
    return InfoRow{label, realText(value, decimals), std::move(unit)};
}

InfoRow InfoRow::fromText(const QString &label, const std::optional<QString> &value, std::optional<QString> unit)
{
    return InfoRow{label, value.value_or(QStringLiteral("-")), std::move(unit)};
}

QVariantMap InfoRow::toVariant() const
{
    return {{QStringLiteral("label"), label},
            {QStringLiteral("value"), value},
            {QStringLiteral("unit"), unit.value_or(QString())}};
}

InfoRow valueRow(const QString &label, const QString &path, const DeviceState &state)
{
    const DeviceValue &value = deviceValue(path);
    // The text is requested without its unit because the row carries the unit in a field of its
    // own; otherwise it would appear twice.
    return InfoRow{label, shownText(value, state, false),
                   value.unit.isEmpty() ? std::nullopt : std::optional<QString>(value.unit)};
}

QVariantList infoRowsToVariant(const std::vector<InfoRow> &rows)
{
    QVariantList out;
    for (const auto &row : rows)
        out.append(row.toVariant());
    return out;
}
