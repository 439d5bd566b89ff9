#pragma once

#include "tests/support/TempDir.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// An https server on 127.0.0.1 with a self-signed certificate made for the test: openssl's
// s_server on a port the system picks. available() is false when openssl cannot be run.
// The server is ended when the object goes out of scope.
class TlsTestServer
{
public:
    TlsTestServer()
        : m_dir("vantrel-tls")
    {
        const std::string key = (m_dir / "key.pem").string();
        const std::string cert = (m_dir / "cert.pem").string();
        if (run({ "openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                "-keyout", key, "-out", cert, "-subj", "/CN=127.0.0.1", "-days", "1" })
            != 0)
            return;
        int out[2];
        if (::pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // The handshakes the tests fail on purpose are not reported on the test's output.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const std::vector<std::string> args
            = { "openssl", "s_server", "-accept", "127.0.0.1:0", "-cert", cert, "-key", key, "-www" };
        std::vector<char*> argv = pointers(args);
        if (posix_spawnp(&m_pid, "openssl", &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // The server says where it listens before it accepts: "ACCEPT 127.0.0.1:PORT".
        FILE* lines = ::fdopen(out[0], "r");
        char line[256];
        while (m_pid > 0 && lines && std::fgets(line, sizeof line, lines)) {
            int port = 0;
            if (std::sscanf(line, "ACCEPT 127.0.0.1:%d", &port) == 1) {
                m_port = port;
                break;
            }
        }
        m_output = lines;
    }

    ~TlsTestServer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_output)
            std::fclose(m_output);
    }

    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    [[nodiscard]] bool available() const { return m_port > 0; }
    [[nodiscard]] std::string url() const { return "https://127.0.0.1:" + std::to_string(m_port) + "/wifilist.cgi"; }

private:
    static std::vector<char*> pointers(const std::vector<std::string>& args)
    {
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        return argv;
    }

    // Runs a command with its output discarded; its exit status, or -1.
    static int run(const std::vector<std::string>& args)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<char*> argv = pointers(args);
        pid_t pid = -1;
        const int spawned = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

    testsupport::TempDir m_dir;
    pid_t m_pid = -1;
    int m_port = 0;
    FILE* m_output = nullptr;
};
