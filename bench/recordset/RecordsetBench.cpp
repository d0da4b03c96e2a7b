// A million records of five fields (int key, two texts, int, date): appending them, sorting by
// an int field and by a text field, reading them in order, and streaming a SQLite query. Time is
// reported per record (the "per_record" counter, in seconds), memory per record from the heap in
// use before and after (mallinfo2).

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/automation/Conversions.h"
#include "platform/recordset/Recordset.h"

namespace {

using namespace zt;

constexpr int32_t kRecords = 1'000'000;

// Large blocks are served by mmap and counted in hblkhd, not in uordblks, so both are added;
// without the second term the big arrays of a million records could go missing from the figure.
size_t heapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

const char16_t* const kWords[] = {u"Canada", u"Germany", u"France",  u"Japan",  u"Österreich",
                                  u"España", u"Россия",  u"Україна", u"Ελλάδα", u"Brasil"};

// Builds the same records on each call, because the generator starts from a fixed seed, so
// benchmarks that call it work on equal data. The Field objects are fetched once and write into
// whichever record addNew made current. A record takes four draws, each in its own statement;
// adding or moving a draw changes every value after it.
std::shared_ptr<Recordset> fill(int32_t n) {
    auto rs = Recordset::create();
    auto* fields = rs->fields().get();
    auto key = fields->append(u"key", fieldtype::kInteger);
    auto name = fields->append(u"name", fieldtype::kVarWChar);
    auto note = fields->append(u"note", fieldtype::kVarWChar);
    auto count = fields->append(u"count", fieldtype::kInteger);
    auto when = fields->append(u"when", fieldtype::kDate);
    rs->open();
    std::mt19937 random(42);
    const double day0 = makeDate(2000, 1, 1).serial;
    for (int32_t i = 0; i < n; ++i) {
        rs->addNew();
        key->setValue(i);
        // Ten words times 100,000 numbers allow 1,000,000 different names, so random draws over a
        // million records also give duplicates, and a sort by name has ties to settle.
        Text word = kWords[random() % 10];
        word += decimalText(random() % 100000);
        name->setValue(std::move(word));
        // The note repeats after 977 records: record 976 gets "note 976" and record 977 gets "note
        // 0" again.
        note->setValue(u"note " + decimalText(i % 977));
        count->setValue(static_cast<int32_t>(random() % 1000000));
        // The date is a whole offset of 0 to 8999 from day0 plus a half, so the serial always has
        // a fraction.
        when->setValue(Date{day0 + static_cast<double>(random() % 9000) + 0.5});
        rs->update();
    }
    return rs;
}

// The library multiplies the count by the iterations and divides by the elapsed time, and kInvert
// turns that rate over. Three iterations of 1,000,000 records in 6 seconds give 500,000 records a
// second, reported as 0.000002 seconds per record.
void perRecord(benchmark::State& state, int64_t records) {
    state.counters["per_record"] = benchmark::Counter(
        static_cast<double>(records),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void AppendRecords(benchmark::State& state) {
    for (auto _ : state) {
        const size_t before = heapInUse();
        auto rs = fill(kRecords);
        // Read while rs is still alive. The counter is overwritten on each pass, so the last
        // iteration's figure is the one reported.
        state.counters["bytes_per_record"] = static_cast<double>(heapInUse() - before) / kRecords;
        benchmark::DoNotOptimize(rs);
    }
    perRecord(state, kRecords);
}

void SortBy(benchmark::State& state, const char16_t* expression) {
    auto rs = fill(kRecords);
    for (auto _ : state) {
        // Changing the expression first keeps the second and third passes from assigning the one
        // already in force. It happens inside the timed loop, so its cost is part of the result.
        rs->setSort(u"");
        const size_t before = heapInUse();
        rs->setSort(expression);
        state.counters["order_bytes_per_record"] =
            static_cast<double>(heapInUse() - before) / kRecords;
    }
    perRecord(state, kRecords);
}
void SortByInt(benchmark::State& state) { SortBy(state, u"[count]"); }
void SortByText(benchmark::State& state) { SortBy(state, u"[name] DESC"); }
void SortByDateThenText(benchmark::State& state) { SortBy(state, u"[when], [name]"); }

void ReadInOrder(benchmark::State& state) {
    auto rs = fill(kRecords);
    rs->setSort(u"[name]");
    auto fields = rs->fields();
    // The fields are looked up once, outside the timing; their values follow the recordset's
    // current record, so the loop below measures only moving and reading.
    std::shared_ptr<Field> all[] = {fields->item(0), fields->item(1), fields->item(2),
                                    fields->item(3), fields->item(4)};
    for (auto _ : state) {
        // The previous pass left the recordset at its end, so without this step later iterations
        // would read nothing.
        rs->moveFirst();
        size_t sum = 0;
        while (!rs->eof()) {
            for (auto& f : all) sum += f->value().type() == VarType::Text ? 1 : 0;
            rs->moveNext();
        }
        benchmark::DoNotOptimize(sum);
    }
    perRecord(state, kRecords);
}

// A database of a million rows of the same five columns, made once.
std::string database() {
    // A function-local static is initialised on the first call only, so both query benchmarks
    // share one database. The process id in the name keeps runs going on at the same time apart.
    static std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() /
                         ("zt-recordset-bench-" + std::to_string(::getpid()) + ".db"))
                            .string();
        sqlite3* db = nullptr;
        sqlite3_open(p.c_str(), &db);
        // The series runs from 0 to 999999 and must stay in step with kRecords, since the counters
        // divide by that constant and not by the rows read. Row 20 gets 'name 58380' (158380
        // modulo 100000), 'note 20', count 620 and the stamp 2000-01-01 00:20:00.
        sqlite3_exec(
            db,
            "PRAGMA journal_mode=OFF; CREATE TABLE r (key INTEGER, name TEXT, note TEXT,"
            " count INTEGER, stamp DATETIME);"
            "WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < 999999)"
            " INSERT INTO r SELECT i, 'name ' || (i * 7919 % 100000), 'note ' || (i % 977),"
            " i * 31 % 1000000, datetime(946684800 + i * 60, 'unixepoch') FROM s;",
            nullptr, nullptr, nullptr);
        sqlite3_close(db);
        std::atexit([] { std::filesystem::remove(path); });
        return p;
    }();
    return path;
}

void QueryInto(benchmark::State& state, int32_t cursor) {
    // Asking for the path here makes the database before the loop starts, so its creation is not
    // timed.
    const Text connection = fromUtf8(database());
    for (auto _ : state) {
        const size_t before = heapInUse();
        size_t peak = 0;
        auto rs = Recordset::create();
        rs->open(Variant(u"SELECT * FROM r"), Variant(connection), cursor);
        auto fields = rs->fields();
        size_t n = 0;
        while (!rs->eof()) {
            for (int32_t i = 0; i < 5; ++i) benchmark::DoNotOptimize(fields->item(i)->value());
            // The heap is sampled once per 100,000 rows, ten times in a full pass, to keep the
            // cost of mallinfo2 out of the per-row time. The sample after the loop also covers a
            // result too short to reach the first one.
            if (++n % 100000 == 0) peak = std::max(peak, heapInUse() - before);
            rs->moveNext();
        }
        peak = std::max(peak, heapInUse() - before);
        state.counters["peak_bytes_per_record"] = static_cast<double>(peak) / kRecords;
    }
    perRecord(state, kRecords);
}
void QueryForwardOnly(benchmark::State& state) { QueryInto(state, cursortype::kForwardOnly); }
void QueryStatic(benchmark::State& state) { QueryInto(state, cursortype::kStatic); }

}  // namespace

// With a fixed iteration count the library makes no trial runs to estimate one; each trial would
// repeat the slow setup outside the timed loops.
BENCHMARK(AppendRecords)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SortByInt)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SortByText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SortByDateThenText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadInOrder)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(QueryForwardOnly)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(QueryStatic)->Unit(benchmark::kMillisecond)->Iterations(2);
