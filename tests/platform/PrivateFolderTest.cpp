/*
 * Runs IsPrivateFolder and MakePrivateFolder against a real file system, with a temporary folder
 * as the parent of each path tried. One test follows a missing folder from refusal through
 * creation to acceptance. The other prepares entries that must be refused, then compares an lstat
 * snapshot taken before the two calls with one taken after them, so that a change of type, mode or
 * owner fails the test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/services/PrivateFolder.h"
#include "support/TempDir.h"

using testsupport::TempDir;

namespace {

// A missing path gives the default values, so two snapshots of nothing compare equal. The mode
// holds the file type bits as well as the permissions.
struct Entry {
  bool exists = false;
  mode_t mode = 0;
  uid_t uid = 0;
  bool operator==(const Entry&) const = default;
};

Entry entryAt(const std::string& path) {
  struct stat st;
  // lstat describes a link itself. With stat, a link to a 0700 folder would look like the folder,
  // and a dangling link would look like nothing at all.
  if (lstat(path.c_str(), &st) != 0) return {};
  return {true, st.st_mode, st.st_uid};
}

TEST(PrivateFolder, AMissingFolderIsMadeWithMode0700) {
  TempDir base;
  const std::string path = base / "made";
  EXPECT_FALSE(platform::IsPrivateFolder(path));
  EXPECT_FALSE(entryAt(path).exists) << "only checking makes nothing";
  ASSERT_TRUE(platform::MakePrivateFolder(path));
  const Entry e = entryAt(path);
  EXPECT_TRUE(S_ISDIR(e.mode));
  EXPECT_EQ(e.mode & 0777, 0700u);
  EXPECT_EQ(e.uid, geteuid());
  EXPECT_TRUE(platform::IsPrivateFolder(path));
  // Made again, the folder is taken as it is, with what is in it.
  base.WriteFile("made/kept.txt", "x");
  EXPECT_TRUE(platform::MakePrivateFolder(path));
  EXPECT_EQ(TempDir::ReadFile(path + "/kept.txt"), "x");

  EXPECT_FALSE(platform::IsPrivateFolder(""));
  EXPECT_FALSE(platform::MakePrivateFolder(""));
  // Only the last component may be made; a missing parent is a failure.
  EXPECT_FALSE(platform::MakePrivateFolder(base / "no/such/parent"));
}

// Whatever someone else could reach is refused as it is: neither checking nor making
// changes its mode, its owner or what it points to.
TEST(PrivateFolder, AnEntryOthersCouldReachIsRefusedAndLeftAlone) {
  struct Case {
    const char* what;
    std::function<bool(const TempDir&, const std::string&)> prepare;  // false: cannot be set up here
  };
  auto folderOfMode = [](mode_t mode) {
    return [mode](const TempDir&, const std::string& p) {
      // The umask cuts the mode given to mkdir, so chmod sets the exact one: under umask 022,
      // mkdir with 0777 would give 0755.
      return mkdir(p.c_str(), 0700) == 0 && chmod(p.c_str(), mode) == 0;
    };
  };
  const std::vector<Case> cases = {
      {"group and other access", folderOfMode(0755)},
      {"group access only", folderOfMode(0710)},
      {"other access only", folderOfMode(0701)},
      {"writable by all", folderOfMode(0777)},
      {"a symbolic link to a private folder",
       [](const TempDir& d, const std::string& p) {
         return mkdir((d / "target").c_str(), 0700) == 0 && symlink((d / "target").c_str(), p.c_str()) == 0;
       }},
      {"a dangling symbolic link",
       [](const TempDir& d, const std::string& p) { return symlink((d / "nothing").c_str(), p.c_str()) == 0; }},
      {"a plain file",
       [](const TempDir& d, const std::string&) {
         d.WriteFile("entry", "not a folder");
         return true;
       }},
      {"owned by another user",
       [](const TempDir&, const std::string& p) {
         // Only a privileged test run can give a folder away.
         return mkdir(p.c_str(), 0700) == 0 && chown(p.c_str(), 65534, 65534) == 0;
       }},
  };
  for (const auto& c : cases) {
    TempDir base;
    const std::string path = base / "entry";
    // Without the right to chown, the entry stays a private folder of our own, which would rightly
    // be accepted, so the case is skipped.
    if (!c.prepare(base, path)) continue;
    const Entry before = entryAt(path);
    EXPECT_FALSE(platform::IsPrivateFolder(path)) << c.what;
    EXPECT_FALSE(platform::MakePrivateFolder(path)) << c.what;
    EXPECT_TRUE(entryAt(path) == before) << c.what;
    // Just the case of the link to a private folder makes this target; in the others the mode
    // check is passed over.
    const Entry target = entryAt(base / "target");
    if (target.exists) {
      EXPECT_EQ(target.mode & 0777, 0700u) << c.what;
    }
    EXPECT_FALSE(entryAt(base / "nothing").exists) << c.what << ": a link is never followed to make its target";
  }
}

}  // namespace
