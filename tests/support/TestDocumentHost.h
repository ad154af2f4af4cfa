// A document host for tests: a settable document version, a private temporary
// folder of its own (removed with the host), and a player window that records
// the scripts it is asked to run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "document/DocumentHost.h"

namespace testsupport {

class TestDocumentHost : public IDocumentHost {
 public:
  // Installs itself as the document host; the destructor removes it and its folder.
  explicit TestDocumentHost(int version = kCurrentDocVersion);
  ~TestDocumentHost() override;
  TestDocumentHost(const TestDocumentHost&) = delete;
  TestDocumentHost& operator=(const TestDocumentHost&) = delete;

  int GetDocVersion() const override { return m_nVersion; }
  std::string GetPlayerTempFolder() const override { return m_strTempFolder; }
  std::string GetModuleFileName() const override { return m_strModule; }

  // Names of the files now in the temporary folder, sorted.
  std::vector<std::string> TempFiles() const;
  std::string TempPath(const std::string& name) const { return m_strTempFolder + "/" + name; }

  int m_nVersion;
  std::string m_strTempFolder;  // made with mode 0700
  std::string m_strModule = "Z:\\home\\ana\\show\\player.exe";
};

class TestPlayerWindow : public IPlayerWindow {
 public:
  // Records the target of the first line of every script run (empty for an empty script).
  BOOL ExecuteScript(CScript* script) override;
  CPageObject* FindObject(const std::string&, BOOL) override { return nullptr; }
  std::string ExpandPathMacros(const std::string& path) override { return path; }
  // Records the name and the text; no object is found.
  CPageObject* UpdateDisplayObject(const std::string& name, const std::string& text) override {
    m_displayed.push_back({name, text});
    return nullptr;
  }
  HWND GetWindowHandle() const override { return m_hWnd; }
  void InvalidateRect(const RECT& rect, BOOL bErase) override { m_invalidated.push_back({rect, bErase}); }
  void TakeFocus() override { ++m_nFocusTaken; }
  void SetTimer(UINT id, UINT milliseconds) override { m_timers.push_back({id, milliseconds}); }
  void KillTimer(UINT id) override { m_killedTimers.push_back(id); }
  void SetNumericVariable(const std::string& name, double value) override { m_numbers.push_back({name, value}); }
  double GetNumericVariable(const std::string& name) override;
  void SetStringVariable(const std::string& name, const std::string& value) override {
    m_strings.push_back({name, value});
  }
  int RunProgram(const std::string& program, const std::string& parameters, int mode) override {
    m_programs.push_back({program, parameters, mode});
    return m_nExitCode;
  }

  struct Invalidation {
    RECT rect;
    BOOL erase;
  };
  struct Program {
    std::string program, parameters;
    int mode;
  };
  HWND m_hWnd = nullptr;
  std::vector<Invalidation> m_invalidated;
  int m_nFocusTaken = 0;
  std::vector<std::pair<UINT, UINT>> m_timers;
  std::vector<UINT> m_killedTimers;
  // Every numeric variable set, in order; the last one of a name is its value.
  std::vector<std::pair<std::string, double>> m_numbers;
  std::vector<std::pair<std::string, std::string>> m_strings;
  std::vector<Program> m_programs;
  // (object name, text) of every display-object update.
  std::vector<std::pair<std::string, std::string>> m_displayed;
  int m_nExitCode = 0;

  std::vector<std::string> m_ran;
  // Called after a script is recorded, for tests whose scripts act back on the pages.
  std::function<void()> m_onScript;
};

}  // namespace testsupport
