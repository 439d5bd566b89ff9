#pragma once

#include <string_view>

// The shop planner's words on its controls (UTF-8), the same on the desktop and in the browser:
// vantrel's form and the web shop both take them from here.
namespace shopplanner {

// The map list and its buttons.
inline constexpr std::string_view MAP_GROUP_CAPTION = "地図";
inline constexpr std::string_view MAP_LIST_CAPTION = "地図リスト";
inline constexpr std::string_view LOAD_MAP_FILE_CAPTION = "読み込み";
inline constexpr std::string_view SAVE_MAP_FILE_CAPTION = "保存";
inline constexpr std::string_view DISABLE_ALL_LINES_CAPTION = "全行無効化";
inline constexpr std::string_view ENABLE_LINES_CAPTION = "無効化解除";
// What the web shop says while it has no map database to complete the map names from.
inline constexpr std::string_view NO_MAP_DATA_NOTE
    = "地図データベースがないので地図名は補完されません（地図検索で作成できます）。";

// The product list and its edits.
inline constexpr std::string_view UNCHECK_ALL_CAPTION = "選択解除";
inline constexpr std::string_view DELETE_PRODUCT_CAPTION = "削除";
inline constexpr std::string_view PRODUCT_NAME_CAPTION = "商品名";
inline constexpr std::string_view ADD_PRODUCT_CAPTION = "追加";
inline constexpr std::string_view RENAME_PRODUCT_CAPTION = "名前変更";
inline constexpr std::string_view OPEN_PAGE_CAPTION = "ページを開く";
// The web shop's paste box (a page's source or one name a line), its button, the INI file's
// buttons, and why it has no web fetch.
inline constexpr std::string_view PASTE_BOX_LABEL = "商品ページの文字または商品名の一覧";
inline constexpr std::string_view PASTE_BOX_PLACEHOLDER = "商品ページの文字（ソース）または商品名を1行に1つ貼り付け";
inline constexpr std::string_view READ_PASTE_CAPTION = "貼り付けを読む";
inline constexpr std::string_view IMPORT_INI_CAPTION = "INIを読み込む";
inline constexpr std::string_view EXPORT_INI_CAPTION = "INIを保存";
inline constexpr std::string_view NO_WEB_FETCH_NOTE
    = "web取得はブラウザからはできません（別のサイトのため）。"
      "商品ページを保存したファイルを開くか、ページの文字を貼り付けてください。";

// The search and its report.
inline constexpr std::string_view SEARCH_CAPTION = "検索";
inline constexpr std::string_view STOP_CAPTION = "中止";
inline constexpr std::string_view RESULT_CAPTION = "結果";

// The web app's names for the planner: the view's own and its tab.
inline constexpr std::string_view PLANNER_NAME = "ショッププランナー";
inline constexpr std::string_view SHOP_VIEW_TITLE = "ショップ";

}
