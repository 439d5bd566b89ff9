/*
 * Converts between UTF-8 and CP932 through two iconv descriptors, one per direction, each made on
 * the first call of its function. A conversion runs under its converter's mutex because the
 * descriptor holds conversion state between calls. That state is reset at the start and after each
 * skipped bad sequence, and flushed at the end. Bad or unconvertible input is replaced and
 * skipped, so one bad character never fails the whole text.
 */
#include "platform/TextCodec.h"

#include <cerrno>
#include <cstddef>
#include <iconv.h>
#include <mutex>
#include <stdexcept>

// The native converter: the C library's iconv.
namespace codec {
namespace {

    // A bad or unconvertible UTF-8 character: its first byte and the continuation bytes after it.
    std::size_t utf8CharacterLength(const char* p, std::size_t left)
    {
        std::size_t n = 1;
        // At most four bytes are counted, the longest UTF-8 sequence: for E3 81 41 it returns 2,
        // so the ASCII 41 after the broken pair is converted normally.
        while (n < left && n < 4 && (static_cast<unsigned char>(p[n]) & 0xC0) == 0x80)
            ++n;
        return n;
    }

    class Converter
    {
    public:
        Converter(const char* to, const char* from, bool utf8Input)
            : m_cd(iconv_open(to, from))
            , m_utf8Input(utf8Input)
        {
            // Throwing here leaves the function-local static uninitialised, so the next call of
            // toCp932 or fromCp932 tries iconv_open again.
            if (m_cd == reinterpret_cast<iconv_t>(-1))
                throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
        }
        ~Converter() { iconv_close(m_cd); }
        // Copying is deleted so the descriptor is closed exactly once, by the destructor.
        Converter(const Converter&) = delete;
        Converter& operator=(const Converter&) = delete;

        std::string convert(std::string_view in, std::string_view replacement)
        {
            std::lock_guard lock(m_mutex);
            // Clears any state that a previous conversion on this descriptor left behind.
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
            std::string out;
            out.reserve(in.size() * 2 + 8);
            char* src = const_cast<char*>(in.data());
            std::size_t srcLeft = in.size();
            char buffer[1024];
            while (srcLeft > 0) {
                char* dst = buffer;
                std::size_t dstLeft = sizeof buffer;
                const std::size_t rc = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
                // Whatever iconv wrote before stopping is kept, whether it succeeded or stopped on
                // an error.
                out.append(buffer, static_cast<std::size_t>(dst - buffer));
                if (rc != static_cast<std::size_t>(-1))
                    continue;
                // E2BIG only means the 1024-byte buffer filled; it has been appended above, and
                // the loop resumes from src.
                if (errno == E2BIG)
                    continue;
                // EILSEQ or EINVAL (truncated sequence at the end): skip the bad input.
                out.append(replacement);
                // A bad UTF-8 character is skipped whole; a bad Shift_JIS pair costs one byte.
                const std::size_t skip = m_utf8Input ? utf8CharacterLength(src, srcLeft) : 1;
                src += skip;
                srcLeft -= skip;
                // Resets the descriptor after a skip so no partial state from the bad bytes
                // carries into the rest.
                iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
            }
            char* dst = buffer;
            std::size_t dstLeft = sizeof buffer;
            // A null input asks iconv to write any closing shift sequence into the buffer.
            iconv(m_cd, nullptr, nullptr, &dst, &dstLeft);
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            return out;
        }

    private:
        iconv_t m_cd;
        bool m_utf8Input;
        std::mutex m_mutex;
    };

}

std::string toCp932(std::string_view utf8)
{
    static Converter converter("CP932", "UTF-8", true);
    return converter.convert(utf8, "?");
}

std::string fromCp932(std::string_view cp932)
{
    static Converter converter("UTF-8", "CP932", false);
    return converter.convert(cp932, "\xEF\xBF\xBD");
}

}
