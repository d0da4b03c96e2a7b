// Filling the list: assigning a record source of n records (int key, two texts, an int, a date
// with a column format) to a list view of four columns with a key field, against a baseline that
// only turns each shown cell's value into its text once, into a vector of rows of std::u16string.
// Reports time per row, the ratio to that baseline (measured in the same run) and, in a run of
// its own, the bytes the filled list view holds per row.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "bench/controls/ControlsBenchSupport.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/DateFormat.h"
#include "platform/listview/ListItems.h"

using namespace zt;
using namespace zt::bench;

namespace {

std::shared_ptr<Recordset> recordsFor(int32_t n) {
    static std::map<int32_t, std::shared_ptr<Recordset>> cache;
    auto& rs = cache[n];
    if (!rs) rs = makeRecords(n);
    return rs;
}

// The baseline: each shown cell's text, once.
size_t materialise(Recordset& rs) {
    std::vector<std::vector<std::u16string>> rows;
    rows.reserve(static_cast<size_t>(std::max(0, rs.recordCount())));
    auto f = rs.fields();
    auto name = f->item(1), city = f->item(2), count = f->item(3), when = f->item(4);
    rs.moveFirst();
    while (!rs.eof()) {
        std::vector<std::u16string> row;
        row.reserve(4);
        row.push_back(plainText(name->value()));
        row.push_back(plainText(city->value()));
        row.push_back(plainText(count->value()));
        row.push_back(formatDate(when->value().date(), u"d mmm yyyy", FirstDayOfWeek::Sunday,
                                 FirstWeekOfYear::Jan1));
        rows.push_back(std::move(row));
        rs.moveNext();
    }
    benchmark::DoNotOptimize(rows.data());
    return rows.size();
}

double baselineSecondsPerRow(Recordset& rs, int32_t n) {
    double best = 1e30;
    for (int rep = 0; rep < 3; ++rep) {
        auto t0 = std::chrono::steady_clock::now();
        materialise(rs);
        best = std::min(best, secondsSince(t0));
    }
    return best / n;
}

size_t heapInUse() {
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

void BM_Fill(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    auto rs = recordsFor(n);
    Host host;
    double total = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        RecordsetRef arg = rs;
        host.ctl->setRecordSource(arg);
        total += secondsSince(t0);
    }
    if (host.list->rowCount() != n) state.SkipWithError("the fill did not show every record");
    const double perRow = total / static_cast<double>(state.iterations()) / n;
    const double base = baselineSecondsPerRow(*rs, n);
    state.counters["ns_per_row"] = perRow * 1e9;
    state.counters["baseline_ns_per_row"] = base * 1e9;
    state.counters["ratio_to_baseline"] = perRow / base;
}

void BM_Baseline(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    auto rs = recordsFor(n);
    double total = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(materialise(*rs));
        total += secondsSince(t0);
    }
    state.counters["ns_per_row"] = total / static_cast<double>(state.iterations()) / n * 1e9;
}

// Bytes the filled list view holds per row: the heap in use after the fill less before it, the
// record source already built.
void BM_FillMemory(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    auto rs = recordsFor(n);
    double bytes = 0;
    for (auto _ : state) {
        Host host;
        malloc_trim(0);
        const size_t before = heapInUse();
        RecordsetRef arg = rs;
        host.ctl->setRecordSource(arg);
        const size_t after = heapInUse();
        bytes = static_cast<double>(after) - static_cast<double>(before);
        if (host.list->rowCount() != n) state.SkipWithError("the fill did not show every record");
    }
    state.counters["bytes_per_row"] = bytes / n;
}

}  // namespace

BENCHMARK(BM_Fill)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Baseline)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FillMemory)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
