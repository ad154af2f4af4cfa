// The self-launch argument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/SelfLaunch.h"

namespace {

// Feeds a table of command-line parameters to ParseSelfLaunch and compares the optional result:
// whether the prefix was recognised, whether a new window is wanted, and the start page. The
// new-window word counts in any letter case, but only at the end of the text or before a comma.
// Other text after the prefix is the page name, without its leading blanks and tabs.
TEST(SelfLaunch, Table) {
  struct Case {
    std::string param;
    bool isSelfLaunch;
    bool newWindow;
    std::string startPage;
  };
  const std::vector<Case> cases = {
      {"VUDA|SA:NEW_WINDOW", true, true, ""},
      {"VUDA|SA:new_window", true, true, ""},
      {"VUDA|SA:New_Window,Intro", true, true, "Intro"},
      {"VUDA|SA:NEW_WINDOW,   Intro page", true, true, "Intro page"},
      {"VUDA|SA:NEW_WINDOW,", true, true, ""},
      // One more letter makes it a page name.
      {"VUDA|SA:NEW_WINDOWS", true, false, "NEW_WINDOWS"},
      {"VUDA|SA:NEW_WINDOW Intro", true, false, "NEW_WINDOW Intro"},
      {"VUDA|SA:Chapter 3", true, false, "Chapter 3"},
      {"VUDA|SA:  \tChapter 3", true, false, "Chapter 3"},
      {"VUDA|SA:", true, false, ""},
      {"VUDA|SA:NEW_WIN", true, false, "NEW_WIN"},
      // The prefix is compared in its exact case.
      {"vuda|sa:NEW_WINDOW", false, false, ""},
      {"VUDA|SA", false, false, ""},
      {"", false, false, ""},
  };
  for (const Case& c : cases) {
    std::optional<SelfLaunch> got = ParseSelfLaunch(c.param);
    ASSERT_EQ(got.has_value(), c.isSelfLaunch) << c.param;
    // A row that is no self-launch has no value to read, so its other two columns are not
    // compared.
    if (!got) continue;
    EXPECT_EQ(got->bNewWindow, c.newWindow) << c.param;
    EXPECT_EQ(got->strStartPage, c.startPage) << c.param;
  }
}

}  // namespace
