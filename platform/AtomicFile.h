#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace fileutil {

// What a save achieved: error is 0 on success, otherwise the errno of the step that failed.
struct SaveResult
{
    int error = 0;

    bool ok() const { return error == 0; }
    explicit operator bool() const { return ok(); }
    // The system's description of the failure ("Permission denied"), in the C library's
    // language and encoding; empty on success.
    std::string reason() const;
};

// Writes bytes to path so that a failure never leaves half a file and the file keeps what
// it was:
// - a symbolic link is followed and its target is written (the link stays a link);
// - a replaced file keeps its permission bits (and, where allowed, its owner and group);
//   a new file gets the usual mode for user files (0666 less the umask);
// - the bytes go to a temporary file beside the target that is renamed over it; when the
//   directory does not allow that but the file itself is writable, the file is rewritten
//   in place instead;
// - temporary files are named "<name>.corvane-tmp-<pid>-<n>" (the name shortened so that the
//   whole stays within 255 bytes); a successful save removes the ones that an interrupted
//   save of the same file left behind.
SaveResult saveFile(const std::filesystem::path& path, std::string_view bytes);

// saveFile reduced to success or failure.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// The directory holding the running executable (the programs keep their files there); under
// node, the one holding the script.
std::filesystem::path executableDirectory();

}
