/*
 * Decides where the suite keeps its files. currentFileLocations inspects the executable's folder
 * and reads the user's environment, then hands both to locateFiles. locateFiles applies
 * chooseFileMode and falls back to beside the program when either per-user folder cannot be named.
 * Each step takes its inputs as plain values rather than reading the system itself.
 * createPrivateDirectories then makes a chosen folder and its missing parents, and fileModeName
 * labels a mode.
 */
#include "platform/FileLocations.h"

#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fileutil {

namespace fs = std::filesystem;

DirectoryFacts inspectDirectory(const fs::path& directory)
{
    DirectoryFacts facts;
    struct stat st
    {
    };
    // A missing path or a non-directory leaves both facts false, which chooseFileMode turns into
    // PerUser.
    if (::stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return facts;
    facts.ownedByUser = st.st_uid == ::geteuid();
    // AT_EACCESS tests with the effective ids, matching the geteuid owner test above; X_OK is
    // required as well because creating entries in a folder needs search permission as well as
    // write.
    facts.writable = ::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
    return facts;
}

FileMode chooseFileMode(const fs::path& programDirectory, const DirectoryFacts& facts)
{
    // Installed programs never write beside themselves, not even when root could.
    const fs::path normal = programDirectory.lexically_normal();
    auto part = normal.begin();
    // The first component of an absolute path is the root, so the second one is compared:
    // /usr/local/bin gives "/" then "usr", hence PerUser whatever the facts say.
    if (normal.is_absolute() && part != normal.end() && ++part != normal.end() && *part == "usr")
        return FileMode::PerUser;
    // Both facts must hold: a writable folder owned by someone else, or an owned read-only one,
    // goes per user.
    return facts.ownedByUser && facts.writable ? FileMode::BesideProgram : FileMode::PerUser;
}

UserEnvironment UserEnvironment::current()
{
    // An unset variable becomes an empty string, so later checks only test emptiness.
    auto variable = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    UserEnvironment env;
    env.home = variable("HOME");
    if (env.home.empty()) {
        // The password database is asked only when HOME is unset or empty; if that fails too, home
        // stays empty and locateFiles treats the per-user folders as unknown.
        if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir)
            env.home = pw->pw_dir;
    }
    env.xdgDataHome = variable("XDG_DATA_HOME");
    env.xdgConfigHome = variable("XDG_CONFIG_HOME");
    return env;
}

namespace {

    // An XDG variable when it holds an absolute path, otherwise the default under the home.
    fs::path baseDirectory(const std::string& value, const std::string& home, const char* fallback)
    {
        // A relative value is ignored like an unset one: with XDG_DATA_HOME set to "data" and home
        // /home/a, the result is /home/a/.local/share.
        if (!value.empty() && fs::path(value).is_absolute())
            return value;
        return fs::path(home) / fallback;
    }

}

FileLocations locateFiles(const fs::path& programDirectory, const DirectoryFacts& facts, const UserEnvironment& env)
{
    FileLocations loc;
    loc.programDirectory = programDirectory;
    loc.mode = chooseFileMode(programDirectory, facts);
    // Without a home (and no absolute XDG folders) there is nowhere else to keep the files.
    const bool dataKnown = !env.home.empty() || fs::path(env.xdgDataHome).is_absolute();
    const bool configKnown = !env.home.empty() || fs::path(env.xdgConfigHome).is_absolute();
    // Both folders must be nameable: with an empty home, an absolute XDG_DATA_HOME but no absolute
    // XDG_CONFIG_HOME still drops back to BesideProgram, even under /usr.
    if (loc.mode == FileMode::PerUser && !(dataKnown && configKnown))
        loc.mode = FileMode::BesideProgram;
    if (loc.mode == FileMode::BesideProgram) {
        loc.dataDirectory = programDirectory;
        loc.configDirectory = programDirectory;
    } else {
        // With home /home/a and no XDG values, this gives /home/a/.local/share/corvane and
        // /home/a/.config/corvane.
        loc.dataDirectory = baseDirectory(env.xdgDataHome, env.home, ".local/share") / USER_FOLDER_NAME;
        loc.configDirectory = baseDirectory(env.xdgConfigHome, env.home, ".config") / USER_FOLDER_NAME;
    }
    return loc;
}

FileLocations currentFileLocations()
{
    const fs::path program = executableDirectory();
    return locateFiles(program, inspectDirectory(program), UserEnvironment::current());
}

int createPrivateDirectories(const fs::path& directory)
{
    // Walk up to the first folder that exists, then create the missing ones top down.
    std::vector<fs::path> missing;
    fs::path p = directory.lexically_normal();
    // A trailing slash leaves an empty filename ("a/b/" stays "a/b/" after normalizing), so the
    // parent step turns it into "a/b" before the walk.
    if (!p.empty() && !p.has_filename())
        p = p.parent_path();
    struct stat st
    {
    };
    // ENOENT means this level is missing and the walk goes up; any other stat error, such as
    // EACCES, is returned at once.
    while (!p.empty() && ::stat(p.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return errno;
        missing.push_back(p);
        // The root is its own parent, so the walk ends there; for a relative path it ends when
        // parent_path becomes empty.
        if (p == p.parent_path())
            break;
        p = p.parent_path();
    }
    // Only when nothing was missing does st describe the target itself, so an existing file there
    // gives ENOTDIR; a file standing in for a missing level's ancestor surfaces as mkdir's own
    // error instead.
    if (missing.empty() && !p.empty() && !S_ISDIR(st.st_mode))
        return ENOTDIR;
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // Folders are made from the outermost missing one inward; EEXIST is accepted, so a folder
        // that appears between the stat and the mkdir does not fail the call.
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
    }
    return 0;
}

std::string_view fileModeName(FileMode mode)
{
    return mode == FileMode::BesideProgram ? "beside the program" : "per user";
}

}
