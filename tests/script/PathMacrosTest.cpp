// The path-macro table and its expander, with values of the test's own: the quirks of
// the expansion, when the values are taken, and the evaluator without an owner.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/Process.h"
#include "script/Evaluator.h"
#include "script/PathMacros.h"

namespace {

class FakeSource : public IPathMacroSource {
 public:
  std::string GetModuleFileName() const override { return m_strModule; }
  std::string GetPathMacroValue(PathMacro entry) const override {
    switch (entry) {
      case MACRO_CD: return m_strCD;
      case MACRO_FILE: return m_strFile;
      case MACRO_EMBEDDED: return "C:\\Temp\\ZVRPlayer";
      case MACRO_WINDOWS: return "C:\\WINDOWS";
      case MACRO_SYSTEM: return "C:\\WINDOWS\\System32";
      case MACRO_TEMP: return m_strTemp;
      default: return "unexpected";
    }
  }
  std::string m_strModule = "C:\\Shows\\player.exe";
  std::string m_strCD;
  std::string m_strFile = "D:\\Docs\\chosen.txt";
  std::string m_strTemp = "C:\\Temp";
};

// The fake installed as the source, the values taken again before the first expansion;
// the process's source back afterwards.
class PathMacros : public testing::Test {
 protected:
  void SetUp() override {
    m_pSaved = GetPathMacroSource();
    SetPathMacroSource(&m_source);
    RefreshPathMacros();
  }
  void TearDown() override {
    SetPathMacroSource(m_pSaved);
    RefreshPathMacros();
  }

  FakeSource m_source;
  IPathMacroSource* m_pSaved = nullptr;
};

TEST_F(PathMacros, Expansions) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"<SrcDir>\\Movies\\a.avi", "C:\\Shows\\Movies\\a.avi"},
      {"<SrcDir>a.avi", "C:\\Shows\\a.avi"},
      {"<Temp>", "C:\\Temp\\"},
      {"<SrcDrive>\\x.jpg", "C:\\x.jpg"},
      {"<Embedded>pic.jpg", "C:\\Temp\\ZVRPlayer\\pic.jpg"},
      {"<Windows>\\win.ini", "C:\\WINDOWS\\win.ini"},
      {"<System>", "C:\\WINDOWS\\System32\\"},
      // "<File>" gives the chosen file alone, whatever else the text holds.
      {"<File>", "D:\\Docs\\chosen.txt"},
      {"<SrcDir>\\a\\<File>.bak", "D:\\Docs\\chosen.txt"},
      // The backslash is decided at the first occurrence and used for every one.
      {"<SrcDir>\\a\\<SrcDir>", "C:\\Shows\\a\\C:\\Shows"},
      {"<SrcDir>a\\<SrcDir>\\b", "C:\\Shows\\a\\C:\\Shows\\\\b"},
      // A macro without a value is a lone backslash, or nothing before one.
      {"<CD>", "\\"},
      {"<CD>\\setup.exe", "\\setup.exe"},
      // Blanks around the text are kept.
      {"  <Temp>x.txt ", "  C:\\Temp\\x.txt "},
      // Names compare in their exact case; other angle texts stay.
      {"<temp>x", "<temp>x"},
      {"<Foo>\\x", "<Foo>\\x"},
      {"", ""},
      {"plain\\path.txt", "plain\\path.txt"},
      {"<Windows><Temp>", "C:\\WINDOWS\\C:\\Temp\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandPathMacros(c.text), c.expected) << c.text;
}

TEST_F(PathMacros, MacrosAreFoundInTheTextAsPassedAndReplacedInTheResult) {
  // The folder's value holds a later macro's name: that name is not expanded when the
  // text did not hold it, and is replaced with the text's own occurrence when it did.
  m_source.m_strModule = "C:\\<Temp>\\player.exe";
  RefreshPathMacros();
  EXPECT_EQ(ExpandPathMacros("<SrcDir>\\a"), "C:\\<Temp>\\a");
  EXPECT_EQ(ExpandPathMacros("<SrcDir><Temp>"), "C:\\C:\\Temp\\\\C:\\Temp\\");
}

TEST_F(PathMacros, ExecutablePathWithoutBackslashOrVeryLong) {
  m_source.m_strModule = "player";
  RefreshPathMacros();
  EXPECT_EQ(ExpandPathMacros("<SrcDir>"), "player\\");
  EXPECT_EQ(ExpandPathMacros("<SrcDrive>"), "player\\");

  // The whole path counts, however long.
  const std::string folder = "Z:\\" + std::string(300, 'd') + "\\" + std::string(300, 'e');
  m_source.m_strModule = folder + "\\player";
  RefreshPathMacros();
  EXPECT_EQ(ExpandPathMacros("<SrcDir>\\a.jpg"), folder + "\\a.jpg");
  EXPECT_EQ(GetPathMacroEntry(MACRO_SRC_DIR).strValue, folder);
  EXPECT_EQ(GetPathMacroEntry(MACRO_SRC_DRIVE).strValue, "Z:");
}

TEST_F(PathMacros, FoldersAreTakenOnceTheChosenFileAtEveryExpansion) {
  EXPECT_EQ(ExpandPathMacros("<Temp>|<SrcDir>"), "C:\\Temp\\|C:\\Shows\\");
  m_source.m_strTemp = "E:\\Other";
  m_source.m_strModule = "E:\\Elsewhere\\player.exe";
  m_source.m_strFile = "E:\\new.txt";
  EXPECT_EQ(ExpandPathMacros("<Temp>|<SrcDir>"), "C:\\Temp\\|C:\\Shows\\");
  EXPECT_EQ(ExpandPathMacros("<File>"), "E:\\new.txt");
  RefreshPathMacros();
  EXPECT_EQ(ExpandPathMacros("<Temp>|<SrcDir>"), "E:\\Other\\|E:\\Elsewhere\\");
}

TEST_F(PathMacros, WithoutASourceTheExecutableIsTheProcesssOwn) {
  SetPathMacroSource(nullptr);
  RefreshPathMacros();
  const std::string& module = platform::ModuleFileName();
  ASSERT_NE(module.rfind('\\'), std::string::npos);
  EXPECT_EQ(ExpandPathMacros("<SrcDir>\\a"), module.substr(0, module.rfind('\\')) + "\\a");
  EXPECT_EQ(ExpandPathMacros("<SrcDrive>"), "Z:\\");
  EXPECT_EQ(ExpandPathMacros("<Temp>a"), "\\a");
  EXPECT_EQ(ExpandPathMacros("x<File>"), "");
}

TEST_F(PathMacros, AnEvaluatorWithoutOwnerExpandsConstantsAndAngleTexts) {
  struct Case {
    const char* expr;
    const char* expected;
  };
  const Case cases[] = {
      {"s$ = '<Temp>x'", "C:\\Temp\\x"},
      {"s$ = < Temp >", "C:\\Temp\\"},
      {"s$ = <SrcDir> + 'a.avi'", "C:\\Shows\\a.avi"},
      {"s$ = <Foo> + 'b'", "<Foo>b"},
  };
  for (const Case& c : cases) {
    CEvaluator ev;
    ev.Evaluate(c.expr);
    EXPECT_FALSE(ev.HasError()) << c.expr << ": " << ev.GetErrorMessage();
    std::string text;
    ev.GetStringVar("s$", text);
    EXPECT_EQ(text, c.expected) << c.expr;
  }
}

}  // namespace
