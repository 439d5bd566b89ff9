// The edge between Shift_JIS and UTF-8, in both directions, on any bytes.
#include "platform/TextCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Whatever the bytes, decoding gives text that a QString or a terminal takes as it is.
    if (!codec::isValidUtf8(codec::fromCp932(bytes)))
        std::abort();
    codec::toCp932(bytes);
    return 0;
}
