/*
 * Checks the translation between Windows paths in Windows-1252 and Unix paths in UTF-8, and the
 * file operations confined to one folder. The conversions UnixToWindows and WindowsToUnix work on
 * the text alone, while ResolveWindowsPath and ToUnixPathForCreate look names up on disk without
 * regard to case. OpenInside, ResolveInside, CreateFileInside and DeleteFileInside take a folder
 * and a name and must not reach out of that folder, not even through a link. The fixture builds a
 * small tree with links to a folder beside it. The drive table is shared state, so tests that
 * change it reset it.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/PathView.h"
#include "support/TempDir.h"

using namespace platform;
using testsupport::TempDir;

namespace {

// An empty optional with a name, so that tables and comparisons can state that there is no path.
const std::optional<std::string> kNone;

std::string backslashes(std::string s) {
  for (auto& c : s)
    if (c == '/') c = '\\';
  return s;
}

// A small tree:
//   Show/Pics/A.jpg          Show/readme.TXT         Show/Café/menu.txt (UTF-8 on disk)
//   Show/both/a.txt, A.TXT   Show/link_out -> ../outside   Show/evil.txt -> ../outside/secret.txt
//   outside/secret.txt
class PathViewTest : public ::testing::Test {
 protected:
  // Resets the drive table here as well as in TearDown, so a drive mapped by an earlier test
  // cannot change what these paths mean.
  void SetUp() override {
    ResetDriveTable();
    m_dir.WriteFile("Show/Pics/A.jpg", "jpeg");
    m_dir.WriteFile("Show/readme.TXT", "readme");
    m_dir.WriteFile("Show/Caf\xC3\xA9/menu.txt", "menu");
    m_dir.WriteFile("Show/both/a.txt", "lower");
    m_dir.WriteFile("Show/both/A.TXT", "upper");
    m_dir.WriteFile("outside/secret.txt", "secret");
    ASSERT_EQ(symlink("../outside", (m_dir / "Show/link_out").c_str()), 0);
    ASSERT_EQ(symlink("../outside/secret.txt", (m_dir / "Show/evil.txt").c_str()), 0);
    // Z: stands for the Unix root, so the prefix and turned slashes are all that an absolute path
    // needs.
    m_win = "Z:" + backslashes(m_dir.path());
    m_show = m_dir / "Show";
  }
  void TearDown() override { ResetDriveTable(); }

  TempDir m_dir;
  std::string m_win;   // the tree's Windows view
  std::string m_show;  // Unix path of Show
};

TEST(PathViewConvert, UnixToWindows) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/home/ana/show", "Z:\\home\\ana\\show"},
      {"/", "Z:\\"},
      {"//a//b/", "Z:\\a\\b\\"},
      {"pics/a.jpg", "pics\\a.jpg"},
      {"/home/caf\xC3\xA9/\xE2\x82\xAC.txt", "Z:\\home\\caf\xE9\\\x80.txt"},  // UTF-8 names become Windows-1252
      {"/x/\xE6\x97\xA5", "Z:\\x\\?"},  // no Windows-1252 letter for it
  };
  for (const auto& [unix, win] : cases) EXPECT_EQ(UnixToWindows(unix), win) << unix;
}

TEST(PathViewConvert, WindowsToUnix) {
  ResetDriveTable();
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"Z:\\home\\ana", "/home/ana"},
      {"z:/home/ana/", "/home/ana/"},
      {"Z:\\", "/"},
      {"Z:", "/"},
      {"Z:\\home\\\\ana", "/home/ana"},
      {"Z:\\a\\..\\..\\..\\b", "/b"},  // ".." stops at the root
      {"Z:\\a\\.\\b.. ", "/a/b"},      // trailing dots and blanks of a name are dropped
      {"\\home\\ana", "/home/ana"},    // the current drive is Z:
      {"Z:\\caf\xE9\\\x80", "/caf\xC3\xA9/\xE2\x82\xAC"},
      {"C:\\x", kNone},  // unmapped
      {"\\\\server\\share\\x", kNone},
      {"//server/share", kNone},
      {"", kNone},
      {"Z:\\a*b", kNone},
      {"Z:\\what?", kNone},
      {"Z:\\a:b", kNone},
      {"Z:\\a\x01", kNone},
  };
  for (const auto& [win, unix] : cases) EXPECT_EQ(WindowsToUnix(win), unix) << win;

  // Drive letters are taken in either case: set as 'c', the root is found as 'C'. Both ".." and a
  // path without a separator, such as C:x, are worked out from the drive's root.
  ASSERT_TRUE(SetDriveRoot('c', "/opt/zvr/c"));
  EXPECT_EQ(GetDriveRoot('C'), "/opt/zvr/c");
  EXPECT_EQ(WindowsToUnix("C:\\Windows\\System"), "/opt/zvr/c/Windows/System");
  EXPECT_EQ(WindowsToUnix("c:\\..\\..\\x"), "/opt/zvr/c/x");  // never above the drive's root
  EXPECT_EQ(WindowsToUnix("C:x"), "/opt/zvr/c/x");
  EXPECT_FALSE(SetDriveRoot('1', "/x"));
  // An empty root removes the mapping, so the same path has no Unix form again.
  ASSERT_TRUE(SetDriveRoot('C', ""));
  EXPECT_EQ(WindowsToUnix("C:\\x"), kNone);
  ResetDriveTable();

  // Going to the Windows view and back must give the same path, which holds as long as its letters
  // exist in Windows-1252.
  for (const std::string unix : {"/", "/home/ana/show", "/tmp/caf\xC3\xA9"})
    EXPECT_EQ(WindowsToUnix(UnixToWindows(unix)), unix);
}

TEST_F(PathViewTest, ResolvesEachNameWithoutRegardToCase) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"\\Show\\Pics\\A.jpg", "Show/Pics/A.jpg"},
      {"\\SHOW\\pics\\a.JPG", "Show/Pics/A.jpg"},
      {"/show/PICS/a.jpg", "Show/Pics/A.jpg"},
      {"\\show/pics\\\\a.jpg", "Show/Pics/A.jpg"},
      {"\\Show\\Pics\\A.jpg.", "Show/Pics/A.jpg"},
      {"\\Show\\.\\Pics\\..\\README.txt", "Show/readme.TXT"},
      {"\\Show\\Pics\\", "Show/Pics"},
      {"\\Show\\Pics", "Show/Pics"},
      {"\\Show\\readme.txt\\", kNone},  // a trailing separator asks for a folder
      {"\\Show\\Pics\\A.jpg\\x", kNone},
      {"\\Show\\missing.jpg", kNone},
      {"\\Show\\*.jpg", kNone},
      // Windows-1252 names against UTF-8 names on disk, in either case.
      {"\\Show\\Caf\xE9\\menu.txt", "Show/Caf\xC3\xA9/menu.txt"},
      {"\\SHOW\\CAF\xC9\\MENU.TXT", "Show/Caf\xC3\xA9/menu.txt"},
      {"\\Show\\Cafe\\menu.txt", kNone},
      // An exact match wins; otherwise the first match in byte order.
      {"\\Show\\both\\a.txt", "Show/both/a.txt"},
      {"\\Show\\both\\A.TXT", "Show/both/A.TXT"},
      {"\\Show\\both\\A.txt", "Show/both/A.TXT"},
      // Ordinary opens follow links.
      {"\\Show\\LINK_OUT\\secret.txt", "Show/link_out/secret.txt"},
  };
  for (const auto& [rel, expected] : cases) {
    auto got = ResolveWindowsPath(m_win + rel);
    // The expected paths are written relative to the tree and carry the spelling on disk, which is
    // what must come back however the name was typed.
    if (expected) EXPECT_EQ(got, m_dir / *expected) << rel;
    else EXPECT_EQ(got, kNone) << rel;
  }
  // The two ".." stop at the root, and substr(2) drops the "Z:" so that the rest continues the
  // path from there.
  EXPECT_EQ(ResolveWindowsPath("z:\\..\\.." + m_win.substr(2) + "\\show"), m_show);
  EXPECT_EQ(ResolveWindowsPath("Z:\\"), "/");
}

TEST_F(PathViewTest, OtherDrivesAndRelativePaths) {
  ASSERT_TRUE(SetDriveRoot('C', m_show));
  EXPECT_EQ(ResolveWindowsPath("c:\\pics\\a.jpg"), m_show + "/Pics/A.jpg");
  // The ".." are held at the drive's root, here Show, so this finds Show's own readme and does not
  // climb out of the tree.
  EXPECT_EQ(ResolveWindowsPath("C:\\..\\..\\README.TXT"), m_show + "/readme.TXT");
  EXPECT_EQ(ResolveWindowsPath("C:pics"), m_show + "/Pics");
  EXPECT_EQ(ResolveWindowsPath("C:\\"), m_show);
  EXPECT_EQ(ResolveWindowsPath("D:\\pics"), kNone);
  // A drive may be given a root that does not exist. Setting it succeeds, and the failure shows
  // only when a path is resolved.
  ASSERT_TRUE(SetDriveRoot('D', m_dir / "no such folder"));
  EXPECT_EQ(ResolveWindowsPath("D:\\"), kNone);

  // Relative paths start at the current folder; ".." may climb out of it.
  std::vector<char> old(4096);
  // The current folder belongs to the whole process. The results are therefore gathered first and
  // checked after the old folder is restored, so that a failed check cannot leave later tests in
  // the wrong place.
  ASSERT_TRUE(getcwd(old.data(), old.size()));
  ASSERT_EQ(chdir(m_show.c_str()), 0);
  auto rel = ResolveWindowsPath("pics\\a.jpg");
  auto up = ResolveWindowsPath("..\\OUTSIDE\\secret.txt");
  auto dot = ResolveWindowsPath(".");
  // There is no x on disk and none is needed, as this conversion works on the text: x and the
  // first ".." cancel out, and the second climbs from Show to the tree's root.
  auto lexical = WindowsToUnix("x\\..\\..\\y");
  ASSERT_EQ(chdir(old.data()), 0);
  EXPECT_EQ(rel, m_show + "/Pics/A.jpg");
  EXPECT_EQ(up, m_dir / "outside/secret.txt");
  EXPECT_EQ(dot, m_show);
  EXPECT_EQ(lexical, m_dir / "y");
}

TEST_F(PathViewTest, CreatePathsAndExistenceTests) {
  // The folders must exist and come back as spelled on disk, while a last name that is new keeps
  // the case it was given.
  EXPECT_EQ(ToUnixPathForCreate(m_win + "\\show\\PICS\\New.JPG"), m_show + "/Pics/New.JPG");
  EXPECT_EQ(ToUnixPathForCreate(m_win + "\\show\\README.txt"), m_show + "/readme.TXT");  // the existing file
  EXPECT_EQ(ToUnixPathForCreate(m_win + "\\show\\caf\xE9\\n\xE9w.txt"), m_show + "/Caf\xC3\xA9/n\xC3\xA9w.txt");
  // Missing folders on the way are not made up: without its parent the file has no path to be
  // created at.
  EXPECT_EQ(ToUnixPathForCreate(m_win + "\\nofolder\\x.txt"), kNone);
  EXPECT_EQ(ToUnixPathForCreate(m_win + "\\Show\\"), kNone);
  EXPECT_EQ(ToUnixPathForCreate(m_win + "\\Show\\a|b"), kNone);

  EXPECT_TRUE(WindowsPathExists(m_win + "\\show\\readme.txt"));
  EXPECT_TRUE(WindowsPathExists(m_win + "\\show\\pics"));
  EXPECT_FALSE(WindowsPathExists(m_win + "\\show\\nothing"));
  EXPECT_TRUE(WindowsFolderExists(m_win + "\\show\\pics\\"));
  EXPECT_FALSE(WindowsFolderExists(m_win + "\\show\\readme.txt"));
  // A link whose target is missing names nothing.
  ASSERT_EQ(symlink("nowhere", (m_show + "/dangling").c_str()), 0);
  EXPECT_FALSE(WindowsPathExists(m_win + "\\show\\dangling"));
}

// A plain name is one component without separators or a drive. Names of dots alone are refused,
// while dots within or before other letters are fine.
TEST(PathViewNames, PlainFileNames) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"a.txt", true}, {".hidden", true}, {"a..b", true}, {"caf\xE9", true}, {"", false},     {".", false},
      {"..", false},   {"...", false},    {"a\\b", false}, {"a/b", false},   {"c:x", false},
  };
  for (const auto& [name, plain] : cases) EXPECT_EQ(IsPlainFileName(name), plain) << name;
}

TEST_F(PathViewTest, NamesInsideAFolderNeverLeaveIt) {
  struct Case {
    std::string name;
    int error;  // 0: opens and reads `content`
    std::string content;
  };
  // The error tells the reason: EINVAL for a name refused by its form, ELOOP for a link on the
  // way, ENOENT for one that is missing. A ".." is refused even where the path would end up inside
  // again, as in the first EINVAL row.
  const std::vector<Case> cases = {
      {"README.txt", 0, "readme"},
      {"pics\\a.jpg", 0, "jpeg"},
      {"./Pics/./A.jpg", 0, "jpeg"},
      {"caf\xC9\\MENU.txt", 0, "menu"},
      {"Pics\\..\\readme.TXT", EINVAL, ""},
      {"..\\outside\\secret.txt", EINVAL, ""},
      {"\\readme.TXT", EINVAL, ""},
      {m_show + "/readme.TXT", EINVAL, ""},
      {"Z:\\etc\\passwd", EINVAL, ""},
      {"C:readme.TXT", EINVAL, ""},
      {"", EINVAL, ""},
      {"evil.txt", ELOOP, ""},                // a link to a file outside
      {"link_out\\secret.txt", ELOOP, ""},    // a link to a folder outside
      {"missing.txt", ENOENT, ""},
  };
  for (const auto& c : cases) {
    // Cleared so that a value left from the previous case cannot pass for this one's error.
    errno = 0;
    int fd = OpenInside(m_show, c.name, O_RDONLY);
    if (c.error == 0) {
      ASSERT_GE(fd, 0) << c.name << " errno " << errno;
      char buf[32] = {};
      ssize_t n = read(fd, buf, sizeof buf);
      close(fd);
      // A failed read returns -1, which as a length would become a huge unsigned number, so it is
      // taken as 0.
      EXPECT_EQ(std::string(buf, n > 0 ? n : 0), c.content) << c.name;
      EXPECT_TRUE(ResolveInside(m_show, c.name)) << c.name;
    } else {
      EXPECT_EQ(fd, -1) << c.name;
      if (fd >= 0) close(fd);
      EXPECT_EQ(errno, c.error) << c.name;
      EXPECT_EQ(ResolveInside(m_show, c.name), kNone) << c.name;
    }
  }
  EXPECT_EQ(ResolveInside(m_show, "PICS\\a.JPG"), m_show + "/Pics/A.jpg");
  // A link that stays inside is not followed either.
  ASSERT_EQ(symlink("readme.TXT", (m_show + "/inner").c_str()), 0);
  EXPECT_EQ(OpenInside(m_show, "inner", O_RDONLY), -1);

  // With O_CREAT a missing last name is made, private to the user.
  int fd = OpenInside(m_show, "Pics\\fresh.txt", O_WRONLY | O_CREAT | O_EXCL);
  ASSERT_GE(fd, 0);
  close(fd);
  struct stat st;
  ASSERT_EQ(stat((m_show + "/Pics/fresh.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(PathViewTest, CreateFileInsideWritesOnlyPlainRegularFiles) {
  EXPECT_EQ(CreateFileInside(m_show, "new.bin", "abc", 3), CreateInsideResult::Written);
  EXPECT_EQ(TempDir::ReadFile(m_show + "/new.bin"), "abc");
  struct stat st;
  ASSERT_EQ(stat((m_show + "/new.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // An existing file is truncated, found without regard to case.
  EXPECT_EQ(CreateFileInside(m_show, "README.txt", "x", 1), CreateInsideResult::Written);
  // Without truncation the single byte would land on the old text and leave "xeadme".
  EXPECT_EQ(TempDir::ReadFile(m_show + "/readme.TXT"), "x");
  EXPECT_EQ(CreateFileInside(m_show, "empty", "", 0), CreateInsideResult::Written);
  EXPECT_EQ(TempDir::ReadFile(m_show + "/empty"), "");
  // Windows-1252 names are UTF-8 on disk.
  EXPECT_EQ(CreateFileInside(m_show, "\x80 caf\xE9.txt", "e", 1), CreateInsideResult::Written);
  EXPECT_EQ(TempDir::ReadFile(m_show + "/\xE2\x82\xAC caf\xC3\xA9.txt"), "e");

  for (const std::string bad : {"", "..", ".", "Pics\\x", "Pics/x", "c:x", "..\\outside\\secret.txt", "a*"})
    EXPECT_EQ(CreateFileInside(m_show, bad, "z", 1), CreateInsideResult::BadName) << bad;

  // A link (to a file outside), a folder and a FIFO are not written, and the open
  // does not wait for a reader of the FIFO.
  ASSERT_EQ(mkfifo((m_show + "/fifo").c_str(), 0600), 0);
  for (const char* name : {"evil.txt", "Pics", "fifo"})
    EXPECT_EQ(CreateFileInside(m_show, name, "z", 1), CreateInsideResult::OpenFailed) << name;
  // Writing through the link evil.txt would have replaced this text.
  EXPECT_EQ(TempDir::ReadFile(m_dir / "outside/secret.txt"), "secret");
  EXPECT_EQ(CreateFileInside(m_dir / "no such folder", "a", "z", 1), CreateInsideResult::OpenFailed);
}

TEST_F(PathViewTest, CreateFileInsideReportsAShortWrite) {
  // The file-size limit stands in for a full disk.
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default a write beyond the limit kills the process with SIGXFSZ. With the signal ignored,
  // the write fails with an error that the code can report.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Lowers the soft limit only, so the old value can be restored without special rights. Of the 64
  // bytes 16 fit, so the write cannot be completed.
  small.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string big(64, 'b');
  auto r = CreateFileInside(m_show, "big.bin", big.data(), big.size());
  // The limit holds for the whole process, so it is lifted before the check, whose output may
  // itself go to a file.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(r, CreateInsideResult::WriteFailed);
}

TEST_F(PathViewTest, DeleteFileInsideRemovesLinksNotTheirTargets) {
  EXPECT_TRUE(DeleteFileInside(m_show, "README.TXT"));
  EXPECT_FALSE(WindowsPathExists(m_win + "\\Show\\readme.txt"));
  EXPECT_TRUE(DeleteFileInside(m_show, "evil.txt"));
  EXPECT_EQ(TempDir::ReadFile(m_dir / "outside/secret.txt"), "secret");
  // The first call removed the link itself, so there is nothing left under that name.
  EXPECT_FALSE(DeleteFileInside(m_show, "evil.txt"));
  EXPECT_FALSE(DeleteFileInside(m_show, "Pics"));  // a folder
  // A path into a subfolder is refused even though the file exists inside the folder, as the name
  // must be a plain one.
  for (const std::string bad : {"", "..", "Pics\\A.jpg", "..\\outside\\secret.txt"})
    EXPECT_FALSE(DeleteFileInside(m_show, bad)) << bad;
  EXPECT_TRUE(WindowsPathExists(m_win + "\\Show\\Pics\\A.jpg"));
}

}  // namespace
