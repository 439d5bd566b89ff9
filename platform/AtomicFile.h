#pragma once

#include <filesystem>
#include <string_view>

namespace fileutil {

// Writes bytes to a temporary file beside path, flushes it and renames it over path,
// so that a failure leaves the previous file untouched. Returns false on any failure.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// The directory holding the running executable (the programs keep their files there).
std::filesystem::path executableDirectory();

}
