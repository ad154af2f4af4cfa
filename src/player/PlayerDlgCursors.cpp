// The presentation's own cursors: the files CURSOR_1.CUR to CURSOR_5.CUR that the
// document carries (extracted into "<Embedded>" when it was read) become the cursors
// 12 to 16. A file may hold a still or an animated cursor, whatever its name says.
#include <cstdio>
#include <string>
#include <vector>

#include "imaging/CursorFile.h"
#include "platform/framework/Archive.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/PathView.h"
#include "player/PlayerDlg.h"

namespace {

// Larger files are no cursors of ours (256 x 256 x 32 bits a frame, 1,024 frames at most,
// stay well below).
constexpr uint64_t kMaxCursorFileBytes = uint64_t{64} << 20;

// A path over this many characters counts as missing.
constexpr size_t kMaxExistingPath = 250;

platform::CursorImage ToImage(const CursorPicture& picture) {
  platform::CursorImage image;
  image.width = picture.width;
  image.height = picture.height;
  image.xHotSpot = picture.xHotSpot;
  image.yHotSpot = picture.yHotSpot;
  image.argb = picture.argb;
  return image;
}

}  // namespace

HCURSOR LoadCursorFile(const std::string& winPath) {
  const std::optional<std::string> unixPath = platform::ResolveWindowsPath(winPath);
  if (!unixPath) return nullptr;
  CDiskFile file;
  if (!file.Open(*unixPath) || file.GetLength() > kMaxCursorFileBytes) return nullptr;
  std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
  if (!bytes.empty() && file.Read(bytes.data(), static_cast<UINT>(bytes.size())) != bytes.size()) return nullptr;
  const std::optional<CursorFileImage> cursor = ReadCursorFile(bytes.data(), bytes.size());
  if (!cursor || cursor->frames.empty()) return nullptr;
  if (cursor->steps.empty()) return platform::CreateCursorFromImage(ToImage(cursor->frames[0]));
  platform::CursorImage image = ToImage(cursor->frames[cursor->steps[0].frame]);
  for (const CursorPicture& frame : cursor->frames) image.frames.push_back(ToImage(frame));
  for (const CursorAnimationStep& step : cursor->steps) image.steps.push_back({step.frame, step.ms});
  return platform::CreateCursorFromImage(std::move(image));
}

void CPlayerDlg::LoadCustomCursors() {
  for (int n = 1; n <= 5; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "CURSOR_%1d.CUR", n);
    if (m_pageManager.m_embeddedFiles.FindByName(name) == nullptr) continue;
    const std::string path = ExpandPathMacros(std::string("<Embedded>\\") + name);
    if (path.size() > kMaxExistingPath || !platform::WindowsPathExists(path)) continue;
    HCURSOR& slot = g_hCursorTable[11 + n];
    if (slot != nullptr) DestroyCursor(slot);
    slot = LoadCursorFile(path);
  }
}
