#include <gtest/gtest.h>

#include <filesystem>

#include "platform/win32/PathView.h"
#include "platform/win32/Process.h"

// The executable's path comes in the Windows view, names this very program, and is
// read once: every call hands out the same kept string.
TEST(ModuleFileName, NamesThisProgramAndIsReadOnce) {
  const std::string& path = platform::ModuleFileName();
  ASSERT_EQ(path.rfind("Z:\\", 0), 0u) << path;
  EXPECT_EQ(path, platform::UnixToWindows(std::filesystem::read_symlink("/proc/self/exe").string()));
  EXPECT_EQ(&platform::ModuleFileName(), &path);
}
