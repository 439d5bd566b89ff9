#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Output.h"

#include "shopplanner/ProductPage.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace cli {

namespace {

    std::string unreadableReason(const shopplanner::PageFileRead& read)
    {
        if (read.error == shopplanner::PageFileRead::Error::TooLarge)
            return "larger than " + shopplanner::pageMaxBytesText();
        return read.systemError == EINVAL ? "not a regular file" : std::strerror(read.systemError);
    }

    std::string declaredBy(shopplanner::PageEncoding::Source source)
    {
        using Source = shopplanner::PageEncoding::Source;
        switch (source) {
        case Source::ByteOrderMark:
            return "byte order mark";
        case Source::ContentType:
            return "Content-Type";
        case Source::Meta:
            return "meta tag";
        case Source::Bytes:
            break;
        }
        return "its bytes";
    }

    std::string problemText(const shopplanner::ProductPage& page)
    {
        using shopplanner::PageProblem;
        switch (page.problem) {
        case PageProblem::UnreadableEncoding:
            return "the page is in " + page.encoding + " (Shift_JIS and UTF-8 are read)";
        case PageProblem::NotTheDeclaredEncoding:
            return "the page says it is " + page.encoding + " (" + declaredBy(page.encodingSource)
                + ") but is not valid " + page.encoding;
        case PageProblem::Empty:
            return "the page is empty";
        case PageProblem::Compressed:
            return "the page is compressed";
        case PageProblem::TooManyProducts:
            return "more than " + std::to_string(shopplanner::PRODUCT_LIST_MAX) + " products";
        case PageProblem::NoProductList:
        case PageProblem::None:
            break;
        }
        return "no product list in the page";
    }

}

int runPage(const Command& command, Args args)
{
    std::string file;
    bool sjis = false;
    CommandLine line(command);
    line.operand("FILE", file);
    line.flag("--sjis", sjis);
    if (const auto status = line.parse(args))
        return *status;

    // Read as the window reads a saved page: regular files only (a FIFO of that name is refused
    // instead of waited on), up to the same size.
    const shopplanner::PageFileRead page = shopplanner::readPageFile(file);
    if (page.error != shopplanner::PageFileRead::Error::None) {
        printMessage(stderr, "corvane page: cannot read " + file + ": " + unreadableReason(page) + "\n", sjis);
        return 2;
    }
    // A page that gives no product list would leave the planner's list as it was: there is
    // no [list] section to print.
    const shopplanner::ProductPage parsed = shopplanner::readProductPage(page.bytes);
    if (parsed.problem != shopplanner::PageProblem::None) {
        printMessage(stderr, "corvane page: " + file + ": " + problemText(parsed) + "\n", sjis);
        return 1;
    }
    // Names Shift_JIS cannot hold are left out, their products kept in place with no name.
    for (const std::string& name : parsed.unconvertible)
        printMessage(stderr, "corvane page: " + file + ": left out (no Shift_JIS code): " + name + "\n", sjis);
    writeBytes(stdout,
        shopplanner::pageListSection(
            parsed, sjis ? shopplanner::SectionText::Cp932CrLf : shopplanner::SectionText::Utf8Lf));
    return 0;
}

}
