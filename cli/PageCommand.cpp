#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Output.h"

#include "platform/RegularFile.h"
#include "shopplanner/ProductPage.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace cli {

namespace {

    // Why a page file could not be read: the reason its regular-file open fails.
    std::string unreadableReason(const std::filesystem::path& path)
    {
        const int fd = fileutil::openRegularFile(path);
        if (fd >= 0) {
            ::close(fd);
            return "read error";
        }
        return errno == EINVAL ? "not a regular file" : std::strerror(errno);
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

    // Regular files only: a FIFO of that name is refused instead of waited on.
    const std::optional<std::string> page = fileutil::readRegularFile(file);
    if (!page) {
        printMessage(stderr, "corvane page: cannot read " + file + ": " + unreadableReason(file) + "\n", sjis);
        return 2;
    }
    writeBytes(stdout,
        shopplanner::pageListSection(
            *page, sjis ? shopplanner::SectionText::Cp932CrLf : shopplanner::SectionText::Utf8Lf));
    return 0;
}

}
