// The shop session as JavaScript sees it (embind). CP932 texts cross as Uint8Array for the app's
// bridge to decode; typed text comes in as UTF-8 strings. A product list crosses as
// {names: Uint8Array[], checked: boolean[], title: Uint8Array, expire: number}.

#include "web/core/ShopSession.h"

#include "platform/TextCodec.h"
#include "shopplanner/MapList.h"
#include "shopplanner/PlannerSettings.h"

#include "web/core/BridgeBytes.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <ctime>
#include <string>
#include <vector>

using emscripten::val;

namespace {

val listOut(const shopplanner::ProductList& list)
{
    val names = val::array();
    val checked = val::array();
    for (std::size_t i = 0; i < list.size(); ++i) {
        names.call<void>("push", webcore::bytesOf(list.ProductNames[i]));
        checked.call<void>("push", static_cast<bool>(list.checked[i]));
    }
    val out = val::object();
    out.set("names", names);
    out.set("checked", checked);
    out.set("title", webcore::bytesOf(list.ListTitle));
    out.set("expire", list.ListExpire);
    return out;
}

shopplanner::ProductList listIn(const val& in)
{
    shopplanner::ProductList list;
    const val names = in["names"];
    const val checked = in["checked"];
    const auto count = names["length"].as<std::size_t>();
    for (std::size_t i = 0; i < count; ++i) {
        list.ProductNames.push_back(names[i].as<std::string>());
        list.checked.push_back(checked[i].as<bool>());
    }
    list.ListTitle = in["title"].as<std::string>();
    list.ListExpire = in["expire"].as<std::int32_t>();
    return list;
}

std::int64_t now() { return static_cast<std::int64_t>(std::time(nullptr)); }

val lineOut(const shop::ReportLine& line)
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

// The settings as the window's edits and boxes hold them: {texts: [N, M, C, Z, KS, KE, OS, OE],
// innActions, guestRoom, productOrder, sameOffsets, listOffsets}; an edit that holds no integer
// reads as its setting's fall-back, as in the window.
shop::SearchSettings settingsIn(const val& in)
{
    using namespace shopplanner;
    const val texts = in["texts"];
    const auto text = [&texts](int i) { return texts[i].as<std::string>(); };
    shop::SearchSettings s;
    s.maxActions = settingValue(SETTING_N, text(0));
    s.maxKinds = settingValue(SETTING_M, text(1));
    s.connections = settingValue(SETTING_C, text(2));
    s.cutOff = settingValue(SETTING_Z, text(3));
    s.guestFirst = settingValue(SETTING_KS, text(4));
    s.guestLast = settingValue(SETTING_KE, text(5));
    s.offsetFirst = settingValue(SETTING_OS, text(6));
    s.offsetLast = settingValue(SETTING_OE, text(7));
    s.innActions = in["innActions"].as<bool>();
    s.guestRoom = in["guestRoom"].as<bool>();
    s.productOrder = in["productOrder"].as<bool>();
    s.sameOffsets = in["sameOffsets"].as<bool>();
    s.listOffsets = in["listOffsets"].as<bool>();
    return s;
}

class JsShopSession
{
public:
    bool adoptMapImage(const std::string& image)
    {
        return m_session.adoptMapImage(std::vector<std::uint8_t>(image.begin(), image.end()));
    }
    bool mapDataLoaded() const { return m_session.mapDataLoaded(); }
    std::string openMapFile(const std::string& bytes) { return m_session.openMapFile(bytes); }
    val mapFileBytes(const std::string& utf8) const { return webcore::bytesOf(m_session.mapFileBytes(utf8)); }
    val mapLabels(const std::string& mapList) const
    {
        val out = val::array();
        for (const std::string& label : m_session.mapLabels(mapList))
            out.call<void>("push", webcore::bytesOf(label));
        return out;
    }
    val unusedLines(const std::string& utf8) const
    {
        val out = val::array();
        for (const int line : m_session.unusedLines(m_session.mapFileBytes(utf8)))
            out.call<void>("push", line);
        return out;
    }
    val readIni(const std::string& bytes) const { return listOut(webshop::ShopSession::readIni(bytes, now())); }
    val writeIni(const val& list) const { return webcore::bytesOf(webshop::ShopSession::writeIni(listIn(list))); }
    // The new list with its status text, or null when the text holds no product.
    val readPage(const std::string& bytes) const
    {
        const auto reading = webshop::ShopSession::readPage(bytes, now());
        if (!reading)
            return val::null();
        val out = listOut(reading->list);
        out.set("status", webcore::bytesOf(reading->status));
        return out;
    }
    // Pasted text of a page (UTF-8), read as the saved page's bytes would be.
    val readPageText(const std::string& utf8) const { return readPage(codec::toCp932(utf8)); }
    val productName(const std::string& utf8) const { return webcore::bytesOf(webshop::ShopSession::productName(utf8)); }

    // Lines go to onLine as the search finds them; returns {outcome, status, hits, tried}.
    val search(const std::string& mapList, const val& products, const val& settings, val onLine) const
    {
        shop::SearchCallbacks callbacks;
        callbacks.line = [&onLine](const shop::ReportLine& line) { onLine(lineOut(line)); };
        const shop::SearchResult result = m_session.search(mapList, listIn(products), settingsIn(settings), callbacks);
        val out = val::object();
        out.set("outcome", static_cast<int>(result.outcome));
        out.set("status", webcore::bytesOf(result.status));
        out.set("hits", result.hitCount);
        out.set("tried", static_cast<double>(result.candidatesTried));
        return out;
    }
    // The line of a search stopped early (CP932).
    val stoppedText() const { return webcore::bytesOf(shop::searchText(shop::SearchOutcome::Stopped)); }

private:
    webshop::ShopSession m_session;
};

// The numeric settings of the window: {name, label, defaultText, minimum, maximum, step, fallback}.
val shopSettings()
{
    using namespace shopplanner;
    val out = val::array();
    for (const NumericSetting* s :
        { &SETTING_N, &SETTING_M, &SETTING_C, &SETTING_Z, &SETTING_KS, &SETTING_KE, &SETTING_OS, &SETTING_OE }) {
        val one = val::object();
        one.set("name", std::string(s->name));
        one.set("label", std::string(s->labelUtf8));
        one.set("defaultText", std::string(s->defaultText));
        one.set("minimum", s->minimum);
        one.set("maximum", s->maximum);
        one.set("step", s->step);
        one.set("fallback", s->fallback);
        out.call<void>("push", one);
    }
    return out;
}

// The list the map list holds at first (UTF-8 lines).
val defaultMapLines() { return webcore::textListOf(shopplanner::MAP_LIST_DEFAULT_LINES_UTF8); }

}

EMSCRIPTEN_BINDINGS(web_shop)
{
    emscripten::function("shopSettings", &shopSettings);
    emscripten::function("defaultMapLines", &defaultMapLines);
    emscripten::function(
        "disableAllLines", +[](const std::string& text) { return shopplanner::disableAllLines(text); });
    emscripten::function(
        "enableLines", +[](const std::string& text) { return shopplanner::enableLines(text); });
    emscripten::class_<JsShopSession>("ShopSession")
        .constructor<>()
        .function("adoptMapImage", &JsShopSession::adoptMapImage)
        .function("mapDataLoaded", &JsShopSession::mapDataLoaded)
        .function("openMapFile", &JsShopSession::openMapFile)
        .function("mapFileBytes", &JsShopSession::mapFileBytes)
        .function("mapLabels", &JsShopSession::mapLabels)
        .function("unusedLines", &JsShopSession::unusedLines)
        .function("readIni", &JsShopSession::readIni)
        .function("writeIni", &JsShopSession::writeIni)
        .function("readPage", &JsShopSession::readPage)
        .function("readPageText", &JsShopSession::readPageText)
        .function("productName", &JsShopSession::productName)
        .function("search", &JsShopSession::search)
        .function("stoppedText", &JsShopSession::stoppedText);
}
