#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Output.h"

#include "shopplanner/ProductPage.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace cli {

namespace {

    // The bytes of a regular file, or the reason it cannot be read.
    std::optional<std::string> readPageFile(const std::filesystem::path& path, std::string& reason)
    {
        std::error_code ec;
        const auto status = std::filesystem::status(path, ec);
        if (ec) {
            reason = ec.message();
            return std::nullopt;
        }
        // A directory, a FIFO or a device is no page (and a FIFO would wait for a writer).
        if (!std::filesystem::is_regular_file(status)) {
            reason = "not a regular file";
            return std::nullopt;
        }
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            reason = std::strerror(errno);
            return std::nullopt;
        }
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) {
            reason = "read error";
            return std::nullopt;
        }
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
