// A player window for tests that records what it is asked to run: the scripts (by the
// target of their first line, empty for an empty script) and the programs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "player/PlayerDlg.h"
#include "script/Script.h"

namespace testsupport {

class RecordingPlayerDlg : public CPlayerDlg {
 public:
  BOOL ExecuteScript(CScript* script) override {
    m_ran.push_back(script != nullptr && script->GetCount() > 0 ? script->GetLine(0)->m_strTarget : std::string());
    if (m_onScript) m_onScript();
    return TRUE;
  }
  int RunProgram(const std::string& program, const std::string& parameters, int mode) override {
    m_programs.push_back(program + "|" + parameters + "|" + std::to_string(mode));
    return 0;
  }

  std::vector<std::string> m_ran;
  // Called after a script is recorded, for tests whose scripts act back on the window.
  std::function<void()> m_onScript;
  // "program|parameters|mode" of every start.
  std::vector<std::string> m_programs;
};

}  // namespace testsupport
