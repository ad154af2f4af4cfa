#include "document/EmbeddedFileStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>

#include "document/DocumentHost.h"
#include "document/RecordReader.h"
#include "platform/framework/Archive.h"
#include "platform/win32/CodePage.h"

namespace {

// Smallest item record: kind, size and an empty name.
constexpr uint64_t kMinItemBytes = 9;

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Opens the folder only when it is a real directory (no symbolic link) that
// belongs to this user and that nobody else may enter.
int OpenPrivateFolder(const std::string& folder) {
  if (folder.empty()) return -1;
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st{};
  if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void DeleteInFolder(const std::string& folder, const std::string& name) {
  const int dir = OpenPrivateFolder(folder);
  if (dir < 0) return;
  unlinkat(dir, platform::Cp1252ToUtf8(name).c_str(), 0);  // a link is removed, never followed
  close(dir);
}

}  // namespace

CEmbeddedFileStore::~CEmbeddedFileStore() {
  DeleteTempFiles();
  m_items.clear();
}

void CEmbeddedFileStore::Serialize(CArchive& ar) {
  if (!ar.IsLoading()) return;
  m_items.clear();
  const int32_t n = ar.ReadInt();
  docread::CheckCount(ar, n, kMinItemBytes);
  for (int32_t i = 0; i < n; ++i) {
    auto item = std::make_unique<CEmbeddedFile>();
    item->Serialize(ar);
    if (item->IsWrittenToDisk()) {
      if (item->m_nSize > 0 && CEmbeddedFile::IsPlainFileName(item->m_strName)) WriteToTempFolder(*item);
      item->FreeData();
    }
    m_items.push_back(std::move(item));
  }
}

void CEmbeddedFileStore::WriteToTempFolder(const CEmbeddedFile& item) {
  IDocumentHost* host = GetDocumentHost();
  const std::string folder = host ? host->GetPlayerTempFolder() : std::string();
  const int dir = OpenPrivateFolder(folder);
  if (dir < 0) return;
  const std::string name = platform::Cp1252ToUtf8(item.m_strName);
  // O_NOFOLLOW: a symbolic link planted under the name is not written through;
  // O_NONBLOCK: a pipe under the name cannot hold the load up.
  const int fd = openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  close(dir);
  if (fd < 0) return;  // a file that cannot be opened is skipped without a word
  struct stat st{};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    m_written.emplace_back(folder, item.m_strName);
    const BYTE* p = item.m_pData.data();
    size_t left = static_cast<size_t>(item.m_nSize);
    while (ok && left > 0) {
      const ssize_t w = write(fd, p, left);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      p += w;
      left -= static_cast<size_t>(w);
    }
    if (!ok) docread::Report("The temporary space is full.\nCannot write file:\n" + folder + "/" + name);
  }
  close(fd);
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
    if (const char* prefix = CEmbeddedFile::SoundPrefix(item->m_nKind))
      DeleteInFolder(folder, prefix + item->m_strName + ".tmp");
    else if (item->IsWrittenToDisk())
      DeleteInFolder(folder, item->m_strName);
  }
  for (const auto& [dir, name] : m_written) DeleteInFolder(dir, name);
  m_written.clear();
}
