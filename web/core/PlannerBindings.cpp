// The shop planner's session as JavaScript sees it (embind), for the shop worker: the worker
// holds one PlannerSession, the page sends it what the player does and draws what comes back.
// Names cross as Uint8Array (CP932); status texts, captions and typed or pasted text as
// strings (UTF-8). A product list crosses as {names, checked, caption, title, expire}.

#include "platform/TextCodec.h"
#include "shopplanner/MapList.h"
#include "shopplanner/PlannerCaptions.h"
#include "shopplanner/PlannerSession.h"

#include "web/core/BridgeBytes.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <vector>

using emscripten::val;

namespace {

// Repackages a list edit's outcome as a plain JS object {done, status, select}. Each field crosses
// through embind's conversion for its own C++ type.
val editOut(const shopplanner::ListEdit& edit)
{
    val out = val::object();
    out.set("done", edit.done);
    out.set("status", edit.status);
    out.set("select", edit.select);
    return out;
}

// One report line as a JS array of its runs, in the line's order. Each run's text goes out as a
// fresh Uint8Array of CP932 bytes, and bytesOf copies them, so the array outlives the line. Each
// run's bold, blue and red flags go out as they are.
val runsOut(const shop::ReportLine& line)
{
    val runs = val::array();
    for (const shop::ReportRun& run : line.runs) {
        val r = val::object();
        r.set("text", webcore::bytesOf(run.text));
        r.set("bold", run.bold);
        r.set("blue", run.blue);
        r.set("red", run.red);
        runs.call<void>("push", r);
    }
    return runs;
}

// Embind face of one PlannerSession, which holds all of the worker's planner state. Every method
// forwards to the session and turns the answer into JS values, converting typed UTF-8 to CP932
// where the session takes names as bytes.
class JsPlanner
{
public:
    // The session gets a clock rather than a time. The lambda reads std::time each time the
    // session calls it.
    JsPlanner()
        : m_session([] { return static_cast<std::int64_t>(std::time(nullptr)); })
    {
    }

    // ---- the product list ----
    val list() const
    {
        // names and checked are built as parallel arrays: checked[i] belongs to names[i]. The loop
        // runs i from 0 up to list.size(), so the page can pair the two arrays by index.
        const shopplanner::ProductList& list = m_session.products();
        val out = val::object();
        out.set("names", webcore::bytesListOf(list.ProductNames));
        val checked = val::array();
        for (std::size_t i = 0; i < list.size(); ++i)
            checked.call<void>("push", static_cast<bool>(list.checked[i]));
        out.set("checked", checked);
        out.set("caption", webcore::bytesOf(list.caption));
        out.set("title", webcore::bytesOf(list.ListTitle));
        out.set("expire", list.ListExpire);
        return out;
    }
    // The stored INI bytes (null: none kept); returns the status.
    std::string start(const val& iniBytes, const std::string& name)
    {
        // A null or undefined argument from the page means no INI is kept, and it reaches the
        // session as an empty optional. This is distinct from an empty byte string, which is a
        // kept but empty file.
        std::optional<std::string> bytes;
        if (!iniBytes.isNull() && !iniBytes.isUndefined())
            bytes = iniBytes.as<std::string>();
        return m_session.start(bytes, name);
    }
    std::string importIni(const std::string& bytes, const std::string& name)
    {
        return m_session.importIni(bytes, name);
    }
    val iniBytes() const { return webcore::bytesOf(m_session.iniBytes()); }
    // Names typed on the page arrive as UTF-8. They are converted to CP932 here because names
    // cross into the session as CP932 bytes.
    val add(const std::string& utf8) { return editOut(m_session.add(codec::toCp932(utf8))); }
    // The index passes through unchecked. Any range handling is left to the session.
    val rename(int index, const std::string& utf8) { return editOut(m_session.rename(index, codec::toCp932(utf8))); }
    val remove(int index) { return editOut(m_session.remove(index)); }
    val moveUp(int index) { return editOut(m_session.moveUp(index)); }
    val moveDown(int index) { return editOut(m_session.moveDown(index)); }
    void setChecked(int index, bool checked)
    {
        // A negative index, such as -1 for no row, is dropped. Cast to std::size_t it would wrap
        // to a huge value.
        if (index >= 0)
            m_session.setChecked(static_cast<std::size_t>(index), checked);
    }
    void uncheckAll() { m_session.uncheckAll(); }

    // ---- pages ----
    // A saved page's bytes as read from a file the player chose.
    std::string readPageFile(const std::string& bytes, const std::string& name)
    {
        // Only the status text of the session's result goes back to the page. Anything else in it
        // has to be read back through other calls such as list().
        return m_session.takePageBytes(bytes, name).status;
    }
    std::string paste(const std::string& utf8) { return m_session.paste(utf8); }

    // ---- the settings ----
    std::string settingText(int setting) const
    {
        // The page names a setting by its index in plannerSettings' edits array, and the int is
        // cast straight to Setting with no range check here.
        return m_session.settingText(static_cast<shopplanner::Setting>(setting));
    }
    void setSettingText(int setting, const std::string& text)
    {
        m_session.setSettingText(static_cast<shopplanner::Setting>(setting), text);
    }
    // Checks are named the same way, by their index in plannerSettings' checks array.
    bool check(int check) const { return m_session.check(static_cast<shopplanner::Check>(check)); }
    void setCheck(int check, bool on) { m_session.setCheck(static_cast<shopplanner::Check>(check), on); }
    bool offsetSearch() const { return m_session.offsetSearch(); }
    std::string stepSetting(int setting, int direction)
    {
        const auto which = static_cast<shopplanner::Setting>(setting);
        // Steps the setting, then returns its new text, so the page refreshes the box from one
        // call.
        m_session.stepSetting(which, direction);
        return m_session.settingText(which);
    }

    // ---- the map list ----
    bool adoptMapImage(const std::string& image)
    {
        // Embind hands the page's bytes over as std::string. They are copied unchanged into the
        // byte vector the session takes.
        return m_session.adoptMapImage(std::vector<std::uint8_t>(image.begin(), image.end()));
    }
    bool mapDataLoaded() const { return m_session.mapData().isLoaded(); }
    // The map list the page kept last time (its bytes), as the text to edit.
    std::string restoreMapFile(const std::string& bytes) { return m_session.openMapFile(bytes); }
    // A map file the player picked: {opened, text, status}.
    val openMapFile(const std::string& bytes, const std::string& name)
    {
        // A map file the player opened: the session's result is copied field by field into a JS
        // object.
        const shopplanner::PlannerSession::MapFileOpen open = m_session.openMapFile(bytes, name);
        val out = val::object();
        out.set("opened", open.opened);
        out.set("text", open.text);
        out.set("status", open.status);
        return out;
    }
    val mapFileBytes(const std::string& utf8) const { return webcore::bytesOf(m_session.mapFileBytes(utf8)); }
    // The edited map list: {bytes, note}, the file's bytes to keep and what the list says of
    // the lines the search passes over.
    val mapListChange(const std::string& utf8) const
    {
        // The bytes are computed once and used for both fields, so the note describes exactly the
        // bytes the page keeps.
        const std::string bytes = m_session.mapFileBytes(utf8);
        val out = val::object();
        out.set("bytes", webcore::bytesOf(bytes));
        out.set("note", m_session.unusedLinesNote(bytes));
        return out;
    }

    // ---- the search ----
    // The report's lines go to onLine as they are found; returns {outcome, status, hits, tried}.
    val search(const std::string& mapListUtf8, val onLine) const
    {
        // The line callback captures onLine by reference. That is valid because runShopSearch
        // returns before this method does, so each call to onLine happens synchronously inside the
        // search.
        shop::SearchCallbacks callbacks;
        callbacks.line = [&onLine](const shop::ReportLine& line) { onLine(runsOut(line)); };
        // The typed map list goes through mapFileBytes first, so the search reads the same bytes a
        // save of the list would hold.
        const shop::SearchResult result
            = shop::runShopSearch(m_session.searchInput(m_session.mapFileBytes(mapListUtf8)), nullptr, callbacks);
        val out = val::object();
        // The outcome goes out as the integer value of the enum, which the page has to compare
        // against the same numbering.
        out.set("outcome", static_cast<int>(result.outcome));
        // Unlike the planner's other status texts, the search status crosses as CP932 bytes.
        out.set("status", webcore::bytesOf(result.status));
        out.set("hits", result.hitCount);
        // A JS number holds integers exactly up to 2^53, so the count stays exact as a double even
        // past 32 bits.
        out.set("tried", static_cast<double>(result.candidatesTried));
        return out;
    }

private:
    shopplanner::PlannerSession m_session;
};

// What the page shows of the settings strip, from the core: each edit's
// {name, label, defaultText, minimum, maximum, step, fallback} in the window's order, and each
// box's {caption, checked}.
val plannerSettings()
{
    val edits = val::array();
    // i runs over the settings in enum order, which makes each edit's position in the array the
    // same int that settingText, setSettingText and stepSetting take.
    for (std::size_t i = 0; i < shopplanner::SETTING_COUNT; ++i) {
        const shopplanner::NumericSetting& s = shopplanner::numericSetting(static_cast<shopplanner::Setting>(i));
        val one = val::object();
        one.set("name", std::string(s.name));
        one.set("label", std::string(s.labelUtf8));
        one.set("defaultText", std::string(s.defaultText));
        one.set("minimum", s.minimum);
        one.set("maximum", s.maximum);
        one.set("step", s.step);
        one.set("fallback", s.fallback);
        edits.call<void>("push", one);
    }
    val checks = val::array();
    // The same rule holds for the check boxes: a box's position here is the int that check and
    // setCheck take.
    for (std::size_t i = 0; i < shopplanner::CHECK_COUNT; ++i) {
        const auto check = static_cast<shopplanner::Check>(i);
        val one = val::object();
        one.set("caption", std::string(shopplanner::checkCaptionUtf8(check)));
        one.set("checked", shopplanner::checkDefault(check));
        checks.call<void>("push", one);
    }
    val out = val::object();
    out.set("edits", edits);
    out.set("checks", checks);
    out.set("guestGroup", std::string(shopplanner::GUEST_GROUP_UTF8));
    out.set("offsetGroup", std::string(shopplanner::OFFSET_GROUP_UTF8));
    // Both limits are cast to double so they cross as plain JS numbers.
    out.set("productListMax", static_cast<double>(shopplanner::PRODUCT_LIST_MAX));
    out.set("pageMaxBytes", static_cast<double>(shopplanner::PAGE_MAX_BYTES));
    return out;
}

// The planner's words on the web shop's controls (UTF-8), as vantrel's form shows them, and the
// status while a search runs (CP932, as the search writes it).
val shopCaptions()
{
    // Each pair's first member is the field name the page reads, and each caption crosses as a
    // UTF-8 string.
    val out = webcore::wordsOf({
        { "mapGroup", shopplanner::MAP_GROUP_CAPTION },
        { "mapList", shopplanner::MAP_LIST_CAPTION },
        { "loadMapFile", shopplanner::LOAD_MAP_FILE_CAPTION },
        { "saveMapFile", shopplanner::SAVE_MAP_FILE_CAPTION },
        { "disableAllLines", shopplanner::DISABLE_ALL_LINES_CAPTION },
        { "enableLines", shopplanner::ENABLE_LINES_CAPTION },
        { "noMapData", shopplanner::NO_MAP_DATA_NOTE },
        { "uncheckAll", shopplanner::UNCHECK_ALL_CAPTION },
        { "deleteProduct", shopplanner::DELETE_PRODUCT_CAPTION },
        { "productName", shopplanner::PRODUCT_NAME_CAPTION },
        { "addProduct", shopplanner::ADD_PRODUCT_CAPTION },
        { "renameProduct", shopplanner::RENAME_PRODUCT_CAPTION },
        { "openPage", shopplanner::OPEN_PAGE_CAPTION },
        { "pasteBox", shopplanner::PASTE_BOX_LABEL },
        { "pastePlaceholder", shopplanner::PASTE_BOX_PLACEHOLDER },
        { "readPaste", shopplanner::READ_PASTE_CAPTION },
        { "importIni", shopplanner::IMPORT_INI_CAPTION },
        { "exportIni", shopplanner::EXPORT_INI_CAPTION },
        { "noWebFetch", shopplanner::NO_WEB_FETCH_NOTE },
        { "search", shopplanner::SEARCH_CAPTION },
        { "stop", shopplanner::STOP_CAPTION },
        { "result", shopplanner::RESULT_CAPTION },
        { "plannerName", shopplanner::PLANNER_NAME },
        { "title", shopplanner::SHOP_VIEW_TITLE },
        { "listCaption", shopplanner::PRODUCT_LIST_CAPTION_UTF8 },
    });
    // The not-kept notes are built from the same captions the page shows, so the note names the
    // list by its caption.
    out.set("listNotKept", shopplanner::listNotKeptText(shopplanner::PRODUCT_LIST_CAPTION_UTF8));
    out.set("mapListNotKept", shopplanner::listNotKeptText(shopplanner::MAP_LIST_CAPTION));
    // The searching status crosses as CP932 bytes, the same form as the status a search returns.
    out.set("searching", webcore::bytesOf(shop::searchingStatus()));
    return out;
}

// The list's edit commands the name typed and the row selected allow, on the page's own core
// (its buttons follow every keystroke).
shopplanner::ListCommands listCommands(const std::string& name, int selected, std::uint32_t listSize)
{
    // Depends only on its arguments and touches no session, so it can run in the page without the
    // worker's PlannerSession.
    return shopplanner::listCommandsFor(name, selected, listSize);
}

}

EMSCRIPTEN_BINDINGS(web_planner)
{
    // ListCommands crosses by value as a plain JS object with these five fields. A field added to
    // the struct stays invisible to the page until it is listed here.
    emscripten::value_object<shopplanner::ListCommands>("ShopListCommands")
        .field("add", &shopplanner::ListCommands::add)
        .field("rename", &shopplanner::ListCommands::rename)
        .field("remove", &shopplanner::ListCommands::remove)
        .field("moveUp", &shopplanner::ListCommands::moveUp)
        .field("moveDown", &shopplanner::ListCommands::moveDown);
    emscripten::function("shopListCommands", &listCommands);
    emscripten::function("plannerSettings", &plannerSettings);
    emscripten::function("shopCaptions", &shopCaptions);
    // The unary + turns each capture-free lambda into a plain function pointer, which is what
    // emscripten::function registers.
    emscripten::function(
        "stoppedText", +[] { return webcore::bytesOf(shop::searchText(shop::SearchOutcome::Stopped)); });
    emscripten::function(
        "defaultMapLines", +[] { return webcore::textListOf(shopplanner::MAP_LIST_DEFAULT_LINES_UTF8); });
    // Both line edits take the map list's text and return the edited text, touching no session.
    emscripten::function(
        "disableAllLines", +[](const std::string& text) { return shopplanner::disableAllLines(text); });
    emscripten::function(
        "enableLines", +[](const std::string& text) { return shopplanner::enableLines(text); });
    // In JavaScript the name PlannerSession refers to this JsPlanner wrapper, not to
    // shopplanner::PlannerSession. The worker must call delete() on the instance to free it.
    emscripten::class_<JsPlanner>("PlannerSession")
        .constructor<>()
        .function("list", &JsPlanner::list)
        .function("start", &JsPlanner::start)
        .function("importIni", &JsPlanner::importIni)
        .function("iniBytes", &JsPlanner::iniBytes)
        .function("add", &JsPlanner::add)
        .function("rename", &JsPlanner::rename)
        .function("remove", &JsPlanner::remove)
        .function("moveUp", &JsPlanner::moveUp)
        .function("moveDown", &JsPlanner::moveDown)
        .function("setChecked", &JsPlanner::setChecked)
        .function("uncheckAll", &JsPlanner::uncheckAll)
        .function("readPageFile", &JsPlanner::readPageFile)
        .function("paste", &JsPlanner::paste)
        .function("settingText", &JsPlanner::settingText)
        .function("setSettingText", &JsPlanner::setSettingText)
        .function("check", &JsPlanner::check)
        .function("setCheck", &JsPlanner::setCheck)
        .function("offsetSearch", &JsPlanner::offsetSearch)
        .function("stepSetting", &JsPlanner::stepSetting)
        .function("adoptMapImage", &JsPlanner::adoptMapImage)
        .function("mapDataLoaded", &JsPlanner::mapDataLoaded)
        .function("restoreMapFile", &JsPlanner::restoreMapFile)
        .function("openMapFile", &JsPlanner::openMapFile)
        .function("mapFileBytes", &JsPlanner::mapFileBytes)
        .function("mapListChange", &JsPlanner::mapListChange)
        .function("search", &JsPlanner::search);
}
