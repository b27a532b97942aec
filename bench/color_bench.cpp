#include <benchmark/benchmark.h>

#include "color/hct.h"
#include "color/scheme.h"

namespace {

void BM_LightScheme(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(color::lightScheme(0xFF673AB7));
}
BENCHMARK(BM_LightScheme);

// A chroma no sRGB colour has, so the solver falls through to the boundary search.
void BM_SolveHctOnGamutBoundary(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(color::solveHct(120.0, 200.0, 50.0));
}
BENCHMARK(BM_SolveHctOnGamutBoundary);

// A chroma well inside the gamut, answered by the exact path.
void BM_SolveHctInGamut(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(color::solveHct(282.0, 30.0, 50.0));
}
BENCHMARK(BM_SolveHctInGamut);

}  // namespace
