/*
 * Gives the arguments after the program name as raw bytes. Natively these are argv; under
 * Emscripten they are the tail of /proc/self/cmdline when it agrees with argv.
 */
#include "cli/ProgramArguments.h"

#include "platform/TextCodec.h"

#include <cstddef>
#include <fstream>
#include <iterator>

namespace cli {

namespace {

    // Splits the file on NUL bytes. Bytes after the last NUL form no entry, and an unreadable file
    // gives no entries, so the caller falls back to argv.
    [[maybe_unused]] std::vector<std::string> commandLineEntries()
    {
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> entries;
        std::size_t begin = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\0') {
                entries.push_back(bytes.substr(begin, i - begin));
                begin = i + 1;
            }
        }
        return entries;
    }

}

std::vector<std::string> programArguments(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
#if defined(__EMSCRIPTEN__)
    const std::vector<std::string> entries = commandLineEntries();
    if (entries.size() < args.size())
        return args;
    // Takes the last args.size() entries: with entries node, script, a, b and args a, b, raw is a,
    // b.
    std::vector<std::string> raw(entries.end() - static_cast<std::ptrdiff_t>(args.size()), entries.end());
    // An argument that is UTF-8 came through unchanged; anything else means the entries are
    // not these arguments.
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // Entries that are not UTF-8 cannot be compared with the decoded argv, so only UTF-8
        // entries must match exactly.
        if (codec::isValidUtf8(raw[i]) && raw[i] != args[i])
            return args;
    }
    return raw;
#else
    return args;
#endif
}

}
