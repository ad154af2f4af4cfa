/*
 * Reads the list of embedded files and manages their copies on disk. Serialize takes each item in
 * turn, has WriteToTempFolder write those of kind 10 and above, drops their bytes and keeps the
 * item for its name. m_written remembers each file with its folder, and DeleteTempFiles, which the
 * destructor runs, works through both the items and that list.
 */
#include "document/EmbeddedFileStore.h"

#include <algorithm>
#include <cctype>

#include "document/DocumentHost.h"
#include "document/Limits.h"
#include "document/LoadBudget.h"
#include "document/RecordReader.h"
#include "platform/framework/Archive.h"
#include "platform/services/PrivateFolder.h"
#include "platform/win32/PathView.h"

namespace {

// Smallest item record: kind, size and an empty name.
constexpr uint64_t kMinItemBytes = 9;

std::string Lower(std::string s) {
  // tolower is undefined for negative values other than EOF, hence the unsigned char.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Files are written and deleted only in a folder private to this user.
void DeleteInFolder(const std::string& folder, const std::string& name) {
  if (platform::IsPrivateFolder(folder)) platform::DeleteFileInside(folder, name);  // a link is removed, never followed
}

}  // namespace

CEmbeddedFileStore::~CEmbeddedFileStore() {
  // Must come before the clear, because the names of the sounds' temporary files are found only
  // through the items.
  DeleteTempFiles();
  m_items.clear();
}

void CEmbeddedFileStore::Serialize(CArchive& ar) {
  if (!ar.IsLoading()) return;
  m_items.clear();
  const int32_t n = ar.ReadInt();
  docread::CheckCount(ar, n, kMinItemBytes);
  CLoadBudget::CheckBound(n, doclimits::kMaxEmbeddedFiles);
  for (int32_t i = 0; i < n; ++i) {
    auto item = std::make_unique<CEmbeddedFile>();
    item->Serialize(ar);
    if (item->IsWrittenToDisk()) {
      if (item->m_nSize > 0 && CEmbeddedFile::IsPlainFileName(item->m_strName)) WriteToTempFolder(*item);
      // Freed even when nothing was written, so such an item stays in the list with a name but no
      // data.
      item->FreeData();
    }
    m_items.push_back(std::move(item));
  }
}

void CEmbeddedFileStore::WriteToTempFolder(const CEmbeddedFile& item) {
  IDocumentHost* host = GetDocumentHost();
  const std::string folder = host ? host->GetPlayerTempFolder() : std::string();
  if (!platform::IsPrivateFolder(folder)) return;
  // A link or anything but a regular file under the name is refused, not written through.
  const platform::CreateInsideResult result =
      platform::CreateFileInside(folder, item.m_strName, item.m_pData.data(), item.m_pData.size());
  // A failed write is recorded too, so that a file it left behind is deleted with the others.
  if (result == platform::CreateInsideResult::Written || result == platform::CreateInsideResult::WriteFailed)
    m_written.emplace_back(folder, item.m_strName);
  if (result == platform::CreateInsideResult::WriteFailed)
    docread::Report("The temporary space is full.\nCannot write file:\n" + platform::UnixToWindows(folder) + "\\" +
                    item.m_strName);
  // A file that cannot be opened is skipped without a word.
}

CEmbeddedFile* CEmbeddedFileStore::FindByName(const std::string& name) const {
  const std::string wanted = Lower(name);
  for (const auto& item : m_items)
    if (Lower(item->m_strName) == wanted) return item.get();
  return nullptr;
}

void CEmbeddedFileStore::DeleteTempFiles() {
  IDocumentHost* host = GetDocumentHost();
  const std::string folder = host ? host->GetPlayerTempFolder() : std::string();
  for (const auto& item : m_items) {
    if (!CEmbeddedFile::IsPlainFileName(item->m_strName)) continue;
    // A sound of kind 1 named ding.wav gives _vxt_wav_ding.wav.tmp.
    if (const char* prefix = CEmbeddedFile::SoundPrefix(item->m_nKind))
      DeleteInFolder(folder, prefix + item->m_strName + ".tmp");
    else if (item->IsWrittenToDisk())
      DeleteInFolder(folder, item->m_strName);
  }
  // Uses the folder recorded at the time of writing, so these files are still found when the host
  // is gone or names another folder.
  for (const auto& [dir, name] : m_written) DeleteInFolder(dir, name);
  m_written.clear();
}
