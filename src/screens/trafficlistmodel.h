#pragma once

// The rows of the traffic view: the numbers of the ring's entries that pass the channel filter,
// in order. Texts and colours are read from the ring when the view asks, so a row costs a
// number until it scrolls into sight.

#include "traffic/trafficring.h"

#include <QAbstractListModel>
#include <deque>
#include <set>
#include <QtQmlIntegration>

class TrafficListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the traffic presenter")
public:
    enum Role {
        TimeRole = Qt::UserRole + 1,
        DirectionRole,
        SequenceRole,
        ChannelRole,
        MessageRole,
        RawRole,
        ColourRole, // "" for an ordinary row
        SelectedRole,
    };

    TrafficListModel(const TrafficRing &ring, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Drops the rows the ring no longer keeps, then appends the given entries.
    void update(const std::vector<quint64> &newIds);
    void reset(const std::vector<quint64> &ids);
    quint64 idAt(int row) const { return m_ids[std::size_t(row)]; }
    const TrafficEntry *entryAt(int row) const;

    // Selection by rows: a click selects one row, a shift-click the range from the last click.
    void select(int row, bool extend);
    void selectAll();
    void clearSelection();
    bool hasSelection() const { return !m_selected.empty(); }
    // The selected rows' entries, oldest first.
    std::vector<const TrafficEntry *> selectedEntries() const;

private:
    void selectionChanged();
    int rowOf(quint64 id) const;

    const TrafficRing &m_ring;
    std::deque<quint64> m_ids;
    std::set<quint64> m_selected;
    std::optional<quint64> m_anchor;
};
