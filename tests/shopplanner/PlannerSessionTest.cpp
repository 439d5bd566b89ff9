#include "shopplanner/PlannerSession.h"

#include "platform/TextCodec.h"
#include "tests/shopplanner/ShopTestClock.h"
#include "tests/support/Cp932.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace shopplanner;

namespace {

using testtext::sj;

using shoptest::NOW;

PlannerSession makeSession(std::string builtIn = "http://127.0.0.1/wifilist.cgi")
{
    return PlannerSession([] { return NOW; }, std::move(builtIn));
}

// A session whose list is "old" (ticked) under the title 冬.
PlannerSession winterSession()
{
    PlannerSession session = makeSession();
    EXPECT_EQ(session.start(sj("[list]\r\nTITLE=冬\r\nITEM=old\r\n[target]\r\nITEM=old\r\n"), "vantrel.ini"), "");
    return session;
}

void expectWinterKept(const PlannerSession& session)
{
    EXPECT_EQ(session.products().ProductNames, (std::vector<std::string> { "old" }));
    EXPECT_EQ(session.products().checked, (std::vector<bool> { true }));
    EXPECT_EQ(session.products().ListTitle, sj("冬"));
}

// The settings strip's edits and boxes: the window's defaults, arrow ranges, steps and
// fall-backs, and the captions of the boxes.
TEST(PlannerSession, SettingsStartAtTheWindowsDefaults)
{
    struct Case
    {
        Setting setting;
        const char* label;
        const char* text;
        int minimum, maximum, step, fallback;
    };
    const Case cases[] = {
        { Setting::N, "最大行動数", "4", 0, 20, 1, 1 },
        { Setting::M, "最大行動種類", "4", 1, 4, 1, 1 },
        { Setting::C, "接続回数", "1", 1, 3, 1, 1 },
        { Setting::Z, "打ち切り", "30", 1, 100, 1, 10 },
        { Setting::KS, "", "3", 3, 6, 1, 3 },
        { Setting::KE, "～", "6", 3, 6, 1, 6 },
        { Setting::OS, "", "30", 1, 9999, 100, 30 },
        { Setting::OE, "～", "63", 1, 9999, 100, 63 },
    };
    const PlannerSession session = makeSession();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const NumericSetting& s = numericSetting(c.setting);
        EXPECT_EQ(s.labelUtf8, c.label);
        EXPECT_EQ(session.settingText(c.setting), c.text);
        EXPECT_EQ(
            std::tie(s.minimum, s.maximum, s.step, s.fallback), std::tie(c.minimum, c.maximum, c.step, c.fallback));
    }
    const std::pair<Check, const char*> checks[] = { { Check::IO, "宿の出入りを含める" },
        { Check::R, "１階の客室を使う" }, { Check::Order, "商品番号での順番を表示" },
        { Check::Same, "同一オフセットを表示" }, { Check::Off, "検索対象オフセットの表示" } };
    for (const auto& [check, caption] : checks) {
        EXPECT_EQ(checkCaptionUtf8(check), caption);
        EXPECT_EQ(session.check(check), check == Check::IO) << caption;
    }
}

// 最大行動数 decides the offset search as it is typed; any edit that holds no integer reads
// as its fall-back, and a value outside the arrows' range goes to the search as typed.
TEST(PlannerSession, SettingsAreReadAsTheSearchReadsThem)
{
    struct Case
    {
        const char* n;
        bool offsetSearch;
        int maxActions;
    };
    const Case cases[] = { { "0", true, 0 }, { "", false, 1 }, { "abc", false, 1 }, { " 25 ", false, 25 },
        { "4", false, 4 }, { "2", false, 2 }, { "x", false, 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        PlannerSession session = makeSession();
        session.setSettingText(Setting::N, c.n);
        session.setSettingText(Setting::Z, "x");
        session.setCheck(Check::IO, false);
        session.setCheck(Check::Off, true);
        const shop::SearchSettings s = session.searchSettings();
        EXPECT_EQ(session.offsetSearch(), c.offsetSearch);
        EXPECT_EQ(s.offsetSearch, c.offsetSearch);
        EXPECT_EQ(s.maxActions, c.maxActions);
        EXPECT_EQ(s.cutOff, 10);
        EXPECT_EQ(s.offsetLast, 63);
        EXPECT_FALSE(s.innActions);
        EXPECT_TRUE(s.listOffsets);
    }
}

// The arrows step from the number typed (brought into the range first, as the window's
// arrows do), else from where they last stood, within the range and by the setting's step.
TEST(PlannerSession, TheArrowsStepWithinTheRange)
{
    struct Case
    {
        Setting setting;
        const char* typed; // nullptr: the default text
        int direction;
        const char* expected;
    };
    const Case cases[] = {
        { Setting::N, nullptr, 1, "5" },
        { Setting::N, "20", 1, "20" },
        { Setting::N, " 7", -1, "6" },
        { Setting::N, "7x", -1, "3" }, // no number: from the default the arrows stood at
        { Setting::N, "abc", 1, "5" }, // from the default the arrows stood at
        { Setting::N, "-5", 1, "1" }, // brought into 0..20 first, then stepped
        { Setting::N, "25", -1, "19" },
        { Setting::N, "7 ", 1, "8" }, // blanks behind the number too
        { Setting::N, "1", -1, "0" },
        { Setting::N, "0", -1, "0" },
        { Setting::OS, nullptr, 1, "130" },
        { Setting::OS, "9950", 1, "9999" },
        { Setting::KS, "3", -1, "3" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed ? c.typed : "default"));
        PlannerSession session = makeSession();
        if (c.typed)
            session.setSettingText(c.setting, c.typed);
        session.stepSetting(c.setting, c.direction);
        EXPECT_EQ(session.settingText(c.setting), c.expected);
    }
}

// Every edit of the product list under its caps: a refusal says why and changes nothing; an
// edit done clears the status and says which row to select; ticks stay with their products.
TEST(PlannerSession, ProductEditsKeepTheirCapsAndTicks)
{
    PlannerSession session = makeSession();
    struct Step
    {
        const char* what;
        std::function<ListEdit(PlannerSession&)> edit;
        bool done;
        std::string status;
        int select;
        std::vector<std::string> names;
    };
    const std::string longName(101, 'x');
    const std::vector<Step> steps = {
        { "add a", [](PlannerSession& s) { return s.add("a"); }, true, "", 0, { "a" } },
        { "add b", [](PlannerSession& s) { return s.add(" b\t"); }, true, "", 1, { "a", "b" } },
        { "add blank", [](PlannerSession& s) { return s.add(" \t"); }, false, "商品名が空です", -1, { "a", "b" } },
        { "add long", [&](PlannerSession& s) { return s.add(longName); }, false,
            "商品名が長すぎます（101 バイト）。100 バイトまでにしてください", -1, { "a", "b" } },
        { "rename long", [&](PlannerSession& s) { return s.rename(0, longName); }, false,
            "商品名が長すぎます（101 バイト）。100 バイトまでにしてください", 0, { "a", "b" } },
        { "rename", [](PlannerSession& s) { return s.rename(0, "c"); }, true, "", 0, { "c", "b" } },
        { "rename outside", [](PlannerSession& s) { return s.rename(5, "d"); }, false, "", 5, { "c", "b" } },
        { "down", [](PlannerSession& s) { return s.moveDown(0); }, true, "", 1, { "b", "c" } },
        { "down at the end", [](PlannerSession& s) { return s.moveDown(1); }, false, "", 1, { "b", "c" } },
        { "up", [](PlannerSession& s) { return s.moveUp(1); }, true, "", 0, { "c", "b" } },
        { "remove last", [](PlannerSession& s) { return s.remove(1); }, true, "", 0, { "c" } },
        { "remove none", [](PlannerSession& s) { return s.remove(-1); }, false, "", -1, { "c" } },
    };
    session.setChecked(0, false);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (std::string(step.what) == "rename")
            session.setChecked(0, true); // "a" ticked: the tick goes with the product
        const ListEdit edit = step.edit(session);
        EXPECT_EQ(edit.done, step.done);
        EXPECT_EQ(edit.status, step.status);
        EXPECT_EQ(edit.select, step.select);
        EXPECT_EQ(session.products().ProductNames, step.names);
    }
    EXPECT_EQ(session.products().checked, (std::vector<bool> { true }));

    // The cap: 10,000 products, then a word instead of a product more.
    std::string ini = "[list]\r\n";
    for (int i = 0; i < 10'000; ++i)
        ini += "ITEM=p\r\n";
    EXPECT_EQ(session.start(ini, "vantrel.ini"), "");
    const ListEdit refused = session.add("more");
    EXPECT_FALSE(refused.done);
    EXPECT_EQ(refused.status, "商品は 10000 件までです");
    EXPECT_EQ(session.products().size(), 10'000u);
}

// A saved page: every way it can fail leaves the list and says why; a page that gives a list
// replaces it and names its title, or the file when it has none.
TEST(PlannerSession, APageFileReplacesTheListOrChangesNothing)
{
    using Error = PageFileRead::Error;
    const std::string kept = "。商品リストはそのままです";
    const std::string rows = "<tr><td>1</td><td>new</td></tr>";
    std::string tooMany;
    for (int i = 0; i <= 10'000; ++i)
        tooMany += "<tr><td>1</td><td>P</td></tr>";
    struct Case
    {
        const char* what;
        Error error;
        int systemError;
        std::string page;
        std::string status;
        bool replaced;
    };
    const Case cases[] = {
        { "cancelled", Error::Cancelled, 0, "", "ページの読み込みを中止しました", false },
        { "too large", Error::TooLarge, 0, "", "p.html を読み込めません（4 MiB を超えています）", false },
        { "a folder", Error::CannotRead, EINVAL, "", "p.html を読み込めません（通常のファイルではありません）", false },
        { "missing", Error::CannotRead, ENOENT, "", "p.html を読み込めません（そのようなファイルはありません）",
            false },
        { "no rows", Error::None, 0, "<h3>T</h3>", "p.html に商品リストがありません" + kept, false },
        { "10,001 products", Error::None, 0, tooMany, "p.html の商品が 10000 件を超えています" + kept, false },
        { "lying label", Error::None, 0, "\xEF\xBB\xBF" + sj("<tr><td>1</td><td>やくそう</td></tr>"),
            "p.html はバイト順マーク（BOM）で UTF-8 とされていますが、中身が UTF-8 ではありません（Shift_JIS "
            "で保存されたページか、壊れたページです）"
                + kept,
            false },
        { "titled", Error::None, 0, "<h3>" + sj("春") + "</h3>" + rows, "春を読み込みました", true },
        { "untitled", Error::None, 0, "<h3></h3>" + rows, "p.htmlを読み込みました", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlannerSession session = winterSession();
        PageFileRead read;
        read.error = c.error;
        read.systemError = c.systemError;
        read.bytes = c.page;
        const ProductPage page = readProductPage(c.page);
        const PageApplied applied = session.takePageFile(read, page, "p.html", "そのようなファイルはありません");
        EXPECT_EQ(applied.status, c.status);
        // The window draws the list anew only when the session says it was replaced.
        EXPECT_EQ(applied.replaced, c.replaced);
        if (c.replaced)
            EXPECT_EQ(session.products().ProductNames, (std::vector<std::string> { "new" }));
        else
            expectWinterKept(session);
    }
}

// A fetch: a failure says what failed (a certificate in its own words) and changes nothing;
// an answer without a list or beyond the cap changes nothing either.
TEST(PlannerSession, AFetchedAnswerReplacesTheListOrChangesNothing)
{
    const std::string url = "https://shop.example.jp/wifilist.cgi";
    std::string tooMany;
    for (int i = 0; i <= 10'000; ++i)
        tooMany += "<tr><td>1</td><td>P</td></tr>";
    struct Case
    {
        const char* what;
        FetchError error;
        std::string body;
        std::string contentEncoding;
        std::string status;
        bool replaced;
        int httpStatus = 200;
    };
    const std::string noTable = "<html><h3>T</h3>time = 1800000000 <p>maintenance</p></html>";
    const Case cases[] = {
        { "cancelled", FetchError::Cancelled, "", "", "web取得を中止しました", false },
        { "certificate", FetchError::Certificate, "", "",
            "接続に失敗しました（" + url
                + "）。サーバーの証明書を確認できませんでした（自己署名、期限切れ、別の名前の証明書など）",
            false },
        { "transfer", FetchError::Transfer, "", "",
            "接続に失敗しました（" + url + "）。取得先は「取得先」欄で変えられます", false },
        { "empty", FetchError::None, "", "", "受信したページ（HTTP 200）は空です。商品リストはそのままです", false },
        { "gzip", FetchError::None, "<tr><td>1</td><td>x</td></tr>", "gzip",
            "受信したページ（HTTP 200）は圧縮されていて読めません。商品リストはそのままです", false },
        { "204", FetchError::None, "", "", "受信したページ（HTTP 204）は空です。商品リストはそのままです", false, 204 },
        { "no table", FetchError::None, noTable, "",
            "受信したページ（HTTP 200）に商品リストがありません。商品リストはそのままです", false },
        { "deflate, plain-looking bytes", FetchError::None, "x\x9C\x03", "Deflate",
            "受信したページ（HTTP 200）は圧縮されていて読めません。商品リストはそのままです", false },
        { "10,001 products", FetchError::None, tooMany, "",
            "受信したページ（HTTP 200）の商品が 10000 件を超えています。商品リストはそのままです", false },
        { "a list", FetchError::None, "<h3>T</h3><tr><td>1</td><td>new</td></tr>", "", "Tを受信しました", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlannerSession session = winterSession();
        FetchResult fetch;
        fetch.error = c.error;
        fetch.status = c.error == FetchError::None ? c.httpStatus : 0;
        fetch.body = c.body;
        fetch.contentEncoding = c.contentEncoding;
        const PageApplied applied = session.takeFetch(fetch, PlannerSession::readFetchedPage(fetch), url);
        EXPECT_EQ(applied.status, c.status);
        EXPECT_EQ(applied.replaced, c.replaced);
        if (c.replaced)
            EXPECT_EQ(session.products().ProductNames, (std::vector<std::string> { "new" }));
        else
            expectWinterKept(session);
    }
}

// A page handed over as bytes (a browser's file) is bounded and read as a file on disk is.
TEST(PlannerSession, APageHandedOverAsBytesIsBoundedAsAFile)
{
    const std::string page = "<h3>T</h3><tr><td>1</td><td>new</td></tr>";
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* status;
        bool replaced;
    };
    const Case cases[] = {
        { "a page", page, "Tを読み込みました", true },
        { "4 MiB exactly", page + std::string(4 * 1024 * 1024 - page.size(), ' '), "Tを読み込みました", true },
        { "a byte over 4 MiB", page + std::string(4 * 1024 * 1024 - page.size() + 1, ' '),
            "p.html を読み込めません（4 MiB を超えています）", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlannerSession session = winterSession();
        const PageApplied applied = session.takePageBytes(c.bytes, "p.html");
        EXPECT_EQ(applied.status, c.status);
        EXPECT_EQ(applied.replaced, c.replaced);
        if (!c.replaced)
            expectWinterKept(session);
    }
}

// A page taken, then a fetched answer without a list: the status says so and the page's list stays.
TEST(PlannerSession, TheStatusAloneIsTheSameAsTheOutcomes)
{
    const std::string page = "<h3>T</h3><tr><td>1</td><td>new</td></tr>";
    PageFileRead read;
    read.bytes = page;
    PlannerSession session = winterSession();
    EXPECT_EQ(session.takePageFile(read, readProductPage(page), "p.html").status, "Tを読み込みました");
    FetchResult fetch;
    fetch.status = 200;
    fetch.body = "<tr><td>1</td><td>x</td></tr>";
    fetch.contentEncoding = "gzip";
    EXPECT_EQ(session.takeFetch(fetch, PlannerSession::readFetchedPage(fetch), "http://a.jp/").status,
        "受信したページ（HTTP 200）は圧縮されていて読めません。商品リストはそのままです");
    EXPECT_EQ(session.products().ProductNames, (std::vector<std::string> { "new" }));
}

// What the status bar says while a page file is read and while a fetch waits: the seconds
// appear once the window's clock has counted one.
TEST(PlannerSession, TheWaitingStatusNamesTheFileOrTheAddress)
{
    EXPECT_EQ(pageFileReadingText("rows.html"), "rows.html を読み込み中");
    EXPECT_EQ(pageFileReadingText("商品.htm"), "商品.htm を読み込み中");
    const std::string url = "http://127.0.0.1:8080/wifilist.cgi";
    const std::pair<std::optional<std::int64_t>, std::string> cases[] = {
        { std::nullopt, url + " に接続中" },
        { 0, url + " に接続中 (0秒)" },
        { 3, url + " に接続中 (3秒)" },
        { 125, url + " に接続中 (125秒)" },
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(fetchConnectingText(url, seconds), text);
}

// Pasted text: names one per line (a table row gives its second cell), or a page when it
// holds a page's markup. Added whole or not at all.
TEST(PlannerSession, PastedTextAddsNamesWholeOrNotAtAll)
{
    const std::string kept = "。商品リストはそのままです";
    struct Case
    {
        const char* what;
        std::string text;
        std::string status;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        { "names", "やくそう\r\n\r\n せいすい \n", "2 件の商品を加えました",
            { "old", sj("やくそう"), sj("せいすい") } },
        { "table rows", "1\tやくそう\t100G\n2\tせいすい", "2 件の商品を加えました",
            { "old", sj("やくそう"), sj("せいすい") } },
        { "nothing", " \n\t\n", "貼り付けたテキストに商品名がありません" + kept, { "old" } },
        { "one 5 MB line", std::string(5 * 1000 * 1000, 'x'), "貼り付けたテキストが 4 MiB を超えています" + kept,
            { "old" } },
        { "one long name", "a\n" + std::string(101, 'y'),
            "商品名が長すぎます（101 バイト）。100 バイトまでにしてください（2 件目）" + kept, { "old" } },
        { "a page", "<table><tr><td>1</td><td>new</td></tr></table>", "貼り付けたテキストを読み込みました", { "new" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlannerSession session = winterSession();
        EXPECT_EQ(session.paste(c.text), c.status);
        EXPECT_EQ(session.products().ProductNames, c.names);
    }

    // Beyond the cap nothing is added.
    PlannerSession session = makeSession();
    std::string names;
    for (int i = 0; i < 10'001; ++i)
        names += "p\n";
    EXPECT_EQ(session.paste(names), "貼り付けた商品を加えると 10000 件を超えます" + kept);
    EXPECT_TRUE(session.products().empty());
}

// vantrel.ini: read at start (its address checked), imported only when it is one, written
// back byte for byte with its [web] section.
TEST(PlannerSession, TheIniFileIsReadCheckedAndWrittenBack)
{
    const std::string ini = sj("[list]\r\nTITLE=冬\r\nITEM=old\r\n[target]\r\nITEM=old\r\n[web]\r\n"
                               "URL=https://shop.example.jp/wifilist.cgi\r\n");
    PlannerSession session = makeSession();
    EXPECT_EQ(session.start(ini, "vantrel.ini"), "");
    EXPECT_EQ(session.iniBytes(), ini);
    EXPECT_EQ(session.pageUrl(), "https://shop.example.jp/wifilist.cgi");

    struct Case
    {
        const char* what;
        std::string bytes;
        std::string status;
    };
    std::string tooMany = "[list]\r\n";
    for (int i = 0; i <= 10'000; ++i)
        tooMany += "ITEM=p\r\n";
    const std::string kept = "。商品リストはそのままです";
    const Case refused[] = {
        { "junk", "\x01\x02 random bytes", "x.ini は vantrel.ini ではありません（[list] がありません）" + kept },
        { "a map file", "B7,3CA2,ロッカー\r\n", "x.ini は vantrel.ini ではありません（[list] がありません）" + kept },
        { "too many products", tooMany, "x.ini の商品が 10000 件を超えています" + kept },
        { "too large", "[list]\r\n" + std::string(4 * 1024 * 1024, ' '), "x.ini は 4 MiB を超えています" + kept },
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(session.importIni(c.bytes, "x.ini"), c.status);
        EXPECT_EQ(session.iniBytes(), ini);
    }
    EXPECT_EQ(session.importIni("[list]\r\nITEM=new\r\n", "x.ini"), "x.iniを読み込みました");
    EXPECT_EQ(
        session.iniBytes(), "[list]\r\nITEM=new\r\n[target]\r\n[web]\r\nURL=https://shop.example.jp/wifilist.cgi\r\n");

    // An address the file holds that cannot be used is said at start and fetches nothing.
    EXPECT_EQ(session.start(std::string("[web]\r\nURL=ftp://a.jp/x\r\n"), "vantrel.ini"),
        "vantrel.ini の取得先の URL が正しくありません: http:// または https:// で始めてください。例: "
        "http://example.jp/wifilist.cgi");
    std::string status;
    EXPECT_FALSE(session.fetchAddress(status));
    EXPECT_EQ(session.iniBytes(), "[list]\r\n[target]\r\n[web]\r\nURL=ftp://a.jp/x\r\n");
    // A missing file is an empty list, silently.
    EXPECT_EQ(session.start(std::nullopt, "vantrel.ini"), "");
    EXPECT_EQ(session.iniBytes(), "[list]\r\n[target]\r\n");
}

// The INI file at start is bounded as an import is: a file of up to 4 MiB is read whole, a
// larger one is not read cut short; the list starts empty and the file is left for the player.
// An INI file whose list has n products, all named "p".
std::string manyItems(std::size_t n)
{
    std::string text = "[list]\r\n";
    for (std::size_t i = 0; i < n; ++i)
        text += "ITEM=p\r\n";
    return text;
}

TEST(PlannerSession, AnIniFileBeyondTheCapIsRefusedAtStartAndKept)
{
    constexpr std::size_t MIB4 = 4 * 1024 * 1024;
    EXPECT_EQ(PlannerSession::INI_READ_BYTES, MIB4 + 1);
    const std::string head = "[list]\r\nITEM=a\r\n[target]\r\nITEM=a\r\n;";
    const std::string atCap = head + std::string(MIB4 - head.size(), 'x');
    const std::string overCap = atCap + "x";
    struct Case
    {
        const char* what;
        std::optional<std::string> bytes;
        std::string status;
        std::vector<std::string> names;
        bool kept;
    };
    const Case cases[] = {
        { "4 MiB", atCap, "", { "a" }, false },
        { "4 MiB and a byte", overCap, "vantrel.ini は 4 MiB を超えています。読み込まず、閉じるときにも書き換えません",
            {}, true },
        { "missing", std::nullopt, "", {}, false },
        { "10,000 products", manyItems(10000), "", std::vector<std::string>(10000, "p"), false },
        { "10,001 products", manyItems(10001),
            "vantrel.ini の商品が 10000 件を超えています。読み込まず、閉じるときにも書き換えません", {}, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlannerSession session = winterSession();
        EXPECT_EQ(session.start(c.bytes, "vantrel.ini"), c.status);
        EXPECT_EQ(session.products().ProductNames, c.names);
        EXPECT_EQ(session.iniKept(), c.kept);
    }
    // A later start of a file within the cap writes it back again.
    PlannerSession session = makeSession();
    (void)session.start(overCap, "vantrel.ini");
    EXPECT_EQ(session.start(std::string("[list]\r\n"), "vantrel.ini"), "");
    EXPECT_FALSE(session.iniKept());
}

// 取得先: a typed address is taken when it can be used, else refused with the reason and the
// setting kept; empty goes back to the built-in address.
TEST(PlannerSession, ThePageAddressIsTheOneThePlayerGave)
{
    PlannerSession session = makeSession();
    std::string status;
    ASSERT_TRUE(session.fetchAddress(status));
    EXPECT_EQ(*session.fetchAddress(status), "http://127.0.0.1/wifilist.cgi");
    EXPECT_TRUE(session.setPageUrl(" HTTP://a.jp/list.cgi ", status));
    EXPECT_EQ(status, "取得先を http://a.jp/list.cgi にしました");
    EXPECT_EQ(*session.fetchAddress(status), "http://a.jp/list.cgi");
    EXPECT_FALSE(session.setPageUrl("http://a.jp/" + std::string(100, 'x'), status));
    EXPECT_EQ(
        status, "取得先の URL が正しくありません: 長すぎます（100 バイトまで）。例: http://example.jp/wifilist.cgi");
    EXPECT_EQ(session.pageUrl(), "http://a.jp/list.cgi");
    EXPECT_TRUE(session.setPageUrl("", status));
    EXPECT_EQ(status, "取得先を既定の http://127.0.0.1/wifilist.cgi に戻しました");
    session.keepTypedPageUrl("a.jp/typed");
    EXPECT_EQ(session.pageUrl(), "a.jp/typed");
    EXPECT_FALSE(session.fetchAddress(status));

    PlannerSession bare = makeSession("");
    EXPECT_FALSE(bare.fetchAddress(status));
    EXPECT_TRUE(status.starts_with("取得先の URL が設定されていません。")) << status;
}

}

namespace {

// The map list: a map file's lines go back out with their own bytes (line ends made CR LF),
// and the lines that are neither comments, switched off nor empty yet give no map are named.
TEST(PlannerSession, TheMapListKeepsItsBytesAndNamesUnusableLines)
{
    PlannerSession session = makeSession();
    const std::string file = sj("; rank,seed\nB7,3CA2,ロッカー\nzz\n$02,0032,見本\n\nBB,0E5C\n");
    const std::string text = session.openMapFile(file);
    EXPECT_EQ(text, "; rank,seed\nB7,3CA2,ロッカー\nzz\n$02,0032,見本\n\nBB,0E5C\n");
    EXPECT_EQ(
        session.mapFileBytes(text), sj("; rank,seed\r\nB7,3CA2,ロッカー\r\nzz\r\n$02,0032,見本\r\n\r\nBB,0E5C\r\n"));
    EXPECT_EQ(session.unusedLines(session.mapFileBytes(text)), (std::vector<int> { 3 }));
    // Without a map database the labels are the nicknames alone, in line order.
    const shop::SearchInput input = session.searchInput(session.mapFileBytes(text));
    EXPECT_EQ(input.mapSeeds, (std::vector<std::uint32_t> { 0x3CA2, 0x0E5C }));
    EXPECT_FALSE(input.mapDataLoaded);
    EXPECT_FALSE(session.adoptMapImage(std::vector<std::uint8_t>(100, 0)));
}

// A list the browser refuses to keep is said in one sentence, with the list's own name.
TEST(PlannerSession, AListNotKeptIsSaidWithItsName)
{
    EXPECT_EQ(listNotKeptText("商品リスト"),
        "商品リストを保存できませんでした（保存領域が一杯か、保存が許されていません）。画面の商品リストはそのままですが"
        "、"
        "次に開いたときには戻りません");
    EXPECT_EQ(listNotKeptText("地図リスト"),
        "地図リストを保存できませんでした（保存領域が一杯か、保存が許されていません）。画面の地図リストはそのままですが"
        "、"
        "次に開いたときには戻りません");
}

// The note under the map list names at most ten line numbers, then how many more there are;
// a picked map file over 4 MiB is refused and the map list stays.
TEST(PlannerSession, TheMapListNoteAndFileStayWithinTheirBounds)
{
    PlannerSession session = makeSession();
    EXPECT_EQ(session.unusedLinesNote("B7,3CA2\r\n; note\r\n"), "");
    EXPECT_EQ(session.unusedLinesNote("zz\r\nB7,3CA2\r\nyy\r\n"),
        "1行目、3行目は地図（rank,seed）として読めないので、検索では使われません。");
    std::string junk;
    for (int i = 0; i < 1'000'000; ++i)
        junk += "x\r\n";
    EXPECT_EQ(session.unusedLinesNote(junk),
        "1行目、2行目、3行目、4行目、5行目、6行目、7行目、8行目、9行目、10行目ほか999990行は地図（rank,seed）"
        "として読めないので、検索では使われません。");

    // A line whose bytes only the kept copy gives back (an NEC-selected kanji) keeps them
    // after the refusal.
    const std::string shown = session.openMapFile("02,0032,\xED\x40\r\n");
    const PlannerSession::MapFileOpen tooLarge = session.openMapFile(std::string(4 * 1024 * 1024 + 1, 'x'), "big.txt");
    EXPECT_FALSE(tooLarge.opened);
    EXPECT_EQ(tooLarge.status, "big.txt を読み込めません（4 MiB を超えています）");
    EXPECT_EQ(session.mapFileBytes(shown), "02,0032,\xED\x40\r\n");

    const PlannerSession::MapFileOpen small = session.openMapFile(sj("02,0032,見本\n"), "maps.txt");
    EXPECT_TRUE(small.opened);
    EXPECT_EQ(small.text, "02,0032,見本\n");
    EXPECT_EQ(small.status, "maps.txtを読み込みました");
}

}

namespace {

// A map file the window reads from the path the player picked: one it could not read or one
// over 4 MiB is said in the window's words, with the path, and the map list stays as it was
// (its kept bytes too); one it read is shown, its line ends made LF, and says nothing.
TEST(PlannerSession, AMapFileReadFromItsPathIsShownOrRefusedWithThePath)
{
    const std::string nec = "02,0032,\xED\x40\r\n"; // an NEC-selected kanji: only its kept bytes give it back
    struct Case
    {
        const char* what;
        std::optional<std::string> bytes;
        bool opened;
        std::string text;
        std::string status;
    };
    const Case cases[] = {
        { "not read", std::nullopt, false, "", "ファイル /maps/a.txt を開けません。" },
        { "one byte over 4 MiB", std::string(4 * 1024 * 1024 + 1, 'x'), false, "",
            "ファイル /maps/a.txt を開けません。\n4 MiB を超えています" },
        { "4 MiB", std::string(4 * 1024 * 1024, 'x'), true, std::string(4 * 1024 * 1024, 'x'), "" },
        { "empty", std::string(), true, "", "" },
        { "line ends", sj("A,1234,x\r02,0032,見本\nB7,3CA2\r\n"), true, "A,1234,x\n02,0032,見本\nB7,3CA2\n", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlannerSession session = makeSession();
        const std::string shown = session.openMapFile(nec);
        const PlannerSession::MapFileOpen open = session.openMapFileAt(c.bytes, "/maps/a.txt");
        EXPECT_EQ(open.opened, c.opened);
        EXPECT_EQ(open.text, c.text);
        EXPECT_EQ(open.status, c.status);
        if (!c.opened) {
            EXPECT_EQ(session.mapFileBytes(shown), nec);
        }
    }
    EXPECT_EQ(PlannerSession::MAP_FILE_READ_BYTES, 4u * 1024 * 1024 + 1);
}

// 保存 writes the bytes the session makes; once written they are the lines kept: a line
// dropped before the save and typed again afterwards is converted like any typed line.
TEST(PlannerSession, AMapFileSavedKeepsTheBytesItWasWrittenWith)
{
    PlannerSession session = makeSession();
    const std::string nec = "02,0032,\xED\x40";
    const std::string shown = session.openMapFile(nec + "\r\nB7,3CA2");
    const std::string edited = shown.substr(0, shown.find('\n')) + "\nB7,3CA3";
    const std::string bytes = session.mapFileBytes(edited);
    EXPECT_EQ(bytes, nec + "\r\nB7,3CA3");
    session.mapFileSaved(bytes);
    EXPECT_EQ(session.mapFileBytes(edited), bytes);

    const std::string typed = shown.substr(0, shown.find('\n'));
    session.mapFileSaved("B7,3CA3");
    EXPECT_EQ(session.mapFileBytes(typed), codec::toCp932(typed));
    EXPECT_NE(codec::toCp932(typed), nec);
}

// A file that could not be written is named with its path, the system's words on a line of
// their own.
TEST(PlannerSession, AFileNotWrittenIsNamedWithTheReason)
{
    EXPECT_EQ(PlannerSession::fileNotWrittenText("/maps/a.txt", "許可がありません"),
        "ファイル /maps/a.txt に書き込めません。\n許可がありません");
}

}

namespace {

// The band offers an edit only where it can be done: a name that is not blank once cleaned,
// a selected product, a neighbour to move past.
TEST(PlannerSession, TheBandOffersTheEditsThatCanBeDone)
{
    PlannerSession session = makeSession();
    ASSERT_EQ(session.start(std::string("[list]\r\nITEM=a\r\nITEM=b\r\nITEM=c\r\n"), "vantrel.ini"), "");
    struct Case
    {
        const char* name;
        int selected;
        bool add, rename, remove, up, down;
    };
    const Case cases[] = {
        { "x", -1, true, false, false, false, false }, { "  ", -1, false, false, false, false, false },
        { "\t", 1, false, false, true, true, true }, { "", 0, false, false, true, false, true },
        { "x", 0, true, true, true, false, true }, { " x ", 1, true, true, true, true, true },
        { "x", 2, true, true, true, true, false }, { "x", 3, true, false, false, false, false }, // no such row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.name + "\" row " + std::to_string(c.selected));
        const ListCommands can = session.listCommands(c.name, c.selected);
        EXPECT_EQ(std::tie(can.add, can.rename, can.remove, can.moveUp, can.moveDown),
            std::tie(c.add, c.rename, c.remove, c.up, c.down));
    }
    const ListCommands none = makeSession().listCommands("x", 0);
    EXPECT_FALSE(none.remove || none.moveUp || none.moveDown || none.rename);
}

}

namespace {

// A changed map list is asked about before a map file replaces it and before the window
// closes; a map file opened or saved is no change, a file refused leaves the mark.
TEST(PlannerSession, AChangedMapListIsAskedAboutBeforeItIsLost)
{
    PlannerSession session = makeSession();
    EXPECT_FALSE(session.mapListChanged());
    EXPECT_FALSE(session.openMapFileQuestion());
    EXPECT_FALSE(session.closeQuestion());

    session.mapListEdited();
    ASSERT_TRUE(session.openMapFileQuestion());
    EXPECT_EQ(
        session.openMapFileQuestion()->text, "地図情報が変更されています。新しい地図ファイルを開いていいですか？");
    EXPECT_EQ(session.openMapFileQuestion()->caption, "消失の確認");
    ASSERT_TRUE(session.closeQuestion());
    EXPECT_EQ(session.closeQuestion()->text, "地図情報が変更されています。保存せずに終了しますか？");
    EXPECT_EQ(session.closeQuestion()->caption, "終了の確認");

    struct Case
    {
        const char* what;
        std::function<void(PlannerSession&)> step;
        bool changed;
    };
    const Case cases[] = {
        { "not read", [](PlannerSession& s) { (void)s.openMapFileAt(std::nullopt, "a.txt"); }, true },
        { "too large", [](PlannerSession& s) { (void)s.openMapFileAt(std::string(4 * 1024 * 1024 + 1, 'x'), "a.txt"); },
            true },
        { "refused pick", [](PlannerSession& s) { (void)s.openMapFile(std::string(4 * 1024 * 1024 + 1, 'x'), "a"); },
            true },
        { "read", [](PlannerSession& s) { (void)s.openMapFileAt(std::string("02,0032\r\n"), "a.txt"); }, false },
        { "picked", [](PlannerSession& s) { (void)s.openMapFile("02,0032\r\n", "a.txt"); }, false },
        { "saved", [](PlannerSession& s) { s.mapFileSaved("02,0032"); }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlannerSession edited = makeSession();
        edited.mapListEdited();
        c.step(edited);
        EXPECT_EQ(edited.mapListChanged(), c.changed);
        EXPECT_EQ(edited.closeQuestion().has_value(), c.changed);
        EXPECT_EQ(edited.openMapFileQuestion().has_value(), c.changed);
    }
}

}

namespace {

// A page gives the same list, ticks, expiry and caption whether it was fetched or read from a
// file; the status names the title, else the file or nothing, a lone lead byte shown as "?".
TEST(PlannerSession, APageFetchedOrReadFromAFileGivesTheSameList)
{
    struct Case
    {
        const char* what;
        std::string page;
        std::vector<std::string> products;
        const char* caption; // UTF-8
        std::int32_t expire;
        std::string title; // as the status names it, UTF-8
    };
    const Case cases[] = {
        { "titled", sj("<h3>春のリスト</h3>time = 1800000000 <tr><th>a</th></tr><tr><td>1</td><td>やくそう</td></tr>"),
            { sj("やくそう") }, "商品リスト（春のリスト）", 1800000000, "春のリスト" },
        { "expired",
            sj("<h3>冬</h3>time = 1600000000 <tr><td>1</td><td>\nせいすい\n</td></tr><tr><td>2</td><td>b</td>"),
            { sj("せいすい"), "b" }, "商品リスト（期限切れ）", 1600000000, "冬" },
        { "untitled", "<tr><td>1</td><td>x</td></tr>", { "x" }, "商品リスト", LIST_NO_EXPIRY, "" },
        { "lone lead byte", "<h3>T\x81</h3>time = 1800000000 <tr><td>1</td><td>y</td></tr>", { "y" },
            "商品リスト（T?）", 1800000000, "T?" },
    };
    for (const Case& c : cases) {
        for (const bool fetched : { true, false }) {
            SCOPED_TRACE(std::string(c.what) + (fetched ? " fetched" : " from a file"));
            PlannerSession session = makeSession();
            ASSERT_EQ(session.start(std::string("[list]\r\nITEM=old\r\n[target]\r\nITEM=old\r\n"), "vantrel.ini"), "");
            std::string status;
            if (fetched) {
                FetchResult fetch;
                fetch.status = 200;
                fetch.body = c.page;
                status = session.takeFetch(fetch, PlannerSession::readFetchedPage(fetch), "http://a.jp/").status;
            } else {
                PageFileRead read;
                read.bytes = c.page;
                status = session.takePageFile(read, readProductPage(c.page), "saved page.html").status;
            }
            const ProductList& list = session.products();
            EXPECT_EQ(list.ProductNames, c.products);
            EXPECT_EQ(list.checked, std::vector<bool>(c.products.size(), false));
            EXPECT_EQ(list.ListExpire, c.expire);
            EXPECT_EQ(codec::fromCp932(list.caption), c.caption);
            if (!c.title.empty())
                EXPECT_EQ(status, c.title + (fetched ? "を受信しました" : "を読み込みました"));
            else
                EXPECT_EQ(status, fetched ? "受信しました" : "saved page.htmlを読み込みました");
        }
    }
}

}

namespace {

// An address in vantrel.ini that cannot be used is said at start, fetches nothing (neither it
// nor the built-in one) and goes back to the file as it was.
TEST(PlannerSession, AnUnusableAddressInTheIniFileIsSaidAndKept)
{
    const std::string tooLong = "http://127.0.0.1:8080/" + std::string(101 - 22, 'a');
    ASSERT_EQ(tooLong.size(), 101u);
    struct Case
    {
        std::string url;
        std::string status;
    };
    const Case cases[] = {
        { tooLong,
            "vantrel.ini の取得先の URL が正しくありません: 長すぎます（100 バイトまで）。例: "
            "http://example.jp/wifilist.cgi" },
        { "ftp://127.0.0.1/wifilist.cgi",
            "vantrel.ini の取得先の URL が正しくありません: http:// または https:// で始めてください。例: "
            "http://example.jp/wifilist.cgi" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const std::string ini = "[list]\r\nITEM=old\r\n[target]\r\n[web]\r\nURL=" + c.url + "\r\n";
        PlannerSession session = makeSession();
        EXPECT_EQ(session.start(ini, "vantrel.ini"), c.status);
        EXPECT_EQ(session.pageUrl(), c.url);
        std::string status;
        EXPECT_FALSE(session.fetchAddress(status));
        EXPECT_TRUE(status.starts_with("取得先の URL が正しくありません: ")) << status;
        EXPECT_EQ(session.iniBytes(), ini);
    }
}

}
