#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace fileutil {

// What carries the name of a file to be saved.
enum class FoundKind
{
    RegularOrNothing,
    Directory,
    Fifo,
    Device,
    Socket,
    Other,
};

// What a save achieved: error is 0 on success, otherwise the errno of the step that failed.
struct SaveResult
{
    int error = 0;
    // What the save found in the file's place when it refused to replace it (error is then
    // EISDIR for a directory and EINVAL for the other kinds).
    FoundKind found = FoundKind::RegularOrNothing;

    bool ok() const { return error == 0; }
    explicit operator bool() const { return ok(); }
    // The system's description of the failure ("Permission denied"), in the C library's
    // language and encoding, or what stood in the file's place ("Is a FIFO, not a regular
    // file"); empty on success.
    std::string reason() const;
};

// Writes bytes to path so that a failure never leaves half a file and the file keeps what
// it was:
// - only a regular file is replaced: when path (after its symbolic links) names a device, a
//   FIFO, a socket or a directory, nothing is written and the result says what it is;
// - a symbolic link is followed and its target is written (the link stays a link);
// - a replaced file keeps its permission bits (and, where allowed, its owner and group);
//   a new file gets the usual mode for user files (0666 less the umask);
// - the bytes go to a temporary file beside the target that is renamed over it; when the
//   directory does not allow that but the file itself is writable, the file is rewritten
//   in place instead (also where the file system takes no new names in the directory, as in
//   /proc: the file's own write then tells why it cannot be saved);
// - temporary files are named "<name>.corvane-tmp-<pid>-<n>" (the name shortened so that the
//   whole stays within 255 bytes); a successful save removes the ones that an interrupted
//   save of the same file left behind.
SaveResult saveFile(const std::filesystem::path& path, std::string_view bytes);

// The refusal saveFile would give path because something other than a regular file stands in
// its place (a success when it names a regular file or nothing), so that a long job can be
// refused before it starts.
SaveResult checkSaveTarget(const std::filesystem::path& path);

// saveFile reduced to success or failure.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// The directory holding the running executable (the programs keep their files there); under
// node, the one holding the script.
std::filesystem::path executableDirectory();

}
