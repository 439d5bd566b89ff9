#pragma once

#include "shopplanner/FetchResult.h"
#include "shopplanner/MapData.h"
#include "shopplanner/MapFileLines.h"
#include "shopplanner/PageAddress.h"
#include "shopplanner/PlannerSettings.h"
#include "shopplanner/ProductList.h"
#include "shopplanner/ProductPage.h"
#include "shopsearch/SearchSettings.h"
#include "shopsearch/ShopSearch.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The shop planner's state and rules, the same for the desktop window and the web app: the
// product list with its ticks and every edit of it under the list's caps, the search settings
// with their defaults and ranges, the page address, what a saved, pasted or fetched page and
// an imported vantrel.ini do to the list (nothing, when they give no list or break a cap), the
// INI file's bytes and the search's input. The faces only convert texts and draw.
// Names are CP932; status texts are UTF-8.
namespace shopplanner {

// The edits of the settings strip, in the window's order.
enum class Setting
{
    N, // 最大行動数
    M, // 最大行動種類
    C, // 接続回数
    Z, // 打ち切り
    KS, // 客室人数, lowest
    KE, // 客室人数, highest
    OS, // オフセット探索, first
    OE, // オフセット探索, last
};
inline constexpr std::size_t SETTING_COUNT = 8;
const NumericSetting& numericSetting(Setting setting);

// The check boxes of the settings strip.
enum class Check
{
    IO, // 宿の出入りを含める, on at start
    R, // １階の客室を使う
    Order, // 商品番号での順番を表示
    Same, // 同一オフセットを表示
    Off, // 検索対象オフセットの表示
};
inline constexpr std::size_t CHECK_COUNT = 5;
std::string_view checkCaptionUtf8(Check check);
bool checkDefault(Check check);

// The captions of the two group boxes that share one place in the settings strip.
inline constexpr std::string_view GUEST_GROUP_UTF8 = "客室人数";
inline constexpr std::string_view OFFSET_GROUP_UTF8 = "オフセット探索";
// The product list's name where a face names it as a whole (a list box's label).
inline constexpr std::string_view PRODUCT_LIST_CAPTION_UTF8 = "商品リスト";

// A face that keeps a list elsewhere (the browser's storage) and could not: the list on screen
// stays, and this says that it is not kept (UTF-8; listName: PRODUCT_LIST_CAPTION_UTF8 or the
// map list's MAP_LIST_CAPTION).
std::string listNotKeptText(std::string_view listName);

// The most line numbers the map list's note names.
inline constexpr std::size_t UNUSED_LINES_NAMED = 10;

// What an edit of the product list did: whether it was done, the status to show (empty:
// clear the status, so that an earlier refusal no longer shows) and the row to select.
struct ListEdit
{
    bool done = false;
    std::string status;
    int select = -1;
};

// Which edits of the product list can be asked for now, as the band's buttons show it.
struct ListCommands
{
    bool add = false; // a name that is not empty once cleaned
    bool rename = false; // such a name and a product selected
    bool remove = false; // a product selected
    bool moveUp = false; // a product selected below the first
    bool moveDown = false; // a product selected above the last
};

// What a page file or a fetched answer did: the status to show (UTF-8) and whether the product
// list was replaced, so that a face draws the list anew only then.
struct PageApplied
{
    std::string status;
    bool replaced = false;
};

// The status while a saved page is read, and while a fetch waits for its answer (with the
// seconds waited so far, once the first has passed): UTF-8.
std::string pageFileReadingText(std::string_view fileName);
std::string fetchConnectingText(std::string_view url, std::optional<std::int64_t> secondsWaited = std::nullopt);

// Which of the list's edit commands the name typed (UTF-8) and the row selected (-1: none) of a
// list of listSize products allow.
ListCommands listCommandsFor(std::string_view name, int selected, std::size_t listSize);

class PlannerSession
{
public:
    // clock: seconds since 1970-01-01 UTC. builtInPageUrl: the address web取得 fetches when
    // the player has set none (empty: none built in).
    explicit PlannerSession(std::function<std::int64_t()> clock, std::string builtInPageUrl = {});

    // ---- vantrel.ini ----
    // The start: the INI file's bytes (nullopt: missing or unreadable, silently an empty list),
    // at most INI_READ_BYTES of them. A file that cannot be read whole (iniFault: larger than
    // PAGE_MAX_BYTES, or more than PRODUCT_LIST_MAX products) is refused as an import refuses
    // it: the list starts empty and the file is left as it is at close (iniKept).
    // Returns the status to show: empty, or why the file or the address it holds is refused.
    std::string start(const std::optional<std::string>& iniBytes, std::string_view iniName);
    // The most a face reads of the INI file at start (shopplanner::INI_READ_BYTES).
    static constexpr std::size_t INI_READ_BYTES = shopplanner::INI_READ_BYTES;
    // Whether the INI file read at start was refused: closing then leaves it as it is.
    bool iniKept() const { return m_iniRefused; }
    // An INI file the player opens: refused, and the list kept, when it is no vantrel.ini (no
    // "[list]" line) or holds more products than the cap. Returns the status.
    std::string importIni(std::string_view bytes, std::string_view fileName);
    // The INI file's bytes as the window writes them at close (CP932, CR LF).
    std::string iniBytes() const { return writeProductIni(m_list); }

    // ---- the product list ----
    const ProductList& products() const { return m_list; }
    ListEdit add(std::string_view name);
    ListEdit rename(int index, std::string_view name);
    ListEdit remove(int index);
    ListEdit moveUp(int index);
    ListEdit moveDown(int index);
    // The edits the band offers for the name typed (CP932) and the selected row (-1: none).
    ListCommands listCommands(std::string_view name, int selected) const;
    void setChecked(std::size_t index, bool checked);
    void uncheckAll() { m_list.uncheckAll(); }

    // ---- pages ----
    // A saved page read from a file (PageFileRead) and the page read from its bytes.
    // systemReason (UTF-8): the system's words for a file that could not be read.
    PageApplied takePageFile(const PageFileRead& read, const ProductPage& page, std::string_view fileName,
        std::string_view systemReason = {});
    // A saved page's bytes as a face was handed them (pageFileOf), read and taken.
    PageApplied takePageBytes(std::string bytes, std::string_view fileName);
    // Pasted text (UTF-8): a page when it holds a page's markup, else names, one per line (a
    // line copied from the page's table gives its second cell). Bounded as a page file is;
    // names are added whole or not at all (none empty, none too long, within the cap).
    std::string paste(std::string_view utf8);
    // A finished fetch of url and the page read from its body (readFetchedPage).
    PageApplied takeFetch(const FetchResult& fetch, const ProductPage& page, std::string_view url);
    // The page a fetched body gives: read in its encoding; a body in a content coding never
    // asked for is no page.
    static ProductPage readFetchedPage(const FetchResult& fetch);

    // ---- the page address (取得先) ----
    // The address as set (CP932 as typed or read; empty: the built-in one).
    const std::string& pageUrl() const { return m_list.pageUrl; }
    const std::string& builtInPageUrl() const { return m_builtInPageUrl; }
    // Takes a typed address; false, with the status saying why, when it is no usable one.
    bool setPageUrl(std::string_view typed, std::string& status);
    // What web取得 fetches now, or nullopt with the status saying why nothing is fetched.
    std::optional<std::string> fetchAddress(std::string& status) const;
    // At close: a typed address never taken is kept (as typed when it is no usable one).
    void keepTypedPageUrl(std::string_view typed) { m_list.pageUrl = pageUrlToKeep(typed); }

    // ---- the search settings ----
    const std::string& settingText(Setting setting) const { return m_texts[static_cast<std::size_t>(setting)]; }
    void setSettingText(Setting setting, std::string text)
    {
        m_texts[static_cast<std::size_t>(setting)] = std::move(text);
    }
    bool check(Check check) const { return m_checks[static_cast<std::size_t>(check)]; }
    void setCheck(Check check, bool on) { m_checks[static_cast<std::size_t>(check)] = on; }
    // 最大行動数 reads as 0: the offset search, with 最大行動種類 and the two room boxes off.
    bool offsetSearch() const;
    // One arrow step (+1 up, -1 down), as the window's arrows step (textscan::arrowStep): from
    // the number typed (blanks around it allowed) brought into the range, else from where the
    // arrows last stood; the result kept within the range.
    void stepSetting(Setting setting, int direction);
    shop::SearchSettings searchSettings() const;

    // ---- the map list ----
    // The map database's bytes, for the map names of the map list (a face that holds no file
    // of its own, the web app); false when they are no database.
    bool adoptMapImage(std::vector<std::uint8_t> image);
    const MapData& mapData() const { return m_mapData; }
    // A map file's bytes as the window reads them (every line end made CR LF), kept so that
    // unedited lines go back out with their own bytes; returns the text to edit (UTF-8, LF).
    std::string openMapFile(std::string_view bytes);
    // A map file the player picks (the web app): at most MAP_FILE_MAX_BYTES of it, far above
    // any real map list; a larger one is refused and the map list stays as it was.
    struct MapFileOpen
    {
        bool opened = false;
        std::string text; // the text to edit (UTF-8, LF) when opened
        std::string status; // what the face says (UTF-8)
    };
    MapFileOpen openMapFile(std::string_view bytes, std::string_view fileName);
    // The largest map file taken, and the most a face reads of one: a byte more, so that a
    // larger file is known to be one without reading it all.
    static constexpr std::size_t MAP_FILE_MAX_BYTES = PAGE_MAX_BYTES;
    static constexpr std::size_t MAP_FILE_READ_BYTES = MAP_FILE_MAX_BYTES + 1;
    // A map file the window reads from the path the player picked (the desktop): bytes
    // nullopt when it could not be read. A refusal is said in a message box (status), with the
    // map list as it was; a file opened says nothing.
    MapFileOpen openMapFileAt(const std::optional<std::string>& bytes, std::string_view path);
    // The edited text (UTF-8, LF) as the map file's bytes (CP932, CR LF): what 保存 writes.
    std::string mapFileBytes(std::string_view utf8) const { return m_mapLines.toCp932(utf8); }
    // The map file has been written with these bytes (mapFileBytes): they are the lines read
    // from now on, so a later save gives them back as they were written.
    void mapFileSaved(std::string_view bytes)
    {
        m_mapLines.keep(bytes);
        m_mapListChanged = false;
    }
    // Why a file was not written (UTF-8, for a message box): its path, then the system's words.
    static std::string fileNotWrittenText(std::string_view path, std::string_view reasonUtf8);
    // Every edit of the map list's text (typing, pasting, 全行無効化, 無効化解除) marks it
    // changed; a map file opened or saved clears the mark.
    void mapListEdited() { m_mapListChanged = true; }
    bool mapListChanged() const { return m_mapListChanged; }
    // An OK/Cancel question (UTF-8) asked before a changed map list is lost.
    struct Question
    {
        std::string_view text;
        std::string_view caption;
    };
    // What to ask before a map file replaces the map list, and before the window closes;
    // nullopt when the map list is unchanged and nothing is asked.
    std::optional<Question> openMapFileQuestion() const;
    std::optional<Question> closeQuestion() const;
    // The numbers (from 1) of the lines that hold something other than a comment (";"), a
    // switched-off line ("$") or nothing, and still give no map: the search passes them over.
    std::vector<int> unusedLines(std::string_view mapListCp932) const;
    // What the map list says of those lines (UTF-8): nothing when there are none, else the
    // first UNUSED_LINES_NAMED of their numbers and how many more there are.
    std::string unusedLinesNote(std::string_view mapListCp932) const;

    // ---- the search ----
    // The search's input: the settings, the map list's entries (CP932 text) with names from
    // mapData, the products and the ticked ones.
    shop::SearchInput searchInput(std::string_view mapListCp932, const MapData& mapData) const;
    // The same with the session's own map database (adoptMapImage).
    shop::SearchInput searchInput(std::string_view mapListCp932) const { return searchInput(mapListCp932, m_mapData); }

private:
    PageApplied applyReadPage(const ProductPage& page, std::string_view subject, std::string_view readSuffix);
    // An edit at index by the list's own member; select is the row to select after it.
    ListEdit edited(int index, bool (ProductList::*edit)(std::size_t), int select);

    std::function<std::int64_t()> m_clock;
    std::string m_builtInPageUrl;
    ProductList m_list;
    std::array<std::string, SETTING_COUNT> m_texts;
    std::array<bool, CHECK_COUNT> m_checks {};
    std::array<std::int32_t, SETTING_COUNT> m_positions {};
    MapData m_mapData;
    MapFileLines m_mapLines;
    bool m_mapListChanged = false;
    bool m_iniRefused = false;
};

}
