// The document's own cursors: CURSOR_n.CUR files it carries become the cursors 12 to 16
// when the window starts, and an object that names one shows it under the pointer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/ObjectKind.h"
#include "platform/headless/Headless.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Window.h"
#include "player/PlayerDlg.h"
#include "support/PlayerTestSupport.h"

namespace hl = platform::headless;
using docwriter::EmbeddedFileRecord;
using docwriter::ObjectRecord;

namespace {

using Bytes = std::vector<uint8_t>;

// Builds cursor files byte by byte, embeds them in a document and checks what the player makes of
// them. The helpers append little-endian values to a byte vector; one function assembles a still
// cursor, another wraps two of those in a RIFF animation. The test loads the document, creates the
// window and only then expects handles in the global g_hCursorTable. It checks the decoded images
// and step times, then moves the pointer over a button to see its cursor chosen.
void Put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A 16 x 16 cursor of 32 bits whose pixels are all `argb`, with its hot spot.
Bytes OneColourCursor(uint32_t argb, int xHot, int yHot) {
  Bytes image;
  Put32(image, 40);
  Put32(image, 16);
  // The height is doubled, 32 for 16 visible rows, because a cursor's bitmap header counts colour
  // rows and mask rows together.
  Put32(image, 32);
  Put16(image, 1);
  Put16(image, 32);
  for (int i = 0; i < 6; ++i) Put32(image, 0);
  for (int i = 0; i < 16 * 16; ++i) Put32(image, argb);
  for (int i = 0; i < 16; ++i) Put32(image, 0);
  Bytes file;
  for (uint16_t v : {0, 2, 1}) Put16(file, v);
  file.insert(file.end(), {16, 16, 0, 0});
  Put16(file, static_cast<uint16_t>(xHot));
  Put16(file, static_cast<uint16_t>(yHot));
  Put32(file, static_cast<uint32_t>(image.size()));
  // The image starts after the 6-byte file header and one 16-byte directory entry: 6 + 16 = 22.
  Put32(file, 22);
  file.insert(file.end(), image.begin(), image.end());
  return file;
}

// RIFF aligns chunks to two bytes and no pad byte is written here, so a body must have an even
// length; a cursor file has 22 + 40 + 1024 + 64 = 1150 bytes.
void Chunk(Bytes& b, const char* tag, const Bytes& body) {
  b.insert(b.end(), tag, tag + 4);
  Put32(b, static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
}

// Two frames, 6 and 12 sixtieths of a second.
Bytes TwoStepCursor() {
  Bytes anih;
  // Two frames, two steps, a default of 6 sixtieths, and flag 1 for frames stored as whole cursor
  // files. The second step's 12 can only come from the rate chunk.
  for (uint32_t v : {36u, 2u, 2u, 0u, 0u, 0u, 0u, 6u, 1u}) Put32(anih, v);
  Bytes rate;
  Put32(rate, 6);
  Put32(rate, 12);
  Bytes list = {'f', 'r', 'a', 'm'};
  Chunk(list, "icon", OneColourCursor(0xFFFF0000u, 1, 1));
  Chunk(list, "icon", OneColourCursor(0xFF0000FFu, 2, 2));
  Bytes body = {'A', 'C', 'O', 'N'};
  Chunk(body, "anih", anih);
  Chunk(body, "rate", rate);
  Chunk(body, "LIST", list);
  Bytes file = {'R', 'I', 'F', 'F'};
  Put32(file, static_cast<uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

class CustomCursors : public testing::Test {
 protected:
  // The table is global and outlives the fixture, so each slot is cleared to leave no stale handle
  // for a later test.
  void TearDown() override {
    for (int i = 12; i <= 16; ++i) {
      if (g_hCursorTable[i] != nullptr) DestroyCursor(g_hCursorTable[i]);
      g_hCursorTable[i] = nullptr;
    }
  }
  testsupport::ScopedPlayerProfile m_profile;
  CPlayerDlg m_dlg;
};

TEST_F(CustomCursors, LoadedAtStartAndShownOverTheObjectThatNamesThem) {
  docwriter::PageManagerRecord m;
  docwriter::PageRecord p;
  p.name = "One";
  ObjectRecord button;
  button.name = "Go";
  button.kind = OBJ_PUSH_BUTTON;
  button.rect = {10, 10, 110, 60};
  button.clickable = 1;
  // File number n goes to slot n + 11, so 2 gives 13.
  button.options[5] = 13;  // the document's cursor 2
  p.objects = {button};
  m.pages = {p};
  // Names in any case; the animated one in a file named .CUR; a broken one; cursor 5 absent.
  m.files = {EmbeddedFileRecord{10, "cursor_2.cur", OneColourCursor(0xFF00FF00u, 5, 9), true},
             EmbeddedFileRecord{10, "CURSOR_3.CUR", TwoStepCursor(), true},
             EmbeddedFileRecord{10, "CURSOR_4.CUR", Bytes{0, 0, 2, 0, 1, 0, 99}, true}};
  docwriter::DocumentHeader h;
  h.pageWidth = 200;
  h.pageHeight = 100;
  ASSERT_TRUE(testsupport::LoadIntoPlayer(m_dlg, h, m));
  ASSERT_EQ(g_hCursorTable[13], nullptr) << "loaded when the window starts";
  ASSERT_TRUE(m_dlg.Create(CPlayerDlg::IDD));

  EXPECT_EQ(g_hCursorTable[12], nullptr);
  EXPECT_EQ(g_hCursorTable[15], nullptr) << "a file that holds no cursor";
  EXPECT_EQ(g_hCursorTable[16], nullptr);
  const platform::CursorImage* still = platform::FindCursorImage(g_hCursorTable[13]);
  ASSERT_NE(still, nullptr);
  EXPECT_EQ(still->width, 16);
  EXPECT_EQ(still->xHotSpot, 5);
  EXPECT_EQ(still->yHotSpot, 9);
  EXPECT_EQ(still->argb[0], 0xFF00FF00u);
  EXPECT_TRUE(still->steps.empty());
  const platform::CursorImage* animated = platform::FindCursorImage(g_hCursorTable[14]);
  ASSERT_NE(animated, nullptr);
  ASSERT_EQ(animated->steps.size(), 2u);
  // 6 sixtieths of a second are 6 * 1000 / 60 = 100 ms; 12 are 200 ms.
  EXPECT_EQ(animated->steps[0].ms, 100u);
  EXPECT_EQ(animated->steps[1].ms, 200u);
  EXPECT_EQ(animated->frames[animated->steps[1].frame].argb[0], 0xFF0000FFu);
  EXPECT_EQ(animated->frames[animated->steps[1].frame].xHotSpot, 2);

  auto pump = [] { platform::PumpPending([](MSG& msg) { return CWnd::WalkPreTranslateTree(nullptr, &msg) != FALSE; }); };
  pump();
  // The point (20, 20) lies inside the button's rectangle, 10 to 110 across and 10 to 60 down.
  hl::MouseInput(m_dlg.m_hWnd, WM_MOUSEMOVE, 20, 20);
  pump();
  // Cleared so that the last check proves WM_SETCURSOR set the cursor, not the mouse move before
  // it.
  SetCursor(nullptr);
  SendMessage(m_dlg.m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(m_dlg.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), g_hCursorTable[13]);
}

}  // namespace
