// Cursors of images on the GTK backend: a still cursor keeps its pixels and hot spot, and
// an animated one shows its frames in turn at their own rates.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <vector>

#include "platform/gtk/GtkBackend.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/Window.h"

#include <gtk/gtk.h>

namespace {

using Clock = std::chrono::steady_clock;

platform::CursorImage Filled(uint32_t argb, int xHot, int yHot) {
  platform::CursorImage image;
  image.width = image.height = 16;
  image.xHotSpot = xHot;
  image.yHotSpot = yHot;
  image.argb.assign(16 * 16, argb);
  return image;
}

TEST(GtkCursor, StillAndAnimatedCursorsOfImages) {
  platform::gtk::GtkBackend* backend = platform::gtk::GtkBackend::Instance();
  if (backend == nullptr) GTEST_FAIL() << "no X display to test on";

  HCURSOR still = platform::CreateCursorFromImage(Filled(0x80FF0000u, 3, 7));
  ASSERT_NE(still, nullptr);
  GdkCursor* stillCursor = backend->CursorFor(still);
  ASSERT_NE(stillCursor, nullptr);
  EXPECT_EQ(gdk_cursor_get_cursor_type(stillCursor), GDK_CURSOR_IS_PIXMAP);

  platform::CursorImage animated = Filled(0xFF00FF00u, 1, 1);
  animated.frames = {Filled(0xFF00FF00u, 1, 1), Filled(0xFF0000FFu, 2, 2)};
  animated.steps = {{0, 40}, {1, 40}};
  HCURSOR steps = platform::CreateCursorFromImage(animated);
  ASSERT_NE(steps, nullptr);
  SetCursor(steps);
  // The frames' cursors, as the window shows them while time passes.
  std::set<GdkCursor*> seen;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(400);
  int changes = 0;
  GdkCursor* last = backend->CurrentCursor();
  while (Clock::now() < end) {
    g_main_context_iteration(nullptr, FALSE);
    GdkCursor* now = backend->CurrentCursor();
    if (now != last) ++changes;
    last = now;
    seen.insert(now);
  }
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen.count(stillCursor), 0u);
  // 400 ms at 40 ms a step: several turns, not one per poll.
  EXPECT_GE(changes, 4);
  EXPECT_LE(changes, 12);

  // Another cursor stops the stepping.
  SetCursor(still);
  EXPECT_EQ(backend->CurrentCursor(), stillCursor);
  for (int i = 0; i < 20; ++i) g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(backend->CurrentCursor(), stillCursor);
  SetCursor(nullptr);
  DestroyCursor(steps);
  DestroyCursor(still);
}

}  // namespace
