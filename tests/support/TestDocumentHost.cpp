/*
 * Stands in for the player around document code: one class installs itself as the global document
 * host with a fresh temporary folder, the other is a window that records calls instead of acting
 * on them. Tests read the recorded vectors afterwards.
 */
#include "support/TestDocumentHost.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "script/Script.h"

namespace testsupport {

TestDocumentHost::TestDocumentHost(int version) : m_nVersion(version) {
  std::string tmpl = std::filesystem::temp_directory_path().string() + "/zvr-doc-test-XXXXXX";
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  chmod(tmpl.c_str(), 0700);
  m_strTempFolder = tmpl;
  SetDocumentHost(this);
}

TestDocumentHost::~TestDocumentHost() {
  // A host installed after this one stays in place.
  if (GetDocumentHost() == this) SetDocumentHost(nullptr);
  std::error_code ec;
  // Restores the owner's access first, since a folder a test has locked could not be emptied.
  std::filesystem::permissions(m_strTempFolder, std::filesystem::perms::owner_all, ec);
  std::filesystem::remove_all(m_strTempFolder, ec);
}

std::vector<std::string> TestDocumentHost::TempFiles() const {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(m_strTempFolder, ec))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

BOOL TestPlayerWindow::ExecuteScript(CScript* script) {
  m_ran.push_back(script && script->GetCount() ? script->GetLine(0)->m_strTarget : std::string());
  // Recording comes first, so scripts started from the callback land after this one in m_ran.
  if (m_onScript) m_onScript();
  return TRUE;
}

double TestPlayerWindow::GetNumericVariable(const std::string& name) {
  // Searches from the newest entry: after x is set to 1 and then 2, this returns 2.
  for (auto it = m_numbers.rbegin(); it != m_numbers.rend(); ++it)
    if (it->first == name) return it->second;
  return 0;
}

}  // namespace testsupport
