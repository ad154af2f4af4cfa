// The player window's part of start-up: the stand-alone trailer of the player's own
// executable, the presentation's mutex, the embedded or named document, and the
// command line given to the scripts.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "document/DocumentHost.h"
#include "document/ObjectKind.h"
#include "document/PageObject.h"
#include "platform/framework/Archive.h"
#include "platform/services/NamedMutex.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/PathView.h"
#include "platform/win32/Threads.h"
#include "player/PlayerApp.h"
#include "player/PlayerDlg.h"
#include "player/StandaloneTrailer.h"

platform::NamedMutex* g_hInstanceMutex = nullptr;
DWORD g_dwMutexError = ERROR_SUCCESS;

namespace {

constexpr char kCannotOpen[] = "Cannot Open ";
constexpr char kNoMarker[] = "Corrupted Stand Alone file (1)";
constexpr char kNoDocument[] = "Corrupted Stand Alone file (2)";
constexpr char kOutOfMemory[] = "Out of memory.";
constexpr char kCommandLineObject[] = "CBK_CMDLINE";

// The mutex lives as long as the process.
std::unique_ptr<platform::NamedMutex>& InstanceMutex() {
  static auto* mutex = new std::unique_ptr<platform::NamedMutex>;
  return *mutex;
}

void CreateInstanceMutex(const std::string& name) {
  std::unique_ptr<platform::NamedMutex>& held = InstanceMutex();
  // A process holds one presentation's mutex.
  held.reset();
  held = platform::NamedMutex::Open(name);
  g_hInstanceMutex = held.get();
  if (!held) {
    g_dwMutexError = ERROR_INVALID_PARAMETER;
  } else {
    g_dwMutexError = held->AlreadyExisted() ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS;
  }
}

}  // namespace

BOOL CPlayerDlg::OpenStandalone(const std::string& docPath) {
  const std::string exePath = theApp.GetModuleFileName();
  std::optional<std::string> unixPath = platform::WindowsToUnix(exePath);
  CDiskFile file;
  errno = 0;
  if (!unixPath || !file.Open(*unixPath)) {
    std::string text = kCannotOpen + exePath + "\n";
    if (errno != 0) text += std::strerror(errno);
    platform::AfxMessageBox(text);
    return FALSE;
  }

  CStandaloneTrailer trailer;
  const CStandaloneTrailer::Status status = trailer.Read(file);
  m_bOneInstance = trailer.m_bOneInstance ? 1 : 0;
  std::memset(m_szMutexName, 0, sizeof m_szMutexName);
  std::memcpy(m_szMutexName, trailer.m_strMutexName.data(),
              std::min(trailer.m_strMutexName.size(), sizeof m_szMutexName - 1));
  if (status == CStandaloneTrailer::TRAILER_NO_MARKER) {
    platform::AfxMessageBox(kNoMarker);
    return FALSE;
  }
  if (status != CStandaloneTrailer::TRAILER_OK) {
    platform::AfxMessageBox(kNoDocument);
    return FALSE;
  }

  // The N bytes that end at the marker; the reader stops at the document's end.
  std::vector<BYTE> image;
  try {
    image.resize(trailer.m_dwLength);
  } catch (const std::bad_alloc&) {
    platform::AfxMessageBox(kOutOfMemory);
    return FALSE;
  }
  file.Seek(static_cast<int64_t>(trailer.m_nImageStart), CFile::begin);
  if (file.Read(image.data(), static_cast<UINT>(image.size())) != image.size()) {
    platform::AfxMessageBox(kNoDocument);
    return FALSE;
  }
  file.Close();

  CreateInstanceMutex(m_szMutexName);
  if (!m_bNewWindow && m_bOneInstance && g_dwMutexError == ERROR_ALREADY_EXISTS) return FALSE;

  if (!docPath.empty() && OpenDocumentFile(docPath)) return TRUE;

  CMemFile memory(image.data(), image.size());
  CArchive ar(&memory, CArchive::load, 4096);
  Serialize(ar);
  ar.Flush();
  ar.Close();
  if (m_bLoadFailed) {
    // The embedded document is damaged: there is nothing to present.
    platform::AfxMessageBox(kNoDocument);
    return FALSE;
  }
  return TRUE;
}

void CPlayerDlg::PublishCommandLine() {
  const int count = m_params.GetCount();
  m_evaluator.SetStringVar("CmdLineParam$[0]", std::to_string(count));
  for (int n = 1; n <= count; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "CmdLineParam$[%d]", n);
    m_evaluator.SetStringVar(name, m_params.Get(n - 1));
  }
  // The object is looked for on the master layer, the master page and the current page.
  IPlayerWindow* player = m_pageManager.m_pPlayer;
  if (player == nullptr) return;
  if (CPageObject* object = player->FindObject(kCommandLineObject, TRUE))
    player->ExecuteScript(&object->m_scripts[SCRIPT_MAIN]);
}
