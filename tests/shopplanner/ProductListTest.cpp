#include "shopplanner/ProductList.h"
#include "shopplanner/PageAddress.h"
#include "shopplanner/PlannerSettings.h"

#include "platform/TextCodec.h"
#include "platform/TextScan.h"
#include "tests/shopplanner/ShopTestClock.h"
#include "tests/support/Cp932.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

using namespace shopplanner;

namespace {

using testtext::sj;

using shoptest::NOW;

TEST(ProductIni, ReadsTheProgramsOwnLayout)
{
    const std::string text = sj("[list]\r\nTITLE=秋のセール\r\nEXPIRE=1800000000\r\nITEM=やくそう\r\nITEM=abc\r\n"
                                "ITEM=やくそう\r\n[target]\r\nITEM=やくそう\r\nITEM=ABC\r\nITEM=none\r\n");
    const ProductList list = readProductIni(text, NOW);
    EXPECT_EQ(list.ProductNames, (std::vector<std::string> { sj("やくそう"), "abc", sj("やくそう") }));
    // Duplicates are both checked; wanted names match without regard to letter case.
    EXPECT_EQ(list.checked, (std::vector<bool> { true, true, true }));
    EXPECT_EQ(list.wantedIndexes(), (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ(list.ListTitle, sj("秋のセール"));
    EXPECT_EQ(list.ListExpire, 1800000000);
    EXPECT_EQ(list.caption, sj("商品リスト（秋のセール）"));
    // Written back in the same layout; the wanted name that is no product is dropped.
    EXPECT_EQ(writeProductIni(list),
        sj("[list]\r\nTITLE=秋のセール\r\nEXPIRE=1800000000\r\nITEM=やくそう\r\nITEM=abc\r\nITEM=やくそう\r\n"
           "[target]\r\nITEM=やくそう\r\nITEM=abc\r\nITEM=やくそう\r\n"));
}

TEST(ProductIni, EmptyListWritesTheTwoSectionLines)
{
    const ProductList empty = readProductIni("", NOW);
    EXPECT_TRUE(empty.ProductNames.empty());
    EXPECT_EQ(empty.caption, sj("商品リスト"));
    EXPECT_EQ(empty.ListExpire, LIST_NO_EXPIRY);
    EXPECT_EQ(writeProductIni(empty), "[list]\r\n[target]\r\n");
}

TEST(ProductIni, SectionHeadersAndLinesAreReadStrictly)
{
    const std::string text = "[LIST]\nITEM=ignored1\n[list]\n ITEM = abc \nITEM=\n [list]\nother=1\n"
                             "nokey\n[other]\nITEM=ignored2\n[list]\rITEM=last\r";
    const ProductList list = readProductIni(text, NOW);
    EXPECT_EQ(list.ProductNames, (std::vector<std::string> { "abc", "", "last" }));
}

TEST(ProductIni, ValuesAreCutToTheirFirstHundredBytes)
{
    const std::string longName(150, 'x');
    const ProductList list
        = readProductIni("[list]\r\nITEM=" + longName + "\r\nITEM=  " + std::string(98, 'y') + "zz\r\n", NOW);
    ASSERT_EQ(list.ProductNames.size(), 2u);
    EXPECT_EQ(list.ProductNames[0], std::string(100, 'x'));
    EXPECT_EQ(list.ProductNames[1], std::string(98, 'y')); // the cut comes before the trim
}

// A hand-edited name, title or wanted name of more than 100 bytes loses its last whole
// characters, never half of one (as names from pages do); the cut still comes before the trim.
TEST(ProductIni, LongValuesAreCutAtACharacterBoundary)
{
    const std::string a = sj("あ"); // two bytes
    auto times = [](const std::string& text, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += text;
        return out;
    };
    struct Case
    {
        std::string value;
        std::string expected;
    };
    const Case cases[] = {
        { "x" + times(a, 50), "x" + times(a, 49) }, // 101 bytes: the last character would be split
        { times(a, 50), times(a, 50) }, // 100 bytes: whole
        { "xx" + times(a, 49) + "y", "xx" + times(a, 49) }, // 101 bytes, the cut between characters
        { times(sj("ｱ"), 101), times(sj("ｱ"), 100) }, // half-width katakana: one byte each
        { " " + times(a, 50), times(a, 49) }, // a leading blank counts before the trim
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.size());
        const ProductList list = readProductIni(
            "[list]\r\nTITLE=" + c.value + "\r\nITEM=" + c.value + "\r\n[target]\r\nITEM=" + c.value + "\r\n", NOW);
        EXPECT_EQ(list.ListTitle, c.expected);
        EXPECT_EQ(list.ProductNames, (std::vector<std::string> { c.expected }));
        EXPECT_EQ(list.wantedIndexes(), (std::vector<int> { 0 }));
        // Written back, the name reads as itself.
        EXPECT_EQ(readProductIni(writeProductIni(list), NOW).ProductNames, list.ProductNames);
    }
}

// The address is the player's: an INI address too long or malformed is kept whole, written
// back as it was, and refused with a message where it would be fetched; neither it nor the
// built-in address is fetched in its place.
TEST(ProductIni, TheAddressIsKeptWholeAndRefusedWhenItDoesNotFit)
{
    const std::string tooLong = "http://shop.example.jp/" + std::string(78, 'a'); // 101 bytes
    const std::string text = "[list]\r\n[target]\r\n[web]\r\nURL=" + tooLong + "\r\n";
    const ProductList list = readProductIni(text, NOW);
    EXPECT_EQ(list.pageUrl, tooLong);
    EXPECT_EQ(writeProductIni(list), text);

    struct Case
    {
        std::string set;
        const char* builtIn;
        const char* fetched; // nullptr: refused
        const char* status; // the start of the status when refused
    };
    const Case cases[] = {
        { "", "http://127.0.0.1/wifilist.cgi", "http://127.0.0.1/wifilist.cgi", "" },
        { "HTTP://a.jp/list.cgi", "http://127.0.0.1/wifilist.cgi", "http://a.jp/list.cgi", "" },
        { tooLong, "http://127.0.0.1/wifilist.cgi", nullptr,
            "取得先の URL が正しくありません: 長すぎます（100 バイトまで）" },
        { "shop.example.jp/wifilist.cgi", "http://127.0.0.1/wifilist.cgi", nullptr,
            "取得先の URL が正しくありません: http:// または https:// で始めてください" },
        { "", "", nullptr, "取得先の URL が設定されていません。" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        std::string status;
        const std::optional<std::string> url = addressToFetch(c.set, c.builtIn, status);
        if (c.fetched) {
            ASSERT_TRUE(url) << status;
            EXPECT_EQ(*url, c.fetched);
        } else {
            EXPECT_FALSE(url);
            EXPECT_TRUE(status.starts_with(c.status)) << status;
        }
    }

    // What 取得先 keeps at close: the checked address, or the text as typed.
    EXPECT_EQ(pageUrlToKeep(" HTTPS://a.jp/x.cgi "), "https://a.jp/x.cgi");
    EXPECT_EQ(pageUrlToKeep("a.jp/x.cgi"), "a.jp/x.cgi");
    EXPECT_EQ(pageUrlToKeep(tooLong), tooLong);
    EXPECT_EQ(pageUrlToKeep("  "), "");
}

// A damaged INI file of many megabytes or a million lines cannot hold the start: the reader
// takes its first 4 MiB and at most 10,000 products and as many wanted names.
TEST(ProductIni, TheReaderStopsAtTheListBounds)
{
    std::string ini = "[list]\r\n";
    for (int i = 0; i < 10'001; ++i)
        ini += "ITEM=P" + std::to_string(i) + "\r\n";
    ini += "[target]\r\n";
    for (int i = 0; i < 10'001; ++i)
        ini += "ITEM=P10000\r\nITEM=p" + std::to_string(i) + "\r\n";
    const ProductList list = readProductIni(ini, NOW);
    ASSERT_EQ(list.ProductNames.size(), 10'000u);
    EXPECT_EQ(list.ProductNames.back(), "P9999");
    // The first 10,000 wanted names are the pairs up to p4999.
    EXPECT_EQ(list.wantedIndexes().size(), 5'000u);
    EXPECT_TRUE(list.checked[4999]);
    EXPECT_FALSE(list.checked[5000]);

    // Bytes past 4 MiB are not read: the product behind them is not in the list.
    const testsupport::TempDir dir("vantrel-ini-bound");
    const std::string head = "[list]\r\nITEM=first\r\n;";
    testsupport::writeFile(
        dir / "vantrel.ini", head + std::string(4 * 1024 * 1024 - head.size(), 'x') + "\r\nITEM=late\r\n");
    EXPECT_EQ(readProductIniFile(dir / "vantrel.ini", NOW).ProductNames, (std::vector<std::string> { "first" }));

    // Editing by hand stops at the same bound.
    ProductList full = list;
    EXPECT_FALSE(full.add("one more"));
    ASSERT_TRUE(full.remove(0));
    EXPECT_TRUE(full.add("one more"));
}

// The page address has a section of its own after the two of the list; a file without it
// reads and writes as before.
TEST(ProductIni, ThePageAddressKeepsASectionOfItsOwn)
{
    const std::string text
        = "[list]\r\nITEM=a\r\n[target]\r\nITEM=a\r\n[web]\r\nURL=https://shop.example.jp/list.cgi\r\n";
    ProductList list = readProductIni(text, NOW);
    EXPECT_EQ(list.pageUrl, "https://shop.example.jp/list.cgi");
    EXPECT_EQ(list.ProductNames, (std::vector<std::string> { "a" }));
    EXPECT_EQ(list.wantedIndexes(), (std::vector<int> { 0 }));
    EXPECT_EQ(writeProductIni(list), text);
    list.pageUrl.clear();
    EXPECT_EQ(writeProductIni(list), "[list]\r\nITEM=a\r\n[target]\r\nITEM=a\r\n");
    // An ITEM under [web] is no product, a URL under [list] no address.
    list = readProductIni("[web]\r\nITEM=x\r\n[list]\r\nURL=http://a/b\r\n", NOW);
    EXPECT_TRUE(list.ProductNames.empty());
    EXPECT_TRUE(list.pageUrl.empty());
}

TEST(PageAddress, OnlyHttpOrHttpsWithAHostAndAPath)
{
    struct Case
    {
        std::string text;
        const char* expected; // nullptr: refused
    };
    const Case cases[] = {
        { "http://shop.example.jp/wifilist.cgi", "http://shop.example.jp/wifilist.cgi" },
        { "HTTPS://Shop.example.jp:8443/a/list.cgi?x=1", "https://Shop.example.jp:8443/a/list.cgi?x=1" },
        { "http://192.0.2.1/wifilist.cgi", "http://192.0.2.1/wifilist.cgi" },
        { "http://[2001:db8::1]:8080/wifilist.cgi", "http://[2001:db8::1]:8080/wifilist.cgi" },
        { "ftp://shop.example.jp/wifilist.cgi", nullptr }, { "shop.example.jp/wifilist.cgi", nullptr },
        { "http:///wifilist.cgi", nullptr }, { "http://shop.example.jp", nullptr },
        { "http://shop.example.jp/", nullptr }, { "http://shop..jp/wifilist.cgi", nullptr },
        { "http://user:pw@shop.example.jp/wifilist.cgi", nullptr },
        { "http://shop.example.jp:0/wifilist.cgi", nullptr }, { "http://shop.example.jp:65536/wifilist.cgi", nullptr },
        { "http://shop.example.jp:/wifilist.cgi", nullptr }, { "http://shop example.jp/wifilist.cgi", nullptr },
        { "http://shop.example.jp/wifi list.cgi", nullptr }, { "http://shop.example.jp/wifilist.cgi#top", nullptr },
        { "http://\xe5\xba\x97.jp/wifilist.cgi", nullptr },
        // Brackets hold an IPv6 address, not any run of hexadecimal digits and colons.
        { "http://[21]:8080/wifilist.cgi", nullptr }, { "http://[::1]/wifilist.cgi", "http://[::1]/wifilist.cgi" },
        { "http://[1:2:3:4:5:6:7:8:9]/wifilist.cgi", nullptr },
        { "http://shop.example.jp/" + std::string(78, 'a'), nullptr }, // 101 bytes
        { "http://shop.example.jp/" + std::string(77, 'a'), "" }, // 100 bytes: kept whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string why;
        const std::optional<std::string> url = checkPageUrl(c.text, why);
        if (!c.expected) {
            EXPECT_FALSE(url);
            EXPECT_FALSE(why.empty());
        } else {
            ASSERT_TRUE(url) << why;
            EXPECT_EQ(*url, *c.expected ? std::string(c.expected) : c.text);
            // The INI file keeps it whole.
            ProductList list;
            list.pageUrl = *url;
            EXPECT_EQ(readProductIni(writeProductIni(list), NOW).pageUrl, *url);
        }
    }
}

TEST(ProductIni, ExpiryAndCaption)
{
    struct Case
    {
        std::string_view text;
        std::int32_t expire;
        std::string_view captionUtf8;
    };
    const Case cases[] = {
        { "[list]\nTITLE=T\nEXPIRE=1600000000\n", 1600000000, "商品リスト（期限切れ）" },
        { "[list]\nEXPIRE=1600000000\nTITLE=T\n", 1600000000, "商品リスト（T）" }, // the later line decides
        { "[list]\nTITLE=T\nEXPIRE=1700000000\n", 1700000000, "商品リスト（T）" }, // now itself is not expired at start
        { "[list]\nTITLE=T\nEXPIRE=abc\n", LIST_NO_EXPIRY, "商品リスト（T）" },
        { "[list]\nEXPIRE=-5\n", -5, "商品リスト（期限切れ）" },
        { "[list]\nEXPIRE=2147483648\n", LIST_NO_EXPIRY, "商品リスト" },
        { "[list]\nTITLE=\n", LIST_NO_EXPIRY, "商品リスト" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ProductList list = readProductIni(c.text, NOW);
        EXPECT_EQ(list.ListExpire, c.expire);
        EXPECT_EQ(list.caption, sj(c.captionUtf8));
    }
    // Neither a non-numeric expiry nor the "no expiry" value is written back.
    EXPECT_EQ(writeProductIni(readProductIni("[list]\nEXPIRE=abc\n", NOW)), "[list]\r\n[target]\r\n");
    EXPECT_EQ(writeProductIni(readProductIni("[list]\nEXPIRE=2147483647\n", NOW)), "[list]\r\n[target]\r\n");
    EXPECT_TRUE(isExpiredAfterFetch(1700000000, NOW));
    EXPECT_FALSE(isExpiredAtStart(1700000000, NOW));
}

TEST(ProductIni, WantedNamesMatchWithoutRegardToLetterCaseOnly)
{
    // Full-width letters fold too; the trail bytes of other characters are no letters.
    const std::string text
        = sj("[list]\nITEM=ＡＢＣ\nITEM=ア\nITEM=Bag\n[target]\nITEM=ａｂｃ\nITEM=") + "\x83\x61" + "\nITEM=bAG\n";
    const ProductList list = readProductIni(text, NOW);
    EXPECT_EQ(list.checked, (std::vector<bool> { true, false, true }));
}

TEST(ProductIni, FileRoundTripAndUncheck)
{
    const testsupport::TempDir dir("vantrel-ini");
    const auto path = dir / "vantrel.ini";
    EXPECT_TRUE(readProductIniFile(path, NOW).ProductNames.empty()); // missing file: empty list

    ProductList list;
    list.ProductNames = { "a", "b", "c" };
    list.checked = { false, true, true };
    list.ListExpire = 1600000000;
    ASSERT_TRUE(writeProductIniFile(path, list));
    const ProductList back = readProductIniFile(path, NOW);
    EXPECT_EQ(back.ProductNames, list.ProductNames);
    EXPECT_EQ(back.checked, list.checked);
    EXPECT_EQ(back.caption, sj("商品リスト（期限切れ）"));

    list.uncheckAll();
    EXPECT_TRUE(list.wantedIndexes().empty());
    EXPECT_FALSE(writeProductIniFile(dir / "missing-dir" / "vantrel.ini", list));
}

// The pairwise comparison every wanted name was once matched with, for the cross-check below.
bool referenceChecked(const std::string& product, const std::vector<std::string>& wanted)
{
    for (const std::string& w : wanted) {
        if (textscan::equalIgnoringLatinCase(product, w))
            return true;
    }
    return false;
}

TEST(ProductIni, WantedNamesMatchAsThePairwiseComparisonDoes)
{
    // Short names over an alphabet of letters of both cases, full-width letters, kana, a lone
    // lead byte and blanks: many equal-but-for-case pairs and lead bytes in every position.
    const std::vector<std::string> alphabet
        = { "a", "A", "z", sj("ａ"), sj("Ａ"), sj("ア"), "\x82", "\x83", "\x61", "b", "B", "\x81\x40" };
    std::mt19937 random(12345);
    auto name = [&] {
        std::string s;
        const int length = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < length; ++i)
            s += alphabet[random() % alphabet.size()];
        return s;
    };
    for (int round = 0; round < 50; ++round) {
        std::vector<std::string> products(60);
        std::vector<std::string> wanted(15);
        std::string ini = "[list]\r\n";
        for (std::string& p : products) {
            p = name();
            ini += "ITEM=" + p + "\r\n";
        }
        ini += "[target]\r\n";
        for (std::string& w : wanted) {
            w = name();
            ini += "ITEM=" + w + "\r\n";
        }
        const ProductList list = readProductIni(ini, NOW);
        ASSERT_EQ(list.ProductNames, products);
        for (std::size_t i = 0; i < products.size(); ++i)
            ASSERT_EQ(list.checked[i], referenceChecked(products[i], wanted)) << "round " << round << " product " << i;
    }
}

TEST(ProductIni, TheWriterNeverBreaksALineInsideAValue)
{
    ProductList list;
    list.ListTitle = "T\r\n[target]";
    list.ProductNames = { "a\rb", "c\nITEM=d" };
    list.checked = { true, false };
    EXPECT_EQ(
        writeProductIni(list), "[list]\r\nTITLE=T  [target]\r\nITEM=a b\r\nITEM=c ITEM=d\r\n[target]\r\nITEM=a b\r\n");
}

struct CleanCase
{
    const char* text;
    const char* cleaned;
};

class CleanListText : public testing::TestWithParam<CleanCase>
{
};

TEST_P(CleanListText, TrimsTheEndsAndBlanksInnerControls)
{
    EXPECT_EQ(cleanListText(GetParam().text), GetParam().cleaned);
}

INSTANTIATE_TEST_SUITE_P(ProductNames, CleanListText,
    testing::Values(CleanCase { "abc", "abc" }, CleanCase { " \t abc \r\n", "abc" }, CleanCase { "a\r\nb", "a  b" },
        CleanCase { "a\tb\x01"
                    "c",
            "a b c" },
        CleanCase { "\x1f\x20", "" }, CleanCase { "a  b", "a  b" }, CleanCase { "\x7f", "\x7f" }));

TEST(ProductListEditing, AddRenameDeleteAndMoveKeepTheTicksWithTheirProducts)
{
    ProductList list;
    ASSERT_TRUE(list.add("a"));
    ASSERT_TRUE(list.add(" b\r\n"));
    ASSERT_TRUE(list.add("c"));
    EXPECT_EQ(list.ProductNames, (std::vector<std::string> { "a", "b", "c" }));
    list.checked[2] = true;
    // Empty names are refused, also when only blanks and line breaks are typed.
    EXPECT_FALSE(list.add(""));
    EXPECT_FALSE(list.add(" \r\n"));
    EXPECT_FALSE(list.rename(0, "\t"));
    EXPECT_FALSE(list.rename(3, "x"));
    ASSERT_TRUE(list.rename(2, "C2"));
    ASSERT_TRUE(list.moveUp(2));
    EXPECT_EQ(list.ProductNames, (std::vector<std::string> { "a", "C2", "b" }));
    EXPECT_EQ(list.checked, (std::vector<bool> { false, true, false }));
    EXPECT_FALSE(list.moveUp(0));
    EXPECT_FALSE(list.moveDown(2));
    ASSERT_TRUE(list.moveDown(0));
    EXPECT_EQ(list.wantedIndexes(), (std::vector<int> { 0 }));
    ASSERT_TRUE(list.remove(0));
    EXPECT_FALSE(list.remove(2));
    EXPECT_EQ(list.ProductNames, (std::vector<std::string> { "a", "b" }));
    EXPECT_TRUE(list.wantedIndexes().empty());
    // The edits reach the INI file as any other list.
    list.checked[1] = true;
    EXPECT_EQ(writeProductIni(list), "[list]\r\nITEM=a\r\nITEM=b\r\n[target]\r\nITEM=b\r\n");
}

TEST(PlannerSettings, NumbersAndFallbacks)
{
    EXPECT_EQ(settingValue(SETTING_N, "x"), 1);
    EXPECT_EQ(settingValue(SETTING_Z, ""), 10);
    EXPECT_EQ(settingValue(SETTING_KE, "?"), 6);
    EXPECT_EQ(settingValue(SETTING_OS, "oops"), 30);
    EXPECT_EQ(settingValue(SETTING_OE, "1e3"), 63);
    EXPECT_EQ(settingValue(SETTING_N, "25"), 25); // outside the arrows' range, kept as typed
}

}
