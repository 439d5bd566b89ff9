#include "platform/WindowLinkSocket.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace winlink {
namespace {

    // A directory we may keep sockets in: real directory, ours, closed to everyone else.
    bool isPrivateDirectory(const std::string& path)
    {
        struct stat st
        {
        };
        if (::lstat(path.c_str(), &st) != 0)
            return false;
        return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
    }

    std::filesystem::path baseDirectory()
    {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime != nullptr && runtime[0] == '/') {
            struct stat st
            {
            };
            if (::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode))
                return std::filesystem::path(runtime) / "corvane-link";
        }
        return std::filesystem::path("/tmp") / ("corvane-link-" + std::to_string(::geteuid()));
    }

    bool fillAddress(const std::filesystem::path& path, sockaddr_un& address)
    {
        const std::string& s = path.native();
        std::memset(&address, 0, sizeof address);
        address.sun_family = AF_UNIX;
        if (s.empty() || s.size() >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, s.c_str(), s.size() + 1);
        return true;
    }

    int connectRaw(const sockaddr_un& address)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        int rc;
        do
            rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

}

std::filesystem::path linkDirectoryPath() { return baseDirectory(); }

std::optional<std::filesystem::path> linkDirectory(bool create)
{
    const std::filesystem::path dir = baseDirectory();
    const std::string& s = dir.native();
    if (create && ::mkdir(s.c_str(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    if (!isPrivateDirectory(s)) {
        // Our own directory with loose permissions (made by hand, say) is closed up;
        // anything else (another owner, a symlink, a file) is never used.
        struct stat st
        {
        };
        if (!create || ::lstat(s.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            return std::nullopt;
        if (::chmod(s.c_str(), 0700) != 0 || !isPrivateDirectory(s))
            return std::nullopt;
    }
    return dir;
}

bool isValidClassName(std::string_view className)
{
    if (className.empty() || className.size() > 64)
        return false;
    for (const char c : className) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'
            || c == '-' || c == '.';
        if (!ok)
            return false;
    }
    return className != "." && className != "..";
}

std::optional<std::filesystem::path> socketPathFor(std::string_view className, bool createDirectory)
{
    if (!isValidClassName(className))
        return std::nullopt;
    const std::optional<std::filesystem::path> dir = linkDirectory(createDirectory);
    if (!dir)
        return std::nullopt;
    return *dir / (std::string(className) + ".sock");
}

bool peerIsSameUser(int fd)
{
    ucred cred {};
    socklen_t length = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred)
        return false;
    return cred.uid == ::geteuid();
}

int listenOnSocket(const std::filesystem::path& path)
{
    sockaddr_un address;
    if (!fillAddress(path, address))
        return -1;
    struct stat st
    {
    };
    if (::lstat(address.sun_path, &st) == 0) {
        if (S_ISSOCK(st.st_mode)) {
            const int probe = connectRaw(address);
            if (probe >= 0) {
                ::close(probe);
                errno = EADDRINUSE;
                return -1;
            }
        }
        ::unlink(address.sun_path);
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    if (::chmod(address.sun_path, 0600) != 0 || ::listen(fd, 16) != 0) {
        const int saved = errno;
        ::close(fd);
        ::unlink(address.sun_path);
        errno = saved;
        return -1;
    }
    return fd;
}

int connectToSocket(const std::filesystem::path& path)
{
    sockaddr_un address;
    if (!fillAddress(path, address))
        return -1;
    struct stat st
    {
    };
    if (::lstat(address.sun_path, &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid())
        return -1;
    const int fd = connectRaw(address);
    if (fd < 0)
        return -1;
    if (!peerIsSameUser(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}
