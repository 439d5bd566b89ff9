#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

std::string readAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class AtomicFile : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() / ("atomic-file-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::filesystem::path m_dir;
};

TEST_F(AtomicFile, ReplacesTheFileAndLeavesNoTemporary)
{
    const auto path = m_dir / "data.bin";
    ASSERT_TRUE(fileutil::writeFileAtomically(path, std::string("old\r\n")));
    ASSERT_TRUE(fileutil::writeFileAtomically(path, std::string("new\0bytes", 9)));
    EXPECT_EQ(readAll(path), std::string("new\0bytes", 9));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir), {}), 1);
}

TEST_F(AtomicFile, AFailedWriteKeepsTheOldFile)
{
    const auto path = m_dir / "data.bin";
    ASSERT_TRUE(fileutil::writeFileAtomically(path, "old"));
    // The target is a directory: the rename fails, the temporary goes, the old file stays.
    EXPECT_FALSE(fileutil::writeFileAtomically(m_dir / "missing-dir" / "x.bin", "new"));
    std::filesystem::create_directories(m_dir / "taken");
    std::ofstream(m_dir / "taken" / "inside") << "x";
    EXPECT_FALSE(fileutil::writeFileAtomically(m_dir / "taken", "new"));
    EXPECT_EQ(readAll(path), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir), {}), 2);
}

}
