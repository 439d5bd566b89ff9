/*
 * The state behind the shop planner's controls: the product list read from vantrel.ini, each
 * numeric setting as its typed text beside a stepped position, the check boxes, the map data and
 * the map file's lines. Each input (INI bytes, a page file, a paste, a fetch, a typed name,
 * address or setting) is checked whole before the list changes, and the result comes back as UTF-8
 * status text. List edits return a ListEdit with success, a refusal and the row to select.
 * searchInput gathers the settings, map entries, product names and wanted rows into one search
 * input.
 */
#include "shopplanner/PlannerSession.h"

#include "platform/TextCodec.h"
#include "platform/TextScan.h"
#include "shopplanner/MapList.h"
#include "shopplanner/PageAddress.h"

#include <algorithm>
#include <cerrno>

namespace shopplanner {

namespace {

    // Indexed by a Setting's value through static_cast, so the entries must stand in the order of
    // the Setting enumerators and number SETTING_COUNT.
    constexpr std::array<const NumericSetting*, SETTING_COUNT> SETTINGS
        = { &SETTING_N, &SETTING_M, &SETTING_C, &SETTING_Z, &SETTING_KS, &SETTING_KE, &SETTING_OS, &SETTING_OE };

    // Indexed by a Check's value, so this order must match the Check enumerators.
    constexpr std::array<std::string_view, CHECK_COUNT> CHECK_CAPTIONS
        = { IO_CHECK_UTF8, R_CHECK_UTF8, ORDER_CHECK_UTF8, SAME_CHECK_UTF8, OFF_CHECK_UTF8 };

    // Appended to a refusal to say the list on screen did not change.
    constexpr std::string_view LIST_KEPT_UTF8 = "。商品リストはそのままです";

    std::string capText() { return "商品は " + std::to_string(PRODUCT_LIST_MAX) + " 件までです"; }

    // Why a file or a paste is not read: it is larger than any page may be.
    std::string tooLargeText() { return pageMaxBytesText() + " を超えています"; }

    // A file larger than any page may be, refused whole.
    std::string tooLargeFileText(std::string_view fileName) { return std::string(fileName) + " は " + tooLargeText(); }
    // Why an INI file is not read (iniFault), before what is done about it.
    std::string iniRefusalText(IniFault fault, std::string_view fileName)
    {
        // Every fault but TooLarge is worded as the list being over the cap.
        if (fault == IniFault::TooLarge)
            return tooLargeFileText(fileName);
        return std::string(fileName) + " の商品が " + std::to_string(PRODUCT_LIST_MAX) + " 件を超えています";
    }

    // A file that could not be read, and why.
    std::string unreadableText(std::string_view fileName, std::string_view why)
    {
        return std::string(fileName) + " を読み込めません（" + std::string(why) + "）";
    }

    // Why a name cannot be kept (UTF-8), empty when it can.
    std::string nameRefusal(std::string_view name)
    {
        // The length is taken after cleanListText, so a name made only of what cleaning removes
        // counts as empty.
        const std::size_t bytes = cleanListText(name).size();
        if (bytes == 0)
            return "商品名が空です";
        // vantrel.ini keeps no more of a name; a longer one would come back cut at the next start.
        if (bytes > INI_VALUE_MAX_BYTES)
            return "商品名が長すぎます（" + std::to_string(bytes) + " バイト）。" + std::to_string(INI_VALUE_MAX_BYTES)
                + " バイトまでにしてください";
        return {};
    }

    // Whether pasted text holds a page's markup: "<" with blanks, then html, table, tr, td, h3
    // or body, then no further letter or digit.
    bool looksLikePage(std::string_view text)
    {
        static constexpr std::array<std::string_view, 6> TAGS = { "html", "table", "tr", "td", "h3", "body" };
        // Each '<' is tried in turn; a closing tag such as "</td>" never matches, because '/' is
        // not a blank.
        for (std::size_t open = text.find('<'); open != std::string_view::npos; open = text.find('<', open + 1)) {
            std::size_t at = open + 1;
            while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n'))
                ++at;
            for (const std::string_view tag : TAGS) {
                if (!startsWithIgnoringAsciiCase(text.substr(at), tag))
                    continue;
                const std::size_t end = at + tag.size();
                // The end of the text counts as a non-word character, so a trailing "<td" still
                // matches.
                const char next = end < text.size() ? text[end] : ' ';
                // A following letter, digit or underscore rejects the tag: "<tr>" and "<TABLE "
                // match, "<trade" and "<h3x" do not.
                const bool word = (next >= '0' && next <= '9') || (next >= 'a' && next <= 'z')
                    || (next >= 'A' && next <= 'Z') || next == '_';
                if (!word)
                    return true;
            }
        }
        return false;
    }

}

// at() throws std::out_of_range for a value past SETTING_COUNT rather than reading outside the
// table.
const NumericSetting& numericSetting(Setting setting) { return *SETTINGS.at(static_cast<std::size_t>(setting)); }

std::string listNotKeptText(std::string_view listName)
{
    const std::string list(listName);
    return list + "を保存できませんでした（保存領域が一杯か、保存が許されていません）。画面の" + list
        + "はそのままですが、次に開いたときには戻りません";
}

std::string_view checkCaptionUtf8(Check check) { return CHECK_CAPTIONS.at(static_cast<std::size_t>(check)); }

// Only the IO box starts checked.
bool checkDefault(Check check) { return check == Check::IO; }

PlannerSession::PlannerSession(std::function<std::int64_t()> clock, std::string builtInPageUrl)
    : m_clock(std::move(clock))
    , m_builtInPageUrl(std::move(builtInPageUrl))
{
    // Each position is parsed from its default text, so text and position agree from the start.
    for (std::size_t i = 0; i < SETTING_COUNT; ++i) {
        m_texts[i] = std::string(SETTINGS[i]->defaultText);
        m_positions[i] = settingValue(*SETTINGS[i], m_texts[i]);
    }
    for (std::size_t i = 0; i < CHECK_COUNT; ++i)
        m_checks[i] = checkDefault(static_cast<Check>(i));
}

std::string pageFileReadingText(std::string_view fileName) { return std::string(fileName) + " を読み込み中"; }

std::string fetchConnectingText(std::string_view url, std::optional<std::int64_t> secondsWaited)
{
    std::string text = std::string(url) + std::string(FETCH_CONNECTING_SUFFIX_UTF8);
    // Three seconds waited adds " (3秒)"; no count is shown until one is given.
    if (secondsWaited)
        text += " (" + std::to_string(*secondsWaited) + "秒)";
    return text;
}

std::string PlannerSession::start(const std::optional<std::string>& iniBytes, std::string_view iniName)
{
    // A file that cannot be read whole is not read cut short: its tail would be lost at close.
    const IniFault fault = iniBytes ? iniFault(*iniBytes) : IniFault::None;
    m_iniRefused = fault != IniFault::None;
    // m_iniRefused is set only here, so it holds until start runs again.
    if (m_iniRefused) {
        m_list = ProductList();
        return iniRefusalText(fault, iniName) + "。読み込まず、閉じるときにも書き換えません";
    }
    m_list = iniBytes ? readProductIni(*iniBytes, m_clock()) : ProductList();
    std::string status;
    // A stored address is checked at once; a refused one is reported with the INI's name, but the
    // list read stays.
    if (!m_list.pageUrl.empty() && !fetchAddress(status))
        return std::string(iniName) + " の" + status;
    // An empty status means the start went through with nothing to report.
    return {};
}

std::string PlannerSession::importIni(std::string_view bytes, std::string_view fileName)
{
    const std::string name(fileName);
    // A list over the cap has a "[list]" line, so the order of the two refusals does not matter.
    if (const IniFault fault = iniFault(bytes); fault != IniFault::None)
        return iniRefusalText(fault, name) + std::string(LIST_KEPT_UTF8);
    // Without a [list] section the bytes are not taken as a product list, and the current list
    // stays.
    if (!iniListShape(bytes).listSection)
        return name + " は vantrel.ini ではありません（[list] がありません）" + std::string(LIST_KEPT_UTF8);
    // The current address is saved first because readProductIni replaces the whole list, address
    // included.
    const std::string pageUrl = m_list.pageUrl;
    m_list = readProductIni(bytes, m_clock());
    // The address is this planner's setting, not the imported list's, unless the file sets one.
    if (m_list.pageUrl.empty())
        m_list.pageUrl = pageUrl;
    return name + std::string(PAGE_FILE_READ_SUFFIX_UTF8);
}

ListEdit PlannerSession::add(std::string_view name)
{
    // The name is checked before the cap, so an empty or overlong name is reported even on a full
    // list.
    if (std::string why = nameRefusal(name); !why.empty())
        return { false, std::move(why), -1 };
    if (m_list.size() >= PRODUCT_LIST_MAX)
        return { false, capText(), -1 };
    // A false from ProductList::add yields a default ListEdit with no refusal text.
    if (!m_list.add(name))
        return {};
    // The new row is the last one, so it is selected.
    return { true, {}, static_cast<int>(m_list.size()) - 1 };
}

ListEdit PlannerSession::rename(int index, std::string_view name)
{
    if (std::string why = nameRefusal(name); !why.empty())
        return { false, std::move(why), index };
    // A negative index is refused before the cast, which would otherwise wrap it to a huge size_t.
    if (index < 0 || !m_list.rename(static_cast<std::size_t>(index), name))
        return { false, {}, index };
    return { true, {}, index };
}

// Runs one ProductList edit given as a member pointer; select is worked out by the caller from the
// list before the edit runs.
ListEdit PlannerSession::edited(int index, bool (ProductList::*edit)(std::size_t), int select)
{
    if (index < 0 || !(m_list.*edit)(static_cast<std::size_t>(index)))
        return { false, {}, index };
    return { true, {}, select };
}

ListEdit PlannerSession::remove(int index)
{
    // The row that takes the removed one's place, or the new last one.
    return edited(index, &ProductList::remove, std::min(index, static_cast<int>(m_list.size()) - 2));
}

ListEdit PlannerSession::moveUp(int index) { return edited(index, &ProductList::moveUp, index - 1); }

ListEdit PlannerSession::moveDown(int index) { return edited(index, &ProductList::moveDown, index + 1); }

ListCommands listCommandsFor(std::string_view name, int selected, std::size_t listSize)
{
    const bool named = !cleanListText(name).empty();
    // A row is selected only when selected lies in [0, listSize).
    const bool row = selected >= 0 && static_cast<std::size_t>(selected) < listSize;
    ListCommands commands;
    commands.add = named;
    commands.rename = named && row;
    commands.remove = row;
    commands.moveUp = row && selected > 0;
    // With 3 rows and row 2 selected, moveDown is off (3 < 3 fails) while moveUp is on.
    commands.moveDown = row && static_cast<std::size_t>(selected) + 1 < listSize;
    return commands;
}

ListCommands PlannerSession::listCommands(std::string_view name, int selected) const
{
    return listCommandsFor(name, selected, m_list.size());
}

void PlannerSession::setChecked(std::size_t index, bool checked)
{
    // An index past the list is ignored.
    if (index < m_list.checked.size())
        m_list.checked[index] = checked;
}

PageApplied PlannerSession::applyReadPage(
    const ProductPage& page, std::string_view subject, std::string_view readSuffix)
{
    // A page with a problem leaves the list alone and says why, the subject leading the text.
    if (page.problem != PageProblem::None)
        return { pageProblemText(page, std::string(subject) + " "), false };
    (void)applyProductPage(m_list, page, m_clock());
    // The status names the page's own title when it has one, converted from CP932; otherwise it
    // names the subject.
    const std::string source
        = m_list.ListTitle.empty() ? std::string(subject) : codec::fromCp932(withoutDanglingLeadByte(m_list.ListTitle));
    return { source + std::string(readSuffix) + unconvertibleText(page), true };
}

PageApplied PlannerSession::takePageBytes(std::string bytes, std::string_view fileName)
{
    const PageFileRead read = pageFileOf(std::move(bytes));
    // On a read error an empty page is passed on; takePageFile returns before using it.
    const ProductPage page = read.error == PageFileRead::Error::None ? readProductPage(read.bytes) : ProductPage {};
    return takePageFile(read, page, fileName);
}

PageApplied PlannerSession::takePageFile(
    const PageFileRead& read, const ProductPage& page, std::string_view fileName, std::string_view systemReason)
{
    using Error = PageFileRead::Error;
    if (read.error == Error::Cancelled)
        return { std::string(PAGE_FILE_CANCELLED_UTF8), false };
    if (read.error != Error::None) {
        // EINVAL is worded as not a regular file; other system errors use the reason the caller
        // supplies.
        const std::string why = read.error == Error::TooLarge ? tooLargeText()
            : read.systemError == EINVAL ? std::string("通常のファイルではありません")
                                         : std::string(systemReason);
        return { unreadableText(fileName, why), false };
    }
    return applyReadPage(page, fileName, PAGE_FILE_READ_SUFFIX_UTF8);
}

std::string PlannerSession::paste(std::string_view utf8)
{
    constexpr std::string_view SUBJECT = "貼り付けたテキスト";
    // Measured on the UTF-8 text before any conversion.
    if (utf8.size() > PAGE_MAX_BYTES)
        return std::string(SUBJECT) + "が " + tooLargeText() + std::string(LIST_KEPT_UTF8);
    // Markup is read as a page; anything else is read as one name a line.
    if (looksLikePage(utf8))
        return applyReadPage(readProductPage(utf8), SUBJECT, PAGE_FILE_READ_SUFFIX_UTF8).status;
    std::vector<std::string> names;
    for (const std::string_view line : textscan::splitLines(utf8)) {
        // A row copied from the page's table: its cells are separated by tabs.
        const std::size_t tab = line.find('\t');
        std::string_view cell = line;
        // "1\tShoe\t300" gives "Shoe"; with no second tab, find gives npos and substr stops at the
        // text's end.
        if (tab != std::string_view::npos)
            cell = line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1);
        // Names are converted to CP932 before cleaning, so the refusal checks see the bytes the
        // list keeps.
        std::string name = cleanListText(codec::toCp932(cell));
        if (name.empty())
            continue;
        if (std::string why = nameRefusal(name); !why.empty())
            return why + "（" + std::to_string(names.size() + 1) + " 件目）" + std::string(LIST_KEPT_UTF8);
        // With s rows already listed and k names collected, another name is refused once s + k
        // reaches the cap, so the paste adds all or nothing.
        if (m_list.size() + names.size() >= PRODUCT_LIST_MAX)
            return "貼り付けた商品を加えると " + std::to_string(PRODUCT_LIST_MAX) + " 件を超えます"
                + std::string(LIST_KEPT_UTF8);
        names.push_back(std::move(name));
    }
    if (names.empty())
        return std::string(SUBJECT) + "に商品名がありません" + std::string(LIST_KEPT_UTF8);
    // Added only after every line has passed, so a refusal leaves the list as it was.
    for (const std::string& name : names)
        (void)m_list.add(name);
    return std::to_string(names.size()) + " 件の商品を加えました";
}

ProductPage PlannerSession::readFetchedPage(const FetchResult& fetch)
{
    // The Content-Type is passed on so its charset can decide the page's encoding.
    ProductPage page = readProductPage(fetch.body, fetch.contentType);
    // Bytes in a content coding never asked for are no page to read.
    if (fetch.encoded() && !fetch.body.empty())
        page.problem = PageProblem::Compressed;
    return page;
}

PageApplied PlannerSession::takeFetch(const FetchResult& fetch, const ProductPage& page, std::string_view url)
{
    // Cancellation and certificate failures get their own words before the general fetch failure.
    if (fetch.error == FetchError::Cancelled)
        return { std::string(FETCH_CANCELLED_UTF8), false };
    if (fetch.error == FetchError::Certificate)
        return { certificateFailedText(url), false };
    if (!fetch.ok())
        return { fetchFailedText(url), false };
    // An answer without a product list changes nothing; the status says what came.
    const std::string subject = "受信したページ（HTTP " + std::to_string(fetch.status) + "）";
    std::string status = codec::fromCp932(applyProductPage(m_list, page, m_clock(), subject)) + unconvertibleText(page);
    // Success only when the page had no problem.
    return { std::move(status), page.problem == PageProblem::None };
}

bool PlannerSession::setPageUrl(std::string_view typed, std::string& status)
{
    const std::string_view text = textscan::trimControls(typed);
    std::string why;
    // Empty typed text clears the address instead of being refused.
    std::optional<std::string> url = text.empty() ? std::optional<std::string>(std::string()) : checkPageUrl(text, why);
    if (!url) {
        status = pageUrlRefusedText(why);
        return false;
    }
    m_list.pageUrl = std::move(*url);
    // The status is set on success too, naming the address now in use against the built-in one.
    status = pageUrlSetText(m_list.pageUrl, m_builtInPageUrl);
    return true;
}

std::optional<std::string> PlannerSession::fetchAddress(std::string& status) const
{
    return addressToFetch(m_list.pageUrl, m_builtInPageUrl, status);
}

void PlannerSession::stepSetting(Setting setting, int direction)
{
    const std::size_t i = static_cast<std::size_t>(setting);
    const NumericSetting& s = *SETTINGS.at(i);
    // The step starts from the typed number when it lies in range, and the text is rewritten from
    // the new position so the two agree.
    m_positions[i] = textscan::arrowStep(
        m_texts[i], m_positions[i], s.minimum, s.maximum, s.step, direction, textscan::StepStart::TypedNumberInRange);
    m_texts[i] = std::to_string(m_positions[i]);
}

// An N of zero selects the offset search.
bool PlannerSession::offsetSearch() const { return settingValue(SETTING_N, settingText(Setting::N)) == 0; }

shop::SearchSettings PlannerSession::searchSettings() const
{
    // Each value is parsed again from its text, not taken from m_positions.
    auto value = [this](Setting setting) { return settingValue(numericSetting(setting), settingText(setting)); };
    shop::SearchSettings s;
    s.maxActions = value(Setting::N);
    s.maxKinds = value(Setting::M);
    s.connections = value(Setting::C);
    s.cutOff = value(Setting::Z);
    s.guestFirst = value(Setting::KS);
    s.guestLast = value(Setting::KE);
    s.offsetFirst = value(Setting::OS);
    s.offsetLast = value(Setting::OE);
    s.innActions = check(Check::IO);
    s.guestRoom = check(Check::R);
    s.productOrder = check(Check::Order);
    s.sameOffsets = check(Check::Same);
    s.listOffsets = check(Check::Off);
    s.offsetSearch = offsetSearch();
    return s;
}

bool PlannerSession::adoptMapImage(std::vector<std::uint8_t> image)
{
    // True only when the image loaded; any other load result is false.
    return m_mapData.loadImage(std::move(image)) == MapData::LoadResult::Loaded;
}

std::string PlannerSession::openMapFile(std::string_view bytes)
{
    const std::string text = mapFileText(bytes);
    m_mapLines.keep(text);
    // Freshly opened lines count as unchanged, so no loss question is asked until they are edited.
    m_mapListChanged = false;
    return MapFileLines::toUtf8(text);
}

PlannerSession::MapFileOpen PlannerSession::openMapFile(std::string_view bytes, std::string_view fileName)
{
    MapFileOpen result;
    // The size is checked before any decoding, and an oversized file is not opened.
    if (bytes.size() > MAP_FILE_MAX_BYTES) {
        result.status = unreadableText(fileName, tooLargeText());
        return result;
    }
    result.opened = true;
    result.text = openMapFile(bytes);
    result.status = std::string(fileName) + std::string(PAGE_FILE_READ_SUFFIX_UTF8);
    return result;
}

PlannerSession::MapFileOpen PlannerSession::openMapFileAt(
    const std::optional<std::string>& bytes, std::string_view path)
{
    MapFileOpen result;
    const std::string cannotOpen = "ファイル " + std::string(path) + " を開けません。";
    // No bytes means the file could not be read at all.
    if (!bytes) {
        result.status = cannotOpen;
    } else if (bytes->size() > MAP_FILE_MAX_BYTES) {
        result.status = cannotOpen + "\n" + tooLargeText();
    } else {
        // On success the status stays empty, unlike the overload above, which names the file read.
        result.opened = true;
        result.text = openMapFile(*bytes);
    }
    return result;
}

std::optional<PlannerSession::Question> PlannerSession::openMapFileQuestion() const
{
    // Asked only when the map lines changed since they were last opened.
    if (!m_mapListChanged)
        return std::nullopt;
    return Question { "地図情報が変更されています。新しい地図ファイルを開いていいですか？", "消失の確認" };
}

std::optional<PlannerSession::Question> PlannerSession::closeQuestion() const
{
    if (!m_mapListChanged)
        return std::nullopt;
    return Question { "地図情報が変更されています。保存せずに終了しますか？", "終了の確認" };
}

std::string PlannerSession::fileNotWrittenText(std::string_view path, std::string_view reasonUtf8)
{
    return "ファイル " + std::string(path) + " に書き込めません。\n" + std::string(reasonUtf8);
}

std::string PlannerSession::unusedLinesNote(std::string_view mapListCp932) const
{
    const std::vector<int> unused = unusedLines(mapListCp932);
    if (unused.empty())
        return {};
    std::string note;
    // With five unused lines and a limit of three, the note names three line numbers and adds
    // "ほか2行".
    for (std::size_t i = 0; i < unused.size() && i < UNUSED_LINES_NAMED; ++i)
        note += (i == 0 ? "" : "、") + std::to_string(unused[i]) + "行目";
    if (unused.size() > UNUSED_LINES_NAMED)
        note += "ほか" + std::to_string(unused.size() - UNUSED_LINES_NAMED) + "行";
    return note + "は地図（rank,seed）として読めないので、検索では使われません。";
}

std::vector<int> PlannerSession::unusedLines(std::string_view mapListCp932) const
{
    std::vector<int> unused;
    int number = 0;
    for (const std::string_view line : textscan::splitLines(mapListCp932)) {
        ++number;
        // Blank lines and lines starting with ';' or '$' are passed over; the blank test comes
        // first, so front() is never called on an empty line.
        if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == ';' || line.front() == '$')
            continue;
        const std::vector<std::string> one { std::string(line) };
        // Each line is built alone against m_mapData; a line giving no map seed is reported by its
        // 1-based number.
        if (buildMapEntries(one, m_mapData).MapSeeds.empty())
            unused.push_back(number);
    }
    return unused;
}

shop::SearchInput PlannerSession::searchInput(std::string_view mapListCp932, const MapData& mapData) const
{
    shop::SearchInput input;
    input.settings = searchSettings();
    // Uses the map data passed in, not m_mapData.
    MapEntries entries = buildMapEntries(mapListCp932, mapData);
    input.mapSeeds = std::move(entries.MapSeeds);
    input.mapLabels = std::move(entries.MapLabels);
    input.mapDataLoaded = mapData.isLoaded();
    input.productNames = m_list.ProductNames;
    // The wanted rows go in as unsigned 32-bit indexes.
    for (const int i : m_list.wantedIndexes())
        input.wanted.push_back(static_cast<std::uint32_t>(i));
    return input;
}

}
