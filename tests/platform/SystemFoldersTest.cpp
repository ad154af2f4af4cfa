// The Windows and system folders and the CD-ROM drive.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/services/SystemFolders.h"
#include "platform/win32/PathView.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

TEST(SystemFolders, CdRomMountPointsInTableOrder) {
  // The rows wanted are the sr devices with iso9660 or udf. The squashfs row is read-only too but
  // is no disc, the short row must be skipped, and \040 is the table's octal escape for a space.
  const std::string table =
      "sysfs /sys sysfs rw,nosuid 0 0\n"
      "/dev/sda1 / ext4 rw,relatime 0 0\n"
      "/dev/sr0 /media/ana/My\\040Show iso9660 ro,nosuid 0 0\n"
      "broken line\n"
      "/dev/sr1 /mnt/dvd udf ro 0 0\n"
      "/dev/loop0 /snap/core squashfs ro 0 0\n";
  EXPECT_EQ(platform::CdRomMountPoints(table), (std::vector<std::string>{"/media/ana/My Show", "/mnt/dvd"}));
  EXPECT_TRUE(platform::CdRomMountPoints("/dev/sda1 / ext4 rw 0 0\n").empty());
}

TEST(SystemFolders, FirstCdRomGetsTheFirstFreeLetterOnce) {
  // The drive table is shared by the whole process, so it is cleared here and again at the end.
  platform::ResetDriveTable();
  const std::string table = "/dev/sr0 /media/cd iso9660 ro 0 0\n/dev/sr1 /media/cd2 udf ro 0 0\n";
  // With D taken, the first free letter is E. The second call finds the disc already there, so F
  // stays free, and /media/cd2 gets no letter.
  platform::SetDriveRoot('D', "/srv/data");
  EXPECT_EQ(platform::MapFirstCdRomDrive(table), "E:");
  EXPECT_EQ(platform::GetDriveRoot('E'), "/media/cd");
  EXPECT_EQ(platform::MapFirstCdRomDrive(table), "E:") << "mapped again under another letter";
  EXPECT_FALSE(platform::GetDriveRoot('F'));
  EXPECT_EQ(platform::MapFirstCdRomDrive("/dev/sda1 / ext4 rw 0 0\n"), "");
  platform::ResetDriveTable();
}

TEST(SystemFolders, WindowsAndSystemFoldersAreMadeInTheUsersData) {
  TempDir data;
  // The test does not make "share" itself, so the calls have to create the missing levels above
  // the windows folder as well.
  ScopedEnv xdg("XDG_DATA_HOME", (data / "share").c_str());
  std::optional<std::string> windows = platform::WindowsFolderUnix();
  std::optional<std::string> system = platform::SystemFolderUnix();
  ASSERT_TRUE(windows);
  ASSERT_TRUE(system);
  EXPECT_EQ(*windows, data / "share/ZVRPlayer/windows");
  EXPECT_EQ(*system, *windows + "/system");
  struct stat st;
  ASSERT_EQ(stat(system->c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The mask keeps the permission bits alone; 0700 leaves access to the owner only.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(platform::WindowsFolderExists(platform::UnixToWindows(*system)));
}

}  // namespace
