/*
 * Checks which folder TempFolder::Create settles on. It is ZVRPlayer under the base when that can
 * be made or is already a private directory, a sibling whose name starts with ZVRPlayer- when
 * something unsuitable holds the name, and nothing when the base itself is missing. The tests that
 * need a base use a temporary one and inspect the result through lstat, so a link is never taken
 * for its target. Without an argument the base comes from TMPDIR, which therefore has to be set
 * before the call.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/services/TempFolder.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

using platform::TempFolder;
using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

// Gives 0 when the path cannot be examined, which S_ISDIR rejects.
mode_t modeOf(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST(TempFolder, IsMadePrivateUnderTheBaseAndSeenFromWindows) {
  TempDir base;
  auto t = TempFolder::Create(base.path());
  ASSERT_TRUE(t);
  EXPECT_FALSE(t->IsFallback());
  EXPECT_EQ(t->UnixPath(), base / "ZVRPlayer");
  EXPECT_TRUE(S_ISDIR(modeOf(t->UnixPath())));
  EXPECT_EQ(modeOf(t->UnixPath()) & 0777, 0700u);

  // Z: stands for the Unix root, so a base of /tmp/x is expected as Z:\tmp\x\ZVRPlayer.
  std::string win = "Z:" + base.path() + "\\ZVRPlayer";
  for (auto& c : win)
    if (c == '/') c = '\\';
  EXPECT_EQ(t->WindowsFolder(), win);
  EXPECT_EQ(t->WindowsPath(), win + "\\");

  // A second start finds the same folder and what was left in it.
  base.WriteFile("ZVRPlayer/kept.txt", "x");
  // The trailing slash must not show up doubled in the path.
  auto again = TempFolder::Create(base.path() + "/");
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->IsFallback());
  EXPECT_EQ(again->UnixPath(), t->UnixPath());
  EXPECT_EQ(TempDir::ReadFile(again->UnixPath() + "/kept.txt"), "x");
}

TEST(TempFolder, AFolderOthersCouldReachIsRefused) {
  struct Case {
    const char* what;
    std::function<bool(const TempDir&)> prepare;  // false: the case cannot be set up here
  };
  // The first case sets its mode with chmod because mkdir's is cut by the umask: under 077, 0755
  // would come out as 0700.
  const std::vector<Case> cases = {
      {"group and other access", [](const TempDir& d) { return mkdir((d / "ZVRPlayer").c_str(), 0700) == 0 &&
                                                              chmod((d / "ZVRPlayer").c_str(), 0755) == 0; }},
      {"a symbolic link to a private folder",
       [](const TempDir& d) {
         // The target is relative to the link's own folder. It is private, so only being a link
         // can get it refused.
         return mkdir((d / "elsewhere").c_str(), 0700) == 0 && symlink("elsewhere", (d / "ZVRPlayer").c_str()) == 0;
       }},
      {"a plain file", [](const TempDir& d) { d.WriteFile("ZVRPlayer", "not a folder"); return true; }},
      {"owned by another user",
       [](const TempDir& d) {
         // Only a privileged test run can give a folder away.
         return mkdir((d / "ZVRPlayer").c_str(), 0700) == 0 && chown((d / "ZVRPlayer").c_str(), 65534, 65534) == 0;
       }},
  };
  for (const auto& c : cases) {
    TempDir base;
    if (!c.prepare(base)) continue;
    auto t = TempFolder::Create(base.path());
    ASSERT_TRUE(t) << c.what;
    EXPECT_TRUE(t->IsFallback()) << c.what;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(t->UnixPath().rfind(base / "ZVRPlayer-", 0), 0u) << c.what << ": " << t->UnixPath();
    EXPECT_TRUE(S_ISDIR(modeOf(t->UnixPath()))) << c.what;
    EXPECT_EQ(modeOf(t->UnixPath()) & 0777, 0700u) << c.what;
    struct stat st;
    ASSERT_EQ(lstat(t->UnixPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, geteuid()) << c.what;
  }
}

TEST(TempFolder, SystemFolderComesFromTmpdir) {
  TempDir base;
  {
    ScopedEnv e("TMPDIR", (base.path() + "//").c_str());
    EXPECT_EQ(TempFolder::SystemTempUnix(), base.path());
    auto t = TempFolder::Create();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->UnixPath(), base / "ZVRPlayer");
  }
  // The cast gives the list a single element type; a bare nullptr beside string literals would not
  // deduce.
  for (const char* v : {static_cast<const char*>(nullptr), "", "relative/tmp"}) {
    ScopedEnv e("TMPDIR", v);
    EXPECT_EQ(TempFolder::SystemTempUnix(), "/tmp") << (v ? v : "(unset)");
  }
}

TEST(TempFolder, FailsWhenNoFolderCanBeMade) {
  // Several levels are missing, and Create is not to build the base itself.
  EXPECT_FALSE(TempFolder::Create("/nonexistent-base-folder/for/sure"));
}

}  // namespace
