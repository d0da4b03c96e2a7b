// Reading 1,000,000 rows from PostgreSQL through a record source: streaming (cursor type 0) holds
// one row at a time, so the process's resident memory stays flat however many rows go by; static
// (cursor type 3) keeps every row. Needs a server: run under scripts/with-postgres.sh (or set
// ZT_PG_CONNECTION). Counters: rows per second, and rss_growth_kb, the largest resident size seen
// while reading (sampled every 50,000 rows) less the size before the query was opened.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/automation/Text.h"
#include "platform/recordset/Recordset.h"

namespace {

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

void readRows(benchmark::State& state, int32_t cursor) {
    const char* connection = std::getenv("ZT_PG_CONNECTION");
    if (!connection || !*connection) {
        state.SkipWithError("ZT_PG_CONNECTION is not set (run under scripts/with-postgres.sh)");
        return;
    }
    const auto rows = state.range(0);
    const zt::Text sql = zt::fromUtf8(
        "SELECT g AS id, 'row ' || g AS label, DATE '2000-01-01' + (g % 3650) AS day "
        "FROM generate_series(1, " +
        std::to_string(rows) + ") g");
    long growth = 0;
    for (auto _ : state) {
        const long before = residentKb();
        long peak = before;
        auto rs = zt::Recordset::create();
        rs->open(zt::Variant(sql), zt::Variant(zt::fromUtf8(connection)), cursor);
        auto id = rs->fields()->item(zt::Variant(u"id"));
        int64_t n = 0;
        for (; !rs->eof(); rs->moveNext()) {
            benchmark::DoNotOptimize(id->value());
            if (++n % 50000 == 0) peak = std::max(peak, residentKb());
        }
        if (n != rows) state.SkipWithError("wrong row count");
        growth = std::max(growth, peak - before);
    }
    state.counters["rows_per_s"] = benchmark::Counter(
        static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["rss_growth_kb"] = static_cast<double>(growth);
}

void BM_PostgresStreaming(benchmark::State& state) { readRows(state, 0); }
void BM_PostgresStatic(benchmark::State& state) { readRows(state, 3); }

BENCHMARK(BM_PostgresStreaming)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_PostgresStatic)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
