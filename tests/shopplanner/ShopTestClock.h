#pragma once

#include <cstdint>

namespace shoptest {

// The moment the product-list tests stamp their lists with (Unix seconds).
constexpr std::int64_t NOW = 1700000000;

} // namespace shoptest
