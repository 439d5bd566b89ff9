#pragma once

#include "mapdb/MapSearch.h"
#include "mapdb/SearchSession.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <vector>

class MapDatabase;

// The results list: the search session's result keys, shown in the 26 columns of the list.
// The session keeps the keys, their order and the sort directions; every cell text is made
// when the view asks for it.
class ResultsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ResultsModel(const MapDatabase& database, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    std::vector<std::uint32_t> keys() const { return { m_session.keys().begin(), m_session.keys().end() }; }
    std::uint32_t keyAt(int row) const { return m_session.keyAt(static_cast<std::uint32_t>(row)); }
    const mapdb::SearchSession& session() const { return m_session; }
    // The CP932 text of a cell, as the CSV writes it.
    std::string cellText(int row, int column) const;

    void clear();
    void setKeys(std::vector<std::uint32_t> keys);
    // A scan has ended: its hits become the rows (in scan order); the reply holds the report
    // box's summary.
    mapdb::SearchReply finishSearch(
        const mapdb::SearchOutcome& outcome, std::vector<std::uint32_t> hits, long long elapsedMs);
    // The records behind the keys changed (a rebuild): redraw every cell.
    void refresh();

    // A click on a column heading: alternately ascending (first click) and descending,
    // stable, so earlier clicks order the rows that tie. Selections and other persistent
    // indexes follow their rows. Returns the direction used (SortState::ASCENDING or
    // DESCENDING).
    int sortByColumn(int column);
    int direction(int column) const { return m_session.direction(column); }

private:
    mapdb::SearchSession m_session;
};
