// Pasting a map key into the chest timer: the clipboard text as comma text, its first two
// tokens as rank and seed.
#include "chesttimer/ClipboardKey.h"

#include "platform/TextScan.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    textscan::splitCommaTextBytes(text);
    if (const auto key = chesttimer::pastedMapKey(text)) {
        if (key->rank.size() > 2 || key->seed.size() > 4)
            std::abort();
    }
    return 0;
}
