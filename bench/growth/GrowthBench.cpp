// Costs that must grow in proportion to the input. Each benchmark runs at N and 4N: a time that
// grows about four times (not sixteen) is linear. Run: build/bin/growth_bench
//
//   BM_ReadFormProperties     a form file whose one control block holds N properties
//   BM_AddColumnHeaders       N column headers added to a list view, each with a key
//   BM_LoadFormControls       the script host loading a form file of N controls (`load form`)
//   BM_CreateControls         the script host creating N controls under default names (`create`)
//   BM_FillLongNullText       a ZtRowlane filling N records, two null cells each, with a 1 MiB
//                             NullValue; its counter `heap_MB` is the heap in use with the list
//                             filled (the NullValue itself, about 2 MB, counted once), which must
//                             grow with the records, not with records times the NullValue

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "controls/ZtRowlane.h"
#include "platform/container/Form.h"
#include "platform/container/FormFile.h"
#include "platform/container/PropertyBag.h"
#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ListItems.h"
#include "platform/listview/ListView.h"
#include "platform/recordset/Recordset.h"
#include "tools/scripthost/Interpreter.h"

using namespace zt;
namespace fs = std::filesystem;

namespace {

constexpr int kSmall = 2'500;

std::string formWithProperties(int64_t n) {
    std::string s = "FormFile 1 CodePage=65001\nBegin Form Form1\n   Begin Label Label1\n";
    for (int64_t i = 0; i < n; ++i) s += "      Prop" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    s += "   End\nEnd\n";
    return s;
}

void BM_ReadFormProperties(benchmark::State& state) {
    const std::string bytes = formWithProperties(state.range(0));
    for (auto _ : state) {
        auto form = readForm(bytes, {});
        benchmark::DoNotOptimize(form);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadFormProperties)->Arg(kSmall)->Arg(4 * kSmall)->Unit(benchmark::kMillisecond);

void BM_AddColumnHeaders(benchmark::State& state) {
    for (auto _ : state) {
        auto list = ListView::create();
        auto headers = list->columnHeaders();
        for (int64_t i = 0; i < state.range(0); ++i) {
            Text key = u"k" + decimalText(i);
            headers->add(key, key);
        }
        benchmark::DoNotOptimize(headers->count());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AddColumnHeaders)->Arg(kSmall)->Arg(4 * kSmall)->Unit(benchmark::kMillisecond);

struct TempFolder {
    fs::path path = fs::temp_directory_path() / ("growth_bench_" + std::to_string(::getpid()));
    TempFolder() { fs::create_directories(path); }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

void BM_LoadFormControls(benchmark::State& state) {
    TempFolder folder;
    {
        std::ofstream out(folder.path / "many.frm", std::ios::binary);
        out << "FormFile 1 CodePage=65001\nBegin Form Form1\n";
        for (int64_t i = 0; i < state.range(0); ++i)
            out << "   Begin Label Label" << i << "\n      Caption = \"L" << i
                << "\"\n      Left = 10\n   End\n";
        out << "End\n";
    }
    script::RunOptions options;
    options.folder = folder.path;
    for (auto _ : state) {
        std::ostringstream out, err;
        int rc = script::runScript("load form \"many.frm\"\n", out, err, options);
        if (rc != 0) state.SkipWithError(err.str().c_str());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadFormControls)->Arg(kSmall)->Arg(4 * kSmall)->Unit(benchmark::kMillisecond);

void BM_CreateControls(benchmark::State& state) {
    std::string source;
    for (int64_t i = 0; i < state.range(0); ++i) source += "create Label\n";
    for (auto _ : state) {
        std::ostringstream out, err;
        int rc = script::runScript(source, out, err);
        if (rc != 0) state.SkipWithError(err.str().c_str());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CreateControls)->Arg(kSmall / 10)->Arg(4 * kSmall / 10)->Unit(benchmark::kMillisecond);

// Bytes the heap has handed out and not had back (small blocks and mapped large ones).
double heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd);
}

void BM_FillLongNullText(benchmark::State& state) {
    const Text nullValue(size_t{1} << 20, u'n');
    auto records = Recordset::create();
    auto fields = records->fields();
    fields->append(u"KEY", 3);
    fields->append(u"fName", 8);
    fields->append(u"fCity", 8);
    fields->append(u"fCount", 3);
    records->open();
    for (int64_t i = 0; i < state.range(0); ++i) {
        records->addNew();
        fields->item(u"KEY")->setValue(Variant(static_cast<int32_t>(i)));
        fields->item(u"fName")->setValue(Variant(u"name " + decimalText(i)));
        fields->item(u"fCity")->setValue(Variant::null());
        fields->item(u"fCount")->setValue(Variant::null());
        records->update();
    }
    double filled = 0;
    for (auto _ : state) {
        Form form(u"frmGrowth", UserMode::Run);
        auto list = ListView::create();
        for (const char16_t* f : {u"fName", u"fCity", u"fCount"}) list->columnHeaders()->add(f, f);
        form.addControl(list, u"ListView1");
        auto ctl = ZtRowlane::create();
        PropertyBag bag;
        bag.set(u"DstListView", Variant(u"ListView1"));
        bag.set(u"NullValue", Variant(nullValue));
        form.addControl(ctl, u"ZtRowlane1", &bag);
        const double before = heapInUse();
        RecordsetRef rs = records;
        ctl->setRecordSource(rs);
        filled = heapInUse() - before;
        benchmark::DoNotOptimize(list->listItems()->count());
        form.destroy();
    }
    state.counters["heap_MB"] = filled / (1024.0 * 1024.0);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FillLongNullText)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
