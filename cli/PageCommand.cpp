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

    // The bytes of a regular file, or the reason it cannot be read.
    std::optional<std::string> readPageFile(const std::filesystem::path& path, std::string& reason)
    {
        const int fd = fileutil::openRegularFile(path);
        if (fd < 0) {
            reason = errno == EINVAL ? "not a regular file" : std::strerror(errno);
            return std::nullopt;
        }
        std::string bytes;
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                reason = std::strerror(errno);
                ::close(fd);
                return std::nullopt;
            }
            if (n == 0)
                break;
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
        return bytes;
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

    std::string reason;
    const std::optional<std::string> page = readPageFile(file, reason);
    if (!page) {
        printMessage(stderr, "corvane page: cannot read " + file + ": " + reason + "\n", sjis);
        return 2;
    }
    writeBytes(stdout,
        shopplanner::pageListSection(
            *page, sjis ? shopplanner::SectionText::Cp932CrLf : shopplanner::SectionText::Utf8Lf));
    return 0;
}

}
