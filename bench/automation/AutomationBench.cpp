// Costs of the conversions that a list fill pays once a cell: plain text of dates and numbers,
// reading dates back, formatting with a pattern, keyed lookup and upper-casing.

#include <benchmark/benchmark.h>

#include "platform/automation/Collection.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/DateFormat.h"

using namespace zt;

static void PlainTextOfDate(benchmark::State& state) {
    // Serial 45356.58888 is 5 March 2024, about 14:07:59: the whole part counts days, the fraction
    // is the time of day.
    double s = 45356.58888;
    for (auto _ : state) {
        benchmark::DoNotOptimize(plainText(Date{s}));
        // A step of 0.37 day, just under nine hours, gives each pass another date and another time
        // to write.
        s += 0.37;
    }
}
BENCHMARK(PlainTextOfDate);

static void PlainTextOfDouble(benchmark::State& state) {
    double d = 0.1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(plainText(Variant(d)));
        // The values run 0.1, 1.8, 3.5 and on, so the timing does not rest on the digits of one
        // number.
        d += 1.7;
    }
}
BENCHMARK(PlainTextOfDouble);

static void ParseDateText(benchmark::State& state) {
    const Text t = u"2024-03-05 14:07:09";
    for (auto _ : state) benchmark::DoNotOptimize(toDate(Variant(t)));
}
BENCHMARK(ParseDateText);

static void FormatDatePattern(benchmark::State& state) {
    const Date d = makeDate(2024, 3, 5, 14, 7, 9);
    for (auto _ : state) benchmark::DoNotOptimize(formatDate(d, u"dddd d mmmm yyyy hh:nn ww"));
}
BENCHMARK(FormatDatePattern);

static void CollectionItemByKey(benchmark::State& state) {
    auto c = Collection::create();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) c->add(Variant(i), u"key" + decimalText(i));
    // With n = 100 the key is KEY50 where the loop stored key50, so the lookup timed is one across
    // letter case.
    const Variant key(u"KEY" + decimalText(n / 2));
    for (auto _ : state) benchmark::DoNotOptimize(c->item(key));
}
BENCHMARK(CollectionItemByKey)->Arg(100)->Arg(100000);

static void ToUpperText(benchmark::State& state) {
    const Text t(static_cast<size_t>(state.range(0)), u'\u00e9');
    for (auto _ : state) benchmark::DoNotOptimize(toUpper(t));
    // A char16_t takes two bytes: 64 units count as 128 bytes a pass.
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(ToUpperText)->Arg(64)->Arg(65536);
