/*
 * Tests how the program decides where its data and settings files live. chooseFileMode picks
 * between keeping files beside the program and using per-user folders, from the program folder and
 * facts about it. locateFiles turns that choice and a user environment into concrete folders.
 * inspectDirectory reads those facts from disk, and createPrivateDirectories makes missing
 * folders. The parameterised suites feed the pure functions hand-written facts, so only the
 * FileLocationsOnDisk fixture touches a real, temporary directory.
 */
#include "platform/FileLocations.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using fileutil::DirectoryFacts;
using fileutil::FileMode;

// One row of the mode table: name becomes the test's suffix, and owned and writable stand in for
// the DirectoryFacts that inspectDirectory would otherwise read from disk.
struct ModeCase
{
    const char* name;
    const char* programDirectory;
    bool owned;
    bool writable;
    FileMode expected;
};

// Without this overload gtest would print a failing case as the raw bytes of the struct, pointers
// included; with it the row's name is shown.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class FileModeRule : public testing::TestWithParam<ModeCase>
{
};

TEST_P(FileModeRule, ChoosesWhereTheFilesLive)
{
    const ModeCase& c = GetParam();
    // The braces fill DirectoryFacts in its declaration order, owned first and then writable, so
    // reordering those members would silently swap the meaning of every row.
    EXPECT_EQ(fileutil::chooseFileMode(c.programDirectory, DirectoryFacts { c.owned, c.writable }), c.expected);
}

constexpr FileMode BESIDE = FileMode::BesideProgram;
constexpr FileMode PER_USER = FileMode::PerUser;

// The rows expect beside-program mode only for a folder that is both owned and writable and lies
// outside /usr. Every /usr case expects per-user mode even when owned and writable, as when root
// runs an installed program. "/usr//lib/../bin/" expects the path to be normalised first.
// "/usrdata" expects a match by whole path component, not by string prefix. The /root row shows
// that running as root alone does not force per-user mode.
INSTANTIATE_TEST_SUITE_P(Folders, FileModeRule,
    testing::Values(ModeCase { "BuildTreeOwnedAndWritable", "/home/ana/corvane/build/bin", true, true, BESIDE },
        ModeCase { "UnpackedCopyOwnedAndWritable", "/home/ana/games/corvane", true, true, BESIDE },
        ModeCase { "OwnedButNotWritable", "/home/ana/readonly", true, false, PER_USER },
        ModeCase { "WritableButOwnedBySomeoneElse", "/srv/shared/corvane", false, true, PER_USER },
        ModeCase { "NeitherOwnedNorWritable", "/opt/corvane/bin", false, false, PER_USER },
        ModeCase { "InstalledUnderUsr", "/usr/bin", false, false, PER_USER },
        ModeCase { "UnderUsrLocalOwnedByTheUser", "/usr/local/bin", true, true, PER_USER },
        ModeCase { "RootRunningAProgramUnderUsr", "/usr/bin", true, true, PER_USER },
        ModeCase { "RootRunningAProgramUnderUsrWrittenOddly", "/usr//lib/../bin/", true, true, PER_USER },
        ModeCase { "RootInAFolderOfItsOwn", "/root/corvane/build/bin", true, true, BESIDE },
        ModeCase { "ANameThatOnlyStartsLikeUsr", "/usrdata/corvane", true, true, BESIDE }),
    [](const auto& info) { return std::string(info.param.name); });

// env holds the home folder, then the data-home and config-home variables, in the order the rows
// rely on.
struct EnvironmentCase
{
    const char* name;
    fileutil::UserEnvironment env;
    const char* dataDirectory;
    const char* configDirectory;
};

void PrintTo(const EnvironmentCase& c, std::ostream* os) { *os << c.name; }

class PerUserFolders : public testing::TestWithParam<EnvironmentCase>
{
};

TEST_P(PerUserFolders, FollowTheBaseDirectoryConventions)
{
    const EnvironmentCase& c = GetParam();
    // Using "/usr/bin" with empty facts forces per-user mode, so each row tests only how the
    // environment maps to folders.
    const fileutil::FileLocations loc = fileutil::locateFiles("/usr/bin", DirectoryFacts {}, c.env);
    EXPECT_EQ(loc.mode, PER_USER);
    EXPECT_EQ(loc.programDirectory, fs::path("/usr/bin"));
    EXPECT_EQ(loc.dataDirectory, fs::path(c.dataDirectory));
    EXPECT_EQ(loc.configDirectory, fs::path(c.configDirectory));
}

// Empty variables fall back to home/.local/share and home/.config. Relative values such as "data"
// or "./conf" are ignored in the same way, because the base directory conventions accept only
// absolute paths.
INSTANTIATE_TEST_SUITE_P(Environments, PerUserFolders,
    testing::Values(EnvironmentCase { "Defaults", { "/home/ana", "", "" }, "/home/ana/.local/share/corvane",
                        "/home/ana/.config/corvane" },
        EnvironmentCase {
            "XdgVariables", { "/home/ana", "/data/ana", "/conf/ana" }, "/data/ana/corvane", "/conf/ana/corvane" },
        EnvironmentCase { "RelativeXdgVariablesAreIgnored", { "/home/ana", "data", "./conf" },
            "/home/ana/.local/share/corvane", "/home/ana/.config/corvane" },
        EnvironmentCase { "Root", { "/root", "", "" }, "/root/.local/share/corvane", "/root/.config/corvane" }),
    [](const auto& info) { return std::string(info.param.name); });

// In beside-program mode the given data and config variables go unused: every file, data or
// settings, resolves to a name directly inside the program folder.
TEST(FileLocations, BesideTheProgramEverythingIsInTheProgramsFolder)
{
    const fileutil::FileLocations loc = fileutil::locateFiles(
        "/home/ana/corvane/build/bin", DirectoryFacts { true, true }, { "/home/ana", "/data/ana", "/conf/ana" });
    EXPECT_EQ(loc.mode, BESIDE);
    EXPECT_EQ(loc.dataFile("mapdata.bin"), fs::path("/home/ana/corvane/build/bin/mapdata.bin"));
    EXPECT_EQ(loc.configFile("pelmora.ini"), fs::path("/home/ana/corvane/build/bin/pelmora.ini"));
    EXPECT_EQ(loc.configFile("vantrel.ini"), fs::path("/home/ana/corvane/build/bin/vantrel.ini"));
}

// dataFile and configFile each append the name to their own folder, while programDirectory still
// reports the folder the program was found in.
TEST(FileLocations, PerUserTheDatabaseAndTheSettingsGoToTheirOwnFolders)
{
    const fileutil::FileLocations loc = fileutil::locateFiles("/usr/bin", DirectoryFacts {}, { "/home/ana", "", "" });
    EXPECT_EQ(loc.dataFile("mapdata.bin"), fs::path("/home/ana/.local/share/corvane/mapdata.bin"));
    EXPECT_EQ(loc.configFile("pelmora.ini"), fs::path("/home/ana/.config/corvane/pelmora.ini"));
    EXPECT_EQ(loc.configFile("vantrel.ini"), fs::path("/home/ana/.config/corvane/vantrel.ini"));
    EXPECT_EQ(loc.programDirectory, fs::path("/usr/bin"));
}

// With no home and no variables no per-user folder can be formed. locateFiles then falls back to
// beside-program mode, even for /usr/bin, and puts the data folder there.
TEST(FileLocations, WithoutAnyHomeTheFilesStayBesideTheProgram)
{
    const fileutil::FileLocations loc = fileutil::locateFiles("/usr/bin", DirectoryFacts {}, { "", "", "" });
    EXPECT_EQ(loc.mode, BESIDE);
    EXPECT_EQ(loc.dataDirectory, fs::path("/usr/bin"));
}

class FileLocationsOnDisk : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps two test runs from sharing a folder. Removing first clears what an
        // earlier aborted run with the same id left behind.
        m_dir = fs::temp_directory_path() / ("file-locations-test-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        // Write and search permission are restored first, since one test makes the folder
        // read-only and remove_all could not otherwise delete inside it.
        fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(m_dir);
    }
    fs::path m_dir;
};

TEST_F(FileLocationsOnDisk, AFolderOfOurOwnIsOwnedAndWritable)
{
    const DirectoryFacts facts = fileutil::inspectDirectory(m_dir);
    EXPECT_TRUE(facts.ownedByUser);
    EXPECT_TRUE(facts.writable);
    EXPECT_EQ(fileutil::chooseFileMode(m_dir, facts), BESIDE);
    // A path that does not exist gives facts with both flags false, not an error.
    const DirectoryFacts missing = fileutil::inspectDirectory(m_dir / "missing");
    EXPECT_FALSE(missing.ownedByUser || missing.writable);
}

TEST_F(FileLocationsOnDisk, AFolderWithoutWritePermissionIsNotWritable)
{
    // Permission bits do not restrict root, so the folder would still count as writable.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    // Keeps read and search for the owner but takes away write.
    fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(fileutil::inspectDirectory(m_dir).writable);
    EXPECT_EQ(fileutil::chooseFileMode(m_dir, fileutil::inspectDirectory(m_dir)), PER_USER);
}

TEST_F(FileLocationsOnDisk, CreatesTheMissingFoldersPrivately)
{
    const fs::path target = m_dir / "home" / ".local" / "share" / "corvane";
    fs::create_directories(m_dir / "home");
    // The parent's mode is set explicitly so the last check can prove that an existing folder
    // keeps its mode untouched, independent of the umask.
    fs::permissions(m_dir / "home", fs::perms(0755));
    // Returns 0 on success and an errno value on failure, as the ENOTDIR cases below show.
    EXPECT_EQ(fileutil::createPrivateDirectories(target), 0);
    EXPECT_TRUE(fs::is_directory(target));
    // Each folder created along the way, not just the last, must end up owner-only.
    for (const fs::path& p : { m_dir / "home" / ".local", m_dir / "home" / ".local" / "share", target })
        EXPECT_EQ(fs::status(p).permissions(), fs::perms(0700)) << p;
    EXPECT_EQ(fs::status(m_dir / "home").permissions(), fs::perms(0755));
    // Again: nothing to do.
    EXPECT_EQ(fileutil::createPrivateDirectories(target), 0);
    // A trailing slash on an existing directory is also accepted without error.
    EXPECT_EQ(fileutil::createPrivateDirectories(target.string() + "/"), 0);
}

TEST_F(FileLocationsOnDisk, AFileInTheWayOfAFolderIsAnError)
{
    // A regular file occupies the place where the folder should go.
    std::ofstream(m_dir / "corvane") << "x";
    EXPECT_EQ(fileutil::createPrivateDirectories(m_dir / "corvane"), ENOTDIR);
    // The error is the same when the file is an intermediate component of the path rather than its
    // last one.
    EXPECT_EQ(fileutil::createPrivateDirectories(m_dir / "corvane" / "inner"), ENOTDIR);
}

}
