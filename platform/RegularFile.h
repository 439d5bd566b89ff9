#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

namespace fileutil {

// The readers of the suite's files (the map database, the INI files, map files) open them
// through these helpers so that a directory, a FIFO or a device that happens to carry the
// file's name counts as a missing file instead of an empty one or a read that never returns.

// Opens path read-only when it names a regular file (symbolic links are followed). The open
// itself never waits for a writer on a FIFO. Returns the descriptor (close-on-exec, blocking
// reads) or -1 with errno set; errno is EISDIR for a directory and EINVAL for any other
// kind of file that is not regular.
int openRegularFile(const std::filesystem::path& path);

// The same as a C stream in binary read mode; nullptr with errno set on failure.
std::FILE* openRegularFileStream(const std::filesystem::path& path);

// Reads up to maxBytes of a regular file. nullopt when the file is missing, not a regular
// file or a read fails.
std::optional<std::string> readRegularFile(
    const std::filesystem::path& path, std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

}
