#include "shopplanner/ProductList.h"

#include "platform/AtomicFile.h"
#include "platform/TextCodec.h"
#include "platform/TextScan.h"
#include "shopplanner/MapList.h"
#include "shopplanner/PlannerSettings.h"

#include <fstream>
#include <iterator>

namespace shopplanner {

namespace {

    constexpr std::size_t INI_VALUE_MAX_BYTES = 100;

}

std::string ProductList::defaultCaption() { return codec::toCp932("商品リスト"); }

std::vector<int> ProductList::wantedIndexes() const
{
    std::vector<int> wanted;
    for (std::size_t i = 0; i < checked.size(); ++i) {
        if (checked[i])
            wanted.push_back(static_cast<int>(i));
    }
    return wanted;
}

void ProductList::uncheckAll()
{
    for (std::size_t i = 0; i < checked.size(); ++i)
        checked[i] = false;
}

std::string titledCaption(std::string_view title)
{
    return codec::toCp932("商品リスト（") + std::string(title) + codec::toCp932("）");
}

std::string expiredCaption() { return codec::toCp932("商品リスト（期限切れ）"); }

std::int32_t parseExpiry(std::string_view text) { return textscan::readDecimalTrimmed(text).value_or(LIST_NO_EXPIRY); }

ProductList readProductIni(std::string_view text, std::int64_t now)
{
    enum class Section { None, List, Target };
    ProductList list;
    std::vector<std::string> wantedNames;
    Section section = Section::None;
    for (const std::string_view line : textscan::splitLines(text)) {
        if (line == "[list]") {
            section = Section::List;
        } else if (line == "[target]") {
            section = Section::Target;
        } else if (!line.empty() && line.front() == '[') {
            section = Section::None;
        } else if (const auto eq = line.find('='); eq != std::string::npos) {
            const std::string_view whole(line);
            const std::string_view key = textscan::trimControls(whole.substr(0, eq));
            const std::string_view value = textscan::trimControls(whole.substr(eq + 1, INI_VALUE_MAX_BYTES));
            if (section == Section::List) {
                if (key == "ITEM") {
                    list.ProductNames.emplace_back(value);
                    list.checked.push_back(false);
                } else if (key == "TITLE") {
                    list.ListTitle = value;
                    if (!value.empty())
                        list.caption = titledCaption(value);
                } else if (key == "EXPIRE") {
                    list.ListExpire = parseExpiry(value);
                    if (isExpiredAtStart(list.ListExpire, now))
                        list.caption = expiredCaption();
                }
            } else if (section == Section::Target && key == "ITEM") {
                wantedNames.emplace_back(value);
            }
        }
    }
    for (std::size_t i = 0; i < list.ProductNames.size(); ++i) {
        for (const std::string& wanted : wantedNames) {
            if (textscan::equalIgnoringLatinCase(list.ProductNames[i], wanted)) {
                list.checked[i] = true;
                break;
            }
        }
    }
    return list;
}

ProductList readProductIniFile(const std::filesystem::path& path, std::int64_t now)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return {};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    const std::string bytes { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    if (in.bad())
        return {};
    return readProductIni(bytes, now);
}

std::string writeProductIni(const ProductList& list)
{
    std::string out = "[list]\r\n";
    if (!list.ListTitle.empty())
        out += "TITLE=" + list.ListTitle + "\r\n";
    if (list.ListExpire != LIST_NO_EXPIRY)
        out += "EXPIRE=" + std::to_string(list.ListExpire) + "\r\n";
    for (const std::string& name : list.ProductNames)
        out += "ITEM=" + name + "\r\n";
    out += "[target]\r\n";
    for (std::size_t i = 0; i < list.ProductNames.size() && i < list.checked.size(); ++i) {
        if (list.checked[i])
            out += "ITEM=" + list.ProductNames[i] + "\r\n";
    }
    return out;
}

bool writeProductIniFile(const std::filesystem::path& path, const ProductList& list)
{
    return fileutil::writeFileAtomically(path, writeProductIni(list));
}

}
