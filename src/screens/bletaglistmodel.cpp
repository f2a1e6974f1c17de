/*
 * Keeps one row per BLE tag, pairing the report that identifies the tag with the card built from
 * it, and serves the card's parts to QML by role. setTags takes a whole new list and works out the
 * row changes in three passes: it removes departed tags, then walks the list updating or
 * inserting, and finally trims any surplus. Each change to the rows is bracketed by the matching
 * begin and end calls, so views can follow it.
 */
#include "bletaglistmodel.h"

#include <QVariantMap>
#include <algorithm>

int BleTagListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent, meaning a row, has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant BleTagListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const BleTagCardView &c = m_rows[std::size_t(index.row())].card;
    switch (role) {
    case KindRole:
        return c.kind;
    case BadgeImageRole:
        return c.badgeImage;
    case BadgeTintedRole:
        return c.badgeTinted;
    case BadgeIconRole:
        return c.badgeIcon;
    case BadgeDescriptionRole:
        return c.badgeDescription;
    case LinesRole: {
        QVariantList lines;
        for (const auto &line : c.lines) {
            QVariantList fields;
            for (const BleTagField &f : line)
                fields.append(QVariantMap{{QStringLiteral("label"), f.label}, {QStringLiteral("value"), f.value}});
            // The QVariant wrapper keeps each line as a nested list; appending the bare list would
            // splice its fields into the outer one.
            lines.append(QVariant(fields));
        }
        return lines;
    }
    case RssiRole:
        return c.rssiText;
    case HasDistanceRole:
        return c.distanceText.has_value();
    case DistanceRole:
        return c.distanceText.value_or(QString());
    case MacRole:
        return c.lines.empty() || c.lines.front().empty() ? QString() : c.lines.front().front().value;
    default:
        return {};
    }
}

QHash<int, QByteArray> BleTagListModel::roleNames() const
{
    return {{KindRole, "kind"},
            {BadgeImageRole, "badgeImage"},
            {BadgeTintedRole, "badgeTinted"},
            {BadgeIconRole, "badgeIcon"},
            {BadgeDescriptionRole, "badgeDescription"},
            {LinesRole, "lines"},
            {RssiRole, "rssiText"},
            {HasDistanceRole, "hasDistance"},
            {DistanceRole, "distanceText"},
            {MacRole, "macText"}};
}

void BleTagListModel::setTags(const std::vector<BleTagReport> &tags)
{
    auto listed = [&tags](const BleTagReport &identity) {
        return std::any_of(tags.begin(), tags.end(), [&](const BleTagReport &t) { return t.sameTagAs(identity); });
    };
    auto rowAfter = [this](std::size_t from, const BleTagReport &tag) {
        return std::any_of(m_rows.begin() + std::ptrdiff_t(from), m_rows.end(),
                           [&](const Row &row) { return row.identity.sameTagAs(tag); });
    };

    // Departures: rows whose tag is gone.
    for (int row = int(m_rows.size()) - 1; row >= 0; --row) {
        // Going from the last row to the first means an erase does not shift rows still to be
        // checked.
        if (!listed(m_rows[std::size_t(row)].identity)) {
            beginRemoveRows({}, row, row);
            m_rows.erase(m_rows.begin() + row);
            endRemoveRows();
        }
    }

    // The rest keeps its order; arrivals slot in where the list has them.
    for (std::size_t i = 0; i < tags.size(); ++i) {
        BleTagCardView card = bleTagCard(tags[i]);
        // On reaching i, rows 0 to i-1 already match the tags. With rows A, B, C and tags A, C, D,
        // B has been removed above, A and C match in place, and D is inserted at row 2.
        if (i < m_rows.size() && m_rows[i].identity.sameTagAs(tags[i])) {
            // An unchanged card emits nothing, so its delegate is not refreshed for no reason.
            if (!(m_rows[i].card == card)) {
                m_rows[i] = {tags[i], std::move(card)};
                emit dataChanged(index(int(i)), index(int(i)));
            }
        } else if (i < m_rows.size() && rowAfter(i, tags[i])) {
            // The order itself changed (the tag client never does that): start afresh.
            beginResetModel();
            m_rows.clear();
            for (const BleTagReport &tag : tags)
                m_rows.push_back({tag, bleTagCard(tag)});
            endResetModel();
            // The reset has already rebuilt every row from the full list, so there is nothing left
            // to walk or trim.
            return;
        } else {
            // Position i is at most the row count, since each earlier pass left a row at its own
            // index.
            beginInsertRows({}, int(i), int(i));
            m_rows.insert(m_rows.begin() + std::ptrdiff_t(i), Row{tags[i], std::move(card)});
            endInsertRows();
        }
    }
    // Rows left over (a tag listed twice): nothing shows them any more.
    if (m_rows.size() > tags.size()) {
        // Going from tags A, A to a single A removes no departures, as both rows are still listed;
        // row 1 is dropped here. The last index is inclusive.
        beginRemoveRows({}, int(tags.size()), int(m_rows.size()) - 1);
        m_rows.resize(tags.size());
        endRemoveRows();
    }
}
