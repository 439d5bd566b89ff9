/*
 * Builds CSV text for a list of database keys: csvHeader writes the heading line, appendCsvRows
 * adds one line of column cell texts per key, csvText joins the two, and writeCsvFile hands the
 * finished string to fileutil::saveFile. Fields are joined by commas without quoting.
 */
#include "mapdb/CsvExport.h"

#include "mapdb/MapSearch.h"
#include "platform/AtomicFile.h"

namespace mapdb {

std::string csvHeader()
{
    std::string out;
    for (int column = 0; column < RESULT_COLUMN_COUNT; ++column) {
        if (column > 0)
            out += ',';
        out += columnHeading(column);
    }
    out += "\r\n";
    return out;
}

void appendCsvRows(std::string& out, const MapDatabase& db, std::span<const std::uint32_t> keys)
{
    for (const std::uint32_t key : keys) {
        for (int column = 0; column < RESULT_COLUMN_COUNT; ++column) {
            if (column > 0)
                out += ',';
            // cellText returns an empty string for a key that names no record, so such a key
            // becomes a line of bare commas.
            out += cellText(db, key, column);
        }
        out += "\r\n";
    }
}

std::string csvText(const MapDatabase& db, std::span<const std::uint32_t> keys)
{
    std::string out = csvHeader();
    // Guesses 128 bytes per row so that most appends do not reallocate.
    out.reserve(out.size() + keys.size() * 128);
    appendCsvRows(out, db, keys);
    return out;
}

fileutil::SaveResult writeCsvFile(
    const std::filesystem::path& path, const MapDatabase& db, std::span<const std::uint32_t> keys)
{
    return fileutil::saveFile(path, csvText(db, keys));
}

}
