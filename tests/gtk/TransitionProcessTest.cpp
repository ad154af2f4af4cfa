// Real player processes on a real display, worked through the X test extension: a click
// during a page transition ends it at once; a backdrop covers the screen behind the
// player window, which keeps the task-bar entry to it; a button's tooltip is a bare
// popup that leaves the focus where it was.
#include <gtest/gtest.h>

#include <X11/Xatom.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "docwriter/DocumentWriter.h"
#include "docwriter/RecordWriter.h"
#include "support/ChildProcess.h"

// X last: its macros (None, Bool, Status...) would break the headers above.
#include "PlayerProcess.h"

using testsupport::Child;
using testsupport::Clock;
namespace xi = testsupport::xinput;

namespace {

constexpr auto kStartDeadline = std::chrono::seconds(15);
constexpr auto kReactDeadline = std::chrono::seconds(5);
constexpr unsigned long kFirstColor = 0x1830A0;  // 0xRRGGBB as X shows it
constexpr unsigned long kSecondColor = 0xC06010;
constexpr unsigned long kBackdropColor = 0x20B040;

uint32_t Colorref(unsigned long rgb) {
  return static_cast<uint32_t>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

template <typename Test>
bool WaitFor(Test test, Clock::time_point deadline) {
  while (!test()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Two pages; the first one's button goes to the next page, with a transition from the
// top edge that takes 20 s, and shows a tooltip.
docwriter::Bytes Document(const std::string& title, bool backdrop) {
  docwriter::DocumentHeader h;
  h.title = title;
  h.caption = 0;
  h.pageWidth = 240;
  h.pageHeight = 160;
  if (backdrop) {
    h.backdrop = 1;
    h.backdropColor = static_cast<int>(Colorref(kBackdropColor));
  }
  docwriter::ObjectRecord next;
  next.kind = 11;
  next.name = "Next";
  next.text = "Next";
  next.rect = {150, 120, 230, 150};
  next.clickable = 1;
  next.action = 9;
  next.tooltipFlag = 1;
  next.tooltip = "Goes on";
  docwriter::PageRecord first;
  first.name = "First";
  first.color = Colorref(kFirstColor);
  first.objects = {next};
  first.transitionType = 2;
  first.transitionDuration = 20000;
  docwriter::PageRecord second;
  second.name = "Second";
  second.color = Colorref(kSecondColor);
  docwriter::PageManagerRecord pages;
  pages.pages = {first, second};
  return docwriter::WriteDocument(h, pages);
}

std::vector<Atom> WmState(Display* d, ::Window w) {
  std::vector<Atom> atoms;
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM, &type, &format,
                         &count, &after, &data) == Success &&
      data != nullptr && format == 32) {
    const auto* list = reinterpret_cast<const Atom*>(data);
    atoms.assign(list, list + count);
  }
  if (data != nullptr) XFree(data);
  return atoms;
}

bool SkipsTaskbar(Display* d, ::Window w) {
  const std::vector<Atom> state = WmState(d, w);
  return std::find(state.begin(), state.end(), XInternAtom(d, "_NET_WM_STATE_SKIP_TASKBAR", False)) != state.end();
}

using TransitionProcess = testsupport::PlayerProcessTest;

TEST_F(TransitionProcess, AClickDuringATransitionEndsIt) {
  Display* d = m_x.Get();
  Child player(Presentation("show", Document("Transition show", false)), {}, Env(), m_dir.path());
  std::optional<::Window> window = xi::WaitForWindow(d, "Transition show", Clock::now() + kStartDeadline);
  ASSERT_TRUE(window) << player.Stderr();
  ASSERT_TRUE(WaitFor([&] { return xi::PixelAt(d, *window, 20, 150) == kFirstColor; }, Clock::now() + kReactDeadline));

  xi::PointerTo(d, *window, 190, 135);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  xi::Click(d, 1);
  // The new page comes in from the top; the bottom rows show the old one for seconds.
  ASSERT_TRUE(WaitFor([&] { return xi::PixelAt(d, *window, 20, 2) == kSecondColor; }, Clock::now() + kReactDeadline))
      << std::hex << xi::PixelAt(d, *window, 20, 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(xi::PixelAt(d, *window, 20, 150), kFirstColor);

  xi::PointerTo(d, *window, 20, 150);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  xi::Click(d, 1);
  EXPECT_TRUE(WaitFor([&] { return xi::PixelAt(d, *window, 20, 150) == kSecondColor; }, Clock::now() + kReactDeadline))
      << std::hex << xi::PixelAt(d, *window, 20, 150);
  EXPECT_TRUE(player.Running());
}

TEST_F(TransitionProcess, BackdropCoversTheScreenBehindThePlayer) {
  Display* d = m_x.Get();
  Child player(Presentation("show", Document("Backdrop show", true)), {}, Env(), m_dir.path());
  const int screenW = DisplayWidth(d, DefaultScreen(d)), screenH = DisplayHeight(d, DefaultScreen(d));
  std::vector<::Window> windows;
  ASSERT_TRUE(WaitFor(
      [&] {
        XSync(d, False);
        windows = xi::ViewableWindows(d, "Backdrop show");
        return windows.size() == 2;
      },
      Clock::now() + kStartDeadline))
      << player.Stderr();
  // In stacking order: the backdrop below, the player window above it.
  XWindowAttributes below{}, above{};
  ASSERT_TRUE(XGetWindowAttributes(d, windows[0], &below));
  ASSERT_TRUE(XGetWindowAttributes(d, windows[1], &above));
  EXPECT_EQ(below.width, screenW);
  EXPECT_EQ(below.height, screenH);
  EXPECT_EQ(xi::ScreenPosition(d, windows[0]).x, 0);
  EXPECT_EQ(above.width, 240);
  ASSERT_TRUE(WaitFor([&] { return xi::PixelAt(d, windows[0], 5, 5) == kBackdropColor; }, Clock::now() + kReactDeadline))
      << std::hex << xi::PixelAt(d, windows[0], 5, 5);
  // The backdrop never takes the focus; only it has a task-bar entry.
  XWMHints* hints = XGetWMHints(d, windows[0]);
  ASSERT_NE(hints, nullptr);
  EXPECT_TRUE((hints->flags & InputHint) && !hints->input);
  XFree(hints);
  EXPECT_FALSE(SkipsTaskbar(d, windows[0]));
  EXPECT_TRUE(SkipsTaskbar(d, windows[1]));

  // A click on the backdrop changes nothing: the player stays above it.
  XTestFakeMotionEvent(d, -1, 5, 5, CurrentTime);
  XFlush(d);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  xi::Click(d, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  XSync(d, False);
  const std::vector<::Window> after = xi::ViewableWindows(d, "Backdrop show");
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0], windows[0]);
  EXPECT_EQ(after[1], windows[1]);
  EXPECT_TRUE(player.Running());
}

TEST_F(TransitionProcess, TooltipIsABarePopupThatLeavesTheFocus) {
  Display* d = m_x.Get();
  Child player(Presentation("show", Document("Tooltip show", false)), {}, Env(), m_dir.path());
  std::optional<::Window> window = xi::WaitForWindow(d, "Tooltip show", Clock::now() + kStartDeadline);
  ASSERT_TRUE(window) << player.Stderr();
  ASSERT_TRUE(WaitFor([&] { return xi::PixelAt(d, *window, 20, 20) == kFirstColor; }, Clock::now() + kReactDeadline));
  ::Window focusBefore = 0;
  int revert = 0;
  XGetInputFocus(d, &focusBefore, &revert);

  // The pointer rests on the button: after the delay an override-redirect window shows
  // below it.
  const xi::Point corner = xi::ScreenPosition(d, *window);
  xi::PointerTo(d, *window, 180, 130);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  xi::PointerTo(d, *window, 182, 131);
  std::optional<::Window> bubble;
  ASSERT_TRUE(WaitFor(
      [&] {
        XSync(d, False);
        for (::Window w : xi::ViewableWindows(d, "Goes on")) {
          XWindowAttributes a{};
          if (XGetWindowAttributes(d, w, &a) && a.override_redirect && a.y >= corner.y + 131 + 20 - 2) bubble = w;
        }
        return bubble.has_value();
      },
      Clock::now() + kReactDeadline))
      << player.Stderr();
  ::Window focusAfter = 0;
  XGetInputFocus(d, &focusAfter, &revert);
  EXPECT_EQ(focusAfter, focusBefore);
  EXPECT_NE(focusAfter, *bubble);
}

}  // namespace
