/*
 * Serves a search session's result keys as a flat table whose cells are made from the session on
 * each request. Every change of the key set is wrapped in a model reset, so views drop their rows
 * and read them again. Sorting instead keeps persistent indexes, and with them the selection, on
 * the same records by following each index's key.
 */
#include "mapdb/gui/ResultsModel.h"

#include "platform/gui/QtText.h"

#include <unordered_map>
#include <utility>

ResultsModel::ResultsModel(const MapDatabase& database, QObject* parent)
    : QAbstractTableModel(parent)
    , m_session(database)
{
}

int ResultsModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent has no rows or columns.
    return parent.isValid() ? 0 : static_cast<int>(m_session.rowCount());
}

int ResultsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : mapdb::RESULT_COLUMN_COUNT;
}

std::string ResultsModel::cellText(int row, int column) const
{
    return m_session.cellText(static_cast<std::uint32_t>(row), column);
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const
{
    // Indexes from another model or with a parent get an empty value.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole)
        return codec::toQString(cellText(index.row(), index.column()));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= mapdb::RESULT_COLUMN_COUNT)
        return {};
    const auto columns = mapdb::resultColumns();
    if (role == Qt::DisplayRole) {
        const std::string_view heading = columns[static_cast<std::size_t>(section)].heading;
        return QString::fromUtf8(heading.data(), static_cast<qsizetype>(heading.size()));
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

void ResultsModel::clear() { setKeys({}); }

void ResultsModel::setKeys(std::vector<std::uint32_t> keys)
{
    beginResetModel();
    m_session.setKeys(std::move(keys));
    endResetModel();
}

mapdb::SearchReply ResultsModel::finishSearch(
    const mapdb::SearchOutcome& outcome, std::vector<std::uint32_t> hits, long long elapsedMs)
{
    beginResetModel();
    // The reset brackets the session's change so that no view reads rows while the key list is
    // being replaced.
    mapdb::SearchReply reply = m_session.finish(outcome, std::move(hits), elapsedMs);
    endResetModel();
    return reply;
}

void ResultsModel::refresh()
{
    // With no rows this skips the signal, since index(-1, -1) would be invalid.
    if (m_session.rowCount() != 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int ResultsModel::sortByColumn(int column)
{
    // An out-of-range column sorts nothing, emits no layout signals and returns 0.
    if (column < 0 || column >= mapdb::RESULT_COLUMN_COUNT)
        return 0;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Keys are unique within a search, so each persistent index finds its row by its key.
    const QModelIndexList before = persistentIndexList();
    std::vector<std::uint32_t> beforeKeys;
    beforeKeys.reserve(static_cast<std::size_t>(before.size()));
    std::unordered_map<std::uint32_t, int> newRow;
    newRow.reserve(static_cast<std::size_t>(before.size()));
    // Several persistent indexes in one row, such as a selection across all 26 columns, share one
    // key entry; emplace ignores the repeats.
    for (const QModelIndex& i : before) {
        beforeKeys.push_back(keyAt(i.row()));
        newRow.emplace(beforeKeys.back(), -1);
    }
    const int direction = m_session.sort(column);
    if (!newRow.empty()) {
        const auto keys = m_session.keys();
        for (std::size_t row = 0; row < keys.size(); ++row) {
            const auto it = newRow.find(keys[row]);
            if (it != newRow.end())
                it->second = static_cast<int>(row);
        }
    }
    QModelIndexList after;
    after.reserve(before.size());
    // Each index keeps its column and takes the new row of its key. For example, with keys 7, 3, 9
    // and an index on row 0 (key 7), an ascending sort gives 3, 7, 9, and the index moves to row
    // 1.
    for (qsizetype n = 0; n < before.size(); ++n)
        after.append(index(newRow.at(beforeKeys[static_cast<std::size_t>(n)]), before[n].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return direction;
}
