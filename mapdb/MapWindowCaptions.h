#pragma once

#include <string>
#include <string_view>

// The words of corvane101's map window and its search (UTF-8), the same on the desktop and in
// the browser: the window's dialog and the web app's map and search views take them from here.
namespace mapdb {

// The compute command and its time table.
inline constexpr std::string_view COMPUTE_CAPTION = "計算";
inline constexpr std::string_view TIME_TABLE_CAPTION = "中断法秒数?";
inline constexpr std::string_view TIME_TABLE_GROUP = "中断法秒数"; // the web's fold around the three boxes
inline constexpr std::string_view TIME_START_CAPTION = "開始";
inline constexpr std::string_view TIME_LENGTH_CAPTION = "長さ";

// The web's map view: its tab, the report's copy button and the way to the chest timer.
inline constexpr std::string_view REPORT_VIEW_TITLE = "地図";
inline constexpr std::string_view COPY_CAPTION = "コピー";
inline constexpr std::string_view COPIED_CAPTION = "コピーしました";
inline constexpr std::string_view OPEN_IN_TIMER_CAPTION = "宝箱タイマーで開く";

// The search.
inline constexpr std::string_view SEARCH_CAPTION = "検索";
inline constexpr std::string_view SEARCH_VIEW_TITLE = "地図検索";
inline constexpr std::string_view CLEAR_CRITERIA_CAPTION = "条件を消す";
inline constexpr std::string_view CSV_ALL_ROWS_CAPTION = "全行をCSVで保存";
inline constexpr std::string_view SELECTED_ROWS_SUFFIX = "行選択"; // after the count of rows selected
inline constexpr std::string_view DATABASE_OPENING_NOTE = "データベースを開いています…";
inline constexpr std::string_view BUILD_DATABASE_CAPTION = "データベースを作成";
// Why the browser kept no copy of the database on a page served neither over https nor from
// 127.0.0.1 (the browser's storage is there only for such pages).
inline constexpr std::string_view INSECURE_PAGE_REASON = "https か 127.0.0.1 で開いたページでだけ保存できます";

// What the web's search says when the browser kept no copy of the database it built: the
// database works for this visit, and the next one builds it again.
std::string databaseNotKeptNote(std::string_view reason);

}
