#pragma once

// The cards of the BLE tags screen as a list model, so the view keeps its delegates: a tag that
// dwells changes its row in place, an arrival inserts one row, a departure removes one.

#include "screens/bletagcards.h"

#include <QAbstractListModel>
#include <vector>
#include <QtQmlIntegration>

class BleTagListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the BLE tags presenter")
public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        BadgeImageRole,
        BadgeTintedRole,
        BadgeIconRole,
        BadgeDescriptionRole,
        LinesRole, // [[{label, value}]]
        RssiRole,
        HasDistanceRole,
        DistanceRole,
        MacRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Brings the rows to the tag list with the smallest change that gets there.
    void setTags(const std::vector<BleTagReport> &tags);
    const BleTagCardView &card(int row) const { return m_rows[std::size_t(row)].card; }

private:
    struct Row
    {
        BleTagReport identity; // type and MAC
        BleTagCardView card;
    };

    std::vector<Row> m_rows;
};
