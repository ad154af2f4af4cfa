// AddFontResourceA and RemoveFontResourceA: the fonts a program installs for its run go
// into the application fonts of the font engine's configuration, which only this
// process sees.
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/FontEngine.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/PathView.h"

namespace {

// The files added, by the Windows path they were added under and the Unix path that
// path named then (the file may have gone since).
std::mutex g_addedLock;
std::vector<std::pair<std::string, std::string>> g_added;

bool SameWindowsPath(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] == '/' ? '\\' : a[i], y = b[i] == '/' ? '\\' : b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

int AddFontResourceA(LPCSTR lpFileName) {
  if (lpFileName == nullptr || *lpFileName == '\0') return 0;
  const std::optional<std::string> unixPath = platform::ResolveWindowsPath(lpFileName);
  if (!unixPath) return 0;
  platform::gdi::FontEngine& engine = platform::gdi::FontEngine::Instance();
  // Fontconfig takes any readable file, a face in it or not: only a file with a face
  // counts as a font.
  const int faces = engine.CountFaces(*unixPath);
  if (faces <= 0 || !engine.AddFontFile(*unixPath)) return 0;
  std::lock_guard<std::mutex> lock(g_addedLock);
  g_added.emplace_back(lpFileName, *unixPath);
  return faces;
}

BOOL RemoveFontResourceA(LPCSTR lpFileName) {
  if (lpFileName == nullptr) return FALSE;
  std::string unixPath;
  {
    std::lock_guard<std::mutex> lock(g_addedLock);
    for (auto it = g_added.begin(); it != g_added.end(); ++it) {
      if (SameWindowsPath(it->first, lpFileName)) {
        unixPath = it->second;
        g_added.erase(it);
        break;
      }
    }
  }
  if (unixPath.empty()) return FALSE;
  return platform::gdi::FontEngine::Instance().RemoveFontFile(unixPath) ? TRUE : FALSE;
}
