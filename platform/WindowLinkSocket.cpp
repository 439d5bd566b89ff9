/*
 * Finds, checks and uses the per-user directory that holds one local socket per window class.
 * checkLinkDirectory and checkSocketPath turn the directory and the class name into a LinkCheck
 * whose problem feeds the English and Japanese messages; socketPathFor and linkDirectory reduce
 * that to an optional path. A window publishes with listenOnSocket under an flock on a lock file
 * beside the socket, replacing a socket that nobody answers on. A caller connects with
 * connectToSocket, which checks the socket's owner before connecting and the peer's user after.
 */
#include "platform/WindowLinkSocket.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace winlink {
namespace {

    // A directory we may keep sockets in: real directory, ours, closed to everyone else.
    bool isPrivateDirectory(const std::string& path)
    {
        struct stat st
        {
        };
        // lstat, so a symbolic link to a directory does not count; the mode must grant nothing to
        // group or others.
        if (::lstat(path.c_str(), &st) != 0)
            return false;
        return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
    }

    std::filesystem::path baseDirectory()
    {
        // XDG_RUNTIME_DIR is used only when it is absolute and names an existing directory;
        // otherwise the name under /tmp carries the effective user id, so users get separate
        // directories.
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
        // The path and its terminating zero must fit in sun_path; an empty path is refused too.
        if (s.empty() || s.size() >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, s.c_str(), s.size() + 1);
        return true;
    }

    // The advisory lock (flock) a window holds while it publishes the socket of its class:
    // the file "<class>.lock" beside the socket, in the checked private directory. The file
    // stays there; removing it would let a window lock a file that another has just replaced.
    // Closing the descriptor releases the lock, also when the process dies.
    class PublishLock
    {
    public:
        explicit PublishLock(std::filesystem::path socket)
        {
            // The lock file sits beside the socket: a.sock gives a.lock.
            const std::filesystem::path path = socket.replace_extension(".lock");
            // O_NOFOLLOW refuses a symbolic link at the lock path and O_NONBLOCK keeps open from
            // hanging on a FIFO; the fstat check then demands a regular file of our own.
            m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
            if (m_fd < 0)
                return;
            struct stat st
            {
            };
            if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
                release(EPERM);
                return;
            }
            // Never waits: the holder is a window publishing at this instant, and it is the
            // one that gets the link.
            int rc;
            do
                rc = ::flock(m_fd, LOCK_EX | LOCK_NB);
            while (rc != 0 && errno == EINTR);
            if (rc != 0)
                release(errno == EWOULDBLOCK ? EADDRINUSE : errno);
        }
        ~PublishLock()
        {
            // errno is saved across close, so the reason set by the constructor or by
            // listenOnSocket survives the lock going out of scope.
            const int saved = errno;
            if (m_fd >= 0)
                ::close(m_fd);
            errno = saved;
        }
        PublishLock(const PublishLock&) = delete;
        PublishLock& operator=(const PublishLock&) = delete;

        bool held() const { return m_fd >= 0; }

    private:
        // Closes first and sets errno after, so close cannot overwrite the reason.
        void release(int error)
        {
            ::close(m_fd);
            m_fd = -1;
            errno = error;
        }

        int m_fd = -1;
    };

    std::function<void()>& beforeListenHook()
    {
        // A function-local static, set by setBeforeListenHook and empty until then.
        static std::function<void()> hook;
        return hook;
    }

    bool fitsSocketAddress(const std::filesystem::path& path)
    {
        sockaddr_un address;
        return fillAddress(path, address);
    }

    int connectRaw(const sockaddr_un& address)
    {
        // Retries connect when a signal interrupts it; the caller owns the returned descriptor.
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

LinkCheck checkLinkDirectory(bool create)
{
    LinkCheck check;
    check.directory = baseDirectory();
    const std::string& s = check.directory.native();
    // Each failure records the problem and an errno (0 when none applies) and returns the check
    // with the directory already filled in.
    auto fail = [&](LinkProblem problem, int error = 0) {
        check.problem = problem;
        check.error = error;
        return check;
    };
    // An existing directory is fine here; the checks below decide whether it can be used.
    if (create && ::mkdir(s.c_str(), 0700) != 0 && errno != EEXIST)
        return fail(LinkProblem::CannotCreateDirectory, errno);
    struct stat st
    {
    };
    // lstat, so a symbolic link is reported as one rather than followed.
    if (::lstat(s.c_str(), &st) != 0)
        return fail(LinkProblem::DirectoryMissing, errno);
    if (S_ISLNK(st.st_mode))
        return fail(LinkProblem::SymbolicLink);
    if (!S_ISDIR(st.st_mode))
        return fail(LinkProblem::NotADirectory);
    if (st.st_uid != ::geteuid())
        return fail(LinkProblem::OtherOwner);
    // Without create loose permissions are only reported; with it the mode is set to 0700 and
    // checked again, EPERM when it is still not private.
    if (!isPrivateDirectory(s)) {
        // Our own directory with loose permissions (made by hand, say) is closed up.
        if (!create)
            return fail(LinkProblem::NotPrivate, EACCES);
        if (::chmod(s.c_str(), 0700) != 0)
            return fail(LinkProblem::NotPrivate, errno);
        if (!isPrivateDirectory(s))
            return fail(LinkProblem::NotPrivate, EPERM);
    }
    return check;
}

LinkCheck checkSocketPath(std::string_view className, bool createDirectory)
{
    // A bad name still reports the directory, so the messages can name it.
    if (!isValidClassName(className)) {
        LinkCheck check;
        check.directory = baseDirectory();
        check.problem = LinkProblem::BadClassName;
        return check;
    }
    LinkCheck check = checkLinkDirectory(createDirectory);
    if (!check.ok())
        return check;
    // The socket is the class name plus .sock in the checked directory, rejected when it would not
    // fit a socket address.
    const std::filesystem::path socket = check.directory / (std::string(className) + ".sock");
    if (!fitsSocketAddress(socket)) {
        check.problem = LinkProblem::PathTooLong;
        return check;
    }
    check.socket = socket;
    return check;
}

bool linkProblemMayPass(LinkProblem problem)
{
    return problem != LinkProblem::None && problem != LinkProblem::BadClassName && problem != LinkProblem::PathTooLong;
}

std::string describeLinkProblem(const LinkCheck& check)
{
    const std::string dir = check.directory.string();
    // The errno text is appended only when the check recorded one.
    const std::string reason = check.error != 0 ? std::string(": ") + std::strerror(check.error) : std::string();
    switch (check.problem) {
    case LinkProblem::None:
        return "the link directory " + dir + " is usable";
    case LinkProblem::DirectoryMissing:
        return "the link directory " + dir + " does not exist";
    case LinkProblem::CannotCreateDirectory:
        return "the link directory " + dir + " cannot be created" + reason;
    case LinkProblem::NotADirectory:
        return "the link directory " + dir + " is not a directory";
    case LinkProblem::SymbolicLink:
        return "the link directory " + dir + " is a symbolic link";
    case LinkProblem::OtherOwner:
        return "the link directory " + dir + " belongs to another user";
    case LinkProblem::NotPrivate:
        return "the link directory " + dir + " cannot be closed to other users" + reason;
    case LinkProblem::PathTooLong:
        return "the path of the link directory " + dir + " is too long for a local socket";
    case LinkProblem::BadClassName:
        return "the window class cannot name a socket in " + dir;
    case LinkProblem::WindowAlreadyAnswers:
        return "another window of the class already answers in " + dir;
    case LinkProblem::SocketFailed:
        return "the socket in " + dir + " cannot be made" + reason;
    }
    return {};
}

std::string linkProblemSentence(const LinkCheck& check, std::string_view reason)
{
    const std::string dir = check.directory.string();
    // A reason, when given, goes in full-width parentheses after the sentence.
    const std::string why = reason.empty() ? std::string() : "（" + std::string(reason) + "）";
    switch (check.problem) {
    case LinkProblem::None:
        return {};
    // A missing and an uncreatable directory share one sentence, as do a bad class name and a
    // failed socket.
    case LinkProblem::DirectoryMissing:
    case LinkProblem::CannotCreateDirectory:
        return "リンク用ディレクトリ " + dir + " を作れません" + why;
    case LinkProblem::NotADirectory:
        return dir + " がディレクトリではなくファイルです";
    case LinkProblem::SymbolicLink:
        return "リンク用ディレクトリ " + dir + " がシンボリックリンクです";
    case LinkProblem::OtherOwner:
        return "リンク用ディレクトリ " + dir + " がほかのユーザーのものです";
    case LinkProblem::NotPrivate:
        return "リンク用ディレクトリ " + dir + " をほかのユーザーから閉じられません" + why;
    case LinkProblem::PathTooLong:
        return "リンク用ディレクトリ " + dir + " のパスがソケットには長すぎます";
    case LinkProblem::BadClassName:
    case LinkProblem::SocketFailed:
        return dir + " にソケットを作れません" + why;
    case LinkProblem::WindowAlreadyAnswers:
        return "別の corvane101 がすでに " + dir + " で応答しています";
    }
    return {};
}

// The directory path without any check.
std::filesystem::path linkDirectoryPath() { return baseDirectory(); }

std::optional<std::filesystem::path> linkDirectory(bool create)
{
    const LinkCheck check = checkLinkDirectory(create);
    if (!check.ok())
        return std::nullopt;
    return check.directory;
}

bool isValidClassName(std::string_view className)
{
    // 1 to 64 bytes of ASCII letters, digits, underscore, hyphen and dot: no slash can appear, so
    // the socket name stays inside the link directory.
    if (className.empty() || className.size() > 64)
        return false;
    for (const char c : className) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'
            || c == '-' || c == '.';
        if (!ok)
            return false;
    }
    // The names . and .. are refused outright.
    return className != "." && className != "..";
}

std::optional<std::filesystem::path> socketPathFor(std::string_view className, bool createDirectory)
{
    const LinkCheck check = checkSocketPath(className, createDirectory);
    if (!check.ok())
        return std::nullopt;
    return check.socket;
}

bool peerIsSameUser(int fd)
{
    // SO_PEERCRED gives the credentials of the process at the other end; a failed or short read
    // counts as a different user.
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
    // Held until the socket listens: another window of the class that looked at the path
    // in between would find a bound socket that refuses connections, take it for a dead
    // window's and replace it.
    const PublishLock lock(path);
    // errno tells why: EADDRINUSE when another window holds the lock.
    if (!lock.held())
        return -1;
    struct stat st
    {
    };
    // Something is already at the path: a socket that accepts a connection belongs to a live
    // window, so this one gives up with EADDRINUSE; anything else, a dead window's socket or any
    // other file, is removed before bind.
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
    // The hook runs while the socket is bound but not yet listening, with the lock still held.
    if (beforeListenHook())
        beforeListenHook()();
    // Owner-only mode before listen; on failure the freshly bound path is removed, so no dead
    // socket stays behind. The lock is released when this returns, after listen.
    if (::chmod(address.sun_path, 0600) != 0 || ::listen(fd, 16) != 0) {
        const int saved = errno;
        ::close(fd);
        ::unlink(address.sun_path);
        errno = saved;
        return -1;
    }
    return fd;
}

void setBeforeListenHook(std::function<void()> hook) { beforeListenHook() = std::move(hook); }

int connectToSocket(const std::filesystem::path& path)
{
    sockaddr_un address;
    if (!fillAddress(path, address))
        return -1;
    struct stat st
    {
    };
    // Before connecting, lstat refuses a symbolic link, a non-socket or a socket owned by another
    // user at the path; the peer check after connect covers the process behind it.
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
