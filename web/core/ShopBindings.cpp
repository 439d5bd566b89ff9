// The shop session as JavaScript sees it (embind). CP932 texts cross as Uint8Array for the app's
// bridge to decode; typed text comes in as UTF-8 strings. A product list crosses as
// {names: Uint8Array[], checked: boolean[], title: Uint8Array, expire: number}.

#include "web/core/ShopSession.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <ctime>
#include <string>
#include <vector>

using emscripten::val;

namespace {

val bytesOut(std::string_view bytes)
{
    return val::global("Uint8Array")
        .new_(emscripten::typed_memory_view(bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data())));
}

std::string bytesIn(const val& array)
{
    std::string out(array["length"].as<std::size_t>(), '\0');
    val(emscripten::typed_memory_view(out.size(), reinterpret_cast<std::uint8_t*>(out.data())))
        .call<void>("set", array);
    return out;
}

val listOut(const shopplanner::ProductList& list)
{
    val names = val::array();
    val checked = val::array();
    for (std::size_t i = 0; i < list.size(); ++i) {
        names.call<void>("push", bytesOut(list.ProductNames[i]));
        checked.call<void>("push", static_cast<bool>(list.checked[i]));
    }
    val out = val::object();
    out.set("names", names);
    out.set("checked", checked);
    out.set("title", bytesOut(list.ListTitle));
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
        list.ProductNames.push_back(bytesIn(names[i]));
        list.checked.push_back(checked[i].as<bool>());
    }
    list.ListTitle = bytesIn(in["title"]);
    list.ListExpire = in["expire"].as<std::int32_t>();
    return list;
}

std::int64_t now() { return static_cast<std::int64_t>(std::time(nullptr)); }

val lineOut(const shop::ReportLine& line)
{
    val runs = val::array();
    for (const shop::ReportRun& run : line.runs) {
        val r = val::object();
        r.set("text", bytesOut(run.text));
        r.set("bold", run.bold);
        r.set("blue", run.blue);
        r.set("red", run.red);
        runs.call<void>("push", r);
    }
    return runs;
}

shop::SearchSettings settingsIn(const val& in)
{
    shop::SearchSettings s;
    s.maxActions = in["maxActions"].as<int>();
    s.maxKinds = in["maxKinds"].as<int>();
    s.connections = in["connections"].as<int>();
    s.cutOff = in["cutOff"].as<int>();
    s.guestFirst = in["guestFirst"].as<int>();
    s.guestLast = in["guestLast"].as<int>();
    s.offsetFirst = in["offsetFirst"].as<int>();
    s.offsetLast = in["offsetLast"].as<int>();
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
    bool adoptMapImage(const val& bytes)
    {
        const std::string image = bytesIn(bytes);
        return m_session.adoptMapImage(std::vector<std::uint8_t>(image.begin(), image.end()));
    }
    bool mapDataLoaded() const { return m_session.mapDataLoaded(); }
    std::string openMapFile(const val& bytes) { return m_session.openMapFile(bytesIn(bytes)); }
    val mapFileBytes(const std::string& utf8) const { return bytesOut(m_session.mapFileBytes(utf8)); }
    val mapLabels(const val& mapList) const
    {
        val out = val::array();
        for (const std::string& label : m_session.mapLabels(bytesIn(mapList)))
            out.call<void>("push", bytesOut(label));
        return out;
    }
    val readIni(const val& bytes) const { return listOut(webshop::ShopSession::readIni(bytesIn(bytes), now())); }
    val writeIni(const val& list) const { return bytesOut(webshop::ShopSession::writeIni(listIn(list))); }
    // The new list with its status text, or null when the text holds no product.
    val readPage(const val& bytes) const
    {
        const auto reading = webshop::ShopSession::readPage(bytesIn(bytes), now());
        if (!reading)
            return val::null();
        val out = listOut(reading->list);
        out.set("status", bytesOut(reading->status));
        return out;
    }
    val productName(const std::string& utf8) const { return bytesOut(webshop::ShopSession::productName(utf8)); }

    // Lines go to onLine as the search finds them; returns {outcome, status, hits, tried}.
    val search(const val& mapList, const val& products, const val& settings, val onLine) const
    {
        shop::SearchCallbacks callbacks;
        callbacks.line = [&onLine](const shop::ReportLine& line) { onLine(lineOut(line)); };
        const shop::SearchResult result
            = m_session.search(bytesIn(mapList), listIn(products), settingsIn(settings), callbacks);
        val out = val::object();
        out.set("outcome", static_cast<int>(result.outcome));
        out.set("status", bytesOut(result.status));
        out.set("hits", result.hitCount);
        out.set("tried", static_cast<double>(result.candidatesTried));
        return out;
    }
    // The line of a search stopped early (CP932).
    val stoppedText() const { return bytesOut(shop::searchText(shop::SearchOutcome::Stopped)); }

private:
    webshop::ShopSession m_session;
};

}

EMSCRIPTEN_BINDINGS(web_shop)
{
    emscripten::class_<JsShopSession>("ShopSession")
        .constructor<>()
        .function("adoptMapImage", &JsShopSession::adoptMapImage)
        .function("mapDataLoaded", &JsShopSession::mapDataLoaded)
        .function("openMapFile", &JsShopSession::openMapFile)
        .function("mapFileBytes", &JsShopSession::mapFileBytes)
        .function("mapLabels", &JsShopSession::mapLabels)
        .function("readIni", &JsShopSession::readIni)
        .function("writeIni", &JsShopSession::writeIni)
        .function("readPage", &JsShopSession::readPage)
        .function("productName", &JsShopSession::productName)
        .function("search", &JsShopSession::search)
        .function("stoppedText", &JsShopSession::stoppedText);
}
