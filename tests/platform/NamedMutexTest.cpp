// The named mutex on lock files in the runtime folder, and the runtime folder itself.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/services/NamedMutex.h"
#include "platform/services/RuntimeFolder.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

using platform::NamedMutex;
using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

// Uses lstat, so a symbolic link is reported as a link and not as what it points to. A path that
// cannot be read gives 0, which passes neither the test for a regular file nor the one for mode
// 0700.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// The names come in the order readdir gives them, which is not sorted, and a folder that cannot be
// opened gives an empty list.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

class NamedMutexTest : public ::testing::Test {
 protected:
  // Must stay declared before m_env, whose initializer takes the path from it. Members are
  // destroyed in reverse order, so the variable's guard also goes before the folder.
  TempDir m_runtime;
  ScopedEnv m_env{"XDG_RUNTIME_DIR", m_runtime.path().c_str()};
};

TEST_F(NamedMutexTest, ExistsWhileAnyHolderKeepsIt) {
  auto first = NamedMutex::Open("Show_2004");
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->AlreadyExisted());
  EXPECT_TRUE(NamedMutex::IsHeld("Show_2004"));

  auto second = NamedMutex::Open("Show_2004");
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->AlreadyExisted());

  // Names are compared exactly, case included.
  auto other = NamedMutex::Open("show_2004");
  ASSERT_TRUE(other);
  EXPECT_FALSE(other->AlreadyExisted());

  // The first holder created the mutex, but its release must not end it while the second still
  // holds it.
  first.reset();
  EXPECT_TRUE(NamedMutex::IsHeld("Show_2004"));
  second.reset();
  EXPECT_FALSE(NamedMutex::IsHeld("Show_2004"));
  auto again = NamedMutex::Open("Show_2004");
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->AlreadyExisted());
}

TEST_F(NamedMutexTest, HolderInAnotherProcessEndsWithIt) {
  // Through ready the child reports that it holds the mutex, and through done the parent lets it
  // go, so neither side depends on timing.
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto held = NamedMutex::Open("Shared");
    char c = held && !held->AlreadyExisted() ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    (void)!read(done[0], &c, 1);
    // Leaves without running destructors, so it is the end of the process that frees the mutex and
    // not the holder's own cleanup.
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  {
    // Released at the end of this block, before the child is let go, so the last check depends on
    // the child's hold alone.
    auto mine = NamedMutex::Open("Shared");
    ASSERT_TRUE(mine);
    EXPECT_TRUE(mine->AlreadyExisted());
  }
  (void)!write(done[1], "x", 1);
  int status = 0;
  // The child has to be gone before IsHeld is asked, or it might still hold the mutex.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_FALSE(NamedMutex::IsHeld("Shared"));
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

TEST_F(NamedMutexTest, AnyNameStaysOneFileInsideThePrivateFolder) {
  // These try to leave the folder, hide, or meet another name: "%41" would collide with "A" if a
  // percent sign were not itself escaped.
  const std::vector<std::string> names = {"a/b", "..", "../../escape", ".hidden", "with space", "A\\B", "%41",
                                          "A", std::string("\xE9t\xE9", 3), std::string(38, 'x')};
  // Keeps every mutex open to the end, so two names that shared a file would show up as
  // AlreadyExisted.
  std::vector<std::unique_ptr<NamedMutex>> held;
  for (const std::string& n : names) {
    held.push_back(NamedMutex::Open(n));
    ASSERT_TRUE(held.back()) << n;
    EXPECT_FALSE(held.back()->AlreadyExisted()) << n << " collides with another name";
  }
  const std::string folder = m_runtime / "zvrplayer/mutex";
  EXPECT_EQ(ModeOf(m_runtime / "zvrplayer") & 0777, 0700u);
  EXPECT_EQ(ModeOf(folder) & 0777, 0700u);
  std::vector<std::string> entries = Entries(folder);
  // One lock file a name, and the guard; nothing was made outside the folder.
  EXPECT_EQ(entries.size(), names.size() + 1);
  for (const std::string& e : entries) EXPECT_TRUE(S_ISREG(ModeOf(folder + "/" + e))) << e;
  EXPECT_EQ(Entries(m_runtime.path()), std::vector<std::string>{"zvrplayer"});
}

TEST_F(NamedMutexTest, NoNameIsNoMutex) {
  EXPECT_FALSE(NamedMutex::Open(""));
  EXPECT_FALSE(NamedMutex::IsHeld(""));
}

TEST(RuntimeFolder, UsesOnlyAFolderPrivateToTheUser) {
  TempDir base;
  // A runtime folder that others may enter is passed over for one in the temporary folder.
  base.MakeDir("open");
  chmod((base / "open").c_str(), 0755);
  {
    ScopedEnv runtime("XDG_RUNTIME_DIR", (base / "open").c_str());
    ScopedEnv temp("TMPDIR", base.path().c_str());
    std::optional<std::string> folder = platform::RuntimeFolder();
    ASSERT_TRUE(folder);
    EXPECT_EQ(*folder, base / ("zvrplayer-" + std::to_string(geteuid())));
  }
  // A folder of the player's name that is a link, or open to others, is refused.
  base.MakeDir("run");
  chmod((base / "run").c_str(), 0700);
  base.MakeDir("elsewhere");
  chmod((base / "elsewhere").c_str(), 0700);
  // The target is itself private with mode 0700, so the refusal can only be for the link.
  ASSERT_EQ(symlink((base / "elsewhere").c_str(), (base / "run/zvrplayer").c_str()), 0);
  ScopedEnv runtime("XDG_RUNTIME_DIR", (base / "run").c_str());
  // Unlike an unsuitable XDG_RUNTIME_DIR, a bad player folder inside a good one gives no folder at
  // all, and so no mutex either.
  EXPECT_FALSE(platform::RuntimeFolder());
  EXPECT_FALSE(NamedMutex::Open("Show"));
  unlink((base / "run/zvrplayer").c_str());
  base.MakeDir("run/zvrplayer");
  // Mode 0750 lets the group in, which is already enough for a refusal.
  chmod((base / "run/zvrplayer").c_str(), 0750);
  EXPECT_FALSE(platform::RuntimeFolder());
  chmod((base / "run/zvrplayer").c_str(), 0700);
  EXPECT_EQ(platform::RuntimeFolder("mutex"), base / "run/zvrplayer/mutex");
}

}  // namespace
