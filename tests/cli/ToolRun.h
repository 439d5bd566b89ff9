#pragma once

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs the command-line tool as its own process and collects what it prints: each argument
// is passed as one word (no shell), standard input is empty, standard output and standard
// error are read in full.
namespace clitest {

struct ToolRun
{
    int status = -1; // exit status; -1 when the tool did not exit normally
    std::string out;
    std::string err;
};

inline ToolRun runTool(
    const std::string& program, const std::vector<std::string>& args, const std::filesystem::path& workDir = {})
{
    ToolRun run;
    int outPipe[2];
    int errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0)
        return run;
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return run;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int nullInput = ::open("/dev/null", O_RDONLY);
        ::dup2(nullInput, STDIN_FILENO);
        ::dup2(outPipe[1], STDOUT_FILENO);
        ::dup2(errPipe[1], STDERR_FILENO);
        if (!workDir.empty() && ::chdir(workDir.c_str()) != 0)
            ::_exit(127);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (pid < 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        return run;
    }
    pollfd fds[2] = { { outPipe[0], POLLIN, 0 }, { errPipe[0], POLLIN, 0 } };
    std::string* sinks[2] = { &run.out, &run.err };
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& f : fds) {
        if (f.fd >= 0)
            ::close(f.fd);
    }
    int raw = 0;
    while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) { }
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// The tool running while the test reads its standard output piece by piece (for output too
// long to wait for); it is killed when the test is done with it.
class ToolProcess
{
public:
    ToolProcess(const std::string& program, const std::vector<std::string>& args)
    {
        int outPipe[2];
        if (::pipe2(outPipe, O_CLOEXEC) != 0)
            return;
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            const int nullDevice = ::open("/dev/null", O_RDWR);
            ::dup2(nullDevice, STDIN_FILENO);
            ::dup2(outPipe[1], STDOUT_FILENO);
            ::dup2(nullDevice, STDERR_FILENO);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(outPipe[1]);
        m_out = outPipe[0];
    }
    ~ToolProcess()
    {
        if (m_out >= 0)
            ::close(m_out);
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            int raw = 0;
            while (::waitpid(m_pid, &raw, 0) < 0 && errno == EINTR) { }
        }
    }
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    // Reads until `lines` line ends have arrived in total or the output ends; the text so far.
    const std::string& readLines(std::size_t lines)
    {
        char buffer[65536];
        while (m_lines < lines && m_out >= 0) {
            const ssize_t n = ::read(m_out, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ::close(m_out);
                m_out = -1;
                break;
            }
            for (ssize_t i = 0; i < n; ++i)
                m_lines += buffer[i] == '\n';
            m_text.append(buffer, static_cast<std::size_t>(n));
        }
        return m_text;
    }

    // The most resident memory the process has had so far, in kB (VmHWM); 0 when unknown.
    long peakResidentKb() const
    {
        std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
        std::string word;
        while (status >> word) {
            if (word == "VmHWM:") {
                long kb = 0;
                status >> kb;
                return kb;
            }
        }
        return 0;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::size_t m_lines = 0;
    std::string m_text;
};

#ifdef CORVANE_PROGRAM
// The suite's own corvane, built beside the tests.
inline ToolRun runCorvane(const std::vector<std::string>& args) { return runTool(CORVANE_PROGRAM, args); }
#endif

}
