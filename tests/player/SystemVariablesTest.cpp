// The publishers of the system variables: the video's totals and position through a
// fake video window, with the blanks of a closed video, and the date and time on a
// fixed clock, published only where a display object shows them.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>

#include "document/Page.h"
#include "docwriter/DocumentWriter.h"
#include "docwriter/RecordWriter.h"
#include "platform/services/LocalTime.h"
#include "player/PlayerDlg.h"
#include "player/executor/SystemVariables.h"
#include "support/PlayerTestSupport.h"
#include "support/ScopedEnv.h"

using docwriter::ObjectRecord;
using docwriter::PageManagerRecord;
using docwriter::PageRecord;

namespace {

// The text "old" is a marker: a test that still reads it knows nothing was published to that
// object. Kind 1 serves for the display objects; the movie passes 12.
ObjectRecord Object(const std::string& name, int kind = 1) {
  ObjectRecord o;
  o.name = name;
  o.kind = kind;
  o.text = "old";
  o.rect = {0, 0, 10, 10};
  return o;
}

// Stands in for the window behind the video object. Tests set m_nState and m_bGraph to steer
// whether the publishers query it, and read m_nAsked to see whether they did.
struct FakeVideo : IVideoWindow {
  BOOL HasWindow() const override { return TRUE; }
  void SetVisibleRegion(HRGN, int, int) override {}
  BOOL ShowsStill() const override { return FALSE; }
  BOOL GetShapeRegion(HRGN) const override { return FALSE; }
  int GetPlaybackState() const override { return m_nState; }
  BOOL HasGraph() const override { return m_bGraph; }
  BOOL GetMediaInfo(VideoInfo& info) override {
    // Both queries raise the same counter, so a test that counts one of them resets it first and
    // calls a single publisher.
    ++m_nAsked;
    info = m_totals;
    return TRUE;
  }
  BOOL GetPosition(VideoInfo& info) override {
    ++m_nAsked;
    info = m_position;
    return TRUE;
  }
  int m_nState = kPlaying;
  BOOL m_bGraph = TRUE;
  // Name, seconds and frames: 75 seconds shows as 01:15. The position below has other numbers and
  // an empty name, so a value taken from the wrong query shows up in the comparison.
  VideoInfo m_totals{"clip", 75, 1875};
  VideoInfo m_position{"", 3600, 0};
  int m_nAsked = 0;
};

// The form changes at 3600 seconds: 3599 gives 59:59, 3600 gives 1:00:00. Minutes and seconds are
// padded to two digits, hours are not padded and do not wrap, so 360000 / 3600 gives 100 hours.
TEST(VideoTimeText, MinutesBelowAnHourThenHours) {
  const std::pair<DWORD, const char*> cases[] = {{0, "00:00"},     {59, "00:59"},      {75, "01:15"},
                                                 {3599, "59:59"},  {3600, "1:00:00"},  {36000, "10:00:00"},
                                                 {3661, "1:01:01"}, {360000, "100:00:00"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(FormatVideoTime(seconds), text) << seconds;
}

class SystemVariables : public testing::Test {
 protected:
  // The video object on the page; display objects on the master layer, the master page
  // and the page, as a CBK_ name is found on any of them.
  void Load(std::vector<std::string> shown) {
    PageManagerRecord m;
    PageRecord page;
    page.name = "Intro";
    page.objects.push_back(Object("Movie", 12));
    // Deals the names out in turn: indexes 0, 3 and 6 go to the master layer, 1 and 4 to the
    // master page, 2 and 5 to the page. With the seven video names each of the three places is
    // searched.
    for (size_t i = 0; i < shown.size(); ++i) {
      std::vector<ObjectRecord>& where =
          i % 3 == 0 ? m.masterLayer.objects : i % 3 == 1 ? m.masterPage.objects : page.objects;
      where.push_back(Object(shown[i]));
    }
    // The page is copied here, so this has to follow the loop; objects added to page later would
    // be missing from the document.
    m.pages = {page};
    docwriter::DocumentHeader h;
    h.pageWidth = 200;
    h.pageHeight = 100;
    ASSERT_TRUE(testsupport::LoadIntoPlayer(m_dlg, h, m));
    m_pMovie = m_dlg.FindObject("Movie", TRUE);
    ASSERT_NE(m_pMovie, nullptr);
  }
  // Needs Load first, as it hangs the fake on m_pMovie. The page object owns the fake afterwards;
  // the returned reference is valid only while that object keeps it.
  FakeVideo& AttachVideo() {
    auto video = std::make_unique<FakeVideo>();
    FakeVideo& v = *video;
    m_pMovie->m_pVideoWnd = std::move(video);
    return v;
  }
  // Reads what the display object shows, while Text and Number read the evaluator's variable of
  // the same name. The tests check both sides, and "none" tells a missing object from an
  // unpublished one.
  std::string Shown(const std::string& name) {
    CPageObject* o = m_dlg.FindObject(name, TRUE);
    return o != nullptr ? o->m_strText : "none";
  }
  std::string Text(const std::string& name) {
    std::string t;
    return m_dlg.m_evaluator.GetStringVar(name, t) ? t : "unset";
  }
  double Number(const std::string& name) {
    // No test expects this value, so a lookup that leaves v alone fails the comparison instead of
    // passing as 0.
    double v = -12345;
    m_dlg.m_evaluator.GetNumericVar(name, v);
    return v;
  }

  // Declared before the dialog so that it is set up first and destroyed last, covering the
  // dialog's whole life.
  testsupport::ScopedPlayerProfile m_profile;
  CPlayerDlg m_dlg;
  CPageObject* m_pMovie = nullptr;
};

const std::vector<std::string> kVideoNames = {"CBK_VName",  "CBK_VTotal",   "CBK_VTotalSec", "CBK_VTotalFrames",
                                              "CBK_VTime", "CBK_VTimeSec", "CBK_VFrame"};

TEST_F(SystemVariables, VideoTotalsAndPosition) {
  Load(kVideoNames);
  AttachVideo();
  m_dlg.UpdateVideoTotals(m_pMovie, FALSE);
  m_dlg.UpdateVideoPosition(m_pMovie, FALSE);
  const std::pair<const char*, const char*> shown[] = {
      {"CBK_VName", "clip"}, {"CBK_VTotal", "01:15"},  {"CBK_VTotalSec", "75"}, {"CBK_VTotalFrames", "1875"},
      {"CBK_VTime", "1:00:00"}, {"CBK_VTimeSec", "3600"}, {"CBK_VFrame", "0"}};
  for (const auto& [name, text] : shown) EXPECT_EQ(Shown(name), text) << name;
  EXPECT_EQ(Text("CBK_VName"), "clip");
  EXPECT_EQ(Text("CBK_VTotal"), "01:15");
  EXPECT_EQ(Number("CBK_VTotalSec"), 75);
  EXPECT_EQ(Number("CBK_VTotalFrames"), 1875);
  EXPECT_EQ(Text("CBK_VTime"), "1:00:00");
  EXPECT_EQ(Number("CBK_VTimeSec"), 3600);
  EXPECT_EQ(Number("CBK_VFrame"), 0);
}

TEST_F(SystemVariables, AClosedVideoShowsBlanksAndKeepsItsNameAndNumbers) {
  Load(kVideoNames);
  AttachVideo();
  // TRUE marks the video as closed. No call with FALSE came before, so the numbers checked below
  // come from these two calls themselves.
  m_dlg.UpdateVideoTotals(m_pMovie, TRUE);
  m_dlg.UpdateVideoPosition(m_pMovie, TRUE);
  const std::pair<const char*, std::string> shown[] = {
      {"CBK_VName", "clip"},         {"CBK_VTotal", std::string(8, ' ')},       {"CBK_VTotalSec", std::string(5, ' ')},
      {"CBK_VTotalFrames", std::string(10, ' ')}, {"CBK_VTime", std::string(5, ' ')},
      {"CBK_VTimeSec", std::string(5, ' ')},      {"CBK_VFrame", std::string(5, ' ')}};
  for (const auto& [name, text] : shown) EXPECT_EQ(Shown(name), text) << name;
  EXPECT_EQ(Text("CBK_VName"), "clip");
  EXPECT_EQ(Text("CBK_VTotal"), std::string(8, ' '));
  EXPECT_EQ(Text("CBK_VTime"), std::string(5, ' '));
  // Only the displayed texts and the string variables turn to spaces; the numeric variables keep
  // the real values, so here the object shows five spaces while its variable is 75.
  EXPECT_EQ(Number("CBK_VTotalSec"), 75);
  EXPECT_EQ(Number("CBK_VTotalFrames"), 1875);
  EXPECT_EQ(Number("CBK_VTimeSec"), 3600);
}

TEST_F(SystemVariables, TheVideoIsAskedOnlyWhenItHasMedia) {
  Load(kVideoNames);
  FakeVideo& video = AttachVideo();
  struct Case {
    int state;
    BOOL graph;
    bool asked;
  };
  // The state alone does not decide: closing with a graph is not asked, closing without one is,
  // and a stopped video is asked even without a graph.
  const Case cases[] = {{IVideoWindow::kNoFile, TRUE, false},   {IVideoWindow::kClosing, TRUE, false},
                        {IVideoWindow::kClosing, FALSE, true},  {IVideoWindow::kStopped, FALSE, true},
                        {IVideoWindow::kCued, TRUE, true},      {IVideoWindow::kEnded, TRUE, true}};
  for (const Case& c : cases) {
    video.m_nState = c.state;
    video.m_bGraph = c.graph;
    // One fake serves all the cases, so the count of the case before must be cleared.
    video.m_nAsked = 0;
    m_dlg.UpdateVideoTotals(m_pMovie, FALSE);
    EXPECT_EQ(video.m_nAsked, c.asked ? 1 : 0) << c.state;
    // An unasked video is still published, as zero time and an empty name. An untouched object
    // would read "old" and an untouched variable "unset".
    EXPECT_EQ(Shown("CBK_VTotal"), c.asked ? "01:15" : "00:00") << c.state;
    EXPECT_EQ(Text("CBK_VName"), c.asked ? "clip" : "") << c.state;
  }
}

TEST_F(SystemVariables, WithoutAVideoWindowNothingIsPublished) {
  Load(kVideoNames);
  m_dlg.UpdateVideoTotals(m_pMovie, FALSE);
  m_dlg.UpdateVideoPosition(m_pMovie, TRUE);
  // A null object is accepted and, like an object without a window, publishes nothing.
  m_dlg.UpdateVideoTotals(nullptr, FALSE);
  for (const std::string& name : kVideoNames) {
    EXPECT_EQ(Shown(name), "old") << name;
    EXPECT_EQ(Text(name), "unset") << name;
  }
}

// Fields follow std::tm: years from 1900, month, weekday and day of the year from 0. The weekday
// and day of the year are filled in by hand to agree with the date, as nothing here normalises the
// struct.
std::tm SundayInJanuary() {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 4;
  t.tm_wday = 0;
  t.tm_yday = 3;
  t.tm_hour = 14;
  t.tm_min = 5;
  t.tm_sec = 9;
  return t;
}

// Holds the fixed time for a scope; the destructor removes it even when an assertion leaves the
// test early, so it cannot reach the next test.
struct FixedClock {
  explicit FixedClock(const std::tm& t) { platform::SetFixedLocalTime(&t); }
  ~FixedClock() { platform::SetFixedLocalTime(nullptr); }
};

TEST_F(SystemVariables, DateAndTimeOnASundayInJanuary) {
  const std::pair<const char*, const char*> expected[] = {
      {"CBK_TimeHMS", "02:05:09 PM"}, {"CBK_Time24", "14:05:09"},  {"CBK_Hour", "14"},     {"CBK_Minute", "5"},
      {"CBK_Second", "9"},            {"CBK_Year", "2026"},        {"CBK_Month", "January"}, {"CBK_MonthNum", "1"},
      {"CBK_Day", "Sunday"},          {"CBK_DayNum", "1"},         {"CBK_DateNum", "4"},   {"CBK_DateShort", "04/01/26"},
      {"CBK_DateLong", "January 04, 2026"}};
  std::vector<std::string> names(std::begin(DateTimeVarNames), std::end(DateTimeVarNames));
  Load(names);
  // The month and day names are expected in English, so the locale is pinned before the update.
  testsupport::ScopedEnv lc("LC_ALL", "C");
  FixedClock clock(SundayInJanuary());
  m_dlg.UpdateDateTime();
  for (const auto& [name, text] : expected) {
    EXPECT_EQ(Shown(name), text) << name;
    // Texts made of digits alone are checked as numbers, so "5" is compared as 5.0; "14:05:09" has
    // colons and is checked as a string.
    const bool numeric = std::string(text).find_first_not_of("0123456789") == std::string::npos;
    if (numeric) EXPECT_EQ(Number(name), std::stod(text)) << name;
    else EXPECT_EQ(Text(name), text) << name;
  }
}

TEST_F(SystemVariables, NamesWithoutDisplayObjectsStayUnset) {
  Load({"CBK_Hour", "CBK_Day"});
  testsupport::ScopedEnv lc("LC_ALL", "C");
  FixedClock clock(SundayInJanuary());
  m_dlg.UpdateDateTime();
  EXPECT_EQ(Number("CBK_Hour"), 14);
  EXPECT_EQ(Text("CBK_Day"), "Sunday");
  for (const char* name : DateTimeVarNames) {
    // Converted to std::string because comparing the two char pointers would compare addresses,
    // not text.
    if (std::string(name) == "CBK_Hour" || std::string(name) == "CBK_Day") continue;
    double v = 0;
    EXPECT_FALSE(m_dlg.m_evaluator.GetNumericVar(name, v)) << name;
  }
  // The next tick publishes the new time where it is shown.
  std::tm later = SundayInJanuary();
  later.tm_hour = 15;
  // Replaces the time while clock is still in scope; its destructor clears this one as well.
  platform::SetFixedLocalTime(&later);
  m_dlg.UpdateDateTime();
  EXPECT_EQ(Shown("CBK_Hour"), "15");
}

TEST_F(SystemVariables, TheErrorCodeIsPublished) {
  Load({"CBK_Error"});
  // The window is created here, which the video and date tests do without.
  ASSERT_TRUE(m_dlg.Create(CPlayerDlg::IDD));
  m_dlg.SetErrorVariable(-2147467259);
  EXPECT_EQ(Shown("CBK_Error"), "-2147467259");
  EXPECT_EQ(Number("CBK_Error"), -2147467259.0);
}

}  // namespace
