#include "shopplanner/ProductPage.h"
#include "shopplanner/PageEncoding.h"

#include "platform/TextCodec.h"
#include "tests/shopplanner/ShopTestClock.h"
#include "tests/support/Cp932.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <stop_token>
#include <sys/stat.h>

using namespace shopplanner;

namespace {

using testtext::sj;

using shoptest::NOW;

TEST(ProductPage, TitleExpiryAndRowsBehindAHeaderRow)
{
    const std::string page = sj("<html><h3>冬のリスト</h3>\n<p>time = 1800000000 (JST)</p>\n<table>\n"
                                "<tr><th>No</th><th>name</th></tr>\n"
                                "<tr><td>1</td><td>やくそう</td></tr>\n"
                                "<tr><td>2</td><td> a &amp; b </td></tr>\n"
                                "<tr><td>only one cell</td></tr>\n"
                                "<tr><td>4</td><td>last</td></tr>\n"
                                "<tr></tr></table>");
    const ProductPage parsed = parseProductPage(page);
    ASSERT_TRUE(parsed.title);
    EXPECT_EQ(*parsed.title, sj("冬のリスト"));
    ASSERT_TRUE(parsed.expire);
    EXPECT_EQ(*parsed.expire, 1800000000);
    // The header row and the one-cell row take the second cell of the next row that has one.
    // A name keeps its inner blanks and character references; the blanks around it go, as
    // the INI file would drop them.
    EXPECT_EQ(parsed.products, (std::vector<std::string> { sj("やくそう"), "a &amp; b", "last" }));

    ProductList list;
    list.ProductNames = { "old" };
    list.checked = { true };
    const std::string status = applyProductPage(list, parsed, NOW);
    EXPECT_EQ(status, sj("冬のリストを受信しました"));
    EXPECT_EQ(list.ProductNames, parsed.products);
    EXPECT_EQ(list.checked, (std::vector<bool> { false, false, false }));
    EXPECT_EQ(list.ListTitle, sj("冬のリスト"));
    EXPECT_EQ(list.ListExpire, 1800000000);
    EXPECT_EQ(list.caption, sj("商品リスト（冬のリスト）"));
}

TEST(ProductPage, MissingPieces)
{
    const ProductPage bare = parseProductPage("<p>nothing</p>");
    EXPECT_FALSE(bare.title);
    EXPECT_FALSE(bare.expire);
    EXPECT_TRUE(bare.products.empty());
    EXPECT_EQ(bare.problem, PageProblem::NoProductList);

    // The only "</h3>" before the first "<h3>": an empty title.
    EXPECT_EQ(parseProductPage("</h3> x <h3>title").title.value_or("?"), "");
    // Letters after "time = ": no expiry; no blank after it: not a number either.
    EXPECT_EQ(parseProductPage("time = soon ").expire.value_or(0), LIST_NO_EXPIRY);
    EXPECT_EQ(parseProductPage("time = 12").expire.value_or(0), LIST_NO_EXPIRY);
    EXPECT_EQ(parseProductPage("time = -12 ").expire.value_or(0), -12);
    // A row whose second cell never ends keeps the empty text; a "<tr" with no cell after it adds nothing.
    EXPECT_EQ(parseProductPage("<tr><td>1</td><td>open").products, (std::vector<std::string> { "" }));
    EXPECT_TRUE(parseProductPage("<tr><td>1</td></tr><tr>").products.empty());
}

TEST(ProductPage, ApplyKeepsExpiryWhenThePageHasNone)
{
    ProductList list;
    list.ListTitle = "old";
    list.ListExpire = 1600000000;
    list.caption = sj("商品リスト（期限切れ）");
    const std::string status = applyProductPage(list, parseProductPage("<tr><td>1</td><td>x</td></tr>"), NOW);
    EXPECT_EQ(status, sj("受信しました"));
    EXPECT_EQ(list.ListTitle, "");
    EXPECT_EQ(list.ListExpire, 1600000000);
    EXPECT_EQ(list.caption, sj("商品リスト（期限切れ）"));
    EXPECT_EQ(list.ProductNames, (std::vector<std::string> { "x" }));

    // A page with an expiry but no title: a valid list shows the plain caption.
    const std::string row = "<tr><td>1</td><td>x</td></tr>";
    applyProductPage(list, parseProductPage("time = 1800000000 " + row), NOW);
    EXPECT_EQ(list.caption, sj("商品リスト"));
    // Reaching the expiry second counts as expired after a fetch.
    applyProductPage(list, parseProductPage("<h3>T</h3>time = 1700000000 " + row), NOW);
    EXPECT_EQ(list.caption, sj("商品リスト（期限切れ）"));
    // A non-numeric expiry gives a valid list.
    applyProductPage(list, parseProductPage("<h3>T</h3>time = abc " + row), NOW);
    EXPECT_EQ(list.ListExpire, LIST_NO_EXPIRY);
    EXPECT_EQ(list.caption, sj("商品リスト（T）"));
}

TEST(ProductPage, LineBreaksInNamesAndTitleNeverReachTheIniFileAsLines)
{
    // Pretty-printed cells and a crafted name that would add a [target] section.
    const std::string page = sj("<h3>\r\n春の\tリスト\n</h3><tr><td>1</td><td>\nやくそう\n</td></tr>"
                                "<tr><td>2</td><td>せいすい\r\n[target]\r\nITEM=せいすい</td></tr>"
                                "<tr><td>3</td><td>\x01\x1f</td></tr>");
    const ProductPage parsed = parseProductPage(page);
    EXPECT_EQ(parsed.title.value_or("?"), sj("春の リスト"));
    EXPECT_EQ(
        parsed.products, (std::vector<std::string> { sj("やくそう"), sj("せいすい  [target]  ITEM=せいすい"), "" }));

    ProductList list;
    applyProductPage(list, parsed, NOW);
    list.checked[0] = true;
    // The list shown is exactly the list that comes back from the INI file.
    const ProductList back = readProductIni(writeProductIni(list), NOW);
    EXPECT_EQ(back.ProductNames, list.ProductNames);
    EXPECT_EQ(back.checked, list.checked);
    EXPECT_EQ(back.ListTitle, list.ListTitle);
}

TEST(ProductPage, ATitleEndingInALoneLeadByteNeverJoinsTheTextAfterIt)
{
    ProductList list;
    const std::string status = applyProductPage(
        list, parseProductPage("<h3>T\x81</h3>time = 1800000000 <tr><td>1</td><td>x</td></tr>"), NOW);
    EXPECT_EQ(list.ListTitle, "T\x81");
    EXPECT_EQ(list.caption, sj("商品リスト（T?）"));
    EXPECT_EQ(status, "T?" + sj("を受信しました"));
    // A complete double-byte character at the end stays as it is.
    EXPECT_EQ(titledCaption(sj("冬")), sj("商品リスト（冬）"));
    // The same title read back from the INI file.
    EXPECT_EQ(readProductIni("[list]\r\nTITLE=\x81\r\n", NOW).caption, sj("商品リスト（?）"));
}

// A name or title longer than the INI file keeps is shortened when read, at a character
// boundary, so that the list shown is the list that comes back at the next start.
TEST(ProductPage, LongNamesAreShortenedAtACharacterBoundary)
{
    const std::string ascii101(101, 'n');
    const std::string leadAt100 = std::string(99, 'm') + sj("あ"); // byte 100 is the lead byte of "あ"
    const std::string blankAt100 = std::string(99, 'b') + " " + "tail"; // the cut leaves a blank at the end
    std::string kana; // 102 bytes of double-byte characters
    for (int i = 0; i < 51; ++i)
        kana += "か";
    struct Case
    {
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        { ascii101, std::string(100, 'n') },
        { leadAt100, std::string(99, 'm') },
        { blankAt100, std::string(99, 'b') },
        { sj(kana), sj(kana).substr(0, 100) },
        { std::string(100, 'k'), std::string(100, 'k') },
    };
    std::string page = "<h3>" + leadAt100 + "</h3>";
    for (const Case& c : cases)
        page += "<tr><td>1</td><td>" + c.name + "</td></tr>";
    ProductList list;
    applyProductPage(list, readProductPage(page), NOW);
    ASSERT_EQ(list.ProductNames.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(list.ProductNames[i], cases[i].shown) << i;
    EXPECT_EQ(list.ListTitle, std::string(99, 'm'));
    list.checked[1] = true;
    const ProductList back = readProductIni(writeProductIni(list), NOW);
    EXPECT_EQ(back.ProductNames, list.ProductNames);
    EXPECT_EQ(back.checked, list.checked);
    EXPECT_EQ(back.ListTitle, list.ListTitle);

    // By hand, a name the INI file cannot keep whole is refused.
    EXPECT_FALSE(list.add(ascii101));
    EXPECT_FALSE(list.rename(0, leadAt100));
    EXPECT_TRUE(list.add(std::string(100, 'k')));
}

// The [list] section the INI file would hold after reading a page, as the command line prints it.
TEST(ProductPage, ListSectionOfAPage)
{
    const std::string page = sj("<h3>冬</h3>time = 1800000000 <tr><td>1</td><td>やくそう</td></tr>"
                                "<tr><td>2</td><td>\r\nせいすい</td></tr>");
    EXPECT_EQ(pageListSection(readProductPage(page), SectionText::Cp932CrLf),
        sj("[list]\r\nTITLE=冬\r\nEXPIRE=1800000000\r\nITEM=やくそう\r\nITEM=せいすい\r\n"));
    EXPECT_EQ(pageListSection(readProductPage(page), SectionText::Utf8Lf),
        "[list]\nTITLE=冬\nEXPIRE=1800000000\nITEM=やくそう\nITEM=せいすい\n");
    // No title, an expiry of 2147483647, no rows.
    EXPECT_EQ(pageListSection(readProductPage("<h3></h3>time = 2147483647 "), SectionText::Utf8Lf), "[list]\n");
    EXPECT_EQ(pageListSection(readProductPage(""), SectionText::Cp932CrLf), "[list]\r\n");
}

TEST(ProductPage, PageFilesAreReadWhenRegularAndWithinTheBound)
{
    using Error = PageFileRead::Error;
    const testsupport::TempDir dir("vantrel-page");
    testsupport::writeFile(dir / "page.html", "<h3>T</h3>\x82");
    PageFileRead read = readPageFile(dir / "page.html");
    EXPECT_EQ(read.error, Error::None);
    EXPECT_EQ(read.bytes, "<h3>T</h3>\x82");
    read = readPageFile(dir / "missing.html");
    EXPECT_EQ(read.error, Error::CannotRead);
    EXPECT_EQ(read.systemError, ENOENT);
    EXPECT_EQ(readPageFile(dir.path()).error, Error::CannotRead);
    // A FIFO is no page and does not block the reader.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    read = readPageFile(dir / "fifo");
    EXPECT_EQ(read.error, Error::CannotRead);
    EXPECT_EQ(read.systemError, EINVAL);

    // 4 MiB is read; one byte more is refused whole.
    const std::string bound(4 * 1024 * 1024, 'x');
    testsupport::writeFile(dir / "bound.html", bound);
    EXPECT_EQ(readPageFile(dir / "bound.html").bytes.size(), bound.size());
    testsupport::writeFile(dir / "over.html", bound + "x");
    read = readPageFile(dir / "over.html");
    EXPECT_EQ(read.error, Error::TooLarge);
    EXPECT_TRUE(read.bytes.empty());
    EXPECT_EQ(pageMaxBytesText(), "4 MiB");

    // A stop request ends the read.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(readPageFile(dir / "bound.html", stop.get_token()).error, Error::Cancelled);
}

// A page of more rows than any shop lists gives no product list: the list before stays.
TEST(ProductPage, APageOfTooManyProductsLeavesTheListAsItWas)
{
    auto rows = [](int count) {
        std::string page = "<h3>big</h3>time = 1800000000 ";
        for (int i = 0; i < count; ++i)
            page += "<tr><td>" + std::to_string(i) + "</td><td>P" + std::to_string(i) + "</td></tr>";
        return page;
    };
    ProductPage parsed = parseProductPage(rows(10'000));
    EXPECT_EQ(parsed.problem, PageProblem::None);
    EXPECT_EQ(parsed.products.size(), 10'000u);

    parsed = parseProductPage(rows(10'001));
    EXPECT_EQ(parsed.problem, PageProblem::TooManyProducts);
    ProductList list;
    list.ProductNames = { "old" };
    list.checked = { true };
    list.ListTitle = "T";
    list.ListExpire = 1600000000;
    const std::string status = applyProductPage(list, parsed, NOW);
    EXPECT_EQ(status, sj("受信したページの商品が 10000 件を超えています。商品リストはそのままです"));
    EXPECT_EQ(list.ProductNames, (std::vector<std::string> { "old" }));
    EXPECT_EQ(list.checked, (std::vector<bool> { true }));
    EXPECT_EQ(list.ListTitle, "T");
    EXPECT_EQ(list.ListExpire, 1600000000);
}

// An empty answer, a compressed one or a page without a product table gives no product list:
// the list, its ticks, title, expiry and caption stay, and the status says what came.
TEST(ProductPage, APageWithoutAProductListChangesNothing)
{
    struct Case
    {
        const char* name;
        std::string page;
        PageProblem problem;
        const char* status;
    };
    const Case cases[] = {
        { "empty", "", PageProblem::Empty, "saved.html は空です。商品リストはそのままです" },
        { "gzip", std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03<tr></td><td>x<", 20), PageProblem::Compressed,
            "saved.html は圧縮されていて読めません。商品リストはそのままです" },
        { "no table", "<html><h3>T</h3>time = 1800000000 <p>maintenance</p></html>", PageProblem::NoProductList,
            "saved.html に商品リストがありません。商品リストはそのままです" },
        { "rows without a second cell", "<table><tr><td>1</td></tr></table>", PageProblem::NoProductList,
            "saved.html に商品リストがありません。商品リストはそのままです" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProductPage parsed = parseProductPage(c.page);
        EXPECT_EQ(parsed.problem, c.problem);
        ProductList list;
        list.ProductNames = { "old" };
        list.checked = { true };
        list.ListTitle = "T";
        list.ListExpire = 1600000000;
        list.caption = sj("商品リスト（期限切れ）");
        EXPECT_EQ(applyProductPage(list, parsed, NOW, "saved.html "), sj(c.status));
        EXPECT_EQ(list.ProductNames, (std::vector<std::string> { "old" }));
        EXPECT_EQ(list.checked, (std::vector<bool> { true }));
        EXPECT_EQ(list.ListTitle, "T");
        EXPECT_EQ(list.ListExpire, 1600000000);
        EXPECT_EQ(list.caption, sj("商品リスト（期限切れ）"));
    }
}

}

namespace {

using shopplanner::decidePageEncoding;

TEST(PageEncoding, DecidedAsBrowsersDecide)
{
    struct Case
    {
        const char* name;
        std::string page;
        std::string contentType;
        const char* encoding;
        std::size_t bom;
    };
    const std::string padding(1024, ' ');
    const Case cases[] = {
        { "nothing declared", "<html><h3>x</h3>", "", "Shift_JIS", 0 },
        { "utf-8 bom", "\xEF\xBB\xBF<meta charset=shift_jis>", "text/html; charset=Shift_JIS", "UTF-8", 3 },
        { "utf-16le bom", std::string("\xFF\xFE<\0", 4), "", "UTF-16LE", 2 },
        { "utf-16be bom", std::string("\xFE\xFF\0<", 4), "", "UTF-16BE", 2 },
        { "header first", "<meta charset=\"shift_jis\">", "text/html; charset=\"utf-8\"", "UTF-8", 0 },
        { "header without charset", "<meta charset=utf-8>", "text/html", "UTF-8", 0 },
        { "header with an unknown label", "<meta charset=utf-8>", "text/html; charset=klingon", "UTF-8", 0 },
        { "meta charset", "<!DOCTYPE html><html><head><META Charset = 'UTF8'>", "", "UTF-8", 0 },
        { "http-equiv", "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=x-sjis\">", "",
            "Shift_JIS", 0 },
        { "http-equiv after content", "<meta content='text/html;charset=utf-8' http-equiv='content-type'/>", "",
            "UTF-8", 0 },
        { "content without http-equiv", "<meta content=\"text/html; charset=utf-8\">", "", "Shift_JIS", 0 },
        { "in a comment", "<!-- <meta charset=utf-8> --><p>", "", "Shift_JIS", 0 },
        { "in another tag's attribute", "<a title='<meta charset=utf-8>'>", "", "Shift_JIS", 0 },
        { "beyond 1024 bytes", padding + "<meta charset=utf-8>", "", "Shift_JIS", 0 },
        { "unknown label, then a known one", "<meta charset=foo><meta charset=euc-jp>", "", "EUC-JP", 0 },
        { "utf-16 declared in the page", "<meta charset=utf-16>", "", "UTF-8", 0 },
        { "windows-31j", "<meta charset=Windows-31J>", "", "Shift_JIS", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decided = decidePageEncoding(c.page, c.contentType);
        EXPECT_EQ(decided.name, c.encoding);
        EXPECT_EQ(decided.bomLength, c.bom);
    }
}

// A page saved by a browser in UTF-8 gives the same list as the shop's Shift_JIS page, when
// the page says it is UTF-8 (a byte order mark, a meta tag, the fetch's Content-Type).
TEST(PageEncoding, AUtf8PageGivesTheListInShiftJis)
{
    const std::string body = "<h3>冬のリスト～</h3>time = 1800000000 <tr><td>1</td><td>やくそう〜</td></tr>"
                             "<tr><td>2</td><td>せいすい</td></tr>";
    const std::vector<std::string> names { sj("やくそう～"), sj("せいすい") };
    for (const auto& [page, contentType] : {
             std::pair<std::string, std::string> { "<meta charset=\"utf-8\">" + body, "" },
             { "\xEF\xBB\xBF" + body, "" },
             { "<meta http-equiv=Content-Type content=\"text/html; charset=UTF-8\">" + body, "" },
             { body, "text/html; charset=utf-8" },
         }) {
        SCOPED_TRACE(page.substr(0, 40) + " / " + contentType);
        const ProductPage parsed = readProductPage(page, contentType);
        EXPECT_EQ(parsed.problem, PageProblem::None);
        EXPECT_EQ(parsed.encoding, "UTF-8");
        EXPECT_EQ(parsed.products, names);
        EXPECT_EQ(parsed.title.value_or("?"), sj("冬のリスト～"));
        EXPECT_TRUE(parsed.unconvertible.empty());
    }
    // The "～" of either form is the one Shift_JIS code 0x81 0x60.
    EXPECT_EQ(sj("～"), "\x81\x60");

    // The shop's own page is read byte for byte, as before.
    const ProductPage shop = readProductPage(sj(body));
    EXPECT_EQ(shop.encoding, "Shift_JIS");
    EXPECT_EQ(shop.products, (std::vector<std::string> { sj("やくそう～"), sj("せいすい") }));

    // Without a declaration the bytes decide, as browsers decide for Japanese pages: these
    // are well-formed UTF-8 and are read as such.
    const ProductPage undeclared = readProductPage(body);
    EXPECT_EQ(undeclared.encoding, "UTF-8");
    EXPECT_EQ(undeclared.products, names);
}

// A page that declares nothing: bytes that are well-formed UTF-8 with a multi-byte character
// are UTF-8; anything else (the shop's Shift_JIS, plain ASCII, broken UTF-8) is Shift_JIS.
TEST(PageEncoding, AnUndeclaredPageIsReadAsItsBytesAllow)
{
    struct Case
    {
        const char* name;
        std::string page;
        const char* encoding;
        std::vector<std::string> products;
    };
    const std::string row = "<tr><td>1</td><td>";
    const Case cases[] = {
        { "utf-8 names", row + "天使のはね</td></tr>", "UTF-8", { sj("天使のはね") } },
        { "utf-8 in the title only", "<h3>冬</h3>" + row + "abc</td></tr>", "UTF-8", { "abc" } },
        { "shift_jis names", row + sj("天使のはね") + "</td></tr>", "Shift_JIS", { sj("天使のはね") } },
        { "half-width katakana", row + sj("ｱｲｳ") + "</td></tr>", "Shift_JIS", { sj("ｱｲｳ") } },
        { "ascii only", row + "abc</td></tr>", "Shift_JIS", { "abc" } },
        // One bad byte makes the whole page Shift_JIS, as in a browser.
        { "utf-8 with a stray byte", row + "天使</td></tr>" + row + "x\xFF</td></tr>", "Shift_JIS",
            { "\xE5\xA4\xA9\xE4\xBD\xBF", "x\xFF" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProductPage parsed = readProductPage(c.page);
        EXPECT_EQ(parsed.problem, PageProblem::None);
        EXPECT_EQ(parsed.encoding, c.encoding);
        EXPECT_EQ(parsed.products, c.products);
        EXPECT_EQ(decidePageEncoding(c.page).source, PageEncoding::Source::Bytes);
    }
}

// A byte order mark, a Content-Type or a meta tag that says UTF-8 over bytes that are not
// (a Shift_JIS page with a wrong label, a damaged page) gives no list: the list stays and the
// status says which label lied.
TEST(PageEncoding, ABodyThatIsNotWhatItsLabelSaysIsRefused)
{
    struct Case
    {
        const char* name;
        std::string page;
        std::string contentType;
        const char* status;
    };
    const std::string shiftJis = "<h3>" + sj("冬のリスト") + "</h3><tr><td>1</td><td>" + sj("やくそう") + "</td></tr>";
    const Case cases[] = {
        { "bom over shift_jis", "\xEF\xBB\xBF" + shiftJis, "",
            "p.html はバイト順マーク（BOM）で UTF-8 とされていますが、中身が UTF-8 ではありません（Shift_JIS "
            "で保存されたページか、壊れたページです）。商品リストはそのままです" },
        { "content-type over shift_jis", shiftJis, "text/html; charset=UTF-8",
            "p.html はサーバーの Content-Type で UTF-8 とされていますが、中身が UTF-8 ではありません（Shift_JIS "
            "で保存されたページか、壊れたページです）。商品リストはそのままです" },
        { "meta over a truncated character", "<meta charset=utf-8><tr><td>1</td><td>\xE5\xA4</td></tr>", "",
            "p.html はページの meta タグで UTF-8 とされていますが、中身が UTF-8 ではありません（Shift_JIS "
            "で保存されたページか、壊れたページです）。商品リストはそのままです" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProductPage parsed = readProductPage(c.page, c.contentType);
        EXPECT_EQ(parsed.problem, PageProblem::NotTheDeclaredEncoding);
        EXPECT_TRUE(parsed.products.empty());
        ProductList list;
        list.ProductNames = { "old" };
        list.checked = { true };
        list.ListTitle = "T";
        EXPECT_EQ(applyProductPage(list, parsed, NOW, "p.html "), sj(c.status));
        EXPECT_EQ(list.ProductNames, (std::vector<std::string> { "old" }));
        EXPECT_EQ(list.checked, (std::vector<bool> { true }));
        EXPECT_EQ(list.ListTitle, "T");
    }
}

// A title that names nothing ("<h3></h3>", or one left out for a character Shift_JIS lacks)
// leaves the status "受信しました", never the bare "を受信しました".
TEST(ProductPage, ATitleThatNamesNothingLeavesTheStatusReceived)
{
    const std::string rows = "<tr><td>1</td><td>a</td></tr>";
    for (const std::string& page :
        { "<h3></h3>" + rows, "<h3> \t</h3>" + rows, "<meta charset=utf-8><h3>🌸</h3>" + rows }) {
        SCOPED_TRACE(page);
        ProductList list;
        EXPECT_EQ(applyProductPage(list, readProductPage(page), NOW), sj("受信しました"));
        EXPECT_EQ(list.ProductNames, (std::vector<std::string> { "a" }));
    }
    ProductList list;
    EXPECT_EQ(applyProductPage(list, readProductPage("<h3>T</h3>" + rows), NOW), sj("Tを受信しました"));
}

// A name with a character Shift_JIS cannot hold is reported and left out; its product keeps
// its place (an empty name), so the products after it keep their numbers.
TEST(PageEncoding, NamesShiftJisCannotHoldAreLeftOutInPlace)
{
    const std::string page = "<meta charset=utf-8><h3>春🌸</h3><tr><td>1</td><td>りんご🍎</td></tr>"
                             "<tr><td>2</td><td>やくそう</td></tr>";
    const ProductPage parsed = readProductPage(page);
    EXPECT_EQ(parsed.problem, PageProblem::None);
    EXPECT_EQ(parsed.products, (std::vector<std::string> { "", sj("やくそう") }));
    EXPECT_EQ(parsed.title.value_or("?"), "");
    EXPECT_EQ(parsed.unconvertible, (std::vector<std::string> { "春🌸", "りんご🍎" }));
    EXPECT_EQ(unconvertibleText(parsed), "。Shift_JIS にない文字を含むため名前を除きました: 春🌸、りんご🍎");
    // A '?' of the page itself is no loss.
    EXPECT_EQ(readProductPage("<meta charset=utf-8><tr><td>1</td><td>なに?</td></tr>").products,
        (std::vector<std::string> { sj("なに?") }));

    // A page in an encoding this reader does not convert changes nothing.
    const ProductPage euc = readProductPage("<meta charset=euc-jp><tr><td>1</td><td>\xA4\xA2</td></tr>");
    EXPECT_EQ(euc.problem, PageProblem::UnreadableEncoding);
    ProductList list;
    list.ProductNames = { "old" };
    list.checked = { true };
    EXPECT_EQ(applyProductPage(list, euc, NOW, "p.html "),
        sj("p.html は文字コード EUC-JP で書かれていて読めません（読めるのは Shift_JIS と "
           "UTF-8）。商品リストはそのままです"));
    EXPECT_EQ(list.ProductNames, (std::vector<std::string> { "old" }));
    EXPECT_EQ(readProductPage("\xFF\xFE<\0t\0r\0", "").problem, PageProblem::UnreadableEncoding);
}

}
