/*
 * Keeps the product list's names and check marks in step and moves them to and from the INI text.
 * Every way in, whether typed (add, rename) or read (readProductIni), holds to the
 * INI_VALUE_MAX_BYTES and PRODUCT_LIST_MAX caps. readProductIni collects the [target] names first
 * and ticks matching products only after the whole text is read, so the order of the sections does
 * not matter. iniFault counts ITEM lines as the reader does, so a file the reader would cut short
 * can be refused before a save loses the rest.
 */
#include "shopplanner/ProductList.h"

#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"
#include "platform/TextCodec.h"
#include "platform/TextScan.h"
#include "shopplanner/MapList.h"
#include "shopplanner/PlannerSettings.h"

#include <unordered_set>

namespace shopplanner {

namespace {

    // A value written on one INI line: a line break inside it becomes a blank.
    std::string iniValue(std::string_view value)
    {
        std::string out(value);
        // Only CR and LF change, one byte for one, so the value keeps its length.
        for (char& c : out) {
            if (c == '\r' || c == '\n')
                c = ' ';
        }
        return out;
    }

}

std::string cleanListText(std::string_view text)
{
    // Trims first, so a control byte at either end is dropped rather than turned into a blank:
    // "\tA\nB\r" becomes "A\nB", then "A B".
    std::string out(textscan::trimControls(text));
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    }
    return out;
}

std::string_view characterPrefix(std::string_view cp932, std::size_t maxBytes)
{
    // A text that already fits is returned whole, without walking it.
    if (cp932.size() <= maxBytes)
        return cp932;
    std::size_t end = 0;
    while (end < cp932.size()) {
        // A lead byte and its trail byte count as one character of width 2: with maxBytes 3, "AB"
        // followed by a double-byte character stops at 2, since 2 + 2 > 3.
        const std::size_t width = textscan::isCp932LeadByte(static_cast<unsigned char>(cp932[end])) ? 2 : 1;
        if (end + width > maxBytes)
            break;
        end += width;
    }
    return cp932.substr(0, end);
}

std::string fittedListText(std::string_view cp932)
{
    const std::string clean = cleanListText(cp932);
    // Cleaned again because the cut can leave a blank at the new end, such as a space as the 100th
    // byte.
    return cleanListText(characterPrefix(clean, INI_VALUE_MAX_BYTES));
}

std::string withoutDanglingLeadByte(std::string_view cp932)
{
    std::string out(cp932);
    std::size_t pos = 0;
    while (pos < out.size()) {
        // Walking one character at a time means a trail byte that lies in the lead-byte range is
        // never taken for a lead byte.
        if (textscan::isCp932LeadByte(static_cast<unsigned char>(out[pos]))) {
            // Only a lead byte that is the text's last byte has no partner, and it would otherwise
            // swallow the first byte of the text that follows.
            if (pos + 1 == out.size()) {
                out[pos] = '?';
                break;
            }
            pos += 2;
        } else {
            ++pos;
        }
    }
    return out;
}

// Integer division: 4 * 1024 * 1024 / 1048576 gives 4, so the text is "4 MiB".
std::string pageMaxBytesText() { return std::to_string(PAGE_MAX_BYTES / (1024 * 1024)) + " MiB"; }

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

bool ProductList::add(std::string_view name)
{
    std::string clean = cleanListText(name);
    // The cap is tested against the size before this product, so a list that already holds
    // PRODUCT_LIST_MAX refuses; the byte limit applies to the name once cleaned.
    if (clean.empty() || clean.size() > INI_VALUE_MAX_BYTES || ProductNames.size() >= PRODUCT_LIST_MAX)
        return false;
    ProductNames.push_back(std::move(clean));
    // New products start unticked, and pushing to both vectors keeps their lengths equal.
    checked.push_back(false);
    return true;
}

bool ProductList::rename(std::size_t index, std::string_view name)
{
    std::string clean = cleanListText(name);
    // The check mark is left alone, so a renamed product keeps its tick.
    if (clean.empty() || clean.size() > INI_VALUE_MAX_BYTES || index >= ProductNames.size())
        return false;
    ProductNames[index] = std::move(clean);
    return true;
}

bool ProductList::remove(std::size_t index)
{
    if (index >= ProductNames.size())
        return false;
    ProductNames.erase(ProductNames.begin() + static_cast<std::ptrdiff_t>(index));
    // Both vectors lose the same position, so the marks that follow still line up with their
    // names.
    checked.erase(checked.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

bool ProductList::moveUp(std::size_t index)
{
    if (index == 0 || index >= ProductNames.size())
        return false;
    std::swap(ProductNames[index - 1], ProductNames[index]);
    // The mark moves with its name, so a ticked product stays ticked on its new row.
    const bool mark = checked[index - 1];
    checked[index - 1] = checked[index];
    checked[index] = mark;
    return true;
}

// Moving index down is moving index+1 up; with 5 products, index 4 gives 5 < 5, which is false.
bool ProductList::moveDown(std::size_t index) { return index + 1 < ProductNames.size() && moveUp(index + 1); }

std::string titledCaption(std::string_view title)
{
    // The title sits before a double-byte bracket, so a lone lead byte at its end would join the
    // bracket's first byte.
    return codec::toCp932("商品リスト（") + withoutDanglingLeadByte(title) + codec::toCp932("）");
}

std::string expiredCaption() { return codec::toCp932("商品リスト（期限切れ）"); }

std::int32_t parseExpiry(std::string_view text) { return textscan::readDecimalTrimmed(text).value_or(LIST_NO_EXPIRY); }

ProductList readProductIni(std::string_view text, std::int64_t now)
{
    enum class Section
    {
        None,
        List,
        Target,
        Web
    };
    ProductList list;
    std::vector<std::string> wantedNames;
    Section section = Section::None;
    // A section header must match the whole line; any other line starting with "[" ends the
    // section, and its keys are then ignored.
    for (const std::string_view line : textscan::splitLines(text)) {
        if (line == "[list]") {
            section = Section::List;
        } else if (line == "[target]") {
            section = Section::Target;
        } else if (line == "[web]") {
            section = Section::Web;
        } else if (!line.empty() && line.front() == '[') {
            section = Section::None;
        } else if (const auto eq = line.find('='); eq != std::string::npos) {
            const std::string_view whole(line);
            const std::string_view key = textscan::trimControls(whole.substr(0, eq));
            const std::string_view value
                = textscan::trimControls(characterPrefix(whole.substr(eq + 1), INI_VALUE_MAX_BYTES));
            if (section == Section::List) {
                if (key == "ITEM") {
                    // ITEM lines beyond the cap are skipped, but reading goes on, so later TITLE,
                    // EXPIRE and sections still count.
                    if (list.ProductNames.size() >= PRODUCT_LIST_MAX)
                        continue;
                    list.ProductNames.emplace_back(value);
                    list.checked.push_back(false);
                } else if (key == "TITLE") {
                    list.ListTitle = value;
                    if (!value.empty())
                        list.caption = titledCaption(value);
                } else if (key == "EXPIRE") {
                    list.ListExpire = parseExpiry(value);
                    // Whichever of a non-empty TITLE and an expired EXPIRE comes later sets the
                    // caption.
                    if (isExpiredAtStart(list.ListExpire, now))
                        list.caption = expiredCaption();
                }
            } else if (section == Section::Target && key == "ITEM" && wantedNames.size() < PRODUCT_LIST_MAX) {
                wantedNames.emplace_back(value);
            } else if (section == Section::Web && key == "URL") {
                // URL comes from the whole rest of the line, not from value, so it is trimmed but
                // never cut at INI_VALUE_MAX_BYTES.
                list.pageUrl = textscan::trimControls(whole.substr(eq + 1));
            }
        }
    }
    // One look-up per product in the set of wanted names, compared without regard to case.
    std::unordered_set<std::string> wantedKeys;
    wantedKeys.reserve(wantedNames.size());
    for (const std::string& wanted : wantedNames)
        wantedKeys.insert(textscan::latinCaseFoldedKey(wanted));
    // With no wanted names, every mark keeps the false it was given when its product was read.
    if (!wantedKeys.empty()) {
        std::string key;
        for (std::size_t i = 0; i < list.ProductNames.size(); ++i) {
            key.clear();
            // Matching is by folded name, so every product whose name matches a wanted name is
            // ticked, duplicates included.
            textscan::appendLatinCaseFoldedKey(list.ProductNames[i], key);
            list.checked[i] = wantedKeys.contains(key);
        }
    }
    return list;
}

IniListShape iniListShape(std::string_view text)
{
    IniListShape shape;
    bool inList = false;
    for (const std::string_view line : textscan::splitLines(text)) {
        if (line == "[list]") {
            // Every [list] section counts, just as readProductIni reads ITEM lines from each one.
            shape.listSection = inList = true;
        } else if (!line.empty() && line.front() == '[') {
            inList = false;
        } else if (const auto eq = line.find('=');
                   inList && eq != std::string_view::npos && textscan::trimControls(line.substr(0, eq)) == "ITEM") {
            // Counted without the cap, so a count above PRODUCT_LIST_MAX shows what the reader
            // would leave out.
            ++shape.items;
        }
    }
    return shape;
}

IniFault iniFault(std::string_view text)
{
    // A text over PAGE_MAX_BYTES is refused without being scanned for items.
    if (text.size() > PAGE_MAX_BYTES)
        return IniFault::TooLarge;
    return iniListShape(text).items > PRODUCT_LIST_MAX ? IniFault::TooManyProducts : IniFault::None;
}

ProductList readProductIniFile(const std::filesystem::path& path, std::int64_t now)
{
    // Only a regular file is read; anything else (a directory, a FIFO) counts as missing.
    const std::optional<std::string> bytes = fileutil::readRegularFile(path, PAGE_MAX_BYTES);
    // A missing or unreadable file gives a default list with the default caption and no address.
    if (!bytes)
        return {};
    return readProductIni(*bytes, now);
}

std::string writeListSection(const ProductList& list, std::string_view lineEnd)
{
    std::string out = "[list]";
    out += lineEnd;
    auto line = [&](std::string_view key, std::string_view value) {
        out += key;
        out += iniValue(value);
        out += lineEnd;
    };
    // Title and expiry are written only when set, so reading the file back gives the same
    // defaults.
    if (!list.ListTitle.empty())
        line("TITLE=", list.ListTitle);
    if (list.ListExpire != LIST_NO_EXPIRY)
        line("EXPIRE=", std::to_string(list.ListExpire));
    for (const std::string& name : list.ProductNames)
        line("ITEM=", name);
    return out;
}

std::string writeProductIni(const ProductList& list)
{
    std::string out = writeListSection(list, "\r\n");
    out += "[target]\r\n";
    // Both sizes bound the loop; ticked names are written by name, so on reading back every
    // product with a ticked product's name is ticked.
    for (std::size_t i = 0; i < list.ProductNames.size() && i < list.checked.size(); ++i) {
        if (list.checked[i])
            out += "ITEM=" + iniValue(list.ProductNames[i]) + "\r\n";
    }
    // Without an address, no [web] section is written, and reading the file back leaves pageUrl
    // empty.
    if (!list.pageUrl.empty())
        out += "[web]\r\nURL=" + iniValue(list.pageUrl) + "\r\n";
    return out;
}

fileutil::SaveResult writeProductIniFile(const std::filesystem::path& path, const ProductList& list)
{
    return fileutil::saveFile(path, writeProductIni(list));
}

}
