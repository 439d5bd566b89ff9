#pragma once

#include "platform/AtomicFile.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

class MapDatabase;

namespace mapdb {

// The menu command of the CSV export and its save dialog (UTF-8).
inline constexpr const char* CSV_MENU_TEXT = "選択範囲をCSVで保存";
inline constexpr const char* CSV_DIALOG_TITLE = "選択範囲をCsv形式で保存";
inline constexpr const char* CSV_FILTER_CSV = "Csv Files(*.csv)"; // pattern "*.csv"
inline constexpr const char* CSV_FILTER_ALL = "All files {*.*}"; // pattern "*.*"
inline constexpr const char* CSV_INITIAL_NAME = "data.csv";
inline constexpr const char* CSV_DEFAULT_EXTENSION = "csv";

// CP932 text of the CSV: the header line of the 26 column headings, then one line per key
// in the given order with the 26 cell texts of the list; fields joined by ",", unquoted,
// lines ended by CR LF.
std::string csvText(const MapDatabase& db, std::span<const std::uint32_t> keys);

// The header line alone, and the lines of keys appended to out: csvText in pieces, for
// writers that stream many rows.
std::string csvHeader();
void appendCsvRows(std::string& out, const MapDatabase& db, std::span<const std::uint32_t> keys);

// Writes csvText to path atomically (temporary file renamed over it; an existing file is
// replaced; see fileutil::saveFile). A failure wrote nothing and carries the system's reason.
[[nodiscard]] fileutil::SaveResult writeCsvFile(
    const std::filesystem::path& path, const MapDatabase& db, std::span<const std::uint32_t> keys);

}
