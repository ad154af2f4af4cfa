/*
 * Gives windows a surface to draw on and builds the picture of a top-level window from those
 * surfaces. After Install has registered the two hooks, a DC for a window draws on the surface
 * that Get returns, and the rectangles drawn collect in the shared FrameState until TakeDrawn
 * empties the list. Compose copies the top-level frame first and then descends through the
 * children, narrowing the visible region at each level. Positions are compared by way of screen
 * coordinates, so one origin serves the whole descent.
 */
#include "platform/gdi/WindowFrames.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/ScrollBarLook.h"
#include "platform/gdi/VirtualScreen.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowShape.h"
#include "platform/win32/WindowSystem.h"

namespace platform {

namespace {

struct FrameState {
  bool installed = false;
  // Entries are made and replaced in Get and removed by DropDeadFrames.
  std::map<HWND, std::shared_ptr<Surface>> frames;
  // Rectangles are kept as they come, overlaps and repeats included, in the client coordinates of
  // the window named first.
  std::vector<std::pair<HWND, RECT>> drawn;
};

FrameState& State() {
  static FrameState state;
  return state;
}

// Get runs this sweep, so a destroyed window's frame goes at the next request for a frame. A
// surface that someone else still shares lives on until they let go of it.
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

// The WS_CHILD test stops the climb at an owned popup, for which GetParent would name the owner. A
// child without a parent counts as its own top level.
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
  // With the child's client origin at (130, 90) on the screen and the top level's at (100, 50),
  // the rectangle moves by (30, 40).
  OffsetRectBy(rect, child.x - origin.x, child.y - origin.y);
  return rect;
}

void NoteDrawn(HWND hWnd, const RECT& rect) {
  // An empty rectangle, such as the clip box of a window wholly covered by its children, is not
  // reported and so asks for no redraw.
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  State().drawn.emplace_back(TopLevelOf(hWnd), InTopLevel(hWnd, rect));
}

std::shared_ptr<Surface> FrameForDc(HWND hWnd) {
  auto frame = WindowFrames::Get(hWnd);
  if (frame) {
    // What a GetDC caller will draw is not known yet, so the whole frame counts as drawn when the
    // DC is handed out. A paint DC is noted on release instead, with its clip box.
    RECT whole{0, 0, frame->Width(), frame->Height()};
    NoteDrawn(hWnd, whole);
  }
  return frame;
}

// The part of its parent that a visible child covers: its window rectangle within its
// region, with `origin` (a point on the screen) at 0, 0. Empty for a hidden window.
gdi::Region32 ShapeOf(HWND hWnd, POINT origin) {
  WindowInfo info;
  if (!GetWindowInfo(hWnd, &info) || !info.visible) return {};
  RECT r = info.windowRect;
  OffsetRectBy(r, -origin.x, -origin.y);
  gdi::Region32 shape(r);
  std::vector<RECT> rects;
  if (GetWindowShapeRects(hWnd, &rects)) {
    gdi::Region32 region;
    for (const RECT& part : rects) region.Union(gdi::Region32(part));
    // The shape's rectangles count from the window's own corner, so they move to where that corner
    // lies. If GetWindowShapeRects returns false, the full window rectangle stands.
    region.Translate(r.left, r.top);
    shape.Intersect(region);
  }
  return shape;
}

HDC AcquirePaintDc(HWND hWnd, const RECT& clip) {
  auto frame = WindowFrames::Get(hWnd);
  if (!frame) return nullptr;
  gdi::DeviceInfo device = gdi::ScreenDevice();
  device.kind = gdi::DeviceInfo::Kind::Window;
  HDC hdc = gdi::CreateDeviceDC(frame, device);
  if (hdc == nullptr) return nullptr;
  auto* dc = gdi::DcFromHandle(hdc);
  if (dc == nullptr) return hdc;
  dc->SetWindow(hWnd);
  gdi::Region32 region(clip);
  if (GetWindowLongPtr(hWnd, GWL_STYLE) & WS_CLIPCHILDREN) {
    // The client origin serves as zero point, which puts the children's shapes in the same
    // coordinates as `clip`. A hidden child has an empty shape and takes nothing away.
    POINT origin{0, 0};
    ClientToScreen(hWnd, &origin);
    for (HWND child : ChildrenOf(hWnd)) region.Subtract(ShapeOf(child, origin));
  }
  dc->SetClipRegion(&region);
  return hdc;
}

void ReleasePaintDc(HWND hWnd, HDC hdc) {
  RECT box{};
  // The box must be read before ReleaseDC, while the handle is still valid. It is a bounding box,
  // so it can include children that were cut out of the clip.
  GetClipBox(hdc, &box);
  NoteDrawn(hWnd, box);
  ReleaseDC(hWnd, hdc);
}

// A plain row copy without alpha mixing. With x = -20, a source 100 wide and a target 50 wide,
// columns 0 to 50 are filled from source column 20 on.
void Blend(Surface& out, const Surface& in, int x, int y) {
  int left = std::max(0, x);
  int top = std::max(0, y);
  int right = std::min(out.Width(), x + in.Width());
  int bottom = std::min(out.Height(), y + in.Height());
  // A negative width would turn into a huge size_t in memcpy. An empty height needs no such test,
  // since the loop then does not run.
  if (right <= left) return;
  for (int row = top; row < bottom; ++row) {
    std::memcpy(out.Row(row) + left, in.Row(row - y) + (left - x), static_cast<size_t>(right - left) * 4);
  }
}

// Copies the pixels of `in`, placed with its top-left corner at (x, y) of `out`, that
// lie in `where` (in `out`'s coordinates).
void CopyWithin(Surface& out, const Surface& in, int x, int y, const gdi::Region32& where) {
  gdi::Region32 area = where;
  // Cutting the region to both surfaces keeps the row copies below in bounds, whatever `where`
  // holds.
  area.IntersectRect(std::max(0, x), std::max(0, y), std::min(out.Width(), x + in.Width()),
                     std::min(out.Height(), y + in.Height()));
  int count = 0;
  const pixman_box32_t* boxes = area.Rects(&count);
  for (int i = 0; i < count; ++i) {
    const size_t bytes = static_cast<size_t>(boxes[i].x2 - boxes[i].x1) * 4;
    for (int row = boxes[i].y1; row < boxes[i].y2; ++row)
      std::memcpy(out.Row(row) + boxes[i].x1, in.Row(row - y) + (boxes[i].x1 - x), bytes);
  }
}

// Puts the visible children of a window over `out`, whose (0, 0) lies at `origin` on
// the screen, each within `within` (the parent's visible client area there).
void ComposeChildren(HWND hWnd, const std::shared_ptr<Surface>& out, POINT origin, const gdi::Region32& within) {
  WindowInfo info;
  for (HWND child : ChildrenOf(hWnd)) {
    gdi::Region32 shape = ShapeOf(child, origin);
    shape.Intersect(within);
    if (shape.IsEmpty() || !GetWindowInfo(child, &info)) continue;
    const POINT corner{info.windowRect.left - origin.x, info.windowRect.top - origin.y};
    if (info.style & (WS_HSCROLL | WS_VSCROLL)) {
      HDC hdc = gdi::CreateDeviceDC(out, gdi::ScreenDevice());
      if (auto* dc = gdi::DcFromHandle(hdc)) {
        // The clip keeps the strips within the visible part of the child, and the viewport origin
        // puts (0, 0) at the corner of its window rectangle, not of its client area.
        dc->SetClipRegion(&shape);
        SetViewportOrgEx(hdc, corner.x, corner.y, nullptr);
        gdi::DrawWindowScrollBars(hdc, child);
      }
      DeleteDC(hdc);
    }
    RECT client = info.clientRect;
    OffsetRectBy(client, -origin.x, -origin.y);
    gdi::Region32 inside = shape;
    inside.IntersectRect(client.left, client.top, client.right, client.bottom);
    // Deeper children are confined to this client area, so with none of it visible the whole
    // branch can be skipped.
    if (inside.IsEmpty()) continue;
    if (auto frame = WindowFrames::Get(child)) CopyWithin(*out, *frame, client.left, client.top, inside);
    ComposeChildren(child, out, origin, inside);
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
  // A window with an empty client area still gets a surface of one pixel, so drawing has a target.
  int width = std::max<int>(1, client.right);
  int height = std::max<int>(1, client.bottom);
  auto& slot = State().frames[hWnd];
  if (slot && slot->Width() == width && slot->Height() == height) return slot;
  auto frame = Surface::Create(width, height);
  // If no new surface can be made, the old one stays in use at its old size; for a first request
  // that is null.
  if (!frame) return slot;
  if (slot) Blend(*frame, *slot, 0, 0);
  // Whoever kept the old pointer now holds a surface that Compose no longer reads.
  slot = frame;
  return slot;
}

std::vector<std::pair<HWND, RECT>> WindowFrames::TakeDrawn() {
  std::vector<std::pair<HWND, RECT>> drawn;
  // The swap leaves the shared list empty, so drawing noted while the caller walks the result goes
  // into the next batch.
  drawn.swap(State().drawn);
  return drawn;
}

std::shared_ptr<Surface> WindowFrames::Compose(HWND hTopLevel, const RECT& area) {
  auto frame = Get(hTopLevel);
  if (!frame) return nullptr;
  // For a 200 by 100 client area, a request of (150, -10, 260, 40) shrinks to (150, 0, 200, 40),
  // and the result is 50 by 40.
  const RECT a{std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0), std::min<LONG>(area.right, frame->Width()),
               std::min<LONG>(area.bottom, frame->Height())};
  if (a.right <= a.left || a.bottom <= a.top) return nullptr;
  auto out = Surface::Create(a.right - a.left, a.bottom - a.top);
  if (!out) return nullptr;
  Blend(*out, *frame, -a.left, -a.top);
  // From here on `origin` is the screen position of the result's first pixel, which
  // ComposeChildren subtracts from window rectangles.
  POINT origin{a.left, a.top};
  ClientToScreen(hTopLevel, &origin);
  ComposeChildren(hTopLevel, out, origin, gdi::Region32(0, 0, out->Width(), out->Height()));
  return out;
}

}  // namespace platform
