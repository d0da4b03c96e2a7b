// Parsing script lines whose expressions are long: the cost grows with the length of the line,
// not with its length times the number of nodes (each node keeps a position in the line, not a
// copy of its text). Arguments: the number of terms, each a text literal of 4,000 characters.

#include <benchmark/benchmark.h>

#include <string>

#include "tools/scripthost/Parser.h"

namespace {

void BM_ParseLongConcatenation(benchmark::State& state) {
    const std::string literal = "\"" + std::string(4000, 'x') + "\"";
    std::string line = "x = " + literal;
    for (int64_t i = 1; i < state.range(0); ++i) line += " & " + literal;
    for (auto _ : state) benchmark::DoNotOptimize(zt::script::parseLine(line, 1));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(line.size()));
}
BENCHMARK(BM_ParseLongConcatenation)->Arg(10)->Arg(50)->Arg(199)->Unit(benchmark::kMillisecond);

}  // namespace
