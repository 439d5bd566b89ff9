/*
 * Opens files only after the open descriptor proves they are regular, then offers the descriptor
 * itself, a stdio stream on it, or its contents as a string. openRegularFile is the one gate, and
 * the other two build on it. On every failure path errno is saved across close, so callers see the
 * error of the step that failed.
 */
#include "platform/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileutil {

int openRegularFile(const std::filesystem::path& path)
{
    // O_NONBLOCK lets the open of a FIFO without a writer return at once; the type check
    // comes from the open descriptor, so a file swapped in between cannot slip through.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0) {
        // close may overwrite errno, so the fstat error is saved and put back for the caller.
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        // A directory reports EISDIR; a FIFO, socket or device reports EINVAL.
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    // Non-blocking mode is cleared only after the type check, so later reads wait for data as with
    // an ordinary open.
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

std::FILE* openRegularFileStream(const std::filesystem::path& path)
{
    const int fd = openRegularFile(path);
    if (fd < 0)
        return nullptr;
    // On success the stream owns fd and fclose will close it; on failure the descriptor is closed
    // here.
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
    }
    return f;
}

std::optional<std::string> readRegularFile(const std::filesystem::path& path, std::size_t maxBytes)
{
    const int fd = openRegularFile(path);
    if (fd < 0)
        return std::nullopt;
    std::string bytes;
    struct stat st
    {
    };
    // The size only sets the reservation; reading still goes on until read returns 0 or maxBytes
    // is reached, so a file reporting size 0 is read whole.
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        bytes.reserve(std::min(static_cast<std::size_t>(st.st_size), maxBytes));
    char buffer[65536];
    while (bytes.size() < maxBytes) {
        // Each read asks for at most the remaining allowance, so the result never exceeds
        // maxBytes: with maxBytes 100000, the reads ask for 65536 and then 34464.
        const std::size_t want = std::min(sizeof buffer, maxBytes - bytes.size());
        const ssize_t n = ::read(fd, buffer, want);
        if (n < 0) {
            // An interrupted read is retried, keeping the bytes already collected.
            if (errno == EINTR)
                continue;
            const int saved = errno;
            ::close(fd);
            errno = saved;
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
