// The script executor against the evaluator alone, and the heap a long script's run takes.
//
// BM_ForLoopLinesVsEvaluate: a For loop whose body is three assignments, run by the
// executor, against Evaluate of the same three expressions in a plain loop, in the same
// iterations. "ratio" = time per executed body line / time per Evaluate.
//
// BM_LongScriptHeap: a script of 1,000,000 lines (assignments and Ifs, a For loop around
// nearly all of them) run once; "growth_pct" = heap taken at the innermost point of the
// run (mallinfo2) as a percentage of the heap the script's lines hold.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/headless/Headless.h"
#include "platform/win32/MessageBox.h"
#include "player/PlayerDlg.h"
#include "script/Script.h"
#include "support/PlayerTestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

// A player window whose OnOK (the No to the missing-Next question) calls back.
class BenchPlayerDlg : public CPlayerDlg {
 public:
  void OnOK() override {
    if (m_onOK) m_onOK();
  }
  std::function<void()> m_onOK;
};

bool OpenPlayer(BenchPlayerDlg& dlg) {
  docwriter::PageManagerRecord pages;
  pages.pages.resize(1);
  docwriter::DocumentHeader header;
  return testsupport::LoadIntoPlayer(dlg, header, pages) && dlg.Create(CPlayerDlg::IDD);
}

CScriptLine* Parsed(const std::string& text) {
  auto* line = new CScriptLine;
  line->Parse(text);
  return line;
}

size_t HeapInUse() { return mallinfo2().uordblks; }

constexpr int kPasses = 1000;
const char* const kBody[] = {"a = a + 1", "b$ = b$ + 'x'", "c = c * 2 / 3"};

void BM_ForLoopLinesVsEvaluate(benchmark::State& state) {
  BenchPlayerDlg dlg;
  if (!OpenPlayer(dlg)) {
    state.SkipWithError("no player window");
    return;
  }
  CScript script;
  script.AddLine(Parsed("For i=1 To " + std::to_string(kPasses)));
  for (const char* text : kBody) script.AddLine(Parsed(text));
  script.AddLine(Parsed("Next i"));
  CEvaluator& ev = dlg.m_evaluator;
  const std::string exprs[] = {kBody[0], kBody[1], kBody[2]};

  double ours = 0, reference = 0;
  for (auto _ : state) {
    ev.Evaluate("a = 0");
    ev.Evaluate("b$ = ''");
    ev.Evaluate("c = 1");
    const auto a = Clock::now();
    benchmark::DoNotOptimize(dlg.ExecuteScript(&script));
    const auto b = Clock::now();
    ev.Evaluate("a = 0");
    ev.Evaluate("b$ = ''");
    ev.Evaluate("c = 1");
    const auto c = Clock::now();
    for (int i = 0; i < kPasses; ++i) {
      ev.SetNumericVar("i", i);
      for (const std::string& e : exprs) benchmark::DoNotOptimize(ev.Evaluate(e));
    }
    const auto d = Clock::now();
    ours += std::chrono::duration<double>(b - a).count();
    reference += std::chrono::duration<double>(d - c).count();
    state.SetIterationTime(std::chrono::duration<double>(b - a).count());
  }
  const double lines = static_cast<double>(state.iterations()) * kPasses * 3;
  state.counters["ns_per_line"] = ours / lines * 1e9;
  state.counters["evaluate_ns"] = reference / lines * 1e9;
  state.counters["ratio"] = ours / reference;
}
BENCHMARK(BM_ForLoopLinesVsEvaluate)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LongScriptHeap(benchmark::State& state) {
  BenchPlayerDlg dlg;
  if (!OpenPlayer(dlg)) {
    state.SkipWithError("no player window");
    return;
  }
  constexpr int kLines = 1000000;
  const size_t before = HeapInUse();
  CScript script;
  script.m_pLines.reserve(kLines);
  CScriptLine* protos[] = {Parsed("a = a + 1"), Parsed("If (a > 0) Then"), Parsed("b = b + 1"), Parsed("End")};
  script.AddLine(Parsed("For p=1 To 2"));
  int n = 1;
  // Room for the three closing lines.
  while (n < kLines - 3) {
    for (CScriptLine* proto : protos) {
      if (n >= kLines - 3) break;
      script.AddLine((new CScriptLine)->CopyFrom(*proto));
      ++n;
    }
  }
  // The last line of the body asks for a Next it cannot find; the No is where the heap is
  // measured, deep in the loop.
  script.AddLine(Parsed("For h=1 To 1"));
  script.AddLine(Parsed("Next p"));
  script.AddLine(Parsed("c = 1"));
  for (CScriptLine* proto : protos) delete proto;
  const size_t held = HeapInUse() - before;

  size_t peak = 0;
  dlg.m_onOK = [&] { peak = std::max(peak, HeapInUse()); };
  for (auto _ : state) {
    dlg.m_evaluator.Evaluate("a = 0");
    dlg.m_evaluator.Evaluate("b = 0");
    dlg.m_evaluator.Evaluate("c = 0");
    const size_t start = HeapInUse();
    peak = start;
    platform::headless::ExpectMessageBox(IDNO);
    platform::headless::ExpectMessageBox(IDNO);
    benchmark::DoNotOptimize(dlg.ExecuteScript(&script));
    state.counters["growth_pct"] = 100.0 * static_cast<double>(peak - start) / static_cast<double>(held);
  }
  state.counters["script_bytes"] = static_cast<double>(held);
}
BENCHMARK(BM_LongScriptHeap)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
