#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace linktest {

// Points the user's link directory at a fresh private directory for one test, so that
// tests running side by side never see each other's windows.
class PrivateLinkDir
{
public:
    PrivateLinkDir()
    {
        char name[] = "/tmp/winlink-test-XXXXXX";
        const char* made = ::mkdtemp(name);
        m_path = made != nullptr ? made : "";
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        if (old != nullptr)
            m_old = old;
        ::setenv("XDG_RUNTIME_DIR", m_path.c_str(), 1);
    }
    ~PrivateLinkDir()
    {
        if (m_old)
            ::setenv("XDG_RUNTIME_DIR", m_old->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    PrivateLinkDir(const PrivateLinkDir&) = delete;
    PrivateLinkDir& operator=(const PrivateLinkDir&) = delete;

    bool ok() const { return !m_path.empty(); }
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path linkDir() const { return m_path / "corvane-link"; }

private:
    std::filesystem::path m_path;
    std::optional<std::string> m_old;
};

}
