/*
 * Writes a document to bytes in memory and has a player window read them through an archive, and
 * keeps the process-wide profile pointed at a temporary folder for as long as a scope object
 * lives.
 */
#include "support/PlayerTestSupport.h"

#include "platform/framework/Archive.h"
#include "platform/framework/Profile.h"
#include "player/PlayerDlg.h"

namespace testsupport {

bool LoadIntoPlayer(CPlayerDlg& dlg, const docwriter::DocumentHeader& header,
                    const docwriter::PageManagerRecord& pages) {
  docwriter::Bytes doc = docwriter::WriteDocument(header, pages);
  CMemFile file(doc.data(), doc.size());
  CArchive ar(&file, CArchive::load, 4096);
  dlg.m_bStarting = TRUE;
  dlg.Serialize(ar);
  dlg.m_bStarting = FALSE;
  return !dlg.m_bLoadFailed;
}

ScopedPlayerProfile::ScopedPlayerProfile() {
  auto& p = platform::AppProfile();
  p.SetRegistryKey("Velmorandix");
  p.SetApplicationName("ZVR Player");
  p.SetConfigFolder(m_dir.path());
}

ScopedPlayerProfile::~ScopedPlayerProfile() {
  // Members are destroyed after this body, so the profile is pointed elsewhere before m_dir
  // deletes the folder.
  platform::AppProfile().SetApplicationName("");
  platform::AppProfile().SetConfigFolder("");
}

}  // namespace testsupport
