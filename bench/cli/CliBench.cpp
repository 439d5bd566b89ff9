#include "cli/Output.h"

#include "mapdb/CsvExport.h"
#include "mapdb/DatabaseBuilder.h"
#include "mapdb/MapDatabase.h"
#include "mapdb/Utf8Csv.h"
#include "tests/support/WholeDatabase.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <numeric>
#include <vector>

using namespace mapdb;

namespace {

constexpr std::size_t CHUNK_ROWS = 4096; // the rows `corvane search` formats at a time

}

// All 786,432 records as UTF-8 CSV the way `corvane search` used to: the Shift_JIS CSV of
// each piece of rows through the C library's converter.
static void BM_Utf8CsvOfEveryRecordByConverter(benchmark::State& state)
{
    const MapDatabase& db = testsupport::wholeDatabase();
    const std::vector<std::uint32_t> keys = testsupport::everyResultKey();
    std::string chunk;
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (std::size_t first = 0; first < keys.size(); first += CHUNK_ROWS) {
            chunk.clear();
            appendCsvRows(chunk, db, std::span(keys).subspan(first, std::min(CHUNK_ROWS, keys.size() - first)));
            bytes += cli::outputText(chunk, false).size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_Utf8CsvOfEveryRecordByConverter)->Unit(benchmark::kMillisecond);

// The same text from the table of converted cells, as `corvane search` writes it now.
static void BM_Utf8CsvOfEveryRecordByTable(benchmark::State& state)
{
    const MapDatabase& db = testsupport::wholeDatabase();
    const std::vector<std::uint32_t> keys = testsupport::everyResultKey();
    std::string chunk;
    for (auto _ : state) {
        Utf8CsvWriter writer;
        std::size_t bytes = 0;
        for (std::size_t first = 0; first < keys.size(); first += CHUNK_ROWS) {
            chunk.clear();
            writer.appendRows(chunk, db, std::span(keys).subspan(first, std::min(CHUNK_ROWS, keys.size() - first)));
            bytes += chunk.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_Utf8CsvOfEveryRecordByTable)->Unit(benchmark::kMillisecond);
