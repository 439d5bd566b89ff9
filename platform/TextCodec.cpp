/*
 * Checks UTF-8 by decoding each sequence in turn. The lead byte sets the length and its payload
 * bits, and each continuation byte adds six more bits. The decoded value is then checked against
 * the range that its length may encode.
 */
#include "platform/TextCodec.h"

#include <cstddef>
#include <cstdint>

namespace codec {

bool isValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2;
            code = c & 0x1Fu;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            code = c & 0x0Fu;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            code = c & 0x07u;
        } else {
            // Continuation bytes 80..BF standing alone and the bytes F8..FF end here.
            return false;
        }
        // A sequence cut short by the end of the text fails before any continuation byte is read.
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (d & 0x3Fu);
        }
        // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
        constexpr std::uint32_t SHORTEST[5] = { 0, 0, 0x80, 0x800, 0x10000 };
        // SHORTEST holds the least value each length may carry: C0 80 decodes to 0 with length 2,
        // below 0x80, so it is rejected as overlong.
        if (code < SHORTEST[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return false;
        i += length;
    }
    return true;
}

}
