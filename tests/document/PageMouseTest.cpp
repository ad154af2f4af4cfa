/*
 * Drives a page's mouse handling with pages built from records and checks what each move, press
 * and release returns, shows, hides, repaints and starts. A test calls Build, then Move, Down and
 * Up, which pass coordinates to the current page along with a fake player window. That window
 * records invalidated areas, timers, scripts and started programs, and Take empties its list of
 * areas. The page keeps its hover and press state between calls, so the order of the steps within
 * a test is part of what is tested. The last test goes through the page manager instead, which
 * spreads the mouse over three layers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <tuple>

#include "document/RenderTestUtil.h"
#include "support/TestDocumentHost.h"

using namespace rendertest;
using docwriter::ObjectRecord;
using docwriter::PageManagerRecord;
using testsupport::TestPlayerWindow;

namespace {

// Gives a rectangle as "left,top,right,bottom", so that a list of areas can be compared with
// string literals and a mismatch prints readably.
std::string Str(const RECT& r) {
  std::ostringstream s;
  s << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  return s.str();
}

// The fake player window, with the object lookup the release action's display object needs.
struct Player : TestPlayerWindow {
  CPageObject* FindObject(const std::string& name, BOOL) override { return pm ? pm->FindObject(name) : nullptr; }
  // Every invalidation since the last call, as "l,t,r,b" with "e" when erasing.
  std::vector<std::string> Take() {
    // Tests also call this and ignore the result, to discard the areas of earlier steps before the
    // step they check.
    std::vector<std::string> out;
    for (const auto& i : m_invalidated) out.push_back(Str(i.rect) + (i.erase ? " e" : ""));
    m_invalidated.clear();
    return out;
  }
  // Not owned. It has to follow the fixture's manager whenever that is replaced, and while it is
  // null FindObject finds nothing.
  CPageManager* pm = nullptr;
};

ObjectRecord Clickable(const std::string& name, std::array<int32_t, 4> rect, int kind = OBJ_RECTANGLE) {
  ObjectRecord o = Object(kind, rect, name);
  o.clickable = 1;
  return o;
}

// An object for other objects to show or hide. Both hidden flags get the same value, so its
// current and its initial state agree. It is not made clickable, so it does not take the pointer
// from the object that controls it.
ObjectRecord Target(const std::string& name, std::array<int32_t, 4> rect, bool hidden = true) {
  ObjectRecord o = Object(OBJ_RECTANGLE, rect, name);
  o.hidden = o.hiddenInitially = hidden ? 1 : 0;
  return o;
}

class Mouse : public testing::Test {
 protected:
  // May be called several times in one test. Assigning pm destroys the previous page, so player.pm
  // and page are set again at once, and pointers a test kept into the old page are dead. The areas
  // invalidated while loading are discarded, but the player's timers, programs and focus count
  // carry over, which is why looping tests reset those themselves.
  void Build(std::vector<ObjectRecord> objects) {
    pm = Load(OnePage(std::move(objects)));
    player.pm = pm.get();
    player.Take();
    page = pm->GetCurrentPage();
  }
  // The name has to be on the current page, since the caller gets a reference. A failed lookup is
  // reported with the name.
  CPageObject& Obj(const std::string& name) {
    CPageObject* o = page->FindObject(name, FALSE);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  bool Shown(const std::string& name) { return Obj(name).m_bHidden == 0; }
  // The TRUE lets a hover run scripts; the script test passes FALSE itself. An empty string means
  // that no object took the move.
  std::string Move(int x, int y) {
    CPageObject* o = page->OnMouseMove(&player, x, y, pm.get(), TRUE);
    return o ? o->m_strName : "";
  }
  std::string Down(int x, int y) {
    CPageObject* o = page->OnLButtonDown(&player, x, y, pm.get());
    return o ? o->m_strName : "";
  }
  // Both outputs are preset, so a test can tell a value that was written from one left alone: the
  // "close" action below expects "untouched" to survive, while a performed action leaves an empty
  // string.
  std::string Up(int x, int y) {
    code = 0;
    result = "untouched";
    CPageObject* o = page->OnLButtonUp(&player, x, y, &code, &result);
    return o ? o->m_strName : "";
  }

  std::unique_ptr<CPageManager> pm;
  CPage* page = nullptr;
  Player player;
  int code = 0;
  std::string result;
};

// ---- the object under the pointer ----

TEST_F(Mouse, ObjectUnderThePointerIsTheTopmostThatTakesTheMouse) {
  // The clickable group and the hidden object both cover the whole 100 x 100 area and come after
  // "under" and "over". If either took the mouse, it would be found at (5,5) and (40,40) instead
  // of "under" and nothing.
  ObjectRecord group = Object(OBJ_GROUP, {0, 0, 100, 100}, "group");
  group.clickable = 1;
  ObjectRecord hidden = Clickable("hidden", {0, 0, 100, 100});
  hidden.hidden = 1;
  // Not marked clickable, yet it is found at (55,55): a scrolling text takes the mouse by its
  // kind.
  ObjectRecord scroller = Object(OBJ_SCROLL_TEXT, {50, 50, 60, 60}, "scroller");
  ObjectRecord dragged = Object(OBJ_PICTURE, {70, 70, 80, 80}, "dragged");
  // An unstretched picture takes the mouse without being clickable, as long as its dragScroll flag
  // is set.
  dragged.stretched = 0;
  // Copied after stretched is cleared, so besides name and place the two pictures differ just in
  // dragScroll. That alone makes (90,90) find nothing.
  ObjectRecord fixedView = dragged;
  fixedView.name = "not dragged";
  fixedView.rect = {85, 85, 95, 95};
  fixedView.dragScroll = 0;
  Build({Clickable("under", {0, 0, 20, 20}), Clickable("over", {10, 10, 30, 30}),
         Object(OBJ_RECTANGLE, {0, 0, 100, 100}, "not clickable"), group, hidden, scroller, dragged, fixedView});
  // At (15,15) both "under" and "over" contain the point, and the later one in the list wins. At
  // (40,40) there are just the group, the hidden object and the rectangle that is not clickable.
  const std::pair<POINT, std::string> cases[] = {
      {{5, 5}, "under"},     {{15, 15}, "over"},      {{40, 40}, ""},   {{55, 55}, "scroller"},
      {{75, 75}, "dragged"}, {{90, 90}, ""},
  };
  for (const auto& [pt, name] : cases) {
    const CPageObject* o = page->ObjectFromPoint(pt.x, pt.y);
    EXPECT_EQ(o ? o->m_strName : "", name) << pt.x << "," << pt.y;
  }
}

// ---- hover ----

TEST_F(Mouse, HoverShowsTheTargetAndTheLeaveHidesIt) {
  ObjectRecord a = Clickable("A", {0, 0, 10, 10});
  a.hoverTarget = "TA";
  ObjectRecord b = Clickable("B", {20, 0, 30, 10});
  b.hoverTarget = "TB";
  Build({a, b, Target("TA", {0, 20, 10, 30}), Target("TB", {20, 20, 30, 30})});

  struct Step {
    int x, y;
    std::string found;
    int stateA, stateB;
    bool ta, tb;
    std::vector<std::string> invalidated;
  };
  // The steps form one walk, each starting from the state the last one left. A and TA together
  // cover 0,0,10,30, which grown by 3 gives -3,-3,13,33. Moving from A to B joins both pairs into
  // 0,0,30,30, so a single area -3,-3,33,33 is repainted. Leaving B repaints B and TB alone,
  // 20,0,30,30 grown to 17,-3,33,33. A move within the same object, or within empty space,
  // repaints nothing.
  const Step steps[] = {
      // onto A: A and its target are marked; the union grows by 3 pixels
      {5, 5, "A", 1, 0, true, false, {"-3,-3,13,33 e"}},
      {6, 6, "A", 1, 0, true, false, {}},
      // from A to B: A's target goes before B's comes
      {25, 5, "B", 0, 1, false, true, {"-3,-3,33,33 e"}},
      // off every object
      {25, 50, "", 0, 0, false, false, {"17,-3,33,33 e"}},
      {26, 50, "", 0, 0, false, false, {}},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(Move(s.x, s.y), s.found) << s.x << "," << s.y;
    EXPECT_EQ(Obj("A").m_nMouseState, s.stateA) << s.x << "," << s.y;
    EXPECT_EQ(Obj("B").m_nMouseState, s.stateB) << s.x << "," << s.y;
    EXPECT_EQ(Shown("TA"), s.ta) << s.x << "," << s.y;
    EXPECT_EQ(Shown("TB"), s.tb) << s.x << "," << s.y;
    EXPECT_EQ(player.Take(), s.invalidated) << s.x << "," << s.y;
  }
}

// Enters and leaves an object once for each hover action and checks its target during and after
// the hover. Whatever the action, the page must not remember a shown target after the leave.
TEST_F(Mouse, WhatTheLeaveDoesByHoverAction) {
  struct Case {
    int action;
    bool shownWhileOver, shownAfter, fading;
  };
  const Case cases[] = {
      {HOVER_SHOW_WHILE_OVER, true, false, false},
      {HOVER_SHOW_THEN_FADE, true, true, true},
      {HOVER_SHOW, true, true, false},
      {HOVER_HIDE, false, false, false},
  };
  for (const Case& c : cases) {
    ObjectRecord a = Clickable("A", {0, 0, 10, 10});
    a.hoverTarget = "T";
    a.hoverAction = c.action;
    // The target of HOVER_HIDE starts visible, as hiding it could not be seen otherwise; the other
    // targets start hidden.
    ObjectRecord t = Target("T", {0, 20, 10, 30}, c.action == HOVER_HIDE ? false : true);
    // Differs from 1.0, so the checks below can tell the fade level, which starts at 1.0, from the
    // saved opacity, which must still be 0.75.
    t.opacity = 0.75;
    t.useMask = 1;  // the fade starts from the target's own mask flag
    Build({a, t});
    // The player outlives each Build, so timers of an earlier case would otherwise be counted in
    // this one.
    player.m_timers.clear();
    Move(5, 5);
    EXPECT_EQ(Shown("T"), c.shownWhileOver) << c.action;
    Move(50, 50);
    EXPECT_EQ(Shown("T"), c.shownAfter) << c.action;
    EXPECT_EQ(Obj("T").m_bFading != 0, c.fading) << c.action;
    EXPECT_EQ(page->m_pHoverShown, nullptr) << c.action;
    if (c.fading) {
      EXPECT_EQ(Obj("T").m_dFadeLevel, 1.0);
      EXPECT_EQ(Obj("T").m_dSavedOpacity, 0.75);
      EXPECT_EQ(page->m_nRunningFades, 1);
      ASSERT_EQ(player.m_timers.size(), 1u);
      EXPECT_EQ(player.m_timers[0], (std::pair<UINT, UINT>{1, 100}));
    }
  }
}

TEST_F(Mouse, HoverRunsTheTargetsScriptOnlyWhenAllowed) {
  ObjectRecord a = Clickable("A", {0, 0, 10, 10});
  a.hoverTarget = "T";
  a.hoverAction = HOVER_RUN_SCRIPT;
  ObjectRecord t = Target("T", {0, 20, 10, 30});
  t.withFirstScripts = true;
  t.scripts[SCRIPT_MAIN] = docwriter::MarkedScript("hover script");
  Build({a, t});
  // With scripts not allowed, entering A runs nothing.
  page->OnMouseMove(&player, 5, 5, pm.get(), FALSE);
  EXPECT_TRUE(player.m_ran.empty());
  // Leaves A first. A hover acts when the pointer enters an object, so without this step the next
  // move would still be inside A and run nothing.
  page->OnMouseMove(&player, 50, 50, pm.get(), FALSE);
  Move(5, 5);
  EXPECT_EQ(player.m_ran, std::vector<std::string>{"hover script"});
  // Running the target's script does not show the target.
  EXPECT_FALSE(Shown("T"));
}

// ---- press and release ----

TEST_F(Mouse, ShowWhilePressedUntilTheReleaseWhereverItIs) {
  // The button, its click target and its hover target lie apart, so the repainted areas tell which
  // of them took part. No actions are set on the button, so this also covers what the record's
  // defaults do.
  ObjectRecord button = Clickable("Btn", {40, 0, 50, 10}, OBJ_PUSH_BUTTON);
  button.clickTarget = "CT";
  button.hoverTarget = "HT";
  Build({button, Target("CT", {40, 20, 50, 30}), Target("HT", {60, 0, 70, 10})});

  Move(45, 5);
  EXPECT_TRUE(Shown("HT"));
  player.Take();

  EXPECT_EQ(Down(45, 5), "Btn");
  EXPECT_EQ(Obj("Btn").m_nMouseState, 2);
  EXPECT_TRUE(Shown("CT"));
  EXPECT_FALSE(Shown("HT"));  // the press hides what the hover showed
  // The grab point is relative to the object's corner: the press at 45,5 on a button at 40,0 gives
  // 5,5.
  EXPECT_EQ(page->m_nGrabX, 5);
  EXPECT_EQ(page->m_nGrabY, 5);
  // The button's pressed look, then the target with the hidden hover target.
  EXPECT_EQ(player.Take(), (std::vector<std::string>{"38,-2,52,12", "38,-2,72,32"}));

  // While the click target shows, hovering shows no hover targets.
  EXPECT_EQ(Move(45, 6), "Btn");
  EXPECT_EQ(Up(45, 6), "Btn");
  EXPECT_FALSE(Shown("CT"));
  EXPECT_TRUE(Shown("HT"));  // a release over the pressed object shows it again
  EXPECT_EQ(Obj("Btn").m_nMouseState, 1);
  // The same two areas as at the press, in reverse order: first the targets, then the button's
  // look.
  EXPECT_EQ(player.Take(), (std::vector<std::string>{"38,-2,72,32", "38,-2,52,12"}));

  // A release elsewhere still hides the target, and the hover target stays hidden.
  Down(45, 5);
  EXPECT_TRUE(Shown("CT"));
  player.Take();
  EXPECT_EQ(Up(100, 100), "");
  EXPECT_FALSE(Shown("CT"));
  EXPECT_FALSE(Shown("HT"));
  // Just the click target is repainted, 40,20,50,30 grown by 2. The hover target was already
  // hidden by the press and does not change here.
  EXPECT_EQ(player.Take(), (std::vector<std::string>{"38,18,52,32"}));
  EXPECT_EQ(page->m_pPressed, nullptr);
  EXPECT_EQ(page->m_bButtonDown, 0);
}

// While the click target of a press is showing, entering another object still finds and marks that
// object but does not show its hover target.
TEST_F(Mouse, ClickShownBlocksHoverTargets) {
  ObjectRecord button = Clickable("Btn", {40, 0, 50, 10});
  button.clickTarget = "CT";
  ObjectRecord a = Clickable("A", {0, 0, 10, 10});
  a.hoverTarget = "TA";
  Build({button, a, Target("CT", {40, 20, 50, 30}), Target("TA", {0, 20, 10, 30})});
  Down(45, 5);
  EXPECT_EQ(Move(5, 5), "A");
  EXPECT_EQ(Obj("A").m_nMouseState, 2);  // entered with the button down
  EXPECT_FALSE(Shown("TA"));
}

// Walks the click actions for the first target, then for the second. The two differ in timing:
// hiding the first target waits for the release unless the button also has a second target,
// whereas hiding the second waits for the release.
TEST_F(Mouse, ClickActionsOnTheTargets) {
  struct Case {
    const char* name;
    int action;
    bool hiddenBefore, withSecond;
    bool shownAfterPress, shownAfterRelease;
  };
  // Toggling takes place at the press and the release leaves it alone. An action outside the known
  // ones leaves the target as it was.
  const Case cases[] = {
      {"show while pressed", CLICK_SHOW_WHILE_PRESSED, true, false, true, false},
      {"show", CLICK_SHOW, true, false, true, true},
      {"hide at the release", CLICK_HIDE, false, false, true, false},
      {"hide now with a second target", CLICK_HIDE, false, true, false, false},
      {"toggle on", CLICK_TOGGLE, true, false, true, true},
      {"toggle off", CLICK_TOGGLE, false, false, false, false},
      {"no such action", 11, true, false, false, false},
  };
  for (const Case& c : cases) {
    ObjectRecord button = Clickable("Btn", {0, 0, 10, 10});
    button.clickTarget = "T";
    button.clickAction = c.action;
    if (c.withSecond) button.secondTarget = "other";
    Build({button, Target("T", {0, 20, 10, 30}, c.hiddenBefore), Target("other", {20, 20, 30, 30}, false)});
    Down(5, 5);
    EXPECT_EQ(Shown("T"), c.shownAfterPress) << c.name;
    Up(5, 5);
    EXPECT_EQ(Shown("T"), c.shownAfterRelease) << c.name;
  }
  // The second target: hide at release, show, toggle; its area is repainted.
  for (int action : {CLICK_SHOW_WHILE_PRESSED, CLICK_SHOW, CLICK_HIDE, CLICK_TOGGLE}) {
    ObjectRecord button = Clickable("Btn", {0, 0, 10, 10});
    button.secondTarget = "S";
    button.secondAction = action;
    // Actions that show start from a hidden target, the other two from a visible one, so that each
    // has something to change.
    const bool startHidden = action == CLICK_SHOW_WHILE_PRESSED || action == CLICK_SHOW;
    Build({button, Target("S", {20, 20, 30, 30}, startHidden)});
    Down(5, 5);
    // The target 20,20,30,30 grown by 2 is the one area repainted. The button is a plain rectangle
    // here and adds none, unlike the push button in the test above.
    EXPECT_EQ(player.Take(), std::vector<std::string>{"18,18,32,32"}) << action;
    // CLICK_HIDE still shows the target at this point, because it acts at the release.
    // CLICK_TOGGLE started visible and has already hidden it.
    EXPECT_EQ(Shown("S"), action != CLICK_TOGGLE) << action;
    Up(5, 5);
    EXPECT_EQ(Shown("S"), action == CLICK_SHOW) << action;
  }
}

// Stands in for a video window and logs each command as a short string, so a test can compare both
// the commands and their order.
struct FakeVideo : IVideoWindow {
  BOOL HasWindow() const override { return TRUE; }
  void SetVisibleRegion(HRGN, int, int) override {}
  BOOL ShowsStill() const override { return TRUE; }
  BOOL GetShapeRegion(HRGN) const override { return FALSE; }
  // A loaded video that is not playing.
  int GetPlaybackState() const override { return kPaused; }
  void Play() override { commands.push_back("1"); }
  void Stop() override { commands.push_back("3"); }
  void TogglePause() override { commands.push_back("2"); }
  // Logs just the relative steps, by their direction. A seek of another kind leaves no entry.
  void Seek(int64_t value, BOOL bRelative, BOOL bStep) override {
    if (bRelative && bStep) commands.push_back(value > 0 ? "16 forward" : "16 back");
  }
  // Reading the rate is logged too, which is why commands is mutable: the table expects the read
  // before the write.
  double GetRate() const override {
    commands.push_back("9");
    return rate;
  }
  void SetRate(double r) override {
    rate = r;
    commands.push_back("7 " + std::to_string(rate));
  }
  // Faster doubles this to 3.0 and slower halves it to 0.75. std::to_string prints six decimals,
  // hence "7 3.000000" and "7 0.750000".
  double rate = 1.5;
  mutable std::vector<std::string> commands;
};

TEST_F(Mouse, VideoActionsOfBothTargets) {
  const std::pair<int, std::vector<std::string>> cases[] = {
      {CLICK_VIDEO_PLAY, {"1"}},
      {CLICK_VIDEO_STOP, {"3"}},
      {CLICK_VIDEO_PAUSE, {"2"}},
      {CLICK_VIDEO_STEP_FORWARD, {"16 forward"}},
      {CLICK_VIDEO_STEP_BACK, {"16 back"}},
      {CLICK_VIDEO_FASTER, {"9", "7 3.000000"}},
      {CLICK_VIDEO_SLOWER, {"9", "7 0.750000"}},
  };
  for (bool second : {false, true}) {
    for (const auto& [action, commands] : cases) {
      ObjectRecord button = Clickable("Btn", {0, 0, 10, 10});
      (second ? button.secondTarget : button.clickTarget) = "V";
      (second ? button.secondAction : button.clickAction) = action;
      Build({button, Object(OBJ_VIDEO, {0, 20, 10, 30}, "V")});
      auto video = std::make_unique<FakeVideo>();
      FakeVideo* v = video.get();
      // The object takes ownership. The plain pointer v stays usable until the next Build destroys
      // the page.
      Obj("V").m_pVideoWnd = std::move(video);
      player.m_nFocusTaken = 0;
      Down(5, 5);
      EXPECT_EQ(v->commands, commands) << (second ? "second " : "first ") << action;
      // Playing from the second target gives the player window the focus first.
      EXPECT_EQ(player.m_nFocusTaken, second && action == CLICK_VIDEO_PLAY ? 1 : 0) << action;
    }
  }
}

// ---- release actions ----

TEST_F(Mouse, ReleaseActionsHandedBackOrPerformed) {
  struct Case {
    const char* name;
    int action;
    std::string p2;
    int code;
    std::string result;
    int mode;  // of the program started; 0 for none
    std::string p2After;
  };
  // Actions the page performs itself, or ignores, give code 0 and an empty result. The others hand
  // back their own number, with the first parameter as the result except for "close". For action 5
  // the second parameter is trimmed of spaces and tabs. If it is then new_window, in any case,
  // alone or before a comma, the document is started in mode 5 and the result is emptied.
  // NEW_WINDOWS does not match and stays a page name.
  const Case cases[] = {
      {"none", 0, "x", 0, "", 0, "x"},
      {"negative", -3, "x", 0, "", 0, "x"},
      {"close", 6, "x", 6, "untouched", 0, "x"},
      {"first page", 7, "x", 7, "doc", 0, "x"},
      {"named page", 11, "x", 11, "doc", 0, "x"},
      {"minimise", 12, "x", 12, "doc", 0, "x"},
      {"open here", 5, " page 2 ", 5, "doc", 0, "page 2"},
      {"new window", 5, "  new_window\t", 5, "", 5, "new_window"},
      {"new window and page", 5, "NEW_WINDOW,Intro", 5, "", 5, "NEW_WINDOW,Intro"},
      {"new windows is a page name", 5, "NEW_WINDOWS", 5, "doc", 0, "NEW_WINDOWS"},
      {"program", 1, "WAIT", 0, "", 1, "WAIT"},
      {"explore", 2, "", 0, "", 2, ""},
      {"open file", 4, "-x", 0, "", 4, "-x"},
  };
  for (const Case& c : cases) {
    ObjectRecord button = Clickable("Btn", {0, 0, 10, 10});
    button.action = c.action;
    button.actionParams[0] = "doc";
    button.actionParams[1] = c.p2;
    Build({button});
    player.m_programs.clear();
    // No press comes before this release: the action runs for the object under the pointer.
    EXPECT_EQ(Up(5, 5), "Btn") << c.name;
    EXPECT_EQ(code, c.code) << c.name;
    EXPECT_EQ(result, c.result) << c.name;
    // Has to stop the test on a mismatch, because the checks below index the first program.
    ASSERT_EQ(player.m_programs.size(), c.mode ? 1u : 0u) << c.name;
    if (c.mode) {
      EXPECT_EQ(player.m_programs[0].program, "doc") << c.name;
      EXPECT_EQ(player.m_programs[0].parameters, c.p2After) << c.name;
      EXPECT_EQ(player.m_programs[0].mode, c.mode) << c.name;
    }
    // The trimmed parameter is written back to the object, not just passed on.
    EXPECT_EQ(Obj("Btn").m_strActionParam[1], c.p2After) << c.name;
  }
}

TEST_F(Mouse, ExitCodeIsPublishedAsAnUnsignedNumberAndShownSigned) {
  ObjectRecord button = Clickable("Btn", {0, 0, 10, 10});
  button.action = 1;
  button.actionParams[0] = "tool.exe";
  // The object's name is what links it to the exit code: the number is published under that name
  // and the text is written into it.
  Build({button, Object(OBJ_TEXT, {0, 20, 30, 30}, "CBK_ReturnVal")});
  player.m_nExitCode = -1;  // 4294967295 as the system reports it
  // The press began elsewhere: the release still runs the program under the pointer.
  Down(100, 100);
  player.Take();
  Up(5, 5);
  ASSERT_EQ(player.m_numbers.size(), 1u);
  EXPECT_EQ(player.m_numbers[0].first, "CBK_ReturnVal");
  // The 32 bits of -1 read as unsigned are 4294967295, while the text on the page shows the signed
  // value.
  EXPECT_EQ(player.m_numbers[0].second, 4294967295.0);
  EXPECT_EQ(Obj("CBK_ReturnVal").m_strText, "-1");
  const std::vector<std::string> repainted = player.Take();
  // The text's own rectangle is repainted, erased and not grown. Other areas may be in the list,
  // so the test looks for this one.
  EXPECT_NE(std::find(repainted.begin(), repainted.end(), "0,20,30,30 e"), repainted.end());
}

// ---- popup menus ----

TEST_F(Mouse, PopupMenusCloseOnEveryOtherPress) {
  ObjectRecord opener = Clickable("Open", {0, 0, 10, 10});
  opener.clickTarget = "CBK_Menu1";
  opener.clickAction = CLICK_SHOW;
  // Both menus start visible. CBK_MenuOther is nobody's click target and none of the presses falls
  // inside it, so the first press closes it and nothing opens it again.
  Build({opener, Target("CBK_Menu1", {0, 10, 30, 40}, false), Target("CBK_MenuOther", {50, 50, 60, 60}, false),
         Clickable("elsewhere", {80, 0, 90, 10})});
  const std::tuple<int, int, bool> presses[] = {
      {5, 15, true},    // inside the menu
      {5, 5, true},     // on the object whose click target it is
      {85, 5, false},   // any other press
  };
  for (const auto& [x, y, stays] : presses) {
    // Shown again for each press, so that one press cannot decide the result of the next.
    Obj("CBK_Menu1").m_bHidden = 0;
    page->HidePopupMenus(&player, x, y);
    EXPECT_EQ(Shown("CBK_Menu1"), stays) << x << "," << y;
  }
  EXPECT_FALSE(Shown("CBK_MenuOther"));
  // Hidden with its area repainted, grown by 2 and erased.
  Obj("CBK_Menu1").m_bHidden = 0;
  player.Take();
  // Goes through the ordinary press instead of calling HidePopupMenus, which shows that a press
  // closes menus too. The menu 0,10,30,40 grown by 2 gives -2,8,32,42.
  Down(85, 5);
  const std::vector<std::string> repainted = player.Take();
  EXPECT_NE(std::find(repainted.begin(), repainted.end(), "-2,8,32,42 e"), repainted.end());
}

TEST_F(Mouse, ResetClearsTheStateButNotTheObjects) {
  Build({Clickable("A", {0, 0, 10, 10})});
  // The press and the move fill the fields checked below, so the reset has something to clear.
  Down(5, 5);
  Move(5, 5);
  page->ResetHoverState();
  EXPECT_EQ(page->m_pHovered, nullptr);
  EXPECT_EQ(page->m_pPressed, nullptr);
  EXPECT_EQ(page->m_bButtonDown, 0);
  EXPECT_EQ(page->m_nGrabX, 0);
  // The object keeps its pressed look: the reset clears the page's fields and does not touch the
  // objects.
  EXPECT_EQ(Obj("A").m_nMouseState, 2);
}

// ---- the page manager's routing ----

TEST_F(Mouse, TheMasterLayerIsAskedFirstAndTheMasterPageLast) {
  // Built without Build, which takes the objects of a page and no master layers. The fixture's
  // page stays null, so the helpers that use it cannot be called in this test.
  PageManagerRecord spec = OnePage({Clickable("page", {0, 0, 20, 20})});
  spec.masterLayer.objects = {Clickable("layer", {10, 10, 30, 30})};
  spec.masterPage.objects = {Clickable("master", {0, 0, 50, 50})};
  pm = Load(spec);
  player.pm = pm.get();
  // All three objects contain (15,15) and the layer wins. At (5,5) the page's object goes before
  // the master page's, and (40,40) lies in the master page's object alone.
  const std::pair<POINT, std::string> cases[] = {
      {{15, 15}, "layer"}, {{5, 5}, "page"}, {{40, 40}, "master"}, {{60, 60}, ""}};
  for (const auto& [pt, name] : cases) {
    CPageObject* moved = pm->OnMouseMove(&player, 0, pt.x, pt.y, TRUE);
    EXPECT_EQ(moved ? moved->m_strName : "", name) << pt.x << "," << pt.y;
    CPageObject* pressed = pm->OnLButtonDown(&player, pt.x, pt.y);
    EXPECT_EQ(pressed ? pressed->m_strName : "", name) << pt.x << "," << pt.y;
  }
  pm->ResetHoverState();
  EXPECT_EQ(pm->m_pMasterPage->m_bButtonDown, 0);
  EXPECT_EQ(pm->m_pMasterLayer->m_pHovered, nullptr);
}

}  // namespace
