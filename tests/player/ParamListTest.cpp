// Splitting the command line into parameters, and writing arguments so that the split
// gives them back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/CommandLine.h"
#include "player/ParamList.h"

namespace {

// Parses into a fresh list and copies every parameter out as a string, so the tables below can
// compare whole vectors. The loop needs Get to be non-null for each index below GetCount, because
// building a std::string from a null pointer is undefined.
std::vector<std::string> Split(const std::string& line) {
  CParamList list;
  list.Parse(line);
  std::vector<std::string> items;
  for (int i = 0; i < list.GetCount(); ++i) items.emplace_back(list.Get(i));
  return items;
}

using Items = std::vector<std::string>;

TEST(ParamList, ParseTable) {
  // Exactly at the length limit: the cases put one character more after it, or quotes around it,
  // to show which characters count.
  const std::string k1024(1024, 'k');
  struct Case {
    const char* name;
    std::string line;
    Items expected;
  };
  const std::vector<Case> cases = {
      {"empty", "", {}},
      {"only blanks and tabs", " \t  \t", {}},
      {"blanks and tabs separate", "  a\tb   c ", {"a", "b", "c"}},
      {"quoted pair of words and a third", "\"two words\" third", {"two words", "third"}},
      {"quotes inside a word join its parts", "ab\"c d\"e", {"abc de"}},
      {"doubled quote in a word", "say\"\"hi", {"say\"hi"}},
      {"doubled quote inside quotes", "\"a \"\"b\"\" c\"", {"a \"b\" c"}},
      {"two quotes alone are one quote", "\"\" x", {"\"", "x"}},
      {"three quotes: one quote, then quoting", "\"\"\"a b\"", {"\"a b"}},
      {"unclosed quote runs to the end", "\"a b", {"a b"}},
      {"tab inside quotes is kept", "\"a\tb\"", {"a\tb"}},
      {"1024 characters are one parameter", k1024 + " next", {k1024}},
      {"1025 characters end the parse", k1024 + "k next", {k1024}},
      {"a 1024-character token at the end", "a " + k1024, {"a", k1024}},
      {"quotes do not count toward the length", "\"" + k1024 + "\"", {k1024}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.line), c.expected) << c.name;
}

TEST(ParamList, HoldsSixteenAndGetsNothingOutside) {
  std::string line;
  // Twenty parameters, p0 to p19, are offered and sixteen are kept, so the last valid index is 15
  // and holds "p15".
  for (int i = 0; i < 20; ++i) line += "p" + std::to_string(i) + " ";
  CParamList list;
  list.Parse(line);
  ASSERT_EQ(list.GetCount(), CParamList::kMaxParams);
  EXPECT_STREQ(list.Get(15), "p15");
  EXPECT_EQ(list.Get(16), nullptr);
  EXPECT_EQ(list.Get(-1), nullptr);
  // Adding to a full list still returns the count, which stays at the limit.
  EXPECT_EQ(list.Add("more"), CParamList::kMaxParams);

  // A new parse starts from nothing.
  list.Parse("one");
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.Get(1), nullptr);
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.Get(0), nullptr);
}

TEST(ParamList, QuotedArgumentsComeBackExactly) {
  const std::vector<Items> cases = {
      {"Z:\\home\\ana\\show.zvd"},
      {"/home/ana/My Show/doc.zvd", "VUDA|SA:NEW_WINDOW,Page 2"},
      {"\"", "\"\"", "\"\"\"", "a\"b", "\"lead", "trail\""},
      {" ", "  a", "b  ", "\t", " \" ", "\" \"", "a \" b \" c", "\"\" x \"\""},
      {"x\ty", "tab\t\"\tquote"},
  };
  for (const Items& args : cases) {
    // The round trip is what matters here, not the exact quoting: whatever line JoinArguments
    // writes, Split must give the same items back in the same order.
    const std::string line = platform::JoinArguments(args);
    EXPECT_EQ(Split(line), args) << line;
  }
  // There is no empty parameter: an empty argument comes back as one double quote.
  EXPECT_EQ(Split(platform::JoinArguments({"", "b"})), (Items{"\"", "b"}));
}

TEST(ParamList, ProcessArgumentsBecomeOneWindowsLine) {
  const char* argv[] = {"/opt/zvr/player", "caf\xC3\xA9 show.zvd", "x"};
  platform::SetCommandLineArgs(3, argv);
  // The two UTF-8 bytes C3 A9 become the single byte E9, and only the blank is put in quotes, not
  // the whole argument. argv[0] is absent here but leads the full line that GetCommandLine
  // returns.
  EXPECT_EQ(platform::CommandLineArguments(), "caf\xE9\" \"show.zvd x");
  EXPECT_STREQ(GetCommandLine(), "/opt/zvr/player caf\xE9\" \"show.zvd x");
  EXPECT_EQ(Split(platform::CommandLineArguments()), (Items{"caf\xE9 show.zvd", "x"}));
  // The arguments outlive the test, so they are emptied for whatever runs next.
  platform::SetCommandLineArgs(0, nullptr);
}

}  // namespace
