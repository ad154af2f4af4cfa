// The state of one run of a script: where it stands in its lines, its If levels, the
// area its commands changed, and the line being executed with its resolved target.
// Each call of the executor has one of its own; the marks shared by all runs live in
// the player window.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "document/RectMath.h"
#include "platform/win32/Types.h"

class CScript;
class CScriptLine;
class CPage;
class CPageObject;
class CPlayerDlg;

// At most this many If levels are open in one run; the stack has one more entry, for
// the lines outside any If.
inline constexpr int MAX_IF_DEPTH = 50;
// Event-started scripts (RunScript, hot keys, script timers, links) nest this deep.
inline constexpr int MAX_SCRIPT_DEPTH = 50;
// All runs together (For bodies, enter and exit scripts, object actions included) nest at
// most this deep: well inside the user-interface thread's stack, sanitizers included.
inline constexpr int kMaxRunNesting = 256;

struct CScriptRun {
  // The lines [nPos, nEnd) of pScript are still to run; a For body is such a range of
  // its script's lines, not a copy.
  CScript* pScript = nullptr;
  size_t nPos = 0;
  size_t nEnd = 0;

  std::array<BYTE, MAX_IF_DEPTH + 1> ifStack{};
  int nIfDepth = 0;
  BOOL bExecuting = TRUE;

  // Grows with every change a command makes; never reset while the run lasts.
  RECT rcRedraw{0, 0, 0, 0};

  // The line being executed, its target object and the page a "page::object" target
  // names, and the argument parts the common path cut.
  const CScriptLine* pLine = nullptr;
  CPageObject* pTarget = nullptr;
  CPage* pTargetPage = nullptr;
  std::array<std::string, 4> args;

  // Adds an area to the redraw rectangle (an empty one adds nothing).
  void AddRedraw(const RECT& rect) { rcRedraw = docrect::Union(rcRedraw, rect); }
};

// What a line leaves its run to do.
enum class LineResult {
  Next,        // go on with the next line
  EndFalse,    // the run ends with FALSE (its marks already cleared)
};

// Cuts a command's argument text (a string variable's name stands for its text) at every
// comma, dropping empty pieces, into out[0] .. out[n-1]; pieces beyond n are dropped.
// Returns the number of parts written.
int SplitArguments(CPlayerDlg& player, int n, const std::string& text, std::string* out);
