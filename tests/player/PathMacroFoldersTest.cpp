// The path macros as the application object fills them on Linux: Windows-view values
// that resolve back to the folders start-up made, the executable's folder, and the
// CD-ROM drive start-up mapped.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/services/SystemFolders.h"
#include "platform/services/TempFolder.h"
#include "platform/win32/PathView.h"
#include "platform/win32/Process.h"
#include "player/PlayerApp.h"
#include "script/PathMacros.h"
#include "support/TempDir.h"

namespace {

// The folders taken again from the application object before and after each test.
class PathMacroFolders : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(GetPathMacroSource(), &theApp);
    RefreshPathMacros();
  }
  void TearDown() override {
    theApp.SetModuleFileName("");
    RefreshPathMacros();
  }

  // The Unix folder a macro followed by a file name resolves to, through the path view.
  static std::optional<std::string> Folder(const std::string& macro) {
    const std::string expanded = ExpandPathMacros(macro + "probe.txt");
    EXPECT_EQ(expanded.compare(expanded.size() - 10, 10, "\\probe.txt"), 0) << expanded;
    std::optional<std::string> unixPath = platform::WindowsToUnix(expanded);
    if (!unixPath) return std::nullopt;
    return std::filesystem::path(*unixPath).parent_path().string();
  }
  static std::string Canonical(const std::string& path) { return std::filesystem::weakly_canonical(path).string(); }
};

TEST_F(PathMacroFolders, SourceFolderAndDriveAreTheExecutablesInTheWindowsView) {
  const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string folder = std::filesystem::path(exe).parent_path().string();
  EXPECT_EQ(ExpandPathMacros("<SrcDir>\\x"), platform::UnixToWindows(folder) + "\\x");
  EXPECT_EQ(ExpandPathMacros("<SrcDrive>"), "Z:\\");
  ASSERT_EQ(Folder("<SrcDir>"), folder);

  // The executable start-up reads its trailer from: a stand-alone file of a test's own.
  testsupport::TempDir dir;
  dir.WriteFile("My Show/show", "");
  theApp.SetModuleFileName(dir / "My Show/show");
  RefreshPathMacros();
  EXPECT_EQ(ExpandPathMacros("<SrcDir>"), platform::UnixToWindows(dir / "My Show") + "\\");
  EXPECT_EQ(Folder("<SrcDir>"), dir / "My Show");
}

TEST_F(PathMacroFolders, FoldersResolveBackToWhatStartUpMade) {
  const std::optional<std::string> windows = platform::WindowsFolderUnix();
  const std::optional<std::string> system = platform::SystemFolderUnix();
  ASSERT_TRUE(windows && system);
  struct Case {
    const char* macro;
    std::string unixFolder;
  };
  const Case cases[] = {
      {"<Embedded>", theApp.GetPlayerTempFolder()},
      {"<Temp>", platform::TempFolder::SystemTempUnix()},
      {"<Windows>", *windows},
      {"<System>", *system},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.unixFolder.empty()) << c.macro;
    EXPECT_TRUE(std::filesystem::is_directory(c.unixFolder)) << c.macro;
    const std::optional<std::string> folder = Folder(c.macro);
    ASSERT_TRUE(folder) << c.macro;
    EXPECT_EQ(Canonical(*folder), Canonical(c.unixFolder)) << c.macro;
    EXPECT_EQ(ExpandPathMacros(c.macro).substr(0, 3), "Z:\\") << c.macro;
  }
}

TEST_F(PathMacroFolders, CdIsTheDriveStartUpGaveTheMount) {
  const std::string saved = theApp.m_strCDDrive;
  testsupport::TempDir mount;
  mount.WriteFile("setup.exe", "");
  const std::string table = "/dev/sr0 " + mount.path() + " iso9660 ro 0 0\n";
  theApp.m_strCDDrive = platform::MapFirstCdRomDrive(table);
  ASSERT_EQ(theApp.m_strCDDrive.size(), 2u);
  RefreshPathMacros();
  EXPECT_EQ(ExpandPathMacros("<CD>\\setup.exe"), theApp.m_strCDDrive + "\\setup.exe");
  const std::optional<std::string> resolved = platform::ResolveWindowsPath(ExpandPathMacros("<CD>setup.exe"));
  ASSERT_TRUE(resolved);
  EXPECT_EQ(*resolved, mount / "setup.exe");

  // Without a CD-ROM the macro is a lone backslash.
  platform::SetDriveRoot(theApp.m_strCDDrive[0], "");
  theApp.m_strCDDrive.clear();
  RefreshPathMacros();
  EXPECT_EQ(ExpandPathMacros("<CD>"), "\\");
  theApp.m_strCDDrive = saved;
}

TEST_F(PathMacroFolders, TheChosenFileIsTakenAtEveryExpansion) {
  theApp.m_strChosenFile = "Z:\\home\\ana\\a.txt";
  EXPECT_EQ(ExpandPathMacros("<SrcDir>\\<File>"), "Z:\\home\\ana\\a.txt");
  theApp.m_strChosenFile = "Z:\\b.txt";
  EXPECT_EQ(ExpandPathMacros("<File>"), "Z:\\b.txt");
  theApp.m_strChosenFile.clear();
  EXPECT_EQ(ExpandPathMacros("<File>"), "");
}

}  // namespace
