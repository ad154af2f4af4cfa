// Helpers of the tests that run a player window: a document read into the window as the
// embedded image is read, and the process's profile in a folder of the test's own.
#pragma once

#include "docwriter/DocumentWriter.h"
#include "docwriter/RecordWriter.h"
#include "support/TempDir.h"

class CPlayerDlg;

namespace testsupport {

// Reads the document into the window while it starts (a failed header closes nothing);
// false when the load failed.
bool LoadIntoPlayer(CPlayerDlg& dlg, const docwriter::DocumentHeader& header,
                    const docwriter::PageManagerRecord& pages = {});

// Points the player's profile (key "Velmorandix", application "ZVR Player") at a
// folder of its own while it lives.
class ScopedPlayerProfile {
 public:
  ScopedPlayerProfile();
  ~ScopedPlayerProfile();
  ScopedPlayerProfile(const ScopedPlayerProfile&) = delete;
  ScopedPlayerProfile& operator=(const ScopedPlayerProfile&) = delete;

  const std::string& Folder() const { return m_dir.path(); }

 private:
  TempDir m_dir;
};

}  // namespace testsupport
