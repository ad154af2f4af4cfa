/*
 * Keeps a region for each shaped window in one map keyed by handle; a window without an entry
 * counts as a plain rectangle. SetWindowRgn stores and owns the regions, the queries read them,
 * and ReleaseWindowShape frees what a destroyed window leaves behind.
 */
#include "platform/win32/WindowShape.h"

#include <map>

#include "platform/win32/Backend.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Window.h"

namespace {

std::map<HWND, HRGN>& Shapes() {
  static std::map<HWND, HRGN> shapes;
  return shapes;
}

}  // namespace

int SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw) {
  if (!IsWindow(hWnd)) return 0;
  // Rejected before the map changes, so a failed call keeps the old shape.
  if (hRgn != nullptr && GetObjectType(hRgn) != OBJ_REGION) return 0;
  auto& shapes = Shapes();
  auto it = shapes.find(hWnd);
  if (it != shapes.end()) {
    // Without this return, the region would be deleted and then stored again as a dead handle.
    if (it->second == hRgn) return 1;
    DeleteObject(it->second);
    shapes.erase(it);
  }
  if (hRgn != nullptr) shapes.emplace(hWnd, hRgn);
  // The parent repaints whatever bRedraw says; that flag covers only the window itself.
  platform::InvalidateUnderChild(hWnd);
  platform::CurrentBackend().WindowShapeChanged(hWnd);
  if (bRedraw) InvalidateRect(hWnd, nullptr, TRUE);
  return 1;
}

int GetWindowRgn(HWND hWnd, HRGN hRgn) {
  auto it = Shapes().find(hWnd);
  if (it == Shapes().end()) return ERROR;
  return CombineRgn(hRgn, it->second, nullptr, RGN_COPY);
}

namespace platform {

bool GetWindowShapeRects(HWND hWnd, std::vector<RECT>* rects) {
  auto it = Shapes().find(hWnd);
  if (it == Shapes().end()) return false;
  if (rects != nullptr) {
    rects->clear();
    // The first call only asks for the byte count; if either fails, the list stays empty but the
    // result is still true.
    DWORD size = GetRegionData(it->second, 0, nullptr);
    std::vector<char> buffer(size);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    if (size != 0 && GetRegionData(it->second, size, data) != 0) {
      const auto* r = reinterpret_cast<const RECT*>(data->Buffer);
      rects->assign(r, r + data->rdh.nCount);
    }
  }
  return true;
}

bool WindowShapeHolds(HWND hWnd, POINT windowPoint) {
  auto it = Shapes().find(hWnd);
  return it == Shapes().end() || PtInRegion(it->second, windowPoint.x, windowPoint.y);
}

void ReleaseWindowShape(HWND hWnd) {
  auto it = Shapes().find(hWnd);
  if (it == Shapes().end()) return;
  DeleteObject(it->second);
  Shapes().erase(it);
}

}  // namespace platform
