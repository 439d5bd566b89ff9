#pragma once

#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace linktest {

// Points the user's link directory at a fresh private directory for one test, so that
// tests running side by side never see each other's windows.
class PrivateLinkDir
{
public:
    PrivateLinkDir()
        : m_dir("winlink-test")
    {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        if (old != nullptr)
            m_old = old;
        ::setenv("XDG_RUNTIME_DIR", m_dir.path().c_str(), 1);
    }
    ~PrivateLinkDir()
    {
        if (m_old)
            ::setenv("XDG_RUNTIME_DIR", m_old->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }
    PrivateLinkDir(const PrivateLinkDir&) = delete;
    PrivateLinkDir& operator=(const PrivateLinkDir&) = delete;

    bool ok() const { return m_dir.ok(); }
    const std::filesystem::path& path() const { return m_dir.path(); }
    std::filesystem::path linkDir() const { return m_dir / "corvane-link"; }

private:
    testsupport::TempDir m_dir;
    std::optional<std::string> m_old;
};

}
