// Sorting the list: SortOnColumn on a text, an integer and a date column of n rows, each sort
// reversing the last. In the same run: the text sort against a std::sort of precomputed ICU sort
// keys of the same texts (root collation, secondary strength, as the list view sorts), and the
// integer and date sorts (snapshot, sort, refill) against a plain fill of the same list.

#include <benchmark/benchmark.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "bench/controls/ControlsBenchSupport.h"

using namespace zt;
using namespace zt::bench;

namespace {

std::shared_ptr<Recordset> recordsFor(int32_t n) {
    // The cache lives as long as the process, so the three sorts and the plain fill of one size
    // share the same records and pay for building them once.
    static std::map<int32_t, std::shared_ptr<Recordset>> cache;
    auto& rs = cache[n];
    if (!rs) rs = makeRecords(n);
    return rs;
}

double fillSeconds(int32_t n) {
    Host fresh;  // no remembered order
    double best = 1e30;
    for (int rep = 0; rep < 2; ++rep) {
        // The records are fetched before the clock starts, so building them on a first call is not
        // counted as fill time.
        RecordsetRef arg = recordsFor(n);
        auto t0 = std::chrono::steady_clock::now();
        fresh.ctl->setRecordSource(arg);
        best = std::min(best, secondsSince(t0));
    }
    return best;
}

double sortKeySeconds(int32_t n) {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* coll = ucol_open("", &status);
    ucol_setStrength(coll, UCOL_SECONDARY);
    std::vector<std::string> keys;
    keys.reserve(static_cast<size_t>(n));
    std::vector<uint8_t> buf(256);
    for (int32_t i = 0; i < n; ++i) {
        Text t = nameOf(i);
        int32_t len = ucol_getSortKey(coll, reinterpret_cast<const UChar*>(t.data()),
                                      static_cast<int32_t>(t.size()), buf.data(),
                                      static_cast<int32_t>(buf.size()));
        // ICU returns the length it needs even when the buffer is too short, and the buffer's
        // contents are then of no use; the key is made again after growing.
        if (len > static_cast<int32_t>(buf.size())) {
            buf.resize(static_cast<size_t>(len));
            len = ucol_getSortKey(coll, reinterpret_cast<const UChar*>(t.data()),
                                  static_cast<int32_t>(t.size()), buf.data(), len);
        }
        // The length counts the closing zero byte, which is dropped because std::string carries
        // its own length.
        keys.emplace_back(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(len - 1));
    }
    ucol_close(coll);
    double best = 1e30;
    for (int rep = 0; rep < 3; ++rep) {
        // Each repetition sorts a new unsorted copy, made outside the timing; sorting the same
        // vector again would time sorted input.
        auto copy = keys;
        auto t0 = std::chrono::steady_clock::now();
        std::stable_sort(copy.begin(), copy.end());
        best = std::min(best, secondsSince(t0));
        benchmark::DoNotOptimize(copy.data());
    }
    return best;
}

// Columns count from 1 in header order: 1 is the name, 3 the count, 4 the date. The first fill is
// not timed, and the reference figure is measured only after the timed loop.
void sortColumn(benchmark::State& state, int32_t column, bool textColumn) {
    const auto n = static_cast<int32_t>(state.range(0));
    Host host;
    RecordsetRef arg = recordsFor(n);
    host.ctl->setRecordSource(arg);
    bool ascending = true;
    double total = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        host.ctl->SortOnColumn(column, ascending);
        total += secondsSince(t0);
        // Four passes sort up, down, up, down, so the mean covers both directions.
        ascending = !ascending;
    }
    if (host.list->rowCount() != n) state.SkipWithError("the sort lost rows");
    const double perSort = total / static_cast<double>(state.iterations());
    state.counters["ms_per_sort"] = perSort * 1e3;
    if (textColumn) {
        const double base = sortKeySeconds(n);
        state.counters["sortkey_ms"] = base * 1e3;
        state.counters["ratio_to_sortkeys"] = perSort / base;
    } else {
        const double fill = fillSeconds(n);
        state.counters["fill_ms"] = fill * 1e3;
        state.counters["ratio_to_fill"] = perSort / fill;
    }
}

void BM_SortText(benchmark::State& state) { sortColumn(state, 1, true); }
void BM_SortInteger(benchmark::State& state) { sortColumn(state, 3, false); }
void BM_SortDate(benchmark::State& state) { sortColumn(state, 4, false); }

}  // namespace

// An even number of passes gives each direction the same weight in the mean.
BENCHMARK(BM_SortText)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_SortInteger)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SortDate)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
