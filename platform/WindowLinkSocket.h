#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Where a window publishes its link, and the checks both ends make. POSIX only, no Qt.
//
// A window of class C listens on the local socket "<dir>/C.sock", mode 0600, where <dir> is
// the user's private link directory: "$XDG_RUNTIME_DIR/corvane-link" when XDG_RUNTIME_DIR
// names an absolute directory (the desktop session's per-user runtime directory), otherwise
// "/tmp/corvane-link-<uid>". The directory is created 0700 and used only while it is a real
// directory (not a symlink) owned by the user with no access for others. Both ends check
// with SO_PEERCRED that the peer runs as the same user.
//
// Tests run their own windows by pointing XDG_RUNTIME_DIR at a private directory, so that
// parallel tests never meet each other's (or the user's) windows.
namespace winlink {

// Why a window cannot publish its link (or a caller cannot use the link directory).
enum class LinkProblem
{
    None,
    DirectoryMissing, // not there, and not to be created
    CannotCreateDirectory, // mkdir failed (error)
    NotADirectory, // a plain file (or another kind of file) has the directory's name
    SymbolicLink, // the directory's name is a symbolic link
    OtherOwner, // the directory belongs to another user
    NotPrivate, // ours, but it could not be closed to other users (error)
    PathTooLong, // the socket's path does not fit a local socket address (107 bytes)
    BadClassName, // the class name cannot name a socket file
    WindowAlreadyAnswers, // a live window of the class already answers on the socket
    SocketFailed, // the socket could not be made (error)
};

// The outcome of checking or publishing a link: the directory concerned and what is wrong
// with it, with the system's error number where there is one.
struct LinkCheck
{
    LinkProblem problem = LinkProblem::None;
    std::filesystem::path directory;
    std::filesystem::path socket; // the socket's path, once the directory is usable
    int error = 0;

    bool ok() const { return problem == LinkProblem::None; }
};

// Checks the link directory; with create it is made (0700) when missing and closed to
// other users when it is ours but open.
LinkCheck checkLinkDirectory(bool create);

// Checks the directory and the socket path of a class.
LinkCheck checkSocketPath(std::string_view className, bool createDirectory);

// Whether a link that could not be published may be published later without anything done by
// hand: the window that answers may close, the directory may be made or put right. A class
// name or a path that cannot name a socket never changes.
bool linkProblemMayPass(LinkProblem problem);

// One line in English for logs: what is wrong, naming the directory.
std::string describeLinkProblem(const LinkCheck& check);

// What is wrong, for the user: one Japanese sentence (UTF-8, without its final 。) that names
// the directory; reason is the system's reason for check.error in UTF-8 (empty for none).
// Empty when nothing is wrong.
std::string linkProblemSentence(const LinkCheck& check, std::string_view reason);

// Where the link directory is, whether or not it exists and passes the checks (for messages).
std::filesystem::path linkDirectoryPath();

// The link directory; with create it is made (0700) when missing. nullopt when it is
// missing (without create) or fails the checks.
std::optional<std::filesystem::path> linkDirectory(bool create);

// Class names are used as file names: 1 to 64 of A-Z a-z 0-9 _ - .
bool isValidClassName(std::string_view className);

// The socket path of a class, nullopt when the class name or the directory is unusable.
std::optional<std::filesystem::path> socketPathFor(std::string_view className, bool createDirectory);

// True when the process at the other end of a connected local socket runs as our user.
bool peerIsSameUser(int fd);

// Binds and listens on path (mode 0600). A stale socket left by a dead window is removed;
// when a live window already answers there, returns -1 with errno EADDRINUSE (other
// failures leave their own errno). The descriptor is close-on-exec.
//
// Windows of one class publish one at a time: the whole step (the look at the path, the
// removal of a stale socket, bind and listen) holds an advisory lock (flock) on the file
// "<class>.lock" beside the socket, so that a window never takes the freshly bound socket of
// another for a dead one and removes it. A window that finds the lock held returns -1 with
// errno EADDRINUSE as well: the other window is publishing the link at that instant.
int listenOnSocket(const std::filesystem::path& path);

// Tests only: called by listenOnSocket after it has bound the socket and before it listens
// (while it holds the lock), where another window may try to publish at the same instant.
// An empty function removes it.
void setBeforeListenHook(std::function<void()> hook);

// Connects to path; -1 on failure or when the peer runs as another user.
int connectToSocket(const std::filesystem::path& path);

}
