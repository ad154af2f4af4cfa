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

  std::vector<std::string> m_ran;
  // Called after a script is recorded, for tests whose scripts act back on the pages.
  std::function<void()> m_onScript;
};

}  // namespace testsupport
