#include "shopplanner/PlannerSettings.h"
#include "shopplanner/ProductList.h"

#include "platform/TextCodec.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

using namespace shopplanner;

namespace {

std::string sj(std::string_view utf8) { return codec::toCp932(utf8); }

constexpr std::int64_t NOW = 1700000000;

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
    const ProductList list = readProductIni("[list]\r\nITEM=" + longName + "\r\nITEM=  " + std::string(98, 'y') + "zz\r\n", NOW);
    ASSERT_EQ(list.ProductNames.size(), 2u);
    EXPECT_EQ(list.ProductNames[0], std::string(100, 'x'));
    EXPECT_EQ(list.ProductNames[1], std::string(98, 'y')); // the cut comes before the trim
}

TEST(ProductIni, ExpiryAndCaption)
{
    struct Case {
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
    const std::string text = sj("[list]\nITEM=ＡＢＣ\nITEM=ア\nITEM=Bag\n[target]\nITEM=ａｂｃ\nITEM=") + "\x83\x61"
        + "\nITEM=bAG\n";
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
