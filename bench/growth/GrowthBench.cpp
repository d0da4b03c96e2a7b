// Costs that must grow in proportion to the input. Each benchmark runs at N and 4N: a time that
// grows about four times (not sixteen) is linear. Run: build/bin/growth_bench
//
//   BM_ReadFormProperties     a form file whose one control block holds N properties
//   BM_AddColumnHeaders       N column headers added to a list view, each with a key
//   BM_LoadFormControls       the script host loading a form file of N controls (`load form`)
//   BM_CreateControls         the script host creating N controls under default names (`create`)

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/container/Form.h"
#include "platform/container/FormFile.h"
#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ListView.h"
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

}  // namespace
