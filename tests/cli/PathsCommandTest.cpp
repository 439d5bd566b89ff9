/*
 * Runs a copy of the tool from a temporary bin folder and checks where the paths command places
 * the database and the two INI files. They go beside the program while that folder is the user's
 * own and writable, and otherwise under the XDG data and config folders. SetUp points those
 * variables into the test directory and keeps their old values for TearDown to restore. The second
 * test then shows that search and shop read the map database from the per-user place.
 */
#include "tests/cli/ToolRun.h"
#include "tests/mapdb/TestSupport.h"

#include "platform/FileLocations.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using clitest::runTool;
using clitest::ToolRun;

// A copy of the tool in a folder of its own, so that the folder decides where its files are;
// the user's folders point into the test's directory while it runs.
class ToolCopy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(m_dir / "bin");
        m_program = m_dir / "bin" / "corvane";
        // A real copy, so the program's folder is the test's bin folder and not the build
        // directory.
        fs::copy_file(CORVANE_PROGRAM, m_program);
        // Each old value is kept, with nullopt for an unset variable, so TearDown can either
        // restore or unset it; the tool started by runTool inherits the changed environment.
        for (const char* name : { "XDG_DATA_HOME", "XDG_CONFIG_HOME" }) {
            const char* old = std::getenv(name);
            m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        }
        ::setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
    }

    void TearDown() override
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        // Gives write permission back after makeFolderForeign so the temporary directory can be
        // removed; as root the permissions were never changed.
        if (::geteuid() != 0)
            ::chmod((m_dir / "bin").c_str(), 0755);
    }

    // The program's folder as an installed one: not the user's own (as root), or not
    // writable (as anybody else).
    void makeFolderForeign()
    {
        const fs::path bin = m_dir / "bin";
        // Root may write to a read-only folder, so for root the folder is made foreign by handing
        // its ownership away instead.
        if (::geteuid() == 0)
            ASSERT_EQ(::chown(bin.c_str(), 65534, 65534), 0);
        else
            ASSERT_EQ(::chmod(bin.c_str(), 0555), 0);
    }

    // The test directory is the working directory, so relative names such as maps.txt and p.ini
    // resolve inside it.
    ToolRun run(const std::vector<std::string>& args) { return runTool(m_program.string(), args, m_dir.path()); }

    // The exact paths output, one LF-ended line per entry; the programs line is always the bin
    // folder.
    std::string expectedPaths(const std::string& mode, const fs::path& data, const fs::path& config) const
    {
        return "mode: " + mode + "\nprograms: " + (m_dir / "bin").string() + "\nmapdata.bin: "
            + (data / "mapdata.bin").string() + "\npelmora.ini: " + (config / "pelmora.ini").string()
            + "\nvantrel.ini: " + (config / "vantrel.ini").string() + "\n";
    }

    mapdbtest::TempDir m_dir;
    fs::path m_program;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST_F(ToolCopy, PathsBesideTheProgramInAFolderOfTheUser)
{
    const ToolRun r = run({ "paths" });
    EXPECT_EQ(r.status, 0);
    const fs::path bin = m_dir / "bin";
    // Nothing made the folder foreign, so data and settings both sit in bin.
    EXPECT_EQ(r.out, expectedPaths("beside the program", bin, bin));
}

TEST_F(ToolCopy, PathsPerUserAndTheCommandsUseThatDatabase)
{
    makeFolderForeign();
    const ToolRun r = run({ "paths" });
    EXPECT_EQ(r.status, 0);
    // The per-user folders are a corvane folder under each variable set in SetUp.
    const fs::path data = m_dir / "data" / "corvane";
    EXPECT_EQ(r.out, expectedPaths("per user", data, m_dir / "config" / "corvane"));

    // search reads the map database of the user's data folder.
    EXPECT_EQ(run({ "search", "--rank", "8D" }).status, 1); // not there yet
    // Saving the slice database at the path printed above is what turns the failing search into a
    // working one, which shows where search looks.
    fs::create_directories(data);
    ASSERT_TRUE(mapdbtest::sliceDatabase().Save(data / "mapdata.bin"));
    const ToolRun search = run({ "search", "--rank", "8D", "--seeds", "C100-C2FF" });
    EXPECT_EQ(search.status, 0) << search.err;
    // The seeds C100-C2FF are 0x2FF - 0x100 + 1 = 512 seeds, so the progress on standard error
    // counts out of 512.
    EXPECT_NE(search.err.find("/512中"), std::string::npos) << search.err;

    // shop names the maps from it.
    mapdbtest::writeFile(m_dir / "maps.txt", "8D,C2FE,x\r\n");
    // Eight products P0 to P7 with P1 as the target, in CR LF lines.
    std::string ini = "[list]\r\n";
    for (int i = 0; i < 8; ++i)
        ini += "ITEM=P" + std::to_string(i) + "\r\n";
    mapdbtest::writeFile(m_dir / "p.ini", ini + "[target]\r\nITEM=P1\r\n");
    const std::vector<std::string> shop
        = { "shop", "maps.txt", "p.ini", "--actions", "1", "--kinds", "1", "--cutoff", "1" };
    const ToolRun named = run(shop);
    ASSERT_EQ(named.status, 0) << named.err;
    // The label made from the maps.txt line must vanish while the database names the map, and it
    // must come back under --no-mapdata.
    EXPECT_EQ(named.out.find("[C2FE/x]"), std::string::npos) << named.out;
    std::vector<std::string> unnamed = shop;
    unnamed.push_back("--no-mapdata");
    EXPECT_NE(run(unnamed).out.find("[C2FE/x]"), std::string::npos);
}

}
