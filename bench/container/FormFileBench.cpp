// Reading a form file whose one control block holds many properties: each property costs the
// same whatever the number before it (key lookups are hashed, not compared one by one).
// Argument: the number of properties.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/container/FormFile.h"

namespace {

std::string formWith(int64_t properties) {
    std::string f = "FormFile 1 CodePage=65001\nBegin Form frmBig\n   Begin Label lblBig\n";
    for (int64_t i = 0; i < properties; ++i)
        f += "      Property" + std::to_string(i) + " = \"value " + std::to_string(i) + "\"\n";
    f += "   End\nEnd\n";
    return f;
}

void BM_ReadFormWithManyProperties(benchmark::State& state) {
    const std::string file = formWith(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(zt::readForm(file, {}));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadFormWithManyProperties)
    ->Arg(2000)
    ->Arg(10000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
