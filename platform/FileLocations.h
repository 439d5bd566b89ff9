#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace fileutil {

// Where the programs keep their files. Every program of the suite (the three windows and the
// command-line tool) chooses with the same rule at start:
// - beside the program, when it runs from a folder that the user owns and may write (a build
//   tree, an unpacked copy): the map database and the INI files sit next to the executables;
// - per user otherwise, and always for a program under /usr, whoever runs it (root too): the
//   map database in the user's data directory, the INI files in the user's configuration
//   directory, each in a "corvane" folder ($XDG_DATA_HOME/corvane, default
//   ~/.local/share/corvane; $XDG_CONFIG_HOME/corvane, default ~/.config/corvane).
enum class FileMode
{
    BesideProgram,
    PerUser
};

// What the rule needs to know about the program's folder, for the user running it.
struct DirectoryFacts
{
    bool ownedByUser = false;
    bool writable = false;
};

// The facts of a real folder for the effective user of this process.
DirectoryFacts inspectDirectory(const std::filesystem::path& directory);

FileMode chooseFileMode(const std::filesystem::path& programDirectory, const DirectoryFacts& facts);

// The environment the per-user folders come from. Unset or relative XDG values count as absent.
struct UserEnvironment
{
    std::string home;
    std::string xdgDataHome;
    std::string xdgConfigHome;

    // From this process: $HOME (or the password database), $XDG_DATA_HOME, $XDG_CONFIG_HOME.
    static UserEnvironment current();
};

struct FileLocations
{
    FileMode mode = FileMode::BesideProgram;
    std::filesystem::path programDirectory; // the executables (pelmora starts corvane101 here)
    std::filesystem::path dataDirectory; // mapdata.bin
    std::filesystem::path configDirectory; // pelmora.ini, vantrel.ini

    std::filesystem::path dataFile(std::string_view name) const { return dataDirectory / name; }
    std::filesystem::path configFile(std::string_view name) const { return configDirectory / name; }
};

// The name of the per-user folders inside the data and configuration directories.
inline constexpr std::string_view USER_FOLDER_NAME = "corvane";

FileLocations locateFiles(
    const std::filesystem::path& programDirectory, const DirectoryFacts& facts, const UserEnvironment& environment);

// The locations for the running program (its executable's folder, this user).
FileLocations currentFileLocations();

// Creates directory and its missing parents, the new ones private to the user (0700).
// Returns 0 or the errno of the step that failed.
int createPrivateDirectories(const std::filesystem::path& directory);

// A readable name for the mode ("beside the program", "per user").
std::string_view fileModeName(FileMode mode);

}
