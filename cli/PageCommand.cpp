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

    std::string problemText(shopplanner::PageProblem problem)
    {
        using shopplanner::PageProblem;
        switch (problem) {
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
    if (const shopplanner::PageProblem problem = shopplanner::parseProductPage(page.bytes).problem;
        problem != shopplanner::PageProblem::None) {
        printMessage(stderr, "corvane page: " + file + ": " + problemText(problem) + "\n", sjis);
        return 1;
    }
    writeBytes(stdout,
        shopplanner::pageListSection(
            page.bytes, sjis ? shopplanner::SectionText::Cp932CrLf : shopplanner::SectionText::Utf8Lf));
    return 0;
}

}
