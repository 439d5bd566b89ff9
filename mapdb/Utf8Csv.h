#pragma once

#include "mapdb/MapSearch.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class MapDatabase;

namespace mapdb {

// The CSV of the result list (csvHeader, appendCsvRows) in UTF-8 at the cost of a table look-up
// per cell. Cell texts come from small fixed tables, so each distinct text is converted from
// Shift_JIS once, the first time it occurs, and kept; the name cell is joined from the
// converted word and level cells. Not for use by several threads at once.
class Utf8CsvWriter
{
public:
    // lineEnd ends every line: "\n", or "\r\n" for the same line ends as the Shift_JIS CSV.
    explicit Utf8CsvWriter(std::string_view lineEnd = "\n");

    // The header line, in UTF-8.
    std::string header() const;

    // The lines of keys appended to out: the text of appendCsvRows, converted to UTF-8.
    void appendRows(std::string& out, const MapDatabase& db, std::span<const std::uint32_t> keys);

private:
    struct Cell
    {
        std::uint32_t offset = 0; // in m_pool
        std::uint16_t length = 0;
        std::uint16_t known = 0;
    };

    // The converted text of a cell, converting it when its value is met for the first time.
    Cell cell(const MapDatabase& db, std::uint32_t key, int column);
    Cell convert(const MapDatabase& db, std::uint32_t key, int column, std::uint32_t value);

    std::string m_lineEnd;
    // The converted texts one after the other, followed by blanks so that a text can be copied
    // in whole blocks of COPY_BLOCK bytes.
    std::string m_pool;
    std::vector<Cell> m_cells; // the cells of every column, each column's indexed by its field value
    int m_fieldCodes[RESULT_COLUMN_COUNT] = {};
    std::uint32_t m_firstCell[RESULT_COLUMN_COUNT] = {};
    std::uint32_t m_rangeOf[RESULT_COLUMN_COUNT] = {};
};

}
