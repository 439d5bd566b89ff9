#include "mapdb/CsvExport.h"

#include "mapdb/MapSearch.h"
#include "platform/AtomicFile.h"

namespace mapdb {

std::string csvText(const MapDatabase& db, std::span<const std::uint32_t> keys)
{
    std::string out;
    out.reserve(160 + keys.size() * 128);
    for (int column = 0; column < RESULT_COLUMN_COUNT; ++column) {
        if (column > 0)
            out += ',';
        out += columnHeading(column);
    }
    out += "\r\n";
    for (const std::uint32_t key : keys) {
        for (int column = 0; column < RESULT_COLUMN_COUNT; ++column) {
            if (column > 0)
                out += ',';
            out += cellText(db, key, column);
        }
        out += "\r\n";
    }
    return out;
}

bool writeCsvFile(const std::filesystem::path& path, const MapDatabase& db, std::span<const std::uint32_t> keys)
{
    return fileutil::writeFileAtomically(path, csvText(db, keys));
}

}
