/*
 * Decides how the bytes of a fetched page are to be decoded. decidePageEncoding tries, in order, a
 * byte order mark, the charset of the Content-Type header, a charset declared in a meta tag within
 * the first 1024 bytes, and finally the bytes themselves. The first that yields a known label
 * wins. Labels are matched without regard to ASCII case against one table that maps each to a
 * canonical name. The tag scanner walks attributes through nextAttribute, so a '>' inside a quoted
 * value does not end a tag.
 */
#include "shopplanner/PageEncoding.h"

#include "platform/TextCodec.h"

#include <algorithm>
#include <array>

namespace shopplanner {

namespace {

    // Only A..Z change, so bytes above 0x7F, including Shift_JIS trail bytes, stay as they are,
    // whatever the locale.
    char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

    // Vertical tab does not count as a blank here.
    bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

    std::string_view trimBlanks(std::string_view text)
    {
        while (!text.empty() && isBlank(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && isBlank(text.back()))
            text.remove_suffix(1);
        return text;
    }

    // encodingOfLabel lowers its input before comparing it with label, so every label in the table
    // must be lower case.
    struct Label
    {
        std::string_view label;
        std::string_view encoding;
    };

    // The labels of the Encoding Standard for these encodings.
    constexpr std::array LABELS = {
        Label { "unicode-1-1-utf-8", "UTF-8" },
        Label { "unicode11utf8", "UTF-8" },
        Label { "unicode20utf8", "UTF-8" },
        Label { "utf-8", "UTF-8" },
        Label { "utf8", "UTF-8" },
        Label { "x-unicode20utf8", "UTF-8" },
        Label { "csshiftjis", "Shift_JIS" },
        Label { "ms932", "Shift_JIS" },
        Label { "ms_kanji", "Shift_JIS" },
        Label { "shift-jis", "Shift_JIS" },
        Label { "shift_jis", "Shift_JIS" },
        Label { "sjis", "Shift_JIS" },
        Label { "windows-31j", "Shift_JIS" },
        Label { "x-sjis", "Shift_JIS" },
        Label { "cseucpkdfmtjapanese", "EUC-JP" },
        Label { "euc-jp", "EUC-JP" },
        Label { "x-euc-jp", "EUC-JP" },
        Label { "csiso2022jp", "ISO-2022-JP" },
        Label { "iso-2022-jp", "ISO-2022-JP" },
        Label { "csunicode", "UTF-16LE" },
        Label { "iso-10646-ucs-2", "UTF-16LE" },
        Label { "ucs-2", "UTF-16LE" },
        Label { "unicode", "UTF-16LE" },
        Label { "unicodefeff", "UTF-16LE" },
        Label { "utf-16", "UTF-16LE" },
        Label { "utf-16le", "UTF-16LE" },
        Label { "unicodefffe", "UTF-16BE" },
        Label { "utf-16be", "UTF-16BE" },
        Label { "ansi_x3.4-1968", "windows-1252" },
        Label { "ascii", "windows-1252" },
        Label { "cp1252", "windows-1252" },
        Label { "cp819", "windows-1252" },
        Label { "csisolatin1", "windows-1252" },
        Label { "ibm819", "windows-1252" },
        Label { "iso-8859-1", "windows-1252" },
        Label { "iso-ir-100", "windows-1252" },
        Label { "iso8859-1", "windows-1252" },
        Label { "iso88591", "windows-1252" },
        Label { "iso_8859-1", "windows-1252" },
        Label { "iso_8859-1:1987", "windows-1252" },
        Label { "l1", "windows-1252" },
        Label { "latin1", "windows-1252" },
        Label { "us-ascii", "windows-1252" },
        Label { "windows-1252", "windows-1252" },
        Label { "x-cp1252", "windows-1252" },
    };

    // The value after "charset" in a text such as a meta tag's content: blanks, "=", blanks,
    // then a quoted value or one up to a blank or ';'.
    std::optional<std::string_view> charsetParameter(std::string_view text)
    {
        // The search runs on a lowered copy while the value is read from the original. Lowering
        // keeps every byte in place, so the indexes agree, and the value keeps its case and points
        // into text.
        const std::string low = asciiLowered(text);
        std::size_t pos = 0;
        while ((pos = low.find("charset", pos)) != std::string::npos) {
            std::size_t at = pos + 7;
            while (at < text.size() && isBlank(text[at]))
                ++at;
            // A "charset" not followed by '=' (such as "charsetx") is passed over, and the search
            // goes on after it.
            if (at >= text.size() || text[at] != '=') {
                pos += 7;
                continue;
            }
            ++at;
            while (at < text.size() && isBlank(text[at]))
                ++at;
            if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
                const char quote = text[at];
                const std::size_t end = text.find(quote, at + 1);
                // An unclosed quote ends the search with no value, even when a later "charset"
                // follows.
                if (end == std::string_view::npos)
                    return std::nullopt;
                return text.substr(at + 1, end - at - 1);
            }
            // For example, "charset = utf-8 ; x" gives "utf-8".
            std::size_t end = at;
            while (end < text.size() && !isBlank(text[end]) && text[end] != ';')
                ++end;
            return text.substr(at, end - at);
        }
        return std::nullopt;
    }

    // One attribute of a tag, read from pos (which moves past it); nullopt at the tag's end.
    struct Attribute
    {
        std::string name;
        std::string_view value;
    };

    std::optional<Attribute> nextAttribute(std::string_view text, std::size_t& pos)
    {
        // Skipping '/' here makes the '/' of "<meta ... />" read as no attribute.
        while (pos < text.size() && (isBlank(text[pos]) || text[pos] == '/'))
            ++pos;
        if (pos >= text.size() || text[pos] == '>')
            return std::nullopt;
        Attribute attribute;
        // The name is lowered as it is read, so "CHARSET" matches; a '/' after its first byte ends
        // it, as in "<meta charset/>".
        while (pos < text.size() && !isBlank(text[pos]) && text[pos] != '=' && text[pos] != '>'
            && (attribute.name.empty() || text[pos] != '/'))
            attribute.name += lowerAscii(text[pos++]);
        while (pos < text.size() && isBlank(text[pos]))
            ++pos;
        // An attribute without '=' has an empty value.
        if (pos >= text.size() || text[pos] != '=')
            return attribute;
        ++pos;
        while (pos < text.size() && isBlank(text[pos]))
            ++pos;
        if (pos < text.size() && (text[pos] == '"' || text[pos] == '\'')) {
            const char quote = text[pos];
            const std::size_t end = text.find(quote, pos + 1);
            // An unclosed quote takes the value to the end of the text and leaves pos there, which
            // ends the tag.
            const std::size_t stop = end == std::string_view::npos ? text.size() : end;
            attribute.value = text.substr(pos + 1, stop - pos - 1);
            pos = end == std::string_view::npos ? text.size() : end + 1;
            return attribute;
        }
        const std::size_t start = pos;
        // An unquoted value may hold '/', as in content=text/html; it stops only at a blank or
        // '>'.
        while (pos < text.size() && !isBlank(text[pos]) && text[pos] != '>')
            ++pos;
        attribute.value = text.substr(start, pos - start);
        return attribute;
    }

    // The encoding a meta tag declares, reading its attributes from pos.
    std::optional<std::string> metaEncoding(std::string_view text, std::size_t& pos)
    {
        bool contentType = false;
        std::optional<std::string> fromCharset;
        std::optional<std::string> fromContent;
        while (const std::optional<Attribute> attribute = nextAttribute(text, pos)) {
            // The last http-equiv decides whether content counts, but only the first charset and
            // the first content with a charset are kept. A charset attribute wins over content
            // whatever their order.
            if (attribute->name == "http-equiv") {
                contentType = asciiLowered(attribute->value) == "content-type";
            } else if (attribute->name == "charset" && !fromCharset) {
                fromCharset = std::string(attribute->value);
            } else if (attribute->name == "content" && !fromContent) {
                if (const auto charset = charsetParameter(attribute->value))
                    fromContent = std::string(*charset);
            }
        }
        std::optional<std::string> label = fromCharset ? fromCharset : (contentType ? fromContent : std::nullopt);
        if (!label)
            return std::nullopt;
        // An unknown label gives nullopt, and declaredEncoding then goes on to later tags.
        std::optional<std::string> encoding = encodingOfLabel(*label);
        // A page cannot declare itself UTF-16 in its own bytes: browsers read it as UTF-8.
        if (encoding && encoding->starts_with("UTF-16"))
            encoding = "UTF-8";
        return encoding;
    }

}

std::string asciiLowered(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
        out += lowerAscii(c);
    return out;
}

bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view lowerPrefix)
{
    return text.size() >= lowerPrefix.size() && asciiLowered(text.substr(0, lowerPrefix.size())) == lowerPrefix;
}

std::optional<std::string> encodingOfLabel(std::string_view label)
{
    // " Shift_JIS " becomes "shift_jis" and maps to "Shift_JIS"; a label not in the table gives
    // nullopt.
    const std::string key = asciiLowered(trimBlanks(label));
    for (const Label& entry : LABELS) {
        if (entry.label == key)
            return std::string(entry.encoding);
    }
    return std::nullopt;
}

std::optional<std::string> charsetOfContentType(std::string_view contentType)
{
    const std::size_t semicolon = contentType.find(';');
    // A Content-Type without parameters, such as "text/html", names no charset; the label is
    // returned raw, not yet mapped.
    if (semicolon == std::string_view::npos)
        return std::nullopt;
    const auto charset = charsetParameter(contentType.substr(semicolon + 1));
    if (!charset)
        return std::nullopt;
    return std::string(*charset);
}

std::optional<std::string> declaredEncoding(std::string_view page)
{
    // substr clamps the count, so a page shorter than 1024 bytes is searched whole.
    const std::string_view text = page.substr(0, 1024);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = text.find('<', pos);
        if (open == std::string_view::npos)
            break;
        pos = open + 1;
        if (text.substr(open).starts_with("<!--")) {
            // The search for "-->" starts two bytes in, so "<!-->" closes at once; an unclosed
            // comment ends the whole search.
            const std::size_t end = text.find("-->", open + 2);
            if (end == std::string_view::npos)
                break;
            pos = end + 3;
            continue;
        }
        const std::string head = asciiLowered(text.substr(open, 6));
        // "<meta" must be followed by a blank or '/', so "<metadata" is not a meta tag. "<meta>"
        // declares nothing and is passed over as another tag.
        if (head.size() == 6 && head.starts_with("<meta") && (isBlank(head[5]) || head[5] == '/')) {
            // pos is left on the blank or '/' after the tag name, where nextAttribute begins.
            pos = open + 5;
            if (std::optional<std::string> encoding = metaEncoding(text, pos))
                return encoding;
            continue;
        }
        // Any other tag: its attributes are passed over, quoted values included.
        if (pos < text.size() && ((text[pos] >= 'a' && text[pos] <= 'z') || (text[pos] >= 'A' && text[pos] <= 'Z'))) {
            while (pos < text.size() && !isBlank(text[pos]) && text[pos] != '>')
                ++pos;
            // nextAttribute stops on '>' without passing it, and the next search for '<' starts
            // from there.
            while (nextAttribute(text, pos)) { }
        } else {
            // Closing tags, "<!DOCTYPE" and the like are skipped to the next '>'.
            const std::size_t end = text.find('>', pos);
            if (end == std::string_view::npos)
                break;
            pos = end + 1;
        }
    }
    return std::nullopt;
}

PageEncoding decidePageEncoding(std::string_view page, std::string_view contentType)
{
    using Source = PageEncoding::Source;
    // The returned length tells the caller how many leading bytes to drop before decoding.
    if (page.starts_with("\xEF\xBB\xBF"))
        return { "UTF-8", 3, Source::ByteOrderMark };
    if (page.starts_with("\xFE\xFF"))
        return { "UTF-16BE", 2, Source::ByteOrderMark };
    if (page.starts_with("\xFF\xFE"))
        return { "UTF-16LE", 2, Source::ByteOrderMark };
    if (const auto charset = charsetOfContentType(contentType)) {
        // A charset the table does not know falls through to the meta tags instead of deciding
        // anything.
        if (std::optional<std::string> encoding = encodingOfLabel(*charset))
            return { std::move(*encoding), 0, Source::ContentType };
    }
    if (std::optional<std::string> encoding = declaredEncoding(page))
        return { std::move(*encoding), 0, Source::Meta };
    // Nothing declares it. A Shift_JIS text with double-byte characters is almost never
    // well-formed UTF-8, while a page a browser saved in UTF-8 always is: such bytes are read as
    // UTF-8 (an ASCII page reads the same either way).
    const bool multiByte
        = std::any_of(page.begin(), page.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    // Bytes 0x81..0x9F, which often lead Shift_JIS double-byte characters, are UTF-8 continuation
    // bytes, so most Shift_JIS text fails this test.
    if (multiByte && codec::isValidUtf8(page))
        return { "UTF-8", 0, Source::Bytes };
    // Everything else, including a page of pure ASCII, is read as Shift_JIS.
    return { "Shift_JIS", 0, Source::Bytes };
}

}
