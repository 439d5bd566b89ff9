#include "shopplanner/ProductPage.h"

#include "platform/TextCodec.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shopplanner {

std::optional<std::string> readPageFile(const std::filesystem::path& path, std::string& why)
{
    // Opened without blocking, so that a FIFO cannot hold the window; only a regular file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    std::optional<std::string> bytes;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        why = std::strerror(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    } else {
        std::string data;
        data.reserve(static_cast<std::size_t>(st.st_size));
        char buffer[65536];
        while (true) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                why = std::strerror(errno);
                break;
            }
            if (n == 0) {
                bytes = std::move(data);
                break;
            }
            data.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return bytes;
}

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
        const auto tag = rest.find('<');
        result.products.push_back(tag == std::string_view::npos ? std::string() : cleanListText(rest.substr(0, tag)));
    }
    return result;
}

std::string applyProductPage(ProductList& list, const ProductPage& page, std::int64_t now)
{
    std::string status = codec::toCp932(FETCH_RECEIVED_UTF8);
    list.ProductNames.clear();
    list.checked.clear();
    list.ListTitle.clear();
    if (page.title) {
        list.ListTitle = *page.title;
        status = withoutDanglingLeadByte(list.ListTitle) + codec::toCp932(FETCH_TITLE_RECEIVED_SUFFIX_UTF8);
    }
    if (page.expire) {
        list.ListExpire = *page.expire;
        if (!isExpiredAfterFetch(list.ListExpire, now))
            list.caption = list.ListTitle.empty() ? ProductList::defaultCaption() : titledCaption(list.ListTitle);
        else
            list.caption = expiredCaption();
    }
    list.ProductNames = page.products;
    list.checked.assign(list.ProductNames.size(), false);
    return status;
}

std::string pageListSection(std::string_view page, SectionText form)
{
    ProductList list;
    applyProductPage(list, parseProductPage(page), 0);
    if (form == SectionText::Cp932CrLf)
        return writeListSection(list, "\r\n");
    return codec::fromCp932(writeListSection(list, "\n"));
}

}
