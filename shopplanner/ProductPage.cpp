#include "shopplanner/ProductPage.h"

#include "platform/RegularFile.h"
#include "platform/TextCodec.h"
#include "shopplanner/PageEncoding.h"

#include <algorithm>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace shopplanner {

namespace {

    PageFileRead pageFileError(PageFileRead::Error error, int systemError = 0)
    {
        PageFileRead read;
        read.error = error;
        read.systemError = systemError;
        return read;
    }

    // Closes the descriptor when the read ends, whichever way.
    struct FileDescriptor
    {
        int fd;
        ~FileDescriptor() { ::close(fd); }
    };

}

PageFileRead pageFileOf(std::string bytes)
{
    if (bytes.size() > PAGE_MAX_BYTES)
        return pageFileError(PageFileRead::Error::TooLarge);
    PageFileRead read;
    read.bytes = std::move(bytes);
    return read;
}

PageFileRead readPageFile(const std::filesystem::path& path, const platform::StopFlag& stop)
{
    const FileDescriptor file { fileutil::openRegularFile(path) };
    if (file.fd < 0)
        return pageFileError(PageFileRead::Error::CannotRead, errno);
    struct stat st = {};
    if (::fstat(file.fd, &st) == 0 && static_cast<std::uintmax_t>(st.st_size) > PAGE_MAX_BYTES)
        return pageFileError(PageFileRead::Error::TooLarge);
    PageFileRead read;
    read.bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    while (true) {
        if (stop.stop_requested())
            return pageFileError(PageFileRead::Error::Cancelled);
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return pageFileError(PageFileRead::Error::CannotRead, errno);
        }
        if (n == 0)
            break;
        // A file that grows while it is read is held to the bound as well.
        if (static_cast<std::size_t>(n) > PAGE_MAX_BYTES - read.bytes.size())
            return pageFileError(PageFileRead::Error::TooLarge);
        read.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return read;
}

std::string_view encodingSourceText(PageEncoding::Source source)
{
    switch (source) {
    case PageEncoding::Source::ByteOrderMark:
        return "バイト順マーク（BOM）";
    case PageEncoding::Source::ContentType:
        return "サーバーの Content-Type";
    case PageEncoding::Source::Meta:
        return "ページの meta タグ";
    case PageEncoding::Source::Bytes:
        break;
    }
    return "ページ";
}

std::string pageProblemText(const ProductPage& page, std::string_view subject)
{
    return pageProblemText(page.problem, subject, page.encoding, page.encodingSource);
}

std::string pageProblemText(
    PageProblem problem, std::string_view subject, std::string_view encoding, PageEncoding::Source source)
{
    std::string text(subject);
    switch (problem) {
    case PageProblem::None:
        return {};
    case PageProblem::Empty:
        text += "は空です";
        break;
    case PageProblem::Compressed:
        text += "は圧縮されていて読めません";
        break;
    case PageProblem::NoProductList:
        text += "に商品リストがありません";
        break;
    case PageProblem::TooManyProducts:
        text += "の商品が " + std::to_string(PRODUCT_LIST_MAX) + " 件を超えています";
        break;
    case PageProblem::UnreadableEncoding:
        text += "は文字コード " + std::string(encoding) + " で書かれていて読めません（読めるのは Shift_JIS と UTF-8）";
        break;
    case PageProblem::NotTheDeclaredEncoding:
        const std::string_view by = encodingSourceText(source);
        // A blank between a Latin word and the Japanese after it, as in the other texts.
        text += "は" + std::string(by) + (static_cast<unsigned char>(by.back()) < 0x80 ? " で " : "で ")
            + std::string(encoding) + " とされていますが、中身が " + std::string(encoding)
            + " ではありません（Shift_JIS で保存されたページか、壊れたページです）";
        break;
    }
    return text + "。商品リストはそのままです";
}

std::string unconvertibleText(const ProductPage& page)
{
    if (page.unconvertible.empty())
        return {};
    std::string text = "。Shift_JIS にない文字を含むため名前を除きました: ";
    for (std::size_t i = 0; i < page.unconvertible.size(); ++i) {
        if (i > 0)
            text += "、";
        text += page.unconvertible[i];
    }
    return text;
}

namespace {

    // The UTF-8 text in CP932, or nullopt when a character has no CP932 code. The converter
    // puts '?' for such a character, and '?' is no byte of a double-byte CP932 character, so
    // a '?' more than the text had marks a loss.
    std::optional<std::string> exactCp932(std::string_view utf8)
    {
        std::string cp932 = codec::toCp932(utf8);
        if (std::count(cp932.begin(), cp932.end(), '?') != std::count(utf8.begin(), utf8.end(), '?'))
            return std::nullopt;
        return cp932;
    }

}

ProductPage readProductPage(std::string_view bytes, std::string_view contentType)
{
    // An empty or compressed answer says so whatever its headers claim.
    if (bytes.empty() || looksCompressed(bytes))
        return parseProductPage(bytes);
    const PageEncoding encoding = decidePageEncoding(bytes, contentType);
    if (encoding.name == "Shift_JIS") {
        ProductPage page = parseProductPage(bytes);
        page.encoding = encoding.name;
        page.encodingSource = encoding.source;
        return page;
    }
    ProductPage page;
    page.encoding = encoding.name;
    page.encodingSource = encoding.source;
    if (encoding.name != "UTF-8") {
        page.problem = PageProblem::UnreadableEncoding;
        return page;
    }
    // A label that lies would turn every name into nothing: such a page is refused whole.
    if (!codec::isValidUtf8(bytes.substr(encoding.bomLength))) {
        page.problem = PageProblem::NotTheDeclaredEncoding;
        return page;
    }
    // The markers the reader looks for are ASCII, the same bytes in UTF-8.
    page = parseProductPage(bytes.substr(encoding.bomLength));
    page.encoding = encoding.name;
    page.encodingSource = encoding.source;
    if (page.title) {
        if (std::optional<std::string> title = exactCp932(*page.title)) {
            page.title = std::move(*title);
        } else {
            page.unconvertible.push_back(*page.title);
            page.title = std::string();
        }
    }
    for (std::string& name : page.products) {
        if (std::optional<std::string> cp932 = exactCp932(name)) {
            name = std::move(*cp932);
        } else {
            page.unconvertible.push_back(std::move(name));
            name.clear();
        }
    }
    return page;
}

bool looksCompressed(std::string_view page) { return page.starts_with("\x1F\x8B"); }

ProductPage parseProductPage(std::string_view page)
{
    ProductPage result;

    if (const auto open = page.find("<h3>"); open != std::string_view::npos) {
        const std::size_t start = open + 4;
        const auto close = page.find("</h3>", start);
        result.title
            = close == std::string_view::npos ? std::string() : cleanListText(page.substr(start, close - start));
    }

    constexpr std::string_view TIME_MARK = "time = ";
    if (const auto mark = page.find(TIME_MARK); mark != std::string_view::npos) {
        const std::size_t start = mark + TIME_MARK.size();
        const auto blank = page.find(' ', start);
        const std::string_view text
            = blank == std::string_view::npos ? std::string_view() : page.substr(start, blank - start);
        result.expire = parseExpiry(text);
    }

    // Each row's second cell: behind a "<tr" the first "</td><td>" up to the next "<". A row
    // of one cell has no "</td><td>" of its own and takes that of the next row.
    constexpr std::string_view ROW = "<tr";
    constexpr std::string_view SECOND_CELL = "</td><td>";
    std::string_view rest = page;
    while (true) {
        const auto row = rest.find(ROW);
        if (row == std::string_view::npos)
            break;
        rest.remove_prefix(row + ROW.size());
        const auto cell = rest.find(SECOND_CELL);
        if (cell == std::string_view::npos)
            break;
        rest.remove_prefix(cell + SECOND_CELL.size());
        if (result.products.size() == PRODUCT_LIST_MAX) {
            result.problem = PageProblem::TooManyProducts;
            break;
        }
        const auto tag = rest.find('<');
        result.products.push_back(tag == std::string_view::npos ? std::string() : cleanListText(rest.substr(0, tag)));
    }
    if (page.empty())
        result.problem = PageProblem::Empty;
    else if (looksCompressed(page))
        result.problem = PageProblem::Compressed;
    else if (result.products.empty() && result.problem == PageProblem::None)
        result.problem = PageProblem::NoProductList;
    return result;
}

std::string applyProductPage(ProductList& list, const ProductPage& page, std::int64_t now, std::string_view subject)
{
    if (page.problem != PageProblem::None)
        return codec::toCp932(pageProblemText(page, subject));
    std::string status = codec::toCp932(FETCH_RECEIVED_UTF8);
    list.ProductNames.clear();
    list.checked.clear();
    list.ListTitle.clear();
    // Names and title as the INI file will give them back, so that the list shown is the list
    // that comes back at the next start.
    if (page.title) {
        list.ListTitle = fittedListText(*page.title);
        // "<h3></h3>", or a title left out for a character Shift_JIS lacks, names nothing: the
        // status stays "受信しました" rather than begin with the bare suffix.
        if (!list.ListTitle.empty())
            status = withoutDanglingLeadByte(list.ListTitle) + codec::toCp932(FETCH_TITLE_RECEIVED_SUFFIX_UTF8);
    }
    if (page.expire) {
        list.ListExpire = *page.expire;
        if (!isExpiredAfterFetch(list.ListExpire, now))
            list.caption = list.ListTitle.empty() ? ProductList::defaultCaption() : titledCaption(list.ListTitle);
        else
            list.caption = expiredCaption();
    }
    list.ProductNames.reserve(page.products.size());
    for (const std::string& name : page.products)
        list.ProductNames.push_back(fittedListText(name));
    list.checked.assign(list.ProductNames.size(), false);
    return status;
}

std::string pageListSection(const ProductPage& page, SectionText form)
{
    ProductList list;
    applyProductPage(list, page, 0);
    if (form == SectionText::Cp932CrLf)
        return writeListSection(list, "\r\n");
    return codec::fromCp932(writeListSection(list, "\n"));
}

}
