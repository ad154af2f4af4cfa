/*
 * Keeps cursor and icon images in one locked table and hands out numbers, not pointers, as their
 * handles. The functions that make cursors and icons each build a complete image and pass it to
 * Add, after which it is not changed. FindCursorImage can therefore return a plain pointer that is
 * read without the lock until the handle is destroyed. The icons set for windows live in a
 * separate map, which stores handles only.
 */
#include "platform/win32/Cursor.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/win32/Backend.h"
#include "platform/win32/Gdi.h"

using platform::CursorImage;

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

// Cursors and icons can be made and looked up from any thread.
struct CursorTable {
  std::mutex lock;
  std::map<uintptr_t, std::unique_ptr<CursorImage>> images;
  // The handles of the standard cursors made so far, by id. Their images are in the map above like
  // the others.
  std::map<int, HCURSOR> standard;
  uintptr_t next = 1;
};

CursorTable& Table() {
  static CursorTable table;
  return table;
}

// Handles are spaced and start high, apart from small values and other handle kinds.
constexpr uintptr_t kHandleBase = 0x7C000000;
constexpr uintptr_t kHandleStep = 0x10;

// Takes ownership of the image. It locks the table itself, so a caller that already holds the lock
// would deadlock.
HCURSOR Add(std::unique_ptr<CursorImage> image) {
  auto& t = Table();
  std::lock_guard lock(t.lock);
  // The counter starts at 1 and only rises, so the first handle is 0x7C000010 and destroying an
  // image does not free its number for the next one.
  uintptr_t key = kHandleBase + kHandleStep * t.next++;
  t.images.emplace(key, std::move(image));
  return reinterpret_cast<HCURSOR>(key);
}

// Serves cursors and icons alike. A standard cursor reports success but is kept, because
// LoadCursor goes on handing out the same handle; an unknown handle gives FALSE.
BOOL Remove(HCURSOR hCursor) {
  auto& t = Table();
  std::lock_guard lock(t.lock);
  for (const auto& [id, handle] : t.standard) {
    // The standard cursors belong to the system and stay.
    if (handle == hCursor) return TRUE;
  }
  return t.images.erase(reinterpret_cast<uintptr_t>(hCursor)) ? TRUE : FALSE;
}

// The highest bit of a byte is its leftmost pixel: x = 10 reads byte 1 with the mask 0x20.
bool Bit(const BYTE* plane, int rowBytes, int x, int y) {
  return (plane[static_cast<size_t>(y) * rowBytes + x / 8] & (0x80 >> (x % 8))) != 0;
}

// The standard cursors, drawn once at 32 x 32 so that a backend without named cursors
// can still show them: an arrow for every one (a backend maps standardId to its own
// cursor of that meaning).
std::unique_ptr<CursorImage> StandardImage(int id) {
  auto image = std::make_unique<CursorImage>();
  image->width = image->height = 32;
  image->argb.assign(32 * 32, 0);
  image->invert.assign(32 * 32, false);
  image->standardId = id;
  // An arrow: a right triangle of height 16 with a one-pixel black outline.
  for (int y = 0; y < 17; ++y) {
    for (int x = 0; x <= y && x < 12; ++x) {
      // Black goes on the left side, the diagonal, the bottom row and column 11, where the
      // triangle is cut off.
      bool edge = x == 0 || x == y || y == 16 || x == 11;
      image->argb[static_cast<size_t>(y) * 32 + x] = edge ? kOpaqueBlack : kOpaqueWhite;
    }
  }
  return image;
}

}  // namespace

HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName) {
  // Only the system's cursors are known here, so a module handle or a name given as text finds
  // nothing.
  if (hInstance != nullptr || lpCursorName == nullptr || !IS_INTRESOURCE(lpCursorName)) return nullptr;
  // The id is the pointer's value itself; it must not be read as a string.
  int id = static_cast<int>(reinterpret_cast<uintptr_t>(lpCursorName));
  static const int kKnown[] = {32512, 32513, 32514, 32515, 32516, 32642, 32643,
                               32644, 32645, 32646, 32648, 32649, 32650, 32651};
  if (std::find(std::begin(kKnown), std::end(kKnown), id) == std::end(kKnown)) return nullptr;
  {
    auto& t = Table();
    // Held only for the lookup and released before Add, which takes the same lock.
    std::lock_guard lock(t.lock);
    auto it = t.standard.find(id);
    if (it != t.standard.end()) return it->second;
  }
  HCURSOR h = Add(StandardImage(id));
  auto& t = Table();
  std::lock_guard lock(t.lock);
  // Two threads may both have drawn the image by now. emplace keeps the entry that is there, so
  // both return the same handle and the later image is dropped.
  auto [it, inserted] = t.standard.emplace(id, h);
  if (!inserted) t.images.erase(reinterpret_cast<uintptr_t>(h));  // another thread was first
  return it->second;
}

HCURSOR CreateCursor(HINSTANCE, int xHotSpot, int yHotSpot, int nWidth, int nHeight, const void* pvANDPlane,
                     const void* pvXORPlane) {
  if (nWidth < 1 || nHeight < 1 || nWidth > 256 || nHeight > 256 || pvANDPlane == nullptr || pvXORPlane == nullptr)
    return nullptr;
  // Rows of both planes are padded to 16 bits: a width of 16 takes 2 bytes, a width of 17 takes 4.
  const int rowBytes = (nWidth + 15) / 16 * 2;
  auto image = std::make_unique<CursorImage>();
  image->width = nWidth;
  image->height = nHeight;
  image->xHotSpot = std::clamp(xHotSpot, 0, nWidth - 1);
  image->yHotSpot = std::clamp(yHotSpot, 0, nHeight - 1);
  // Zero is fully transparent, and stays so for pixels whose AND bit is set and XOR bit is clear.
  image->argb.assign(static_cast<size_t>(nWidth) * nHeight, 0);
  image->invert.assign(static_cast<size_t>(nWidth) * nHeight, false);
  const auto* andPlane = static_cast<const BYTE*>(pvANDPlane);
  const auto* xorPlane = static_cast<const BYTE*>(pvXORPlane);
  for (int y = 0; y < nHeight; ++y) {
    for (int x = 0; x < nWidth; ++x) {
      bool a = Bit(andPlane, rowBytes, x, y);
      bool o = Bit(xorPlane, rowBytes, x, y);
      size_t i = static_cast<size_t>(y) * nWidth + x;
      // A clear AND bit makes the pixel opaque, and the XOR bit then chooses white or black. With
      // both bits set, the pixel inverts what is under it.
      if (!a) {
        image->argb[i] = o ? kOpaqueWhite : kOpaqueBlack;
      } else if (o) {
        // Inverting pixels: shown black where a backend cannot invert.
        image->argb[i] = kOpaqueBlack;
        image->invert[i] = true;
      }
    }
  }
  return Add(std::move(image));
}

BOOL DestroyCursor(HCURSOR hCursor) { return Remove(hCursor); }

HICON CreateIconIndirect(const ICONINFO* piconinfo) {
  using platform::gdi::Bitmap;
  if (piconinfo == nullptr) return nullptr;
  Bitmap* mask = platform::gdi::Find<Bitmap>(ToGdiObj(piconinfo->hbmMask));
  Bitmap* color = platform::gdi::Find<Bitmap>(ToGdiObj(piconinfo->hbmColor));
  if (mask == nullptr || color == nullptr) return nullptr;
  int w = color->Width();
  int h = color->Height();
  // The mask is read at the same coordinates as the colours, so both bitmaps must have the same
  // size.
  if (mask->Width() != w || mask->Height() != h || w < 1 || h < 1 || w > 256 || h > 256) return nullptr;
  auto image = std::make_unique<CursorImage>();
  image->width = w;
  image->height = h;
  // An icon ignores the hot spot it is given and uses its centre; only a cursor keeps its own.
  if (piconinfo->fIcon) {
    image->xHotSpot = w / 2;
    image->yHotSpot = h / 2;
  } else {
    image->xHotSpot = std::min<int>(static_cast<int>(piconinfo->xHotspot), w - 1);
    image->yHotSpot = std::min<int>(static_cast<int>(piconinfo->yHotspot), h - 1);
  }
  image->argb.assign(static_cast<size_t>(w) * h, 0);
  image->invert.assign(static_cast<size_t>(w) * h, false);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Any mask colour other than black makes the pixel transparent. The top byte is left out of
      // the test, as it is no part of the colour.
      bool transparent = (mask->GetSurface().Pixel(x, y) & 0xFFFFFFu) != 0;
      if (!transparent) image->argb[static_cast<size_t>(y) * w + x] = 0xFF000000u | color->GetSurface().Pixel(x, y);
    }
  }
  // Icons share the table and the numbering with cursors, which is why either kind of handle can
  // be looked up or removed in the same way.
  return reinterpret_cast<HICON>(Add(std::move(image)));
}

BOOL DestroyIcon(HICON hIcon) { return Remove(reinterpret_cast<HCURSOR>(hIcon)); }

BOOL DrawIcon(HDC hDC, int x, int y, HICON hIcon) {
  // The pointer is used after the table's lock is released, so the icon must not be destroyed
  // while it is being drawn.
  const CursorImage* image = platform::FindCursorImage(hIcon);
  if (image == nullptr || platform::gdi::DcFromHandle(hDC) == nullptr) return FALSE;
  for (int row = 0; row < image->height; ++row) {
    for (int col = 0; col < image->width; ++col) {
      uint32_t p = image->argb[static_cast<size_t>(row) * image->width + col];
      // Alpha only decides whether a pixel is drawn; there is no blending. The invert flags are
      // not looked at, so inverting pixels come out black.
      if ((p >> 24) == 0) continue;
      SetPixel(hDC, x + col, y + row, RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    }
  }
  return TRUE;
}

namespace platform {

namespace {

// Pixels are found by row * width + column, so the pixel count has to match the size exactly.
bool IsWhole(const CursorImage& image) {
  return image.width >= 1 && image.height >= 1 && image.width <= 256 && image.height <= 256 &&
         image.argb.size() == static_cast<size_t>(image.width) * image.height;
}

}  // namespace

HCURSOR CreateCursorFromImage(CursorImage image) {
  if (!IsWhole(image)) return nullptr;
  // Frames go one level deep: a frame must be a whole image and may not have frames or steps of
  // its own.
  for (const CursorImage& frame : image.frames) {
    if (!IsWhole(frame) || !frame.frames.empty() || !frame.steps.empty()) return nullptr;
  }
  for (const CursorImage::Step& step : image.steps) {
    // Steps refer to frames by index, so an image without frames cannot have steps either.
    if (step.frame >= image.frames.size()) return nullptr;
  }
  // clamp needs an upper limit that is not below the lower one; the size check above ensures it
  // with a width and height of at least 1.
  image.xHotSpot = std::clamp(image.xHotSpot, 0, image.width - 1);
  image.yHotSpot = std::clamp(image.yHotSpot, 0, image.height - 1);
  // Inverting is not offered for these images: flags set by the caller are replaced, one for each
  // pixel.
  image.invert.assign(image.argb.size(), false);
  return Add(std::make_unique<CursorImage>(std::move(image)));
}

const CursorImage* FindCursorImage(HCURSOR hCursor) {
  auto& t = Table();
  std::lock_guard lock(t.lock);
  auto it = t.images.find(reinterpret_cast<uintptr_t>(hCursor));
  // Images are never changed once made, so the pointer stays good until destroyed.
  return it == t.images.end() ? nullptr : it->second.get();
}

namespace {

// The two icons of a window. The handles are not owned: dropping an entry destroys no icon.
struct WindowIcons {
  HICON big = nullptr;
  HICON small = nullptr;
};

// Unlike the cursor table, this map has no lock, so the functions that use it must not run at the
// same time on different threads.
std::map<HWND, WindowIcons>& Icons() {
  static std::map<HWND, WindowIcons> icons;
  return icons;
}

}  // namespace

HICON SetWindowIcon(HWND hWnd, bool big, HICON hIcon) {
  if (hWnd == nullptr) return nullptr;
  // The first call for a window makes its entry, which stays until ReleaseWindowIcons, even when
  // both icons are set back to null.
  WindowIcons& icons = Icons()[hWnd];
  HICON& slot = big ? icons.big : icons.small;
  HICON old = slot;
  slot = hIcon;
  // Comes after the new handle is stored, so that a backend asking GetWindowIcon from within the
  // call gets the new icon. Setting the same icon again is not reported.
  if (old != hIcon) CurrentBackend().WindowIconChanged(hWnd);
  return old;
}

HICON GetWindowIcon(HWND hWnd, bool big) {
  // Uses find rather than the index operator, so that asking about a window does not add an entry
  // for it.
  auto it = Icons().find(hWnd);
  if (it == Icons().end()) return nullptr;
  return big ? it->second.big : it->second.small;
}

void ReleaseWindowIcons(HWND hWnd) { Icons().erase(hWnd); }

}  // namespace platform
