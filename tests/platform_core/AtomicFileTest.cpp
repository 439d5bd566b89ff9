/*
 * Tests fileutil::writeFileAtomically and fileutil::saveFile on POSIX file systems. Every test
 * gets a fresh directory under the temporary directory, named after the process id, with the umask
 * set to 022; TearDown restores write access so that directories made read-only can still be
 * removed. The tests check that a replacement leaves no temporary, that failures keep the old
 * contents and report errno with its message, and that non-regular files are refused. They also
 * cover writing through symbolic links, keeping permission bits, rewriting in place when the
 * directory is read-only, long names, and removing temporaries left by ended saves. Saves that
 * need an unprivileged user go through saveAsTester, which forks and drops to nobody when running
 * as root.
 */
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <signal.h>
#include <sstream>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writePlain(const fs::path& p, std::string_view bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// stat follows links; the mask drops the file type but keeps setuid, setgid and sticky bits along
// with the permissions.
mode_t permissions(const fs::path& p)
{
    struct stat st = {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

// Sorted so that comparisons with expected lists do not depend on directory order.
std::vector<std::string> entries(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Permission checks do not bind root, so tests of unwritable places run the save as an
// ordinary user: the tests' own user, or "nobody" when the tests run as root.
constexpr uid_t NOBODY = 65534;

bool runningAsRoot() { return ::geteuid() == 0; }

// Only needed under root, so that the child in saveAsTester, once it is nobody, owns the path.
void giveToTester(const fs::path& p)
{
    if (runningAsRoot()) {
        ASSERT_EQ(::chown(p.c_str(), NOBODY, NOBODY), 0) << p;
    }
}

// Returns the error of the save.
int saveAsTester(const fs::path& path, std::string_view bytes, std::string* reason = nullptr)
{
    // Without root the save runs in this process and permissions already apply.
    if (!runningAsRoot()) {
        const fileutil::SaveResult r = fileutil::saveFile(path, bytes);
        if (reason)
            *reason = r.reason();
        return r.error;
    }
    // -1 stands for a failure of the harness itself, outside the range of errors a save reports.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        // Supplementary groups and the group must be dropped before setuid, because afterwards the
        // process may no longer change them; 255 marks a failed drop.
        if (::setgroups(0, nullptr) != 0 || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0)
            ::_exit(255);
        const fileutil::SaveResult r = fileutil::saveFile(path, bytes);
        // The reason is sent through the pipe because the child's memory is not shared; _exit
        // skips the parent's exit handlers in the child.
        const std::string text = r.reason();
        (void)!::write(pipeFds[1], text.data(), text.size());
        ::_exit(r.error);
    }
    ::close(pipeFds[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (reason)
        *reason = text;
    // A child killed by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class AtomicFile : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time apart.
        m_dir = fs::temp_directory_path() / ("atomic-file-test-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // A fixed umask makes the modes of new files predictable; the old one is restored in
        // TearDown.
        m_umask = ::umask(022);
    }
    void TearDown() override
    {
        ::umask(m_umask);
        std::error_code ec;
        // Tests chmod directories to 0555, and remove_all could not delete their entries without
        // owner write access. Links are skipped so that their targets are not changed, and
        // error_code overloads keep teardown from throwing.
        for (const auto& e : fs::recursive_directory_iterator(m_dir, ec))
            if (e.is_directory(ec) && !e.is_symlink(ec))
                fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_dir);
    }
    fs::path m_dir;
    mode_t m_umask = 022;
};

TEST_F(AtomicFile, ReplacesTheFileAndLeavesNoTemporary)
{
    const auto path = m_dir / "data.bin";
    // CR LF and an embedded NUL must come back byte for byte, and one entry left means no
    // temporary remained.
    ASSERT_TRUE(fileutil::writeFileAtomically(path, std::string("old\r\n")));
    ASSERT_TRUE(fileutil::writeFileAtomically(path, std::string("new\0bytes", 9)));
    EXPECT_EQ(readAll(path), std::string("new\0bytes", 9));
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), {}), 1);
}

TEST_F(AtomicFile, AFailedWriteKeepsTheOldFile)
{
    const auto path = m_dir / "data.bin";
    ASSERT_TRUE(fileutil::writeFileAtomically(path, "old"));
    // The target is a directory: the rename fails, the temporary goes, the old file stays.
    EXPECT_FALSE(fileutil::writeFileAtomically(m_dir / "missing-dir" / "x.bin", "new"));
    fs::create_directories(m_dir / "taken");
    std::ofstream(m_dir / "taken" / "inside") << "x";
    EXPECT_FALSE(fileutil::writeFileAtomically(m_dir / "taken", "new"));
    EXPECT_EQ(readAll(path), "old");
    // Only data.bin and the taken directory remain.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), {}), 2);
}

TEST_F(AtomicFile, AFailureCarriesTheSystemsReason)
{
    const fileutil::SaveResult r = fileutil::saveFile(m_dir / "missing-dir" / "x.bin", "new");
    EXPECT_FALSE(r);
    EXPECT_EQ(r.error, ENOENT);
    EXPECT_EQ(r.reason(), std::error_code(ENOENT, std::generic_category()).message());
    // A successful save has an empty reason.
    EXPECT_EQ(fileutil::saveFile(m_dir / "x.bin", "new").reason(), "");
}

// Things that carry a file's name but are not regular files, made inside the test's own
// directory. Returns false when this machine cannot make one (a device node needs root).
struct NonFileCase
{
    const char* name;
    bool (*make)(const fs::path& path);
    int error; // what the refusal reports
};

// Lets gtest print a case by its name.
void PrintTo(const NonFileCase& c, std::ostream* os) { *os << c.name; }

bool makeFifo(const fs::path& path) { return ::mkfifo(path.c_str(), 0644) == 0; }

// A character device with the numbers of the null device; the refused save never opens it.
bool makeDevice(const fs::path& path) { return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }

bool makeSocket(const fs::path& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating NUL, hence >=.
    if (path.native().size() >= sizeof address.sun_path)
        return false;
    std::strcpy(address.sun_path, path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Binding creates the socket file, which stays after the descriptor is closed.
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

bool makeDirectory(const fs::path& path) { return ::mkdir(path.c_str(), 0755) == 0; }

class AtomicFileNonFile : public AtomicFile, public testing::WithParamInterface<NonFileCase>
{
protected:
    struct stat statOf(const fs::path& p)
    {
        struct stat st = {};
        // lstat so that a link is described as itself.
        EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
        return st;
    }
};

// A save must never replace a device, a FIFO, a socket or a directory with a regular file:
// it is refused with the system's reason, nothing is written and the thing stays as it was,
// whether it is named directly or through a symbolic link.
TEST_P(AtomicFileNonFile, IsRefusedAndLeftAsItWas)
{
    const auto thing = m_dir / "mapdata.bin";
    if (!GetParam().make(thing))
        GTEST_SKIP() << "cannot make a " << GetParam().name << " here: " << std::strerror(errno);
    // link.bin is relative and chain.bin points at link.bin by absolute path, so the thing is
    // reached directly, through one link and through two.
    fs::create_symlink("mapdata.bin", m_dir / "link.bin");
    fs::create_symlink(m_dir / "link.bin", m_dir / "chain.bin");
    const struct stat before = statOf(thing);

    for (const char* name : { "mapdata.bin", "link.bin", "chain.bin" }) {
        SCOPED_TRACE(name);
        const fileutil::SaveResult r = fileutil::saveFile(m_dir / name, std::string(4096, 'x'));
        EXPECT_FALSE(r);
        EXPECT_EQ(r.error, GetParam().error);
        EXPECT_FALSE(r.reason().empty());
        const struct stat after = statOf(thing);
        // Equal mode, inode and device numbers show that the thing was neither replaced nor
        // recreated.
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_rdev, before.st_rdev);
        EXPECT_TRUE(fs::is_symlink(m_dir / "link.bin"));
    }
    // No temporary file was left behind, and the file's name still names the same thing.
    EXPECT_EQ(entries(m_dir), (std::vector<std::string> { "chain.bin", "link.bin", "mapdata.bin" }));
}

INSTANTIATE_TEST_SUITE_P(Kinds, AtomicFileNonFile,
    testing::Values(NonFileCase { "Fifo", makeFifo, EINVAL }, NonFileCase { "Device", makeDevice, EINVAL },
        NonFileCase { "Socket", makeSocket, EINVAL }, NonFileCase { "Directory", makeDirectory, EISDIR }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AtomicFile, TheRefusalOfANonFileSaysWhatItIs)
{
    ASSERT_TRUE(makeFifo(m_dir / "fifo"));
    const fileutil::SaveResult fifo = fileutil::saveFile(m_dir / "fifo", "x");
    // For a FIFO the reason is the save's own text rather than the system message used for a
    // directory.
    EXPECT_NE(fifo.reason().find("not a regular file"), std::string::npos) << fifo.reason();
    ASSERT_TRUE(makeDirectory(m_dir / "dir"));
    EXPECT_EQ(
        fileutil::saveFile(m_dir / "dir", "x").reason(), std::error_code(EISDIR, std::generic_category()).message());
}

// /proc takes no new names (creating one there says ENOENT) and its files refuse writes: the
// failure names the file's own reason, not the missing temporary's.
TEST_F(AtomicFile, AFileWhereNoTemporaryCanBeMadeReportsItsOwnReason)
{
    const fs::path kernelText = "/proc/version";
    if (!fs::is_regular_file(kernelText))
        GTEST_SKIP() << "no /proc here";
    const std::string before = readAll(kernelText);
    const fileutil::SaveResult r = fileutil::saveFile(kernelText, "x");
    EXPECT_FALSE(r);
    EXPECT_NE(r.error, ENOENT) << r.reason();
    // Any of these is accepted, since which one /proc reports is up to the kernel.
    EXPECT_TRUE(r.error == EACCES || r.error == EIO || r.error == EPERM) << r.reason();
    EXPECT_EQ(readAll(kernelText), before);
}

struct LinkCase
{
    const char* name;
    const char* linkText; // relative to the link's directory unless absolute
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class AtomicFileThroughLink : public AtomicFile, public testing::WithParamInterface<LinkCase>
{
};

TEST_P(AtomicFileThroughLink, WritesThroughASymbolicLinkToItsTarget)
{
    fs::create_directories(m_dir / "real");
    writePlain(m_dir / "real" / "vantrel.ini", "old");
    fs::create_directories(m_dir / "program");
    const auto link = m_dir / "program" / "vantrel.ini";
    const std::string text = GetParam().linkText;
    // "@absolute" is a marker that stands for the target's absolute path.
    fs::create_symlink(text == "@absolute" ? m_dir / "real" / "vantrel.ini" : fs::path(text), link);
    // Chain: program/vantrel.ini points to ../hop, which points to real/vantrel.ini relative to
    // the test directory.
    if (text == "../hop")
        fs::create_symlink("real/vantrel.ini", m_dir / "hop");

    ASSERT_TRUE(fileutil::saveFile(link, "new"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readAll(m_dir / "real" / "vantrel.ini"), "new");
    // The link stays a link, and neither directory holds a temporary.
    EXPECT_EQ(entries(m_dir / "real"), std::vector<std::string> { "vantrel.ini" });
    EXPECT_EQ(entries(m_dir / "program"), std::vector<std::string> { "vantrel.ini" });
}

INSTANTIATE_TEST_SUITE_P(Links, AtomicFileThroughLink,
    testing::Values(LinkCase { "Relative", "../real/vantrel.ini" }, LinkCase { "Absolute", "@absolute" },
        LinkCase { "Chain", "../hop" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AtomicFile, ADanglingLinkGetsItsTargetCreated)
{
    fs::create_symlink("target.bin", m_dir / "link.bin");
    // The save creates target.bin and leaves the link in place.
    ASSERT_TRUE(fileutil::saveFile(m_dir / "link.bin", "new"));
    EXPECT_TRUE(fs::is_symlink(m_dir / "link.bin"));
    EXPECT_EQ(readAll(m_dir / "target.bin"), "new");
}

TEST_F(AtomicFile, ALinkLoopIsAnError)
{
    fs::create_symlink("b", m_dir / "a");
    // Two links naming each other never resolve, so the save reports ELOOP.
    fs::create_symlink("a", m_dir / "b");
    EXPECT_EQ(fileutil::saveFile(m_dir / "a", "new").error, ELOOP);
}

class AtomicFileMode : public AtomicFile, public testing::WithParamInterface<mode_t>
{
};

TEST_P(AtomicFileMode, KeepsThePermissionBitsOfTheFileItReplaces)
{
    const auto path = m_dir / "mapdata.bin";
    writePlain(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), GetParam()), 0);
    ASSERT_TRUE(fileutil::saveFile(path, "new"));
    EXPECT_EQ(readAll(path), "new");
    EXPECT_EQ(permissions(path), GetParam());
}

// 0444 is included: a read-only file in a writable directory is still replaced and stays 0444.
// Each case is named like Mode0640.
INSTANTIATE_TEST_SUITE_P(
    Modes, AtomicFileMode, testing::Values(0600, 0640, 0604, 0660, 0755, 0444), [](const auto& info) {
        char name[16];
        std::snprintf(name, sizeof name, "Mode0%o", static_cast<unsigned>(info.param));
        return std::string(name);
    });

TEST_F(AtomicFile, ANewFileGetsTheModeTheUmaskLeaves)
{
    ::umask(027);
    // 0666 with umask 027 gives 0640, and with umask 077 gives 0600.
    ASSERT_TRUE(fileutil::saveFile(m_dir / "a.csv", "x"));
    EXPECT_EQ(permissions(m_dir / "a.csv"), 0640);
    ::umask(077);
    ASSERT_TRUE(fileutil::saveFile(m_dir / "b.csv", "x"));
    EXPECT_EQ(permissions(m_dir / "b.csv"), 0600);
}

TEST_F(AtomicFile, RewritesInPlaceWhenOnlyTheFileIsWritable)
{
    const auto program = m_dir / "program";
    fs::create_directories(program);
    const auto ini = program / "vantrel.ini";
    // The old text is longer than the new, so the in-place rewrite must also truncate.
    writePlain(ini, "[list]\r\nITEM=a long old list\r\n");
    ASSERT_EQ(::chmod(ini.c_str(), 0644), 0);
    giveToTester(ini);
    giveToTester(program);
    // A 0555 directory takes no temporary, so the save can only write into the file itself.
    ASSERT_EQ(::chmod(program.c_str(), 0555), 0);
    struct stat before = {};
    ASSERT_EQ(::stat(ini.c_str(), &before), 0);

    EXPECT_EQ(saveAsTester(ini, "[list]\r\n"), 0);
    EXPECT_EQ(readAll(ini), "[list]\r\n");
    struct stat after = {};
    ASSERT_EQ(::stat(ini.c_str(), &after), 0);
    // Same inode and mode, and only the file in the directory, show that the file was rewritten
    // rather than replaced.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0644u);
    EXPECT_EQ(entries(program), std::vector<std::string> { "vantrel.ini" });
}

TEST_F(AtomicFile, ReportsTheSystemsReasonWhenNeitherTheDirectoryNorTheFileIsWritable)
{
    const auto program = m_dir / "program";
    fs::create_directories(program);
    const auto ini = program / "vantrel.ini";
    writePlain(ini, "old");
    ASSERT_EQ(::chmod(ini.c_str(), 0444), 0);
    giveToTester(ini);
    giveToTester(program);
    ASSERT_EQ(::chmod(program.c_str(), 0555), 0);

    std::string reason;
    // The read-only file in a read-only directory gives EACCES, with the system's message as the
    // reason.
    EXPECT_EQ(saveAsTester(ini, "new", &reason), EACCES);
    EXPECT_EQ(reason, std::error_code(EACCES, std::generic_category()).message());
    EXPECT_EQ(readAll(ini), "old");
}

TEST_F(AtomicFile, ANewFileInAnUnwritableDirectoryReportsTheReason)
{
    const auto program = m_dir / "program";
    fs::create_directories(program);
    giveToTester(program);
    ASSERT_EQ(::chmod(program.c_str(), 0555), 0);
    std::string reason;
    EXPECT_EQ(saveAsTester(program / "mapdata.bin", "new", &reason), EACCES);
    EXPECT_FALSE(reason.empty());
    // The refused save created nothing.
    EXPECT_FALSE(fs::exists(program / "mapdata.bin"));
}

TEST_F(AtomicFile, LongNamesKeepTheirTemporaryNameWithinTheLimit)
{
    std::string kana;
    // 81 three-byte characters, 243 bytes, plus ".ini" gives 247 bytes; the temporary name must be
    // shortened to stay within 255 bytes.
    while (kana.size() < 243)
        kana += "\xE3\x81\x82"; // "あ" in UTF-8: the cut must not split it
    for (const std::string& name : { std::string(245, 'a'), std::string(255, 'b'), kana + ".ini" }) {
        ASSERT_LE(name.size(), 255u);
        const auto path = m_dir / name;
        // Each name is saved twice so that the second save replaces an existing file.
        EXPECT_TRUE(fileutil::saveFile(path, "first")) << name.size();
        EXPECT_TRUE(fileutil::saveFile(path, "second")) << name.size();
        EXPECT_EQ(readAll(path), "second");
    }
    // Three files and no temporaries.
    EXPECT_EQ(entries(m_dir).size(), 3u);
}

// A save killed half-way (here by exceeding a file size limit) leaves its temporary file;
// the next successful save of the same file removes it.
TEST_F(AtomicFile, AnInterruptedSaveLeavesATemporaryThatTheNextSaveRemoves)
{
    for (const std::string& name : { std::string("mapdata.bin"), std::string(245, 'm') }) {
        const auto path = m_dir / name;
        writePlain(path, "old");
        const pid_t child = ::fork();
        if (child == 0) {
            // Writing past 4096 bytes raises SIGXFSZ, and with its default action the 1 MiB save
            // is killed part way.
            const rlimit limit { 4096, 4096 };
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::signal(SIGXFSZ, SIG_DFL);
            fileutil::saveFile(path, std::string(1 << 20, 'x'));
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the save was expected to be killed";

        std::vector<std::string> left = entries(m_dir);
        ASSERT_EQ(left.size(), 2u);
        // Of the two entries, the one that is not the file is the temporary.
        const std::string tmp = left[0] == name ? left[1] : left[0];
        EXPECT_LE(tmp.size(), 255u);
        // The temporary's name carries the killed child's process id.
        EXPECT_NE(tmp.find(".corvane-tmp-" + std::to_string(child) + "-"), std::string::npos) << tmp;
        EXPECT_EQ(readAll(path), "old");

        ASSERT_TRUE(fileutil::saveFile(path, "new"));
        EXPECT_EQ(entries(m_dir), std::vector<std::string> { name });
        EXPECT_EQ(readAll(path), "new");
        // Removed so that the next name starts from an empty directory.
        fs::remove(path);
    }
}

TEST_F(AtomicFile, StaleTemporariesOfOtherFilesAndSavesInProgressStay)
{
    const auto path = m_dir / "mapdata.bin";
    // Names that resemble temporaries but belong to other files or do not fit the pattern of this
    // file's temporaries; none may be deleted.
    const std::vector<std::string> others { "mapdata.bin.bak", "mapdata.bin.corvane-tmp-x", "mapdata.bin.corvane-tmp-1",
        "other.bin.corvane-tmp-12-0", "mapdata.bin.tmp.1.x", "mapdata.bin.corvane-tmp-12-0.ini" };
    for (const auto& o : others)
        writePlain(m_dir / o, "keep");
    // A save in progress holds a lock on its temporary.
    const auto live = m_dir / "mapdata.bin.corvane-tmp-77-3";
    writePlain(live, "partial");
    const int liveFd = ::open(live.c_str(), O_RDONLY);
    ASSERT_GE(liveFd, 0);
    // The exclusive lock is what marks the temporary as belonging to a save in progress.
    ASSERT_EQ(::flock(liveFd, LOCK_EX), 0);
    // Left by an earlier version whose process has ended.
    const pid_t gone = ::fork();
    // Forking a child that exits at once gives the id of a process known to have ended.
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    writePlain(m_dir / ("mapdata.bin.tmp." + std::to_string(gone) + ".0"), "stale");
    // The same form of name with this process's own id must be kept, because this process is still
    // running.
    writePlain(m_dir / ("mapdata.bin.tmp." + std::to_string(::getpid()) + ".0"), "own process");

    ASSERT_TRUE(fileutil::saveFile(path, "new"));
    for (const auto& o : others)
        EXPECT_TRUE(fs::exists(m_dir / o)) << o;
    EXPECT_TRUE(fs::exists(live));
    EXPECT_FALSE(fs::exists(m_dir / ("mapdata.bin.tmp." + std::to_string(gone) + ".0")));
    EXPECT_TRUE(fs::exists(m_dir / ("mapdata.bin.tmp." + std::to_string(::getpid()) + ".0")));

    ::close(liveFd);
    // With the lock released, the next save removes the temporary that was live before.
    ASSERT_TRUE(fileutil::saveFile(path, "newer"));
    EXPECT_FALSE(fs::exists(live));
    for (const auto& o : others)
        EXPECT_TRUE(fs::exists(m_dir / o)) << o;
}

}
