// Scripts and views of a real player process on a real display, worked with real input
// through the X test extension. The presentations' scripts write what they see into a
// file beside them: a page change by a button runs the exit and enter scripts, Escape
// shows the master layer's CBK_EXIT and runs its script instead of closing, the
// missing-Next question keeps the presentation with Yes and closes it with No, and a picture's scroll-bar
// thumb dragged along its strip moves the view.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "docwriter/DocumentWriter.h"
#include "docwriter/RecordWriter.h"
#include "support/ChildProcess.h"
#include "support/ScriptText.h"

// X last: its macros (None, Bool, Status...) would break the headers above.
#include "PlayerProcess.h"

using testsupport::Child;
using testsupport::Clock;
namespace xi = testsupport::xinput;
using Lines = std::vector<std::string>;

namespace {

constexpr auto kStartDeadline = std::chrono::seconds(15);
constexpr auto kReactDeadline = std::chrono::seconds(5);
constexpr unsigned long kPageColor = 0x1830A0;  // 0xRRGGBB as X shows it
constexpr unsigned long kRed = 0xFF0000;
constexpr unsigned long kBlue = 0x0000FF;
constexpr char kBoxCaption[] = "ZVR Player";

uint32_t Colorref(unsigned long rgb) {
  return static_cast<uint32_t>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

// Script lines that append the text expression as one line of log.txt beside the
// presentation.
std::string Log(const std::string& expression) {
  return "t$ = " + expression + "\nn = strtofile('<SrcDir>log.txt',t$,1,1)";
}

docwriter::ObjectRecord Button(const std::string& name, std::array<int32_t, 4> rect, int action = 0,
                               const std::string& script = {}) {
  docwriter::ObjectRecord o;
  o.kind = 11;
  o.name = name;
  o.text = name;
  o.rect = rect;
  o.clickable = 1;
  o.action = action;
  if (!script.empty()) {
    o.withFirstScripts = true;
    o.scripts[1] = testsupport::ScriptFromLines(script);
  }
  return o;
}

docwriter::DocumentHeader Header(const std::string& title) {
  docwriter::DocumentHeader h;
  h.title = title;
  h.pageWidth = 240;
  h.pageHeight = 160;
  return h;
}

template <typename Test>
bool WaitFor(Test test, Clock::time_point deadline) {
  while (!test()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class PlayerScriptsProcess : public testsupport::PlayerProcessTest {
 protected:
  Lines LogLines() const {
    std::ifstream in(m_dir / "log.txt", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    Lines lines;
    for (size_t start = 0; start < text.size();) {
      const size_t end = text.find("\r\n", start);
      lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 2;
    }
    return lines;
  }
  bool LogBecomes(const Lines& expected) {
    return WaitFor([&] { return LogLines() == expected; }, Clock::now() + kReactDeadline);
  }
  // Starts the presentation and waits for its window, painted in the page's colour at
  // the point given.
  ::Window Start(std::unique_ptr<Child>& player, const docwriter::Bytes& doc, const std::string& title) {
    player = std::make_unique<Child>(Presentation("show", doc), std::vector<std::string>{}, Env(), m_dir.path());
    std::optional<::Window> window = xi::WaitForWindow(m_x.Get(), title, Clock::now() + kStartDeadline);
    EXPECT_TRUE(window) << player->Stderr();
    return window ? *window : 0;
  }
  void ClickAt(::Window window, int x, int y) {
    xi::PointerTo(m_x.Get(), window, x, y);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    xi::Click(m_x.Get(), 1);
  }
  // The keyboard focus a window manager would give the window, then the key.
  void KeyTo(::Window window, KeySym sym, bool alt = false) {
    Display* d = m_x.Get();
    XSetInputFocus(d, window, RevertToParent, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const KeyCode altCode = XKeysymToKeycode(d, XK_Alt_L);
    if (alt) XTestFakeKeyEvent(d, altCode, True, CurrentTime);
    xi::Key(d, sym);
    if (alt) XTestFakeKeyEvent(d, altCode, False, CurrentTime);
    XSync(d, False);
  }
};

TEST_F(PlayerScriptsProcess, AButtonChangesThePageAndEscapeRunsTheExitObjectsScript) {
  docwriter::PageRecord first;
  first.name = "First";
  first.color = Colorref(kPageColor);
  first.enterScript = testsupport::ScriptFromLines(Log("'enter ' + CBK_PageName"));
  first.exitScript = testsupport::ScriptFromLines(Log("'exit First'"));
  first.objects = {Button("Next", {150, 120, 230, 150}, 9)};
  docwriter::PageRecord second = first;
  second.name = "Second";
  second.exitScript = testsupport::ScriptFromLines(Log("'exit Second'"));
  second.objects.clear();
  docwriter::PageManagerRecord pages;
  pages.pages = {first, second};
  docwriter::ObjectRecord exitPrompt;
  exitPrompt.kind = 2;
  exitPrompt.name = "CBK_EXIT";
  exitPrompt.rect = {20, 20, 100, 60};
  exitPrompt.hidden = 1;
  exitPrompt.hiddenInitially = 1;
  exitPrompt.withFirstScripts = true;
  exitPrompt.scripts[1] = testsupport::ScriptFromLines(Log("'escape ' + CBK_PageName"));
  pages.masterLayer.objects = {exitPrompt};

  std::unique_ptr<Child> player;
  const ::Window window = Start(player, docwriter::WriteDocument(Header("Pages"), pages), "Pages");
  ASSERT_NE(window, 0u);
  Display* d = m_x.Get();
  ASSERT_TRUE(LogBecomes({"enter First"})) << player->Stderr();
  ASSERT_TRUE(WaitFor([&] { return xi::PixelAt(d, window, 60, 40) == kPageColor; }, Clock::now() + kReactDeadline));

  ClickAt(window, 190, 135);
  EXPECT_TRUE(LogBecomes({"enter First", "exit First", "enter Second"})) << player->Stderr();

  // Escape: the exit object shows and its script runs; the presentation stays.
  KeyTo(window, XK_Escape);
  EXPECT_TRUE(LogBecomes({"enter First", "exit First", "enter Second", "escape Second"})) << player->Stderr();
  EXPECT_TRUE(WaitFor([&] { return xi::PixelAt(d, window, 60, 40) != kPageColor; }, Clock::now() + kReactDeadline));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(player->Running());
  EXPECT_TRUE(xi::Viewable(d, window));
}

TEST_F(PlayerScriptsProcess, TheMissingNextGoesOnWithYesAndClosesWithNo) {
  docwriter::PageRecord page;
  page.name = "Ask";
  page.color = Colorref(kPageColor);
  page.objects = {Button("Go", {150, 120, 230, 150}, 0, Log("'before'") + "\nFor h=1 To 2\n" + Log("'after'"))};
  docwriter::PageManagerRecord pages;
  pages.pages = {page};
  std::unique_ptr<Child> player;
  const ::Window window = Start(player, docwriter::WriteDocument(Header("Question"), pages), "Question");
  ASSERT_NE(window, 0u);
  Display* d = m_x.Get();
  ASSERT_TRUE(WaitFor([&] { return xi::PixelAt(d, window, 20, 20) == kPageColor; }, Clock::now() + kReactDeadline));

  // Yes, the box's default button, with Return: the presentation goes on (the run has
  // no lines left: the search for the Next took them).
  ClickAt(window, 190, 135);
  std::optional<::Window> box = xi::WaitForWindow(d, kBoxCaption, Clock::now() + kReactDeadline);
  ASSERT_TRUE(box) << player->Stderr();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  KeyTo(*box, XK_Return);
  ASSERT_TRUE(WaitFor([&] { return xi::ViewableWindows(d, kBoxCaption).empty(); }, Clock::now() + kReactDeadline));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(player->Running());
  EXPECT_EQ(LogLines(), Lines{"before"});

  // No, through its mnemonic: the presentation closes.
  ClickAt(window, 190, 135);
  box = xi::WaitForWindow(d, kBoxCaption, Clock::now() + kReactDeadline);
  ASSERT_TRUE(box) << player->Stderr();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  KeyTo(*box, XK_n, true);
  EXPECT_EQ(player->Wait(Clock::now() + kReactDeadline), 0) << player->Stderr();
  EXPECT_EQ(LogLines(), (Lines{"before", "before"}));
}

TEST_F(PlayerScriptsProcess, ThePicturesThumbDraggedAlongItsStripMovesTheView) {
  // 120 x 40 pixels, red on the left half and blue on the right, in an object of 60 x 40
  // at (10, 10): the strip lies below it, at y 50 to 66, with arrows of 16 pixels at both
  // ends and a thumb of 14 on a track of 28 from x 26.
  docwriter::ObjectRecord picture;
  picture.kind = 3;
  picture.name = "View";
  picture.rect = {10, 10, 70, 50};
  picture.stretched = 0;
  picture.slots[0] = docwriter::PictureRecord{};
  picture.slots[0]->width = 120;
  picture.slots[0]->height = 40;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) {
      const bool left = x < 60;
      picture.slots[0]->pixels.insert(picture.slots[0]->pixels.end(),
                                      {uint8_t(left ? 0xFF : 0), 0, uint8_t(left ? 0 : 0xFF)});
    }
  docwriter::PageRecord page;
  page.name = "Scroll";
  page.color = Colorref(kPageColor);
  page.objects = {picture};
  docwriter::PageManagerRecord pages;
  pages.pages = {page};
  std::unique_ptr<Child> player;
  const ::Window window = Start(player, docwriter::WriteDocument(Header("Scroll"), pages), "Scroll");
  ASSERT_NE(window, 0u);
  Display* d = m_x.Get();
  ASSERT_TRUE(WaitFor([&] { return xi::PixelAt(d, window, 30, 30) == kRed; }, Clock::now() + kReactDeadline))
      << std::hex << xi::PixelAt(d, window, 30, 30);

  // Pressed on the thumb, moved along the strip in steps, released at its end.
  xi::PointerTo(d, window, 33, 58);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  XFlush(d);
  const xi::Point origin = xi::ScreenPosition(d, window);
  for (int step = 1; step <= 6; ++step) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    XTestFakeMotionEvent(d, -1, origin.x + 33 + 6 * step, origin.y + 58, CurrentTime);
    XFlush(d);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  XFlush(d);
  EXPECT_TRUE(WaitFor([&] { return xi::PixelAt(d, window, 30, 30) == kBlue; }, Clock::now() + kReactDeadline))
      << std::hex << xi::PixelAt(d, window, 30, 30);
  EXPECT_TRUE(player->Running());
}

}  // namespace
