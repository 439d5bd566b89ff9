#include "platform/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#if defined(__EMSCRIPTEN__)
#include <cstdlib>
#include <emscripten.h>

// Under node the running program is the script (corvane.js), not node: its full path, in a
// malloc'd string, or nullptr outside node.
EM_JS(char*, corvane_script_path, (), {
    if (typeof process != 'object' || !process.argv || !process.argv[1] || typeof require != 'function')
        return 0;
    var path = require('fs').realpathSync(process.argv[1]);
    var size = lengthBytesUTF8(path) + 1;
    var buffer = _malloc(size);
    stringToUTF8(path, buffer, size);
    return buffer;
});
#endif

namespace fileutil {

namespace {

    namespace fs = std::filesystem;

    constexpr std::size_t NAME_LIMIT = 255;
    constexpr std::string_view TEMP_MARK = ".corvane-tmp-";
    // "<pid>-<n>": two unsigned 32-bit numbers and the dash.
    constexpr std::size_t TEMP_NUMBERS_MAX = 10 + 1 + 10;

    // A descriptor closed on every path out of a function.
    class Fd
    {
    public:
        explicit Fd(int fd = -1)
            : m_fd(fd)
        {
        }
        ~Fd()
        {
            if (m_fd >= 0)
                ::close(m_fd);
        }
        Fd(const Fd&) = delete;
        Fd& operator=(const Fd&) = delete;
        int get() const { return m_fd; }
        // Closes now and reports the close's own failure (a delayed write error).
        int close()
        {
            const int r = ::close(m_fd);
            m_fd = -1;
            return r;
        }

    private:
        int m_fd;
    };

    // Follows symbolic links in the last component until it names something else or
    // nothing (a dangling link then names the file to create). Directories on the way are
    // left to the system: the temporary file goes into the same real directory either way.
    fs::path resolveTarget(fs::path path, int& error)
    {
        for (int hops = 0; hops < 40; ++hops) {
            struct stat st = {};
            if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
                return path;
            std::error_code ec;
            const fs::path link = fs::read_symlink(path, ec);
            if (ec) {
                error = ec.value();
                return {};
            }
            path = link.is_absolute() ? link : path.parent_path() / link;
        }
        error = ELOOP;
        return {};
    }

    // The file name without the bytes that would push a temporary name past the limit; the
    // cut never splits a UTF-8 sequence.
    std::string temporaryStem(const std::string& name)
    {
        const std::size_t room = NAME_LIMIT - TEMP_MARK.size() - TEMP_NUMBERS_MAX;
        if (name.size() <= room)
            return name;
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        return name.substr(0, cut);
    }

    bool allDigits(std::string_view s)
    {
        if (s.empty())
            return false;
        for (const char c : s)
            if (c < '0' || c > '9')
                return false;
        return true;
    }

    // "<stem>.corvane-tmp-<pid>-<n>"
    bool isTemporaryOf(std::string_view entry, std::string_view stem)
    {
        if (entry.size() <= stem.size() + TEMP_MARK.size() || entry.substr(0, stem.size()) != stem)
            return false;
        entry.remove_prefix(stem.size());
        if (entry.substr(0, TEMP_MARK.size()) != TEMP_MARK)
            return false;
        entry.remove_prefix(TEMP_MARK.size());
        const std::size_t dash = entry.find('-');
        return dash != std::string_view::npos && allDigits(entry.substr(0, dash)) && allDigits(entry.substr(dash + 1));
    }

    // "<name>.tmp.<pid>.<n>", the temporaries of earlier versions; returns the pid or 0.
    pid_t earlierTemporaryOwner(std::string_view entry, std::string_view name)
    {
        constexpr std::string_view mark = ".tmp.";
        if (entry.size() <= name.size() + mark.size() || entry.substr(0, name.size()) != name)
            return 0;
        entry.remove_prefix(name.size());
        if (entry.substr(0, mark.size()) != mark)
            return 0;
        entry.remove_prefix(mark.size());
        const std::size_t dot = entry.find('.');
        if (dot == std::string_view::npos || dot > 9 || !allDigits(entry.substr(0, dot))
            || !allDigits(entry.substr(dot + 1)))
            return 0;
        return static_cast<pid_t>(std::stol(std::string(entry.substr(0, dot))));
    }

    // Removes a temporary file that no save holds any more. A save keeps an exclusive lock
    // on its temporary from creation to rename, so a file whose lock can be taken belongs
    // to a save that ended without finishing.
    void removeIfAbandoned(int dirFd, const char* entry)
    {
        Fd fd(::openat(dirFd, entry, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
        struct stat st = {};
        if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
            return;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            return;
        struct stat now = {};
        if (::fstatat(dirFd, entry, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev
            && now.st_ino == st.st_ino)
            ::unlinkat(dirFd, entry, 0);
    }

    void removeStaleTemporaries(const fs::path& directory, const std::string& name)
    {
        DIR* dir = ::opendir(directory.c_str());
        if (!dir)
            return;
        const std::string stem = temporaryStem(name);
        const int dirFd = ::dirfd(dir);
        while (const dirent* e = ::readdir(dir)) {
            const std::string_view entry = e->d_name;
            if (isTemporaryOf(entry, stem)) {
                removeIfAbandoned(dirFd, e->d_name);
            } else if (const pid_t owner = earlierTemporaryOwner(entry, name); owner > 0) {
                // Earlier versions took no lock; their writer is gone when its process is.
                if (owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH)
                    ::unlinkat(dirFd, e->d_name, 0);
            }
        }
        ::closedir(dir);
    }

    int writeAll(int fd, std::string_view bytes)
    {
        const char* p = bytes.data();
        std::size_t left = bytes.size();
        while (left > 0) {
            const ssize_t n = ::write(fd, p, left);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        return 0;
    }

    // Creates the temporary file, exclusively and locked. Returns -1 with errno set.
    int createTemporary(const fs::path& directory, const std::string& stem, std::string& tmpName)
    {
        static std::atomic<unsigned> counter { 0 };
        for (int attempt = 0; attempt < 100; ++attempt) {
            tmpName = stem + std::string(TEMP_MARK) + std::to_string(static_cast<unsigned>(::getpid())) + "-"
                + std::to_string(counter.fetch_add(1));
            const fs::path tmp = directory / tmpName;
            const int fd = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                return -1;
            }
            // Another save's clean-up may have taken the fresh file for an abandoned one
            // before the lock was in place: then start again under a new name. A file system
            // without locks gets no lock; its temporaries are then never taken for abandoned.
            struct stat st = {};
            const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            if (!locked && errno != EWOULDBLOCK)
                return fd;
            if (locked && ::fstat(fd, &st) == 0 && st.st_nlink > 0)
                return fd;
            ::close(fd);
        }
        errno = EEXIST;
        return -1;
    }

    bool isPermissionError(int error) { return error == EACCES || error == EPERM; }

    // Rewrites an existing regular file through its own descriptor, for a file that may be
    // written in a directory that may not.
    int rewriteInPlace(const fs::path& target, std::string_view bytes)
    {
        Fd fd(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (fd.get() < 0)
            return errno;
        struct stat st = {};
        if (::fstat(fd.get(), &st) != 0)
            return errno;
        if (!S_ISREG(st.st_mode))
            return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        const int flags = ::fcntl(fd.get(), F_GETFL);
        if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
            return errno;
        if (const int e = writeAll(fd.get(), bytes))
            return e;
        if (::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd.get()) != 0)
            return errno;
        return fd.close() == 0 ? 0 : errno;
    }

    FoundKind kindOf(mode_t mode)
    {
        if (S_ISREG(mode))
            return FoundKind::RegularOrNothing;
        if (S_ISDIR(mode))
            return FoundKind::Directory;
        if (S_ISFIFO(mode))
            return FoundKind::Fifo;
        if (S_ISCHR(mode) || S_ISBLK(mode))
            return FoundKind::Device;
        if (S_ISSOCK(mode))
            return FoundKind::Socket;
        return FoundKind::Other;
    }

    SaveResult refusal(mode_t mode)
    {
        const FoundKind found = kindOf(mode);
        return { found == FoundKind::Directory ? EISDIR : EINVAL, found };
    }

    // Whether the temporary file could not be made because the file system takes no new names
    // in a directory that is there (creating a file in /proc says ENOENT): the reason is then
    // not about the file being saved.
    bool directoryTakesNoNewNames(int error, const fs::path& directory)
    {
        struct stat st = {};
        return error == ENOENT && ::stat(directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }

    void syncDirectory(const fs::path& directory)
    {
        const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }

}

std::string SaveResult::reason() const
{
    switch (found) {
    case FoundKind::Fifo:
        return "Is a FIFO, not a regular file";
    case FoundKind::Device:
        return "Is a device, not a regular file";
    case FoundKind::Socket:
        return "Is a socket, not a regular file";
    case FoundKind::Other:
        return "Is not a regular file";
    case FoundKind::Directory:
    case FoundKind::RegularOrNothing:
        break;
    }
    return error == 0 ? std::string() : std::error_code(error, std::generic_category()).message();
}

SaveResult checkSaveTarget(const std::filesystem::path& path)
{
    // What the name leads to, through every link (also the system's own, such as /dev/stdin
    // naming a pipe), must be a regular file or nothing: a device, a FIFO, a socket or a
    // directory is never replaced by a file.
    struct stat named = {};
    if (::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode))
        return refusal(named.st_mode);
    return {};
}

SaveResult saveFile(const std::filesystem::path& path, std::string_view bytes)
{
    if (SaveResult refused = checkSaveTarget(path); !refused)
        return refused;
    int error = 0;
    const fs::path target = resolveTarget(path, error);
    if (error)
        return { error };
    const std::string name = target.filename().string();
    const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");

    struct stat old = {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode))
        return refusal(old.st_mode);

    std::string tmpName;
    Fd fd(createTemporary(directory, temporaryStem(name), tmpName));
    if (fd.get() < 0) {
        const int e = errno;
        if (replacing && (isPermissionError(e) || directoryTakesNoNewNames(e, directory)))
            return { rewriteInPlace(target, bytes) };
        return { e };
    }
    const fs::path tmp = directory / tmpName;

    // The replacement takes over the old file's permissions before any byte is in it.
    if (replacing) {
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            if (::fchown(fd.get(), old.st_uid, old.st_gid) != 0)
                (void)!::fchown(fd.get(), static_cast<uid_t>(-1), old.st_gid);
        }
        if (::fchmod(fd.get(), old.st_mode & 0777) != 0)
            error = errno;
    }
    if (!error)
        error = writeAll(fd.get(), bytes);
    if (!error && ::fsync(fd.get()) != 0)
        error = errno;
    if (!error && ::rename(tmp.c_str(), target.c_str()) != 0)
        error = errno;
    if (error) {
        ::unlink(tmp.c_str());
        // A directory that lets files be created but not replaced (sticky, another owner).
        if (replacing && isPermissionError(error))
            return { rewriteInPlace(target, bytes) };
        return { error };
    }
    // The lock goes with the descriptor only now, so that no clean-up can take the temporary
    // for an abandoned one before the rename; its data is already on disk (fsync).
    fd.close();
    syncDirectory(directory);
    removeStaleTemporaries(directory, name);
    return {};
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes)
{
    return saveFile(path, bytes).ok();
}

std::filesystem::path executableDirectory()
{
    std::error_code ec;
#if defined(__EMSCRIPTEN__)
    if (char* script = corvane_script_path()) {
        const std::filesystem::path path(script);
        std::free(script);
        return path.parent_path();
    }
#endif
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::filesystem::current_path(ec);
    return exe.parent_path();
}

}
