/*
 * Checks how Profile stores named strings and integers in an .ini file, and where that file lies.
 * The fixture points XDG_CONFIG_HOME at a temporary folder, so a write through one Profile can be
 * checked through a second one given the same names, or by reading the file's bytes. Callers pass
 * Windows-1252 text while the file holds UTF-8, so several cases use bytes above 0x7F. The
 * location test at the end stands outside the fixture, because it sets the environment itself.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/framework/Profile.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

using platform::Profile;
using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test writes a profile
    // without its temporary folder.
    ASSERT_FALSE(m_dir.path().empty());
    Configure(m_profile);
  }
  // Two Profile objects given these same names resolve to the same file, which is what lets a test
  // read back through a second object.
  void Configure(Profile& p) {
    p.SetRegistryKey("Velmorandix");
    p.SetApplicationName("ZVR Player");
  }
  std::string FilePath() const { return m_dir / "Velmorandix/ZVR Player.ini"; }

  TempDir m_dir;
  // Members are built in the order of declaration: the folder must exist before its path goes into
  // the environment, and both must be in place before a test uses the profile. Destruction runs
  // the other way round.
  ScopedEnv m_env{"XDG_CONFIG_HOME", m_dir.path().c_str()};
  Profile m_profile;
};

TEST_F(ProfileTest, OddNamesAndValuesRoundTripThroughTheFile) {
  struct Case {
    std::string section, entry, value;
  };
  // Names need an escape that can be undone. If the percent sign itself were not escaped, the name
  // "%41" would decode to "A", since 0x41 is the code of that letter, and "%25" would decode to
  // "%". Brackets, equals signs, line breaks and outer blanks would otherwise be taken as syntax
  // of the file.
  const std::vector<Case> cases = {
      {"ZVR", "X", "plain"},
      {"[Font]", "a=b", "with [brackets] = and %"},
      {"line\nbreak", "entry\r\nCRLF", "value\nwith\nnewlines"},
      {"%41", "%", "percent names must not decode"},
      {"A", "%25", "a name that looks escaped"},
      {"", "", "empty section and entry"},
      {" lead", "trail ", "  blanks kept at both ends  "},
      {"#hash", ";semi", "#not a comment"},
      {"tab\there", "\x7f", "\ttab value"},
      {"\xC9t\xE9", "\x80\x81\x8D\x9F\xFF", "\xE9t\xE9 \x80 \x8A\x9A"},  // Windows-1252 text
      {"quotes", "q", "\"quoted\" and \\backslash\\"},
      {"quotes", "only a quote", "\""},
      {"quotes", "empty value", ""},
  };
  // All cases are written before the first one is read, so two names that fell together in the
  // file would show up as an overwritten value.
  for (const auto& c : cases) ASSERT_TRUE(m_profile.WriteProfileString(c.section, c.entry, c.value)) << c.section;

  // A second profile object reads the file itself.
  Profile fresh;
  Configure(fresh);
  for (const auto& c : cases)
    EXPECT_EQ(fresh.GetProfileString(c.section, c.entry, "missing"), c.value) << "[" << c.section << "] " << c.entry;
  // "%41" and "A" are different sections.
  EXPECT_EQ(fresh.GetProfileString("A", "%41", "missing"), "missing");
}

TEST_F(ProfileTest, FileIsUtf8InTheUsersConfigFolderAndPrivate) {
  // Byte E9 is e with an acute accent in Windows-1252; in UTF-8 the same letter is the two bytes
  // C3 A9, which the file must hold.
  ASSERT_TRUE(m_profile.WriteProfileString("Font", "Name", "Caf\xE9"));
  EXPECT_EQ(m_profile.GetFilePath(), FilePath());
  struct stat st;
  ASSERT_EQ(stat(FilePath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string text = TempDir::ReadFile(FilePath());
  EXPECT_NE(text.find("Caf\xC3\xA9"), std::string::npos) << text;
  EXPECT_EQ(text.find("Caf\xE9\""), std::string::npos);
}

TEST_F(ProfileTest, MissingEntriesGiveTheDefault) {
  // No file yet.
  EXPECT_EQ(m_profile.GetProfileString("ZVR", "X", "dflt"), "dflt");
  EXPECT_EQ(m_profile.GetProfileInt("ZVR", "X", -1), -1);
  ASSERT_TRUE(m_profile.WriteProfileInt("ZVR", "X", 10));
  // Missing section, missing entry in a present section.
  EXPECT_EQ(m_profile.GetProfileInt("Other", "X", 7), 7);
  EXPECT_EQ(m_profile.GetProfileInt("ZVR", "Y", -1), -1);
  // With no default given, a missing entry reads as empty, just as a stored empty string does.
  EXPECT_EQ(m_profile.GetProfileString("ZVR", "Y"), "");
}

// The file has to tell the integer 42 from the string "42": an integer can be read as text, but a
// string is never turned into a number.
TEST_F(ProfileTest, IntegersAndStringsKeepTheirKinds) {
  ASSERT_TRUE(m_profile.WriteProfileInt("ZVR", "X", -120));
  ASSERT_TRUE(m_profile.WriteProfileInt("ZVR", "Max", INT_MAX));
  // INT_MIN has no positive counterpart in an int, so reading the digits first and negating
  // afterwards would overflow.
  ASSERT_TRUE(m_profile.WriteProfileInt("ZVR", "Min", INT_MIN));
  ASSERT_TRUE(m_profile.WriteProfileString("ZVR", "Text", "42"));
  ASSERT_TRUE(m_profile.WriteProfileString("ZVR", "Word", "hello"));
  EXPECT_EQ(m_profile.GetProfileInt("ZVR", "X", 0), -120);
  EXPECT_EQ(m_profile.GetProfileInt("ZVR", "Max", 0), INT_MAX);
  EXPECT_EQ(m_profile.GetProfileInt("ZVR", "Min", 0), INT_MIN);
  // A string value read as an integer gives the default, even when it looks like a number.
  EXPECT_EQ(m_profile.GetProfileInt("ZVR", "Text", -5), -5);
  EXPECT_EQ(m_profile.GetProfileInt("ZVR", "Word", -5), -5);
  // An integer read as a string gives its decimal text.
  EXPECT_EQ(m_profile.GetProfileString("ZVR", "X"), "-120");
  EXPECT_EQ(m_profile.GetProfileString("ZVR", "Text"), "42");
  // Writing the other kind replaces the value.
  ASSERT_TRUE(m_profile.WriteProfileString("ZVR", "X", "left"));
  // The default 3 shows that the earlier -120 is gone and that the new string is not read as a
  // number.
  EXPECT_EQ(m_profile.GetProfileInt("ZVR", "X", 3), 3);
  ASSERT_TRUE(m_profile.WriteProfileInt("ZVR", "Word", 9));
  EXPECT_EQ(m_profile.GetProfileInt("ZVR", "Word", 3), 9);
}

TEST_F(ProfileTest, ValuesEditedByHandAreRead) {
  // The values here carry no quotes except the last. Blanks after the equals sign are skipped, a
  // plus sign is accepted, and a surrounding pair of quotes is not part of the value.
  m_dir.WriteFile("Velmorandix/ZVR Player.ini",
                  "# kept by hand\n[ZVR]\nX=  17\nY=+8\nBig=99999999999\nName=plain text\nQuoted=\"q\"\n");
  EXPECT_EQ(m_profile.GetProfileInt("ZVR", "X", 0), 17);
  EXPECT_EQ(m_profile.GetProfileInt("ZVR", "Y", 0), 8);
  EXPECT_EQ(m_profile.GetProfileInt("ZVR", "Big", -1), -1);  // beyond the int range: not a number
  // The digits that do not fit an int (99999999999 against a limit of 2147483647) are still there
  // as text, unchanged.
  EXPECT_EQ(m_profile.GetProfileString("ZVR", "Big"), "99999999999");
  EXPECT_EQ(m_profile.GetProfileString("ZVR", "Name"), "plain text");
  EXPECT_EQ(m_profile.GetProfileString("ZVR", "Quoted"), "q");
  // A write keeps the comment and the other entries.
  ASSERT_TRUE(m_profile.WriteProfileInt("ZVR", "X", 1));
  const std::string text = TempDir::ReadFile(FilePath());
  EXPECT_NE(text.find("# kept by hand"), std::string::npos) << text;
  EXPECT_EQ(m_profile.GetProfileString("ZVR", "Name"), "plain text");
}

TEST_F(ProfileTest, NamesCompareWithoutRegardToCase) {
  ASSERT_TRUE(m_profile.WriteProfileInt("ZVR", "Score", 5));
  // C9 and E9 are the capital and small form of one accented letter in Windows-1252, so ignoring
  // case has to cover more than ASCII.
  ASSERT_TRUE(m_profile.WriteProfileString("\xC9t\xE9", "Caf\xC9", "v"));
  EXPECT_EQ(m_profile.GetProfileInt("zvr", "SCORE", 0), 5);
  EXPECT_EQ(m_profile.GetProfileString("\xE9T\xC9", "CAF\xE9"), "v");
  // Writing under another spelling changes the one entry, which keeps its first spelling.
  ASSERT_TRUE(m_profile.WriteProfileInt("zvr", "score", 6));
  EXPECT_EQ(m_profile.GetProfileInt("ZVR", "Score", 0), 6);
  const std::string text = TempDir::ReadFile(FilePath());
  EXPECT_NE(text.find("Score=6"), std::string::npos) << text;
  // This search does respect case, so a hit would mean that the second write renamed the entry or
  // added another beside it.
  EXPECT_EQ(text.find("score"), std::string::npos) << text;
  EXPECT_EQ(text.find("[zvr]"), std::string::npos) << text;
}

TEST_F(ProfileTest, WritesOfAnotherProfileOnTheSameFileAreSeen) {
  Profile other;
  Configure(other);
  ASSERT_TRUE(m_profile.WriteProfileInt("ZVR", "X", 1));
  EXPECT_EQ(other.GetProfileInt("ZVR", "X", 0), 1);
  ASSERT_TRUE(other.WriteProfileInt("ZVR", "Y", 2));
  // Neither write loses the other's value, and each reader sees both.
  EXPECT_EQ(m_profile.GetProfileInt("ZVR", "Y", 0), 2);
  // This object last wrote before the other one added Y. The write must start from the file as it
  // is now; saving an older copy would drop Y=2.
  ASSERT_TRUE(m_profile.WriteProfileInt("ZVR", "X", 3));
  EXPECT_EQ(other.GetProfileInt("ZVR", "X", 0), 3);
  EXPECT_EQ(other.GetProfileInt("ZVR", "Y", 0), 2);
}

TEST_F(ProfileTest, AFileThatIsNoKeyFileReadsEmptyAndIsKeptAside) {
  // The first line is neither a section header nor an assignment, and the second assigns to an
  // empty name.
  const std::string junk = "this is [not\x01 a key file\n=\n";
  m_dir.WriteFile("Velmorandix/ZVR Player.ini", junk);
  EXPECT_EQ(m_profile.GetProfileInt("ZVR", "X", -1), -1);
  ASSERT_TRUE(m_profile.WriteProfileInt("ZVR", "X", 4));
  EXPECT_EQ(m_profile.GetProfileInt("ZVR", "X", -1), 4);
  // Once the write has succeeded, the earlier bytes are found whole under the same name plus
  // ".bad", so replacing an unreadable file loses nothing.
  EXPECT_EQ(TempDir::ReadFile(FilePath() + ".bad"), junk);
}

TEST(ProfileLocation, ConfigFolderComesFromTheEnvironment) {
  TempDir home;
  ScopedEnv h("HOME", home.path().c_str());
  Profile p;
  p.SetRegistryKey("Maker/With/Slashes");
  // Neither name may add a folder level or climb out of the config folder. Each slash becomes %2F,
  // and the leading dot becomes %2E, so ".." with ".ini" added gives "%2E..ini".
  p.SetApplicationName("..");
  {
    // A relative XDG_CONFIG_HOME is not used: the default under HOME is.
    ScopedEnv x("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(p.GetFilePath(), home.path() + "/.config/Maker%2FWith%2FSlashes/%2E..ini");
  }
  {
    ScopedEnv x("XDG_CONFIG_HOME", nullptr);
    ASSERT_TRUE(p.WriteProfileInt("S", "E", 1));
    // The test makes none of these folders, so the write has to. The comparison is exact: plain
    // names stay unescaped, and the integer stands without quotes or blanks.
    EXPECT_EQ(TempDir::ReadFile(home.path() + "/.config/Maker%2FWith%2FSlashes/%2E..ini"), "[S]\nE=1\n");
  }
  // Without an application name there is no profile: defaults, and writes fail.
  Profile none;
  EXPECT_EQ(none.GetFilePath(), "");
  EXPECT_FALSE(none.WriteProfileInt("S", "E", 1));
  EXPECT_EQ(none.GetProfileInt("S", "E", 9), 9);
}

}  // namespace
