// The list view's row store at scale: fill 1,000,000 rows with four cells each (as the control's
// fill writes them: text, Tag equal to the text, key "~n"), look up 100,000 keys, clear. The fill
// reports the heap bytes the rows take, per row.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <random>

#include "platform/listview/ListItems.h"
#include "platform/listview/ListSubItems.h"
#include "platform/listview/ListView.h"

using namespace zt;

namespace {

constexpr int kRows = 1'000'000;
constexpr int kLookups = 100'000;

// Small blocks (uordblks) plus the large ones glibc maps directly (hblkhd): the row vectors.
size_t heapInUse() {
    auto m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

Text rowKey(int n) {
    Text k(u"~");
    k += decimalText(n);
    return k;
}

// Row n: text "Item n", four cells holding short numbers and words.
void fill(ListView& lv, int rows) {
    ListView::BulkUpdate bulk(lv);
    auto items = lv.listItems();
    static const char16_t* kWords[] = {u"Canada", u"Germany", u"France", u"Japan", u"NET"};
    for (int n = 0; n < rows; ++n) {
        Text text = u"Item " + decimalText(n);
        auto row = items->add(std::nullopt, rowKey(n), text);
        row->setTag(Variant(text));
        auto cells = row->listSubItems();
        const Text cellTexts[4] = {decimalText(n % 100000), kWords[n % 5],
                                   decimalText((n * 7) % 1000), decimalText(n % 2)};
        for (const Text& t : cellTexts) {
            auto cell = cells->add(u"NET");
            cell->setText(t);
            cell->setTag(Variant(t));
        }
    }
}

void BM_Fill(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    double bytesPerRow = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto lv = ListView::create();
        size_t before = heapInUse();
        state.ResumeTiming();
        fill(*lv, rows);
        state.PauseTiming();
        bytesPerRow = static_cast<double>(heapInUse() - before) / rows;
        lv.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_per_row"] = bytesPerRow;
    state.counters["rows_per_s"] = benchmark::Counter(
        static_cast<double>(rows) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Fill)->Arg(kRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LookUpKeys(benchmark::State& state) {
    auto lv = ListView::create();
    fill(*lv, kRows);
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> pick(0, kRows - 1);
    std::vector<Text> keys;
    for (int i = 0; i < kLookups; ++i) keys.push_back(rowKey(pick(rng)));
    auto items = lv->listItems();
    for (auto _ : state) {
        int64_t sum = 0;
        for (const Text& k : keys) sum += items->item(Variant(k))->index();
        benchmark::DoNotOptimize(sum);
    }
    state.counters["lookups_per_s"] = benchmark::Counter(
        static_cast<double>(kLookups) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LookUpKeys)->Unit(benchmark::kMillisecond);

void BM_Clear(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto lv = ListView::create();
        fill(*lv, kRows);
        auto kept = lv->listItems()->item(1);  // a live handle must not slow the clear down
        state.ResumeTiming();
        lv->listItems()->clear();
        state.PauseTiming();
        if (kept->valid()) state.SkipWithError("handle survived the clear");
        lv.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Clear)->Unit(benchmark::kMillisecond)->Iterations(3);

// Switching the own sort on over a million rows sorted by a cell.
void BM_SortOn(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto lv = ListView::create();
        fill(*lv, kRows);
        lv->setSortKey(2);
        state.ResumeTiming();
        lv->setSorted(true);
        state.PauseTiming();
        lv.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SortOn)->Unit(benchmark::kMillisecond)->Iterations(1);

// Reversing the direction of a sorted million rows, as a second click on a header does; the first
// sort kept where its runs of equal rows begin, so this reorders without collating.
void BM_SortReverse(benchmark::State& state) {
    auto lv = ListView::create();
    fill(*lv, kRows);
    lv->setSortKey(2);
    lv->setSorted(true);
    int32_t order = 0;
    for (auto _ : state) {
        order = 1 - order;
        lv->setSortOrder(order);
    }
}
BENCHMARK(BM_SortReverse)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace
