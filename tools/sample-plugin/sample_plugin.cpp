// The sample object plug-in. It fills its rectangle in its data colour, writes its
// string, draws its first picture, frames the rectangle of the page object it names,
// and turns to the inverse colour on a press, asking its parent window to repaint.
// Every call the player makes is written to a log that the export "SampleLog" returns.
//
// One source, three builds (SAMPLE_KIND): 0 makes an object, 1 works through its exports
// and asks for the mouse by "CaptureMouse", 2 has a "CreateObject" that makes none.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "media/PluginApi.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Window.h"

#ifndef SAMPLE_KIND
// A build that defines SAMPLE_KIND itself keeps its value; otherwise the object build is made.
#define SAMPLE_KIND 0
#endif

// C linkage keeps the names unmangled, so they can be looked up as written, and default visibility
// exports them even when the library is built with hidden symbols.
#define SAMPLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Grows by one entry per Log call until SampleReset clears it.
std::string g_log;
int g_nCapture = 1;  // presses and releases, unless a test asks for another interest

struct SampleState {
  int color = 0x00C08040;
  std::string text;
  std::string intText;
  std::string file;
  std::string path;
  // Null until SetParentWindow is called; Press then changes the colour without asking for a
  // repaint.
  HWND parent = nullptr;
  std::vector<unsigned char> picture;
  int pictureWidth = 0, pictureHeight = 0;
  // Borrowed from the caller, not copied: DrawState and the Delete operation read through it, so
  // the rectangle must outlive both. Only the object's operations set it, so it stays null in
  // g_exportState.
  const ZvrPluginRect* target = nullptr;
};

SampleState g_exportState;  // the state of the builds without an object

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// An entry is cut at 511 characters by the buffer, but the semicolon is appended afterwards, so
// even a cut entry stays separated from the next, as in "GetData;Draw(0,0,10,20);".
void Log(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  g_log += buffer;
  g_log += ';';
}

// Turns null into an empty string, since neither std::string nor %s may be given a null pointer.
const char* Safe(const char* text) { return text ? text : ""; }

// Paints in layers, so the order matters: the fill would cover anything drawn before it. Both
// brushes are made anew on each call and must be deleted after use, or every repaint would leak
// them.
void DrawState(SampleState& s, HDC hdc, int left, int top, int width, int height) {
  const RECT r{left, top, left + width, top + height};
  HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(s.color));
  FillRect(hdc, &r, brush);
  DeleteObject(ToGdiObj(brush));
  // The picture is not scaled: it is cropped to the smaller of its own size and the rectangle.
  // Rows are packed without padding at 3 bytes a pixel, so in a picture 4 wide the pixel x=2, y=1
  // starts at byte (1*4+2)*3 = 18.
  for (int y = 0; y < s.pictureHeight && y < height; ++y) {
    for (int x = 0; x < s.pictureWidth && x < width; ++x) {
      const unsigned char* p = &s.picture[(static_cast<size_t>(y) * s.pictureWidth + x) * 3];
      SetPixel(hdc, left + x, top + y, RGB(p[0], p[1], p[2]));
    }
  }
  if (!s.text.empty()) {
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, RGB(0, 0, 0));
    TextOut(hdc, left + 2, top + 2, s.text.c_str(), static_cast<int>(s.text.size()));
  }
  if (s.target) {
    // The target's edges are used as they are, not shifted by left and top, so they must be in the
    // coordinates of the same device context.
    const RECT t{s.target->left, s.target->top, s.target->right, s.target->bottom};
    HBRUSH frame = CreateSolidBrush(RGB(255, 0, 0));
    FrameRect(hdc, &t, frame);
    DeleteObject(ToGdiObj(frame));
  }
}

void Press(SampleState& s) {
  // The mask keeps the result to the three colour bytes: 0x00C08040 becomes 0x003F7FBF, and a
  // second press brings it back.
  s.color = ~s.color & 0x00FFFFFF;
  if (s.parent) InvalidateRect(s.parent, nullptr, FALSE);
}

// Copies the pixels, so the caller's buffer is not needed afterwards. The old picture is dropped
// first: null bits or a size of zero or less leave no picture, and the loops in DrawState then do
// nothing.
void SetPicture(SampleState& s, const unsigned char* bits, int width, int height) {
  s.picture.clear();
  s.pictureWidth = s.pictureHeight = 0;
  if (bits == nullptr || width <= 0 || height <= 0) return;
  s.picture.assign(bits, bits + static_cast<size_t>(width) * height * 3);
  s.pictureWidth = width;
  s.pictureHeight = height;
}

// ---- the object

struct SampleObject {
  // Must stay the first member: State and the Delete operation cast a pointer to it straight back
  // to SampleObject.
  ZvrPluginObject base;
  SampleState state;
};

SampleState& State(ZvrPluginObject* o) { return reinterpret_cast<SampleObject*>(o)->state; }

// The entries are matched by position alone, so the nulls hold places and must not be removed. The
// lambdas capture nothing, which lets them become plain function pointers; they reach their data
// through State.
const ZvrPluginOps kOps = {
    nullptr,
    [](ZvrPluginObject* o, const char* t) { Log("SetString(%s)", Safe(t)), State(o).text = Safe(t); },
    nullptr,
    [](ZvrPluginObject* o, const char* t) { Log("SetIntString(%s)", Safe(t)), State(o).intText = Safe(t); },
    [](ZvrPluginObject* o, int v) { Log("SetData(%d)", v), State(o).color = v; },
    [](ZvrPluginObject* o) { return Log("GetData"), State(o).color; },
    [](ZvrPluginObject* o, ZvrPluginWindow w) {
      Log("SetParentWindow(%s)", w ? "window" : "none");
      State(o).parent = reinterpret_cast<HWND>(w);
    },
    [](ZvrPluginObject* o, ZvrPluginDC dc, int l, int t, int w, int h) {
      Log("Draw(%d,%d,%d,%d)", l, t, w, h);
      DrawState(State(o), reinterpret_cast<HDC>(dc), l, t, w, h);
    },
    [](ZvrPluginObject*, int v) { Log("FinishSetup(%d)", v); },
    [](ZvrPluginObject*, int w, int h, int l, int t, int a, int b) {
      Log("SetPlacement(%d,%d,%d,%d,%d,%d)", w, h, l, t, a, b);
    },
    [](ZvrPluginObject*, const unsigned char* bits, int w, int h) {
      Log("SetImage3(%s,%d,%d)", bits ? "data" : "null", w, h);
    },
    [](ZvrPluginObject*, const unsigned char* bits, int w, int h) {
      Log("SetImage2(%s,%d,%d)", bits ? "data" : "null", w, h);
    },
    [](ZvrPluginObject* o, const unsigned char* bits, int w, int h) {
      Log("SetImage1(%s,%d,%d)", bits ? "data" : "null", w, h);
      SetPicture(State(o), bits, w, h);
    },
    nullptr,
    [](ZvrPluginObject*, int x, int y) { Log("MouseMove(%d,%d)", x, y); },
    [](ZvrPluginObject*, int x, int y) { Log("MouseUp(%d,%d)", x, y); },
    [](ZvrPluginObject* o, int x, int y) { Log("MouseDown(%d,%d)", x, y), Press(State(o)); },
    nullptr,
    nullptr,
    [](ZvrPluginObject*) { return Log("CaptureMouse"), g_nCapture; },
    nullptr,
    [](ZvrPluginObject* o, int free) {
      // Reads its target as it goes: the rectangle must still be there.
      const ZvrPluginRect* t = State(o).target;
      // Logs the target's width, or -1 without a target: edges 10 and 60 give 50. This has to come
      // before the delete, which destroys the state.
      Log("Delete(%d,%d)", free, t ? t->right - t->left : -1);
      // Deleted as the SampleObject that CreateObject allocated, so that its strings and picture
      // are released too. With free at 0 the object lives on.
      if (free) delete reinterpret_cast<SampleObject*>(o);
    },
    [](ZvrPluginObject* o) { return Log("GetFile"), State(o).file.c_str(); },
    [](ZvrPluginObject* o, const char* t) { Log("SetFile(%s)", Safe(t)), State(o).file = Safe(t); },
    [](ZvrPluginObject*, int x, int y) { Log("RMouseUp(%d,%d)", x, y); },
    [](ZvrPluginObject*, int x, int y) { Log("RMouseDown(%d,%d)", x, y); },
    // The object named "PluginTarget", when the page has one, is framed.
    [](ZvrPluginObject*) { return Log("GetName"), "PluginTarget"; },
    [](ZvrPluginObject* o, const ZvrPluginRect* r) { Log("SetTargetRect"), State(o).target = r; },
};

}  // namespace

// ---- the exports of every build

SAMPLE_EXPORT int GetType() { return 7; }
SAMPLE_EXPORT const char* GetInfo() { return "Sample plug-in"; }
SAMPLE_EXPORT const char* Copyright() { return nullptr; }
SAMPLE_EXPORT const char* GetShortInfo() { return "Sample"; }
// Shared by all builds, so the folder goes to g_exportState even where objects hold their own
// state.
SAMPLE_EXPORT void SetPath(const char* folder) {
  Log("SetPath(%s)", Safe(folder));
  g_exportState.path = Safe(folder);
}
// The pointer is good only until the next Log call or SampleReset changes the string, so a caller
// that keeps the text must copy it.
SAMPLE_EXPORT const char* SampleLog() { return g_log.c_str(); }
// Gives later CaptureMouse calls their answer and puts g_exportState back to its defaults,
// dropping its window. Objects already made by CreateObject keep their state.
SAMPLE_EXPORT void SampleReset(int capture) {
  g_log.clear();
  g_nCapture = capture;
  g_exportState = SampleState();
}
SAMPLE_EXPORT void x() { Log("x"); }
SAMPLE_EXPORT void Ping() { Log("Ping"); }

#if SAMPLE_KIND == 0
// The caller receives the address of the base member and ends the object through the Delete
// operation with a nonzero argument.
SAMPLE_EXPORT ZvrPluginObject* CreateObject() {
  Log("CreateObject");
  auto* o = new SampleObject;
  o->base.ops = &kOps;
  return &o->base;
}
#else
#if SAMPLE_KIND == 2
SAMPLE_EXPORT ZvrPluginObject* CreateObject() { return Log("CreateObject"), nullptr; }
#endif
// From here on the exports do the work of the operations table, on the single g_exportState, so
// all users of the loaded library share one colour, text and window.
SAMPLE_EXPORT int CaptureMouse() { return Log("CaptureMouse"), g_nCapture; }
SAMPLE_EXPORT void MouseDown(int x, int y) { Log("MouseDown(%d,%d)", x, y), Press(g_exportState); }
SAMPLE_EXPORT void MouseUp(int x, int y) { Log("MouseUp(%d,%d)", x, y); }
SAMPLE_EXPORT void MouseMove(int x, int y) { Log("MouseMove(%d,%d)", x, y); }
SAMPLE_EXPORT void RMouseDown(int x, int y) { Log("RMouseDown(%d,%d)", x, y); }
SAMPLE_EXPORT void RMouseUp(int x, int y) { Log("RMouseUp(%d,%d)", x, y); }
SAMPLE_EXPORT void SetString(const char* t) { Log("SetString(%s)", Safe(t)), g_exportState.text = Safe(t); }
SAMPLE_EXPORT void SetIntString(const char* t) { Log("SetIntString(%s)", Safe(t)); }
SAMPLE_EXPORT void SetFile(const char* t) { Log("SetFile(%s)", Safe(t)), g_exportState.file = Safe(t); }
SAMPLE_EXPORT void SetParentWindow(ZvrPluginWindow w) {
  Log("SetParentWindow(%s)", w ? "window" : "none");
  g_exportState.parent = reinterpret_cast<HWND>(w);
}
SAMPLE_EXPORT void Draw(ZvrPluginDC dc, int l, int t, int w, int h) {
  Log("Draw(%d,%d,%d,%d)", l, t, w, h);
  DrawState(g_exportState, reinterpret_cast<HDC>(dc), l, t, w, h);
}
SAMPLE_EXPORT int GetData() { return Log("GetData"), g_exportState.color; }
SAMPLE_EXPORT void SetData(int v) { Log("SetData(%d)", v), g_exportState.color = v; }
// The pointer refers to the stored string and lasts until SetFile or SampleReset changes it.
SAMPLE_EXPORT const char* GetFile() { return Log("GetFile"), g_exportState.file.c_str(); }
#endif
