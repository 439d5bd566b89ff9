#pragma once

#include "mapdb/MapSearch.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <vector>

class MapDatabase;

// The results list: the result keys of the last search, shown in the 26 columns of the
// list. Only the keys are stored; every cell text is made when the view asks for it.
class ResultsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ResultsModel(const MapDatabase& database, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const std::vector<std::uint32_t>& keys() const { return m_keys; }
    std::uint32_t keyAt(int row) const { return m_keys[static_cast<std::size_t>(row)]; }
    // The CP932 text of a cell, as the CSV writes it.
    std::string cellText(int row, int column) const;

    void clear();
    void setKeys(std::vector<std::uint32_t> keys);
    // The records behind the keys changed (a rebuild): redraw every cell.
    void refresh();

    // A click on a column heading: alternately ascending (first click) and descending,
    // stable, so earlier clicks order the rows that tie. Selections and other persistent
    // indexes follow their rows. Returns the direction used (SortState::ASCENDING or
    // DESCENDING).
    int sortByColumn(int column);
    int direction(int column) const { return m_sortState.direction[static_cast<std::size_t>(column)]; }

private:
    const MapDatabase& m_database;
    std::vector<std::uint32_t> m_keys;
    mapdb::SortState m_sortState;
};
