#pragma once

// Text formats and small view records shared by every workspace screen.

#include "model/devicestate.h"
#include "model/enumerations.h"

#include "views/durationtext.h"
#include "views/valuetext.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>
#include <span>
#include <vector>

class DeviceState;

// The first five words in upper-case hexadecimal joined by "-" ("01-02-AB-CD-EF"),
// or "-" when any word is absent.
QString identityWordsText(std::span<const std::optional<int>> words);

// The product revision as the Maintenance screen shows it: the one the unit reports, else
// "PROTO" for a board of revision A, B or C, else unknown.
TwBrdRev displayedProductRevision(const DeviceIdentity &identity);

// One row of an info table: a bold label, a right-aligned value and an optional unit.
struct InfoRow
{
    QString label;
    QString value;
    std::optional<QString> unit;

    static InfoRow fromReal(const QString &label, std::optional<double> value, int decimals,
                            std::optional<QString> unit = std::nullopt);
    static InfoRow fromText(const QString &label, const std::optional<QString> &value,
                            std::optional<QString> unit = std::nullopt);

    // {label, value, unit} for QML; an absent unit is the empty text.
    QVariantMap toVariant() const;
    bool operator==(const InfoRow &) const = default;
};

// The value of the record at `path` as a row under the screen's own label: its text without the
// unit, with the unit and decimals of the table of values (views/devicevalues.h).
InfoRow valueRow(const QString &label, const QString &path, const DeviceState &state);

// [{label, value, unit}] for QML.
QVariantList infoRowsToVariant(const std::vector<InfoRow> &rows);
