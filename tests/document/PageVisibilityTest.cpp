/*
 * Checks how a page changes its objects after the start: showing, hiding, fading and moving them,
 * and finding the one that a key, a tab or a timer id belongs to. Tests build a small page, call
 * one page method and compare object fields and log entries. There are two logs: the player's,
 * which Take reads and empties, and the fixture's own, which collects the calls on most fake
 * windows and has to be cleared by hand. Objects are looked up again by name through Obj, and
 * fakes are put into them after Build, since Build makes the page anew.
 */
#include <gtest/gtest.h>

#include "document/HelperFakes.h"
#include "document/RenderTestUtil.h"
#include "platform/win32/Gdi.h"

using namespace rendertest;
using namespace helperfakes;
using docwriter::ObjectRecord;

namespace {

// Show passes the hide flag on as it is, so Show(name, true) hides the object. Tick starts with an
// unhandled message and drops the result; tests that care about the handled flag call OnTimer
// themselves.
class Visibility : public OnePageTest {
 protected:
  void Show(const std::string& name, bool hide, bool setStart = false) {
    page->ShowObject(&player, &Obj(name), hide, setStart, pm.get());
  }
  void Tick(UINT id, CPage* on = nullptr) {
    BOOL handled = FALSE;
    (on ? on : page)->OnTimer(&handled, &player, id);
  }
};

// ---- the timers of timed kinds ----

struct TimerCase {
  // The values are given by position. The id goes both to the GIF timer id and to the timer
  // object's parameter, and the kind decides which one the page reads.
  const char* name;
  int kind;
  int id;      // a GIF's timer id, or a timer object's document id
  int period;  // effect and timer object
  int speed;   // GIF
  int delay;   // GIF frame 0
  bool hide;
  Log expected;
};

// GoogleTest finds this through the namespace of the type and prints the case name instead of the
// raw bytes.
void PrintTo(const TimerCase& c, std::ostream* os) { *os << c.name; }

class ShowTimers : public Visibility, public testing::WithParamInterface<TimerCase> {};

TEST_P(ShowTimers, ShowSetsHideKills) {
  const TimerCase& c = GetParam();
  ObjectRecord o = Object(c.kind, {0, 0, 10, 10}, "T");
  o.gifTimerId = c.id;
  o.params[1] = c.period;
  o.params[3] = c.id;
  o.options[3] = c.speed;
  // The object begins in the opposite state, so the call under test makes a real change.
  o.hidden = c.hide ? 0 : 1;
  Build({o});
  Obj("T").m_pGif = std::make_unique<FakeGif>(std::vector<int>{c.delay, 7});
  // Frame 1 has a delay of 7 and frame 0 the delay of the case, so the expected period also shows
  // which frame was used. At half speed frame 0 with delay 10 gives 50 ms, while frame 1 would
  // give 35.
  Obj("T").m_nParam2 = c.kind == OBJ_ANIMATED_GIF ? 1 : c.period;  // a GIF shows frame 1
  Show("T", c.hide);
  EXPECT_EQ(player.Take(), c.expected);
  if (c.kind == OBJ_ANIMATED_GIF && !c.hide) {
    EXPECT_EQ(Obj("T").m_nParam2, 0) << "showing a GIF rewinds it";
  }
}

// The largest signed 32-bit value, 2147483647, at which a period that would overflow is held.
constexpr int kMaxPeriod = 0x7FFFFFFF;

// A GIF's period is its delay in hundredths of a second times 10, times the speed in percent, cut
// to whole milliseconds: delay 1 at speed 33 gives 3.3 and so 3. A delay of zero sets no timer,
// yet a negative speed sets one of period 0. Timer objects are logged with "own:", which keeps
// their ids apart from the bare ids of GIFs, fades and effects. Their id -1 becomes 2147483647,
// its bit pattern without the top bit.
INSTANTIATE_TEST_SUITE_P(
    Table, ShowTimers,
    testing::Values(
        TimerCase{"GifAtHalfSpeed", OBJ_ANIMATED_GIF, 10, 0, 50, 10, false, {"set 10 50"}},
        TimerCase{"GifSpeedCutToWholeMs", OBJ_ANIMATED_GIF, 99, 0, 33, 1, false, {"set 99 3"}},
        TimerCase{"GifDelayZeroGetsNoTimer", OBJ_ANIMATED_GIF, 10, 0, 100, 0, false, {}},
        TimerCase{"GifIdBeyondTheGifIds", OBJ_ANIMATED_GIF, 150, 0, 100, 10, false, {}},
        TimerCase{"GifIdOfTheFades", OBJ_ANIMATED_GIF, 1, 0, 100, 10, false, {}},
        TimerCase{"GifHidden", OBJ_ANIMATED_GIF, 42, 0, 100, 10, true, {"kill 42"}},
        TimerCase{"GifWithFadeIdHiddenFreezesNoFade", OBJ_ANIMATED_GIF, 1, 0, 100, 10, true, {}},
        TimerCase{"GifHugeSpeedSaturates", OBJ_ANIMATED_GIF, 10, 0, kMaxPeriod, 65535, false, {"set 10 2147483647"}},
        TimerCase{"GifNegativeSpeedIsZero", OBJ_ANIMATED_GIF, 10, 0, -50, 10, false, {"set 10 0"}},
        TimerCase{"Effect", OBJ_EFFECT, 0, 40, 0, 0, false, {"set 100 40"}},
        TimerCase{"EffectHidden", OBJ_EFFECT, 0, 40, 0, 0, true, {"kill 100"}},
        TimerCase{"EffectNegativePeriod", OBJ_EFFECT, 0, -5, 0, 0, false, {"set 100 0"}},
        TimerCase{"TimerObject", OBJ_TIMER, 7, 250, 0, 0, false, {"set own:7 250"}},
        TimerCase{"TimerObjectHidden", OBJ_TIMER, 7, 250, 0, 0, true, {"kill own:7"}},
        // Ids the player window acts on stay its own: a timer object with the page
        // fade's id or the document switch's touches neither.
        TimerCase{"TimerObjectWithFadeIdHidden", OBJ_TIMER, 1, 250, 0, 0, true, {"kill own:1"}},
        TimerCase{"TimerObjectWithSwitchId", OBJ_TIMER, 999, 250, 0, 0, false, {"set own:999 250"}},
        TimerCase{"TimerObjectWithGifId", OBJ_TIMER, 50, 250, 0, 0, false, {"set own:50 250"}},
        TimerCase{"TimerObjectNegativeId", OBJ_TIMER, -1, 250, 0, 0, false, {"set own:2147483647 250"}},
        TimerCase{"TimerObjectZeroPeriod", OBJ_TIMER, 4, 0, 0, 0, false, {"set own:4 0"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Visibility, WithoutPlayerWindowNoTimerChanges) {
  Build({Object(OBJ_EFFECT, {0, 0, 5, 5}, "E")});
  // The flag still changes without a player; only the timer call, which needs one, is left out.
  page->ShowObject(nullptr, &Obj("E"), TRUE, FALSE, pm.get());
  EXPECT_EQ(Obj("E").m_bHidden, 1);
  EXPECT_TRUE(player.Take().empty());
}

// ---- hidden-at-start and groups ----

TEST_F(Visibility, TheStartStateChangesOnlyWithTheSetStartFlag) {
  ObjectRecord a = Object(OBJ_RECTANGLE, {0, 0, 5, 5}, "A");
  ObjectRecord g = Object(OBJ_GROUP, {0, 0, 5, 5}, "G");
  // A member name that no object on the page has is skipped, and the other members are still
  // handled.
  g.members = {"A", "missing"};
  Build({a, g});
  Show("G", true);
  EXPECT_EQ(Obj("A").m_bHidden, 1);
  EXPECT_EQ(Obj("G").m_bHidden, 1);
  EXPECT_EQ(Obj("A").m_bHiddenInitially, 0);
  EXPECT_EQ(Obj("G").m_bHiddenInitially, 0);
  // Both objects are hidden already, but the call still has to record the start state, so it may
  // not return early when the current flag does not change.
  Show("G", true, true);
  EXPECT_EQ(Obj("A").m_bHiddenInitially, 1);
  EXPECT_EQ(Obj("G").m_bHiddenInitially, 1);
  Show("A", false, true);
  EXPECT_EQ(Obj("A").m_bHidden, 0);
  EXPECT_EQ(Obj("A").m_bHiddenInitially, 0);
}

TEST_F(Visibility, AnEmptyGroupChangesNothingNotEvenItsOwnFlag) {
  // The group has no members. Its own flags change only along with those of members, so both stay
  // 0 even with the set-start flag.
  ObjectRecord g = Object(OBJ_GROUP, {0, 0, 5, 5}, "G");
  Build({g});
  Show("G", true, true);
  EXPECT_EQ(Obj("G").m_bHidden, 0);
  EXPECT_EQ(Obj("G").m_bHiddenInitially, 0);
}

TEST_F(Visibility, GroupsInARingEndAtTheNestingLimit) {
  ObjectRecord a = Object(OBJ_GROUP, {0, 0, 10, 10}, "A");
  // A holds B and B holds A, so a walk through the members without a depth limit would not end. X
  // is the only member that is not a group.
  a.members = {"B"};
  ObjectRecord b = Object(OBJ_GROUP, {0, 0, 10, 10}, "B");
  b.members = {"A", "X"};
  Build({a, b, Object(OBJ_RECTANGLE, {0, 0, 4, 4}, "X")});
  Show("A", true);
  EXPECT_EQ(Obj("X").m_bHidden, 1);
  page->StartFade(&player, &Obj("A"), 1.0);
  EXPECT_EQ(Obj("X").m_bFading, 1);
  // X is reached on more than one pass but counted once, and the groups add nothing to the count.
  // A higher count would keep the fade timer running after X has gone.
  EXPECT_EQ(page->m_nRunningFades, 1);
  page->MoveObject(&Obj("A"), 100, 0, FALSE);
  // Each pass through the ring moves the members again: what counts is that it ends.
  EXPECT_GT(Obj("X").m_rect.left, 0);
}

// ---- the video window ----

struct VideoCase {
  // The state and the earlier pause are what the fake video reports; hide and show are the log
  // entries expected from each call.
  const char* name;
  int state;
  BOOL pausedBefore;
  Log hide, show;
};

void PrintTo(const VideoCase& c, std::ostream* os) { *os << c.name; }

class VideoShowHide : public Visibility, public testing::WithParamInterface<VideoCase> {};

TEST_P(VideoShowHide, HidingPausesAndShowingResumesOnlyWhatTheHidingPaused) {
  const VideoCase& c = GetParam();
  Build({Object(OBJ_VIDEO, {0, 0, 10, 10}, "V")});
  Obj("V").m_pVideoWnd = std::make_unique<FakeVideo>(&log, c.state, c.pausedBefore);
  Show("V", true);
  EXPECT_EQ(log, c.hide);
  log.clear();
  Show("V", false);
  EXPECT_EQ(log, c.show);
}

// In state 0 nothing is paused or resumed. In the other states hiding sends a pause, but showing
// sends "pause 0" only for the video that was playing; one that was paused before or had ended
// gets "pause 1" and stays still. GoogleTest needs unique case names made of letters, digits and
// underscores, so the names hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, VideoShowHide,
    testing::Values(VideoCase{"NotStarted", 0, FALSE, {"show video 0"}, {"show video 1"}},
                    VideoCase{"Playing", 2, FALSE, {"show video 0", "pause 1"}, {"show video 1", "pause 0"}},
                    VideoCase{"PausedBefore", 3, TRUE, {"show video 0", "pause 1"}, {"show video 1", "pause 1"}},
                    VideoCase{"Ended", 5, FALSE, {"show video 0", "pause 1"}, {"show video 1", "pause 1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Visibility, TheVideoPauseNoteIsKeptInTheCentredFlag) {
  Build({Object(OBJ_VIDEO, {0, 0, 10, 10}, "V")});
  Obj("V").m_pVideoWnd = std::make_unique<FakeVideo>(&log, 3, TRUE);
  Show("V", true);
  // For a video object this flag remembers that it was already paused when it was hidden, and the
  // next show reads it. Using the flag for something else on a video would lose that note.
  EXPECT_EQ(Obj("V").m_bCentered, 1);
}

// ---- the windows of window kinds ----

TEST_F(Visibility, WindowKindsAreMadeOnTheirFirstShowAndFollowTheFlagLater) {
  // Has to live as long as the page may make windows. No call below names it, yet its entries turn
  // up in the log.
  FakeFactory factory(&log);
  ObjectRecord b = Object(OBJ_BROWSER, {0, 0, 10, 10}, "B");
  b.hidden = 1;
  ObjectRecord app = Object(OBJ_EMBEDDED_APP, {0, 0, 10, 10}, "NoProgram");
  app.hidden = 1;
  Build({b, app});
  Show("B", true);
  EXPECT_TRUE(log.empty()) << "a hidden object makes no window";
  Show("B", false);
  Show("B", true);
  Show("B", false);
  // The first show logs only the creation. The later hide and show act on the same window, so
  // there is no second create entry.
  EXPECT_EQ(log, (Log{"create browser B", "show browser 0", "show browser 1"}));
  log.clear();
  Show("NoProgram", false);
  EXPECT_TRUE(log.empty()) << "an embedded program object without a program makes no window";
}

// ---- fades ----

TEST_F(Visibility, AFadeFromOneEndsAtTheEighthTick) {
  Build({Object(OBJ_RECTANGLE, {0, 0, 10, 10}, "F")});
  CPageObject& f = Obj("F");
  // The opacity the object was built with. The fade starts from the level given to StartFade
  // instead and has to put 0.5 back at its end.
  ASSERT_DOUBLE_EQ(f.m_dOpacity, 0.5);
  page->StartFade(&player, &f, 1.0);
  EXPECT_EQ(player.Take(), (Log{"set 1 100"}));
  EXPECT_EQ(page->m_nRunningFades, 1);
  // Each tick divides the level by 1.4: 1.0 gives 0.714, then 0.510, down to 0.095 at the seventh.
  // The eighth would give 0.068, and the object is hidden instead.
  const double levels[] = {0.714, 0.510, 0.364, 0.260, 0.186, 0.133, 0.095};
  for (double level : levels) {
    Tick(1);
    EXPECT_NEAR(f.m_dOpacity, level, 0.0005);
    EXPECT_EQ(f.m_bHidden, 0);
  }
  Tick(1);
  EXPECT_EQ(f.m_bHidden, 1);
  EXPECT_EQ(f.m_bFading, 0);
  EXPECT_DOUBLE_EQ(f.m_dOpacity, 0.5);
  EXPECT_EQ(page->m_nRunningFades, 0);
  EXPECT_TRUE(player.Take().empty()) << "the timer runs until a tick finds no fade";
  // The last fade ended one tick earlier without a kill. Only this tick, which finds the count at
  // zero, stops the timer.
  Tick(1);
  EXPECT_EQ(player.Take(), (Log{"kill 1"}));
}

TEST_F(Visibility, ShowingInMidFadeRestoresTheOpacityAndTheCount) {
  Build({Object(OBJ_RECTANGLE, {0, 0, 10, 10}, "F"), Object(OBJ_RECTANGLE, {0, 0, 10, 10}, "G")});
  page->StartFade(&player, &Obj("F"), 1.0);
  page->StartFade(&player, &Obj("G"), 1.0);
  page->StartFade(&player, &Obj("G"), 1.0);  // a running fade does not start again
  EXPECT_EQ(page->m_nRunningFades, 2);
  Tick(1);
  Tick(1);
  // By now F has fallen to 0.510. Showing it ends its fade: the old opacity returns and the count
  // drops from 2 to 1, so G goes on fading while later ticks leave F alone.
  Show("F", false);
  EXPECT_DOUBLE_EQ(Obj("F").m_dOpacity, 0.5);
  EXPECT_EQ(Obj("F").m_bFading, 0);
  EXPECT_EQ(page->m_nRunningFades, 1);
  Tick(1);
  EXPECT_DOUBLE_EQ(Obj("F").m_dOpacity, 0.5);
  EXPECT_EQ(Obj("F").m_bHidden, 0);
}

TEST_F(Visibility, AFadeOfLevelZeroHidesAtTheFirstTick) {
  Build({Object(OBJ_RECTANGLE, {0, 0, 10, 10}, "F")});
  // Level 0 is already below what a tick can fade further, so there is no visible step before the
  // object is hidden.
  page->StartFade(&player, &Obj("F"), 0.0);
  Tick(1);
  EXPECT_EQ(Obj("F").m_bHidden, 1);
  EXPECT_EQ(page->m_nRunningFades, 0);
}

TEST_F(Visibility, EachFadeIdStepsTheFadesOfEveryPageItReaches) {
  docwriter::PageManagerRecord spec = OnePage({});
  spec.masterLayer.objects = {Object(OBJ_RECTANGLE, {0, 0, 10, 10}, "L")};
  // Loaded directly and not through Build, so the ticks below name the page they go to.
  pm = Load(spec);
  CPage* layer = pm->m_pMasterLayer.get();
  layer->StartFade(&player, layer->FindObject("L", FALSE), 1.0);
  EXPECT_EQ(player.Take(), (Log{"set 6 100"}));
  Tick(doctimers::kFadePage, layer);
  Tick(doctimers::kFadeMasterPage, layer);
  // Two ticks with the ids of other pages have both stepped the layer's fade: 1.0 / 1.4 / 1.4 is
  // 0.510. A page steps its fades for any fade id and does not compare it with its own.
  EXPECT_NEAR(layer->FindObject("L", FALSE)->m_dOpacity, 0.510, 0.0005);
  // A page with no fade of its own stops its own timer at the tick.
  Tick(doctimers::kFadeMasterLayer, pm->GetCurrentPage());
  // The tick carried the master layer's id, but the page kills timer 1, its own, and so leaves the
  // layer's fade running.
  EXPECT_EQ(player.Take(), (Log{"kill 1"}));
}

// ---- the arrow repeat of a scrolling text ----

struct HeldBox : IScrollTextBox {
  explicit HeldBox(Log* log) : m_pLog(log) {}
  void SetText(const std::string&) override {}
  void Layout(int, int, int, int, int) override {}
  void Draw(HDC, int) override {}
  int GetPosition() const override { return 0; }
  BOOL Press(int, int) override { return FALSE; }
  BOOL Drag(int) override { return FALSE; }
  void StepHeldArrow() override { m_pLog->push_back("arrow"); }
  Log* m_pLog;
};

TEST_F(Visibility, TheHeldScrollTextRepeatsItsArrowAndAnUnheldOneStopsTheTimer) {
  Build({Object(OBJ_SCROLL_TEXT, {0, 0, 10, 10}, "S")});
  Obj("S").m_pScrollText = std::make_unique<HeldBox>(&player.log);
  page->m_pScrollTextPressed = &Obj("S");
  BOOL handled = FALSE;
  page->OnTimer(&handled, &player, doctimers::kScrollText);
  EXPECT_TRUE(handled);
  // The timer is set to 50 ms before the arrow step is made, so each tick fixes the pace of the
  // next repeat.
  EXPECT_EQ(player.Take(), (Log{"set 200 50", "arrow"}));
  // A later page that holds nothing leaves a timer an earlier page took.
  pm->m_pMasterPage->OnTimer(&handled, &player, doctimers::kScrollText);
  EXPECT_TRUE(player.Take().empty());
  // The flag is still set from the first call, and that is why the master page left the timer
  // alone. Without this reset the page would also take the tick as handled and not kill the timer.
  handled = FALSE;
  page->m_pScrollTextPressed = nullptr;
  page->OnTimer(&handled, &player, doctimers::kScrollText);
  EXPECT_EQ(player.Take(), (Log{"kill 200"}));
  page->OnTimer(&handled, &player, 77);
  EXPECT_TRUE(player.Take().empty());
}

// ---- moving ----

TEST_F(Visibility, MovingAGroupMovesItsMembersByItsDisplacementThenItself) {
  ObjectRecord g = Object(OBJ_GROUP, {10, 10, 50, 50}, "G");
  g.members = {"M1", "H"};
  ObjectRecord h = Object(OBJ_GROUP, {40, 40, 45, 45}, "H");
  // M2 lies outside the rectangle of H. Membership goes by name and not by position, and M2 moves
  // because the move passes down through H.
  h.members = {"M2"};
  Build({g, h, Object(OBJ_RECTANGLE, {20, 20, 30, 30}, "M1"), Object(OBJ_RECTANGLE, {40, 15, 45, 25}, "M2"),
         Object(OBJ_RECTANGLE, {1, 1, 2, 2}, "Other")});
  // The target is the group's new top left corner, so the displacement is 0 - 10 and 5 - 10. M1
  // goes by -10,-5 from 20,20 to 10,15, and the members of H go by the same amount once.
  page->MoveObject(&Obj("G"), 0, 5, TRUE);
  EXPECT_EQ(Str(Obj("G").m_rect), "0,5,40,45");
  EXPECT_EQ(Str(Obj("M1").m_rect), "10,15,20,25");
  EXPECT_EQ(Str(Obj("H").m_rect), "30,35,35,40");
  EXPECT_EQ(Str(Obj("M2").m_rect), "30,10,35,20");
  EXPECT_EQ(Str(Obj("Other").m_rect), "1,1,2,2");
}

TEST_F(Visibility, MovedWindowsFollowAndAListBoxWidensForItsHiddenBar) {
  // The bar width depends on the system, so it is read here and not written into the expected
  // text.
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  for (BOOL hidden : {FALSE, TRUE}) {
    SCOPED_TRACE(hidden);
    Build({Object(OBJ_LIST_BOX, {10, 10, 110, 60}, "L"), Object(OBJ_VIDEO, {0, 0, 8, 8}, "V")});
    Obj("L").m_pListBox = std::make_unique<FakeListBox>(&log, hidden);
    Obj("V").m_pVideoWnd = std::make_unique<FakeVideo>(&log, 0, FALSE);
    // Drops the entries of the first round, so that the second compares only its own moves.
    log.clear();
    page->MoveObject(&Obj("L"), 20, 30, FALSE);
    page->MoveObject(&Obj("V"), -3, 4, FALSE);
    EXPECT_EQ(Str(Obj("L").m_rect), "20,30,120,80");
    // Only the window grows, by the bar's width plus 2, when the bar is hidden; the object's
    // rectangle stays at 120.
    const std::string right = std::to_string(120 + (hidden ? bar + 2 : 0));
    EXPECT_EQ(log,
              (Log{"move list 20,30," + right + ",80", "layout", "scroll 0,0", "repaint", "move video -3,4,5,12"}));
  }
}

TEST_F(Visibility, MovingBeyondTheCoordinateLimitsSaturates) {
  Build({Object(OBJ_RECTANGLE, {0, 0, 100, 50}, "R")});
  page->MoveObject(&Obj("R"), 0x7FFFFFF0, -0x7FFFFFF0, FALSE);
  // Each edge is held by itself at 1073741823, or 2^30 - 1, on either side. Left and right meet
  // there, so the width of 100 and the height of 50 shrink to 0. The sum of two such edges still
  // fits in an int.
  EXPECT_EQ(Str(Obj("R").m_rect), "1073741823,-1073741823,1073741823,-1073741823");
}

// ---- hot keys ----

struct HotkeyCase {
  const char* name;
  // The last flag picks a search by key name alone; an empty found name means that no object may
  // match.
  std::string key;
  BOOL shift, ctrl, alt, byName;
  std::string found;
};

void PrintTo(const HotkeyCase& c, std::ostream* os) { *os << c.name; }

class Hotkeys : public Visibility, public testing::WithParamInterface<HotkeyCase> {};

// With modifiers at 0 the key asks for no states and can be found only by name. The alt setting is
// stored apart from the other two, in the options.
ObjectRecord Hotkey(const std::string& name, const std::string& key, int modifiers, int shift, int ctrl, int alt) {
  ObjectRecord o = Object(OBJ_HOT_KEY, {0, 0, 1, 1}, name);
  o.hoverTarget = key;
  o.flags = {modifiers, shift, ctrl};
  o.options[0] = alt;
  return o;
}

TEST_P(Hotkeys, ByNameOnlyOrWithTheModifiersItAsksFor) {
  const HotkeyCase& c = GetParam();
  Build({Object(OBJ_RECTANGLE, {0, 0, 1, 1}, "NotAKey"), Hotkey("Plain", "F5", 0, 0, 0, 0),
         Hotkey("ShiftF5", "F5", 1, 1, 0, 0), Hotkey("CtrlAltA", "A", 1, 0, 1, 1), Hotkey("Two", "B", 1, 2, 0, 0)});
  // The rectangle comes first in the list and carries the same key text, so a search that did not
  // check the kind would return it instead of Plain.
  Obj("NotAKey").m_strHoverTarget = "F5";
  CPageObject* o = page->FindHotkeyObject(c.key, c.shift, c.ctrl, c.alt, c.byName);
  EXPECT_EQ(o ? o->m_strName : "", c.found);
}

// By name the first object in the list wins and the states are ignored, so F5 with all three held
// still gives Plain. Otherwise all three states must equal the settings: an extra or a missing one
// fails. They are compared as numbers, so a setting of 2 does not match a held key's 1. The letter
// case of the key counts in both searches.
INSTANTIATE_TEST_SUITE_P(Table, Hotkeys,
                         testing::Values(HotkeyCase{"ByNameTheFirst", "F5", 0, 0, 0, 1, "Plain"},
                                         HotkeyCase{"ByNameIgnoresTheStates", "F5", 1, 1, 1, 1, "Plain"},
                                         HotkeyCase{"WithShift", "F5", 1, 0, 0, 0, "ShiftF5"},
                                         HotkeyCase{"PlainKeysMatchOnlyByName", "F5", 0, 0, 0, 0, ""},
                                         HotkeyCase{"CtrlAlt", "A", 0, 1, 1, 0, "CtrlAltA"},
                                         HotkeyCase{"ExtraModifierMisses", "A", 1, 1, 1, 0, ""},
                                         HotkeyCase{"MissingModifierMisses", "A", 0, 1, 0, 0, ""},
                                         HotkeyCase{"NameIsExact", "a", 0, 1, 1, 1, ""},
                                         HotkeyCase{"ASettingOfTwoNeverMatches", "B", 1, 0, 0, 0, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- input boxes ----

class InputBoxes : public Visibility {
 protected:
  // Boxes A, B (no field), C (hidden) and D, with a rectangle between them.
  void BuildBoxes(const std::string& focused) {
    ObjectRecord c = Object(OBJ_INPUT_BOX, {0, 0, 5, 5}, "C");
    c.hidden = 1;
    Build({Object(OBJ_INPUT_BOX, {0, 0, 5, 5}, "A"), Object(OBJ_INPUT_BOX, {0, 0, 5, 5}, "B"),
           Object(OBJ_RECTANGLE, {0, 0, 5, 5}, "R"), c, Object(OBJ_INPUT_BOX, {0, 0, 5, 5}, "D")});
    // B is left without a field on purpose. An empty focused name gives no field the focus.
    for (const char* name : {"A", "C", "D"})
      Obj(name).m_pTextField = std::make_unique<FakeField>(&log, name, name == focused);
  }
  std::string Tab() {
    CPageObject* o = page->FocusNextInputBox(&player);
    // The page's own pointer has to agree with the returned object, also when both are null.
    EXPECT_EQ(page->m_pFocusInput, o);
    return o ? o->m_strName : "";
  }
};

TEST_F(InputBoxes, TabMovesInListOrderAndWrapsToTheFirst) {
  BuildBoxes("A");
  EXPECT_EQ(Tab(), "C") << "boxes without a field are skipped, hidden ones are not";
  EXPECT_EQ(Tab(), "D");
  EXPECT_EQ(Tab(), "A");
  // The old field loses the focus before the new one gets it, and the new field's text is then
  // selected.
  EXPECT_EQ(log,
            (Log{"blur A", "focus C", "select C", "blur C", "focus D", "select D", "blur D", "focus A", "select A"}));
}

TEST_F(InputBoxes, TabWithoutAFocusedBoxGoesToTheFirst) {
  BuildBoxes("");
  EXPECT_EQ(Tab(), "A");
}

TEST_F(InputBoxes, TabFindsNothingWithoutBoxesOrWhenTheFirstHasNoField) {
  Build({Object(OBJ_RECTANGLE, {0, 0, 5, 5}, "R")});
  EXPECT_EQ(Tab(), "");
  Build({Object(OBJ_INPUT_BOX, {0, 0, 5, 5}, "NoField"), Object(OBJ_INPUT_BOX, {0, 0, 5, 5}, "Last")});
  Obj("Last").m_pTextField = std::make_unique<FakeField>(&log, "Last", true);
  page->m_pFocusInput = &Obj("Last");
  // Wrapping takes the very first input box and does not look further when that one has no field.
  // The search ends with no focused box, although Last has a field and has already been blurred.
  EXPECT_EQ(Tab(), "");
  EXPECT_EQ(log, (Log{"blur Last"}));
}

TEST_F(InputBoxes, KeysGoToTheShownFocusedBox) {
  BuildBoxes("C");
  EXPECT_EQ(page->InputBoxKey(&player, 'x', FALSE), nullptr) << "the focused box is hidden";
  Obj("C").m_bHidden = 0;
  // The last argument tells a typed character from a key press: 'x' arrives as char 120, and 0x2E
  // with TRUE as key 46. The focus stays with a hidden box, so showing it again is enough for keys
  // to reach it.
  EXPECT_EQ(page->InputBoxKey(&player, 'x', FALSE), &Obj("C"));
  EXPECT_EQ(page->InputBoxKey(&player, 0x2E, TRUE), &Obj("C"));
  page->DeactivateInputBoxes(&player);
  EXPECT_EQ(page->InputBoxKey(&player, 'y', FALSE), nullptr);
  EXPECT_EQ(log, (Log{"char C 120", "key C 46", "blur C"}));
}

// ---- effects and timer owners ----

TEST_F(Visibility, StepEffectsStepsTheShownUnfrozenOnesAndGivesTheirArea) {
  ObjectRecord hidden = Object(OBJ_EFFECT, {50, 50, 60, 60}, "Hidden");
  hidden.hidden = 1;
  ObjectRecord frozen = Object(OBJ_EFFECT, {70, 70, 80, 80}, "Frozen");
  frozen.params[2] = 1;
  Build({Object(OBJ_EFFECT, {0, 0, 10, 10}, "A"), hidden, frozen, Object(OBJ_EFFECT, {90, 90, 95, 95}, "None"),
         Object(OBJ_EFFECT, {20, 0, 30, 10}, "B")});
  for (const char* name : {"A", "Hidden", "Frozen", "B"})
    Obj(name).m_pEffect = std::make_unique<FakeEffect>(&log, name);
  // The region has to exist before the call, which replaces what it holds. The caller keeps it and
  // deletes it at the end.
  HRGN region = CreateRectRgn(1, 1, 2, 2);
  EXPECT_TRUE(page->StepEffects(region));
  EXPECT_EQ(log, (Log{"step A", "step B"}));
  RECT box;
  GetRgnBox(region, &box);
  // The box spans A and B, from 0 to 30. Hidden and Frozen would have stretched it to 60 or 80,
  // and None, which has no effect behind it, to 95.
  EXPECT_EQ(Str(box), "0,0,30,10");
  Obj("A").m_bHidden = Obj("B").m_bHidden = 1;
  EXPECT_FALSE(page->StepEffects(region));
  // With nothing to step the region is emptied, so a caller that goes on to use it does not
  // repaint the area of the step before.
  EXPECT_EQ(GetRgnBox(region, &box), NULLREGION);
  DeleteObject(region);
}

TEST_F(Visibility, TimerOwnersAreGifsOnGifIdsAndTimerObjectsOnTheirOwnIds) {
  ObjectRecord gif = Object(OBJ_ANIMATED_GIF, {0, 0, 1, 1}, "Gif");
  gif.gifTimerId = 12;
  ObjectRecord outside = Object(OBJ_ANIMATED_GIF, {0, 0, 1, 1}, "Outside");
  outside.gifTimerId = 150;
  ObjectRecord timer = Object(OBJ_TIMER, {0, 0, 1, 1}, "Timer");
  // The timer object shares number 12 with the GIF and stands before it in the list. The bare id
  // still has to give the GIF; the timer object answers only to the id made by TimerObjectId.
  timer.params[3] = 12;
  ObjectRecord rect = Object(OBJ_RECTANGLE, {0, 0, 1, 1}, "Rect");
  // A rectangle with a GIF timer id owns no timer, because the kind is checked along with the id.
  rect.gifTimerId = 13;
  Build({timer, gif, outside, rect});
  auto owner = [&](UINT id) {
    CPageObject* o = page->FindTimerObject(id);
    return o ? o->m_strName : "";
  };
  EXPECT_EQ(owner(12), "Gif");
  EXPECT_EQ(owner(150), "");
  EXPECT_EQ(owner(13), "");
  EXPECT_EQ(owner(doctimers::TimerObjectId(12)), "Timer");
}

}  // namespace
