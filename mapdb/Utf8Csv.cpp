#include "mapdb/Utf8Csv.h"

#include "mapdb/CsvExport.h"
#include "mapdb/MapDatabase.h"
#include "mapdb/MapSearch.h"
#include "mapgen/MapTables.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cstring>

namespace mapdb {

namespace {

    // The range of a column's field values: the seed and the monster id take 16 bits, every
    // other field one byte of the record (or less).
    std::uint32_t valueRange(int fieldCode)
    {
        return fieldCode == FIELD_SEED || fieldCode == FIELD_SINGLE_MONSTER ? 0x10000 : 0x100;
    }

    bool isAscii(std::string_view text)
    {
        return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    }

    std::string toUtf8(std::string_view cp932) { return isAscii(cp932) ? std::string(cp932) : codec::fromCp932(cp932); }

    constexpr int WORD1_COLUMN = 7;
    constexpr int WORD2_COLUMN = 8;
    constexpr int WORD3_COLUMN = 9;
    constexpr int LEVEL_COLUMN = 10;

    // Texts are copied in blocks of this many bytes: the pool ends with that many spare bytes
    // and the line buffer keeps room for a block past its end.
    constexpr std::size_t COPY_BLOCK = 16;

    // Gathers lines in a fixed buffer and hands them to the output in large pieces.
    class LineBuffer
    {
    public:
        explicit LineBuffer(std::string& out)
            : m_out(out)
        {
        }
        ~LineBuffer() { flush(); }

        // Text of the pool (followed by at least COPY_BLOCK readable bytes).
        void putPooled(const char* text, std::size_t length)
        {
            if (length + COPY_BLOCK > SIZE - m_used)
                flush();
            char* to = m_buffer + m_used;
            for (std::size_t done = 0; done < length; done += COPY_BLOCK)
                std::memcpy(to + done, text + done, COPY_BLOCK);
            m_used += length;
        }
        void put(std::string_view text)
        {
            if (text.size() > SIZE - m_used)
                flush();
            std::memcpy(m_buffer + m_used, text.data(), text.size());
            m_used += text.size();
        }
        void put(char c)
        {
            if (m_used == SIZE)
                flush();
            m_buffer[m_used++] = c;
        }
        void flush()
        {
            m_out.append(m_buffer, m_used);
            m_used = 0;
        }

    private:
        static constexpr std::size_t SIZE = 1 << 16;
        std::string& m_out;
        std::size_t m_used = 0;
        char m_buffer[SIZE + COPY_BLOCK];
    };

}

Utf8CsvWriter::Utf8CsvWriter(std::string_view lineEnd)
    : m_lineEnd(lineEnd)
    , m_pool(COPY_BLOCK, ' ')
{
    const auto columns = resultColumns();
    std::uint32_t cells = 0;
    for (int c = 0; c < RESULT_COLUMN_COUNT; ++c) {
        m_fieldCodes[c] = columns[static_cast<std::size_t>(c)].fieldCode;
        m_firstCell[c] = cells;
        m_rangeOf[c] = c == NAME_COLUMN ? 0 : valueRange(m_fieldCodes[c]);
        cells += m_rangeOf[c];
    }
    m_cells.resize(cells);
}

std::string Utf8CsvWriter::header() const
{
    std::string header = codec::fromCp932(csvHeader());
    header.resize(header.size() - 2); // the header's own CR LF
    return header + m_lineEnd;
}

Utf8CsvWriter::Cell Utf8CsvWriter::convert(const MapDatabase& db, std::uint32_t key, int column, std::uint32_t value)
{
    const std::string utf8 = toUtf8(cellText(db, key, column));
    // The pool keeps COPY_BLOCK spare bytes at its end: the new text takes their place.
    const Cell c { static_cast<std::uint32_t>(m_pool.size() - COPY_BLOCK), static_cast<std::uint16_t>(utf8.size()), 1 };
    m_pool.resize(c.offset);
    m_pool.append(utf8);
    m_pool.append(COPY_BLOCK, ' ');
    // Every field value lies within its column's range; a value beyond it still prints.
    if (value < m_rangeOf[column])
        m_cells[m_firstCell[column] + value] = c;
    return c;
}

inline Utf8CsvWriter::Cell Utf8CsvWriter::cell(const MapDatabase& db, std::uint32_t key, int column)
{
    const std::uint32_t value = db.FieldValue(key, m_fieldCodes[column]);
    if (value < m_rangeOf[column]) {
        const Cell c = m_cells[m_firstCell[column] + value];
        if (c.known)
            return c;
    }
    return convert(db, key, column, value);
}

void Utf8CsvWriter::appendRows(std::string& out, const MapDatabase& db, std::span<const std::uint32_t> keys)
{
    LineBuffer line(out);
    const std::string emptyRow = std::string(RESULT_COLUMN_COUNT - 1, ',') + m_lineEnd;
    for (const std::uint32_t key : keys) {
        // A key that names no record has empty cells, as in the list.
        if (!db.recordOfKey(key)) {
            line.put(emptyRow);
            continue;
        }
        // The name is the three words and "LV" with the level, as the list joins it; a record
        // that was never built (a word missing) has none.
        const Cell w1 = cell(db, key, WORD1_COLUMN);
        const Cell w2 = cell(db, key, WORD2_COLUMN);
        const Cell w3 = cell(db, key, WORD3_COLUMN);
        const Cell level = cell(db, key, LEVEL_COLUMN);
        const char* pool = m_pool.data();
        for (int column = 0; column < RESULT_COLUMN_COUNT; ++column) {
            if (column > 0)
                line.put(',');
            Cell c;
            switch (column) {
            case NAME_COLUMN:
                maptables::putMapName(std::string_view(pool + w1.offset, w1.length),
                    std::string_view(pool + w2.offset, w2.length), std::string_view(pool + w3.offset, w3.length),
                    std::string_view(pool + level.offset, level.length),
                    [&line](std::string_view part) { line.put(part); });
                continue;
            case WORD1_COLUMN:
                c = w1;
                break;
            case WORD2_COLUMN:
                c = w2;
                break;
            case WORD3_COLUMN:
                c = w3;
                break;
            case LEVEL_COLUMN:
                c = level;
                break;
            default:
                c = cell(db, key, column);
                pool = m_pool.data(); // a new text may have moved the pool
                break;
            }
            line.putPooled(pool + c.offset, c.length);
        }
        line.put(m_lineEnd);
    }
}

}
