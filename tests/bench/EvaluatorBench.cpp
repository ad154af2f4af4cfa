#include <benchmark/benchmark.h>

#include <string>

#include "script/Evaluator.h"

namespace {

// A store the size of a large presentation's: 1,000 numeric and string variables.
void FillStore(CEvaluator& ev) {
  for (int i = 0; i < 500; ++i) {
    ev.SetNumericVar("n" + std::to_string(i), i);
    ev.SetStringVar("t" + std::to_string(i) + "$", "text");
  }
}

void BM_NumericAssignment(benchmark::State& state) {
  CEvaluator ev;
  FillStore(ev);
  ev.SetNumericVar("a", 0);
  const std::string expr = "a = a + 1";
  for (auto _ : state) benchmark::DoNotOptimize(ev.Evaluate(expr));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NumericAssignment);

void BM_StringAssignment(benchmark::State& state) {
  CEvaluator ev;
  FillStore(ev);
  const std::string expr = "s$ = s$ + 'x'";
  const std::string reset = "s$ = ''";
  int n = 0;
  for (auto _ : state) {
    // Start the text again now and then, so that it stays short.
    if (++n == 64) {
      n = 0;
      ev.Evaluate(reset);
    }
    benchmark::DoNotOptimize(ev.Evaluate(expr));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StringAssignment);

}  // namespace
