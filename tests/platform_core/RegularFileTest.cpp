/*
 * Tests helpers that open or read a path only when it names a regular file, following symbolic
 * links. readRegularFile returns the bytes as an optional string, openRegularFile a descriptor or
 * -1 with errno set, and openRegularFileStream a FILE pointer or null. A directory, FIFO or device
 * counts as missing, and a FIFO must never make the caller wait for a writer. Each test works in
 * its own temporary folder made in SetUp and removed in TearDown.
 */
#include "platform/RegularFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class RegularFile : public testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("regular-file-test-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Runs a reader on a FIFO. Should the reader block, a writer is opened after a generous
    // grace period so that the test fails instead of hanging.
    template <typename Reader> auto onFifo(const fs::path& fifo, Reader reader)
    {
        // The reader runs on a thread of its own so that this thread can notice a hang.
        auto result = std::async(std::launch::async, reader);
        if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "the reader blocked on a FIFO";
            // This open never waits: without a reader it fails at once, hence the check; with a
            // blocked reader it releases it so that get() below can return.
            const int w = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (w >= 0)
                ::close(w);
        }
        // After the failure is recorded the reader's result is still returned, so the caller's
        // expectation runs as well.
        return result.get();
    }

    fs::path m_dir;
};

TEST_F(RegularFile, ReadsARegularFileWholeOrUpToALimit)
{
    const auto path = m_dir / "vantrel.ini";
    // The explicit length 18 keeps the embedded NUL that a plain string literal would cut off; the
    // read must return every byte, CRs included, unchanged.
    std::ofstream(path, std::ios::binary) << std::string("[list]\r\nITEM=a\0b\r\n", 18);
    EXPECT_EQ(fileutil::readRegularFile(path), std::string("[list]\r\nITEM=a\0b\r\n", 18));
    // The second argument caps the bytes read: a limit of 6 yields exactly "[list]".
    EXPECT_EQ(fileutil::readRegularFile(path, 6), "[list]");
    std::ofstream(m_dir / "empty.ini").close();
    // An empty regular file gives an empty string, which differs from the nullopt of a missing
    // file.
    EXPECT_EQ(fileutil::readRegularFile(m_dir / "empty.ini"), "");
}

TEST_F(RegularFile, FollowsASymbolicLinkToARegularFile)
{
    std::ofstream(m_dir / "real.bin", std::ios::binary) << "data";
    // The link target is relative, so it resolves inside m_dir.
    fs::create_symlink("real.bin", m_dir / "mapdata.bin");
    EXPECT_EQ(fileutil::readRegularFile(m_dir / "mapdata.bin"), "data");
}

TEST_F(RegularFile, AMissingFileIsMissing)
{
    EXPECT_EQ(fileutil::readRegularFile(m_dir / "mapdata.bin"), std::nullopt);
    // errno is cleared first, so ENOENT can only have come from openRegularFile.
    errno = 0;
    EXPECT_EQ(fileutil::openRegularFile(m_dir / "mapdata.bin"), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(fileutil::openRegularFileStream(m_dir / "mapdata.bin"), nullptr);
}

TEST_F(RegularFile, ADirectoryNamedLikeTheFileIsTreatedAsMissing)
{
    fs::create_directories(m_dir / "mapdata.bin");
    EXPECT_EQ(fileutil::readRegularFile(m_dir / "mapdata.bin"), std::nullopt);
    errno = 0;
    EXPECT_EQ(fileutil::openRegularFile(m_dir / "mapdata.bin"), -1);
    // Only the descriptor form tells a directory apart, through EISDIR; the other two just report
    // the file as missing.
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(fileutil::openRegularFileStream(m_dir / "mapdata.bin"), nullptr);
}

TEST_F(RegularFile, AFifoNamedLikeTheFileIsTreatedAsMissingWithoutBlocking)
{
    const auto fifo = m_dir / "mapdata.bin";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(onFifo(fifo, [&] { return fileutil::readRegularFile(fifo); }), std::nullopt);
    EXPECT_EQ(onFifo(fifo, [&] { return fileutil::openRegularFile(fifo); }), -1);
    EXPECT_EQ(onFifo(fifo, [&] { return fileutil::openRegularFileStream(fifo); }), nullptr);
}

TEST_F(RegularFile, ADeviceIsTreatedAsMissing)
{
    errno = 0;
    EXPECT_EQ(fileutil::openRegularFile("/dev/null"), -1);
    // A device is refused with EINVAL, so a whole-file read of /dev/zero cannot run without end.
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(fileutil::readRegularFile("/dev/zero"), std::nullopt);
}

TEST_F(RegularFile, TheStreamReadsWithBlockingSemantics)
{
    const auto path = m_dir / "pelmora.ini";
    std::ofstream(path, std::ios::binary) << "[map]\r\n";
    const int fd = fileutil::openRegularFile(path);
    ASSERT_GE(fd, 0);
    // The descriptor returned is in blocking mode and is marked close-on-exec.
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    ::close(fd);
    std::FILE* f = fileutil::openRegularFileStream(path);
    ASSERT_NE(f, nullptr);
    char buf[16] = {};
    // fread returns exactly the seven bytes written, the CR kept.
    EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 7u);
    EXPECT_STREQ(buf, "[map]\r\n");
    std::fclose(f);
}

}
