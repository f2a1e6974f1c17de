/*
 * Presents a list of entry ids as rows and looks each entry up in the ring only when a role is
 * read. Rows enter at the back and leave at the front, so the ids must stay ascending: eviction,
 * the binary search in rowOf and the selection's order rest on that. Selection and anchor are held
 * as ids, not row numbers, and so survive the shift when old rows go.
 */
#include "trafficlistmodel.h"

#include "screens/trafficcolours.h"

#include <algorithm>

TrafficListModel::TrafficListModel(const TrafficRing &ring, QObject *parent) : QAbstractListModel(parent), m_ring(ring)
{
}

int TrafficListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

const TrafficEntry *TrafficListModel::entryAt(int row) const
{
    if (row < 0 || row >= int(m_ids.size()))
        return nullptr;
    // Null also when the ring finds no entry for the id; data then answers with an empty value.
    return m_ring.find(m_ids[std::size_t(row)]);
}

QVariant TrafficListModel::data(const QModelIndex &index, int role) const
{
    const TrafficEntry *entry = entryAt(index.row());
    if (!entry)
        return {};
    switch (role) {
    case TimeRole:
        return trafficTimeText(entry->timeMs);
    case DirectionRole:
        return trafficDirectionText(*entry);
    case SequenceRole:
        return trafficSequenceText(*entry);
    case ChannelRole:
        return entry->channelText;
    case MessageRole:
        return entry->message;
    case RawRole:
        return trafficHexText(entry->raw);
    case ColourRole:
        return trafficMarkColour(entry->mark);
    case SelectedRole:
        return m_selected.count(entry->id) > 0;
    default:
        return {};
    }
}

QHash<int, QByteArray> TrafficListModel::roleNames() const
{
    return {{TimeRole, "timeText"},       {DirectionRole, "directionText"}, {SequenceRole, "sequenceText"},
            {ChannelRole, "channelText"}, {MessageRole, "message"},         {RawRole, "rawText"},
            {ColourRole, "markColour"},   {SelectedRole, "selected"}};
}

void TrafficListModel::update(const std::vector<quint64> &newIds)
{
    // With ids 5, 6, 9 and a ring that now starts at 7, stale is 2 and rows 0 to 1 go. If no id is
    // recent enough, every row goes.
    const quint64 first = m_ring.firstId();
    const auto stale = std::size_t(std::find_if(m_ids.begin(), m_ids.end(), [first](quint64 id) { return id >= first; })
                                   - m_ids.begin());
    if (stale > 0) {
        beginRemoveRows({}, 0, int(stale) - 1);
        m_ids.erase(m_ids.begin(), m_ids.begin() + std::ptrdiff_t(stale));
        endRemoveRows();
        // Evicted ids leave the selection too, otherwise hasSelection would stay true with nothing
        // left to copy.
        m_selected.erase(m_selected.begin(), m_selected.lower_bound(first));
    }
    if (newIds.empty())
        return;
    // The range given to beginInsertRows is inclusive, hence the -1; an empty batch has to return
    // before this.
    beginInsertRows({}, int(m_ids.size()), int(m_ids.size() + newIds.size()) - 1);
    m_ids.insert(m_ids.end(), newIds.begin(), newIds.end());
    endInsertRows();
}

void TrafficListModel::reset(const std::vector<quint64> &ids)
{
    beginResetModel();
    m_ids.assign(ids.begin(), ids.end());
    m_selected.clear();
    m_anchor.reset();
    endResetModel();
}

int TrafficListModel::rowOf(quint64 id) const
{
    const auto it = std::lower_bound(m_ids.begin(), m_ids.end(), id);
    return it != m_ids.end() && *it == id ? int(it - m_ids.begin()) : -1;
}

void TrafficListModel::select(int row, bool extend)
{
    if (row < 0 || row >= int(m_ids.size()))
        return;
    // The anchor's entry may have left the list since the click; the row is then -1 and a
    // shift-click acts as a plain click.
    const int anchorRow = m_anchor ? rowOf(*m_anchor) : -1;
    m_selected.clear();
    // Extending leaves the anchor in place, so successive shift-clicks all pivot on the same row,
    // upwards or downwards.
    if (extend && anchorRow >= 0) {
        for (int r = std::min(anchorRow, row); r <= std::max(anchorRow, row); ++r)
            m_selected.insert(m_ids[std::size_t(r)]);
    } else {
        m_anchor = m_ids[std::size_t(row)];
        m_selected.insert(*m_anchor);
    }
    selectionChanged();
}

void TrafficListModel::selectAll()
{
    m_selected = std::set<quint64>(m_ids.begin(), m_ids.end());
    selectionChanged();
}

void TrafficListModel::clearSelection()
{
    m_selected.clear();
    m_anchor.reset();
    selectionChanged();
}

void TrafficListModel::selectionChanged()
{
    // index(0) needs at least one row. Only SelectedRole is named, so views need not read the
    // texts again.
    if (!m_ids.empty())
        emit dataChanged(index(0), index(int(m_ids.size()) - 1), {SelectedRole});
}

std::vector<const TrafficEntry *> TrafficListModel::selectedEntries() const
{
    std::vector<const TrafficEntry *> entries;
    for (quint64 id : m_selected) {
        if (const TrafficEntry *entry = m_ring.find(id))
            entries.push_back(entry);
    }
    return entries;
}
