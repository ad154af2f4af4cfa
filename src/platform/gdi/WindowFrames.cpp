#include "platform/gdi/WindowFrames.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/VirtualScreen.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowSystem.h"

namespace platform {

namespace {

struct FrameState {
  bool installed = false;
  std::map<HWND, std::shared_ptr<Surface>> frames;
  std::vector<std::pair<HWND, RECT>> drawn;
};

FrameState& State() {
  static FrameState state;
  return state;
}

void DropDeadFrames() {
  std::erase_if(State().frames, [](const auto& entry) { return !IsWindow(entry.first); });
}

void OffsetRectBy(RECT& r, LONG dx, LONG dy) {
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
}

// The child windows of a window in creation order (later ones lie over earlier ones).
std::vector<HWND> ChildrenOf(HWND hWnd) {
  std::vector<HWND> children;
  for (auto& w : WindowSystem::Instance().All()) {
    if (w->parent == hWnd && (w->style & WS_CHILD)) children.push_back(w->hwnd);
  }
  return children;
}

HWND TopLevelOf(HWND hWnd) {
  while (hWnd != nullptr && (GetWindowLongPtr(hWnd, GWL_STYLE) & WS_CHILD)) {
    HWND parent = GetParent(hWnd);
    if (parent == nullptr) break;
    hWnd = parent;
  }
  return hWnd;
}

// A rectangle of a window's client area in its top-level window's client coordinates.
RECT InTopLevel(HWND hWnd, RECT rect) {
  HWND top = TopLevelOf(hWnd);
  POINT child{0, 0};
  POINT origin{0, 0};
  ClientToScreen(hWnd, &child);
  ClientToScreen(top, &origin);
  OffsetRectBy(rect, child.x - origin.x, child.y - origin.y);
  return rect;
}

void NoteDrawn(HWND hWnd, const RECT& rect) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  State().drawn.emplace_back(TopLevelOf(hWnd), InTopLevel(hWnd, rect));
}

std::shared_ptr<Surface> FrameForDc(HWND hWnd) {
  auto frame = WindowFrames::Get(hWnd);
  if (frame) {
    RECT whole{0, 0, frame->Width(), frame->Height()};
    NoteDrawn(hWnd, whole);
  }
  return frame;
}

HDC AcquirePaintDc(HWND hWnd, const RECT& clip) {
  auto frame = WindowFrames::Get(hWnd);
  if (!frame) return nullptr;
  gdi::DeviceInfo device = gdi::ScreenDevice();
  device.kind = gdi::DeviceInfo::Kind::Window;
  HDC hdc = gdi::CreateDeviceDC(frame, device);
  if (hdc == nullptr) return nullptr;
  if (auto* dc = gdi::DcFromHandle(hdc)) dc->SetWindow(hWnd);
  HRGN region = CreateRectRgnIndirect(&clip);
  if (GetWindowLongPtr(hWnd, GWL_STYLE) & WS_CLIPCHILDREN) {
    POINT origin{0, 0};
    ClientToScreen(hWnd, &origin);
    WindowInfo info;
    for (HWND child : ChildrenOf(hWnd)) {
      if (!GetWindowInfo(child, &info) || !info.visible) continue;
      RECT r = info.windowRect;
      OffsetRectBy(r, -origin.x, -origin.y);
      HRGN cut = CreateRectRgnIndirect(&r);
      CombineRgn(region, region, cut, RGN_DIFF);
      DeleteObject(cut);
    }
  }
  SelectClipRgn(hdc, region);
  DeleteObject(region);
  return hdc;
}

void ReleasePaintDc(HWND hWnd, HDC hdc) {
  RECT box{};
  GetClipBox(hdc, &box);
  NoteDrawn(hWnd, box);
  ReleaseDC(hWnd, hdc);
}

void Blend(Surface& out, const Surface& in, int x, int y) {
  int left = std::max(0, x);
  int top = std::max(0, y);
  int right = std::min(out.Width(), x + in.Width());
  int bottom = std::min(out.Height(), y + in.Height());
  if (right <= left) return;
  for (int row = top; row < bottom; ++row) {
    std::memcpy(out.Row(row) + left, in.Row(row - y) + (left - x), static_cast<size_t>(right - left) * 4);
  }
}

void AddChildLayers(HWND hWnd, POINT topOrigin, std::vector<WindowFrames::Layer>& layers) {
  WindowInfo info;
  for (HWND child : ChildrenOf(hWnd)) {
    if (!GetWindowInfo(child, &info) || !info.visible) continue;
    if (auto frame = WindowFrames::Get(child))
      layers.push_back({frame, {info.clientRect.left - topOrigin.x, info.clientRect.top - topOrigin.y}});
    AddChildLayers(child, topOrigin, layers);
  }
}

}  // namespace

void WindowFrames::Install() {
  if (State().installed) return;
  State().installed = true;
  gdi::SetWindowSurfaceProvider(&FrameForDc);
  SetPaintContextProvider({&AcquirePaintDc, &ReleasePaintDc});
}

bool WindowFrames::IsInstalled() { return State().installed; }

std::shared_ptr<Surface> WindowFrames::Get(HWND hWnd) {
  RECT client;
  if (!GetClientRect(hWnd, &client)) return nullptr;
  DropDeadFrames();
  int width = std::max<int>(1, client.right);
  int height = std::max<int>(1, client.bottom);
  auto& slot = State().frames[hWnd];
  if (slot && slot->Width() == width && slot->Height() == height) return slot;
  auto frame = Surface::Create(width, height);
  if (!frame) return slot;
  if (slot) Blend(*frame, *slot, 0, 0);
  slot = frame;
  return slot;
}

std::vector<std::pair<HWND, RECT>> WindowFrames::TakeDrawn() {
  std::vector<std::pair<HWND, RECT>> drawn;
  drawn.swap(State().drawn);
  return drawn;
}

std::vector<WindowFrames::Layer> WindowFrames::Layers(HWND hTopLevel) {
  std::vector<Layer> layers;
  auto frame = Get(hTopLevel);
  if (!frame) return layers;
  layers.push_back({frame, {0, 0}});
  POINT origin{0, 0};
  ClientToScreen(hTopLevel, &origin);
  AddChildLayers(hTopLevel, origin, layers);
  return layers;
}

}  // namespace platform
