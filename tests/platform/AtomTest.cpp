// The process's atom table.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/Atom.h"

namespace {

std::string NameOf(ATOM atom) {
  char buf[300] = {};
  GlobalGetAtomName(atom, buf, sizeof buf);
  return buf;
}

TEST(Atom, NamesAreCountedAndCompareWithoutCase) {
  const ATOM a = GlobalAddAtom("Show.zvd x");
  ASSERT_NE(a, 0);
  EXPECT_GE(a, 0xC000);
  EXPECT_EQ(GlobalAddAtom("SHOW.ZVD X"), a);
  EXPECT_EQ(GlobalFindAtom("show.zvd x"), a);
  EXPECT_EQ(NameOf(a), "Show.zvd x");

  // Two references: the first delete leaves the name.
  EXPECT_EQ(GlobalDeleteAtom(a), 0);
  EXPECT_EQ(NameOf(a), "Show.zvd x");
  EXPECT_EQ(GlobalDeleteAtom(a), 0);
  EXPECT_EQ(NameOf(a), "");
  EXPECT_EQ(GlobalFindAtom("Show.zvd x"), 0);
  EXPECT_EQ(GlobalDeleteAtom(a), a);

  // A new name never gets the number of one deleted before it.
  const ATOM b = GlobalAddAtom("Show.zvd x");
  EXPECT_NE(b, a);
  GlobalDeleteAtom(b);
}

TEST(Atom, LimitsOfNamesAndBuffers) {
  EXPECT_EQ(GlobalAddAtom(""), 0);
  EXPECT_EQ(GlobalAddAtom(std::string(MAXATOMNAME + 1, 'a').c_str()), 0);
  const std::string longest(MAXATOMNAME, 'b');
  const ATOM a = GlobalAddAtom(longest.c_str());
  ASSERT_NE(a, 0);
  EXPECT_EQ(NameOf(a), longest);
  char small[4];
  EXPECT_EQ(GlobalGetAtomName(a, small, sizeof small), 3u);
  EXPECT_STREQ(small, "bbb");
  GlobalDeleteAtom(a);
  EXPECT_EQ(NameOf(0), "");
}

}  // namespace
