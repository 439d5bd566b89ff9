#pragma once

#include "mapdb/DatabaseBuilder.h"
#include "mapdb/MapDatabase.h"

#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>
#include <vector>

// The whole map database as the rebuild makes it, and every result key in database order (for
// the search, sort and CSV figures and checks).
//
// Every test is a process of its own, so where the build gives a fixture directory
// (CORVANE_TEST_FIXTURE_DIR) the database is built once and kept there as a file named for the
// test program's build (a relinked program builds it afresh, so a changed generator is never
// tested against old maps). Processes running side by side take turns on a lock: the first
// builds and saves the file (the save writes a temporary file and renames it), the others load
// it. Without the directory (the benchmarks) it is built once per program.
namespace testsupport {

namespace detail {

    inline std::unique_ptr<MapDatabase> buildWholeDatabase()
    {
        auto built = std::make_unique<MapDatabase>();
        [[maybe_unused]] const bool complete = DatabaseBuilder(0).build(*built, {});
        built->setLoaded(true);
        return built;
    }

#ifdef CORVANE_TEST_FIXTURE_DIR
    // The fixtures of this program start so; the name goes on with its build.
    inline std::string fixturePrefix(const std::filesystem::path& program)
    {
        return "whole-database-" + program.filename().string() + "-";
    }

    // The name of the fixture for this program's build: its size and modification time.
    inline std::string fixtureName()
    {
        std::error_code error;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error)
            return {};
        const auto size = std::filesystem::file_size(self, error);
        if (error)
            return {};
        const auto time = std::filesystem::last_write_time(self, error);
        if (error)
            return {};
        return fixturePrefix(self) + std::to_string(size) + "-"
            + std::to_string(static_cast<std::uint64_t>(time.time_since_epoch().count())) + ".bin";
    }

    inline std::unique_ptr<MapDatabase> sharedWholeDatabase()
    {
        const std::filesystem::path dir = CORVANE_TEST_FIXTURE_DIR;
        const std::string name = fixtureName();
        std::error_code error;
        std::filesystem::create_directories(dir, error);
        const int lock
            = name.empty() ? -1 : ::open((dir / "whole-database.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
            if (lock >= 0)
                ::close(lock);
            return buildWholeDatabase();
        }
        const std::filesystem::path file = dir / name;
        std::unique_ptr<MapDatabase> db;
        if (std::filesystem::file_size(file, error) == mapdb::MAPDB_FILE_SIZE && !error) {
            db = std::make_unique<MapDatabase>();
            if (!db->Load(file))
                db.reset();
        }
        if (!db) {
            db = buildWholeDatabase();
            // The fixtures of earlier builds of this program go.
            std::error_code selfError;
            const std::string prefix = fixturePrefix(std::filesystem::read_symlink("/proc/self/exe", selfError));
            for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
                const std::string other = entry.path().filename().string();
                if (other.starts_with(prefix) && other != name)
                    std::filesystem::remove(entry.path(), error);
            }
            [[maybe_unused]] const bool saved = db->Save(file).ok();
        }
        ::flock(lock, LOCK_UN);
        ::close(lock);
        return db;
    }
#endif

}

inline const MapDatabase& wholeDatabase()
{
#ifdef CORVANE_TEST_FIXTURE_DIR
    static const std::unique_ptr<MapDatabase> db = detail::sharedWholeDatabase();
#else
    static const std::unique_ptr<MapDatabase> db = detail::buildWholeDatabase();
#endif
    return *db;
}

inline std::vector<std::uint32_t> everyResultKey()
{
    std::vector<std::uint32_t> keys;
    keys.reserve(mapdb::MAPDB_KEY_COUNT);
    for (int rankClass = 0; rankClass < mapdb::MAPDB_CLASS_COUNT; ++rankClass) {
        for (std::uint32_t seed = 0; seed < mapdb::MAPDB_SEED_COUNT; ++seed)
            keys.push_back(mapdb::makeResultKey(rankClass, seed));
    }
    return keys;
}

}
