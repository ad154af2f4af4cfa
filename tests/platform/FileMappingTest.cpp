/*
 * Checks mappings backed by no file: two views share the same zeroed bytes, keep working after the
 * handle is closed, and a second unmap or close is refused.
 */
#include "platform/win32/FileMapping.h"

#include <gtest/gtest.h>

namespace {

TEST(FileMappingTest, ViewsOfOneMappingShareZeroedMemoryAndOutliveTheHandle) {
  HANDLE h = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 10000, nullptr);
  ASSERT_NE(h, nullptr);
  auto* a = static_cast<BYTE*>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  auto* b = static_cast<BYTE*>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, 10000));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // The last of the 10000 bytes is tested so that a view cut short would show. A view length of 0
  // must reach as far as the explicit 10000.
  EXPECT_EQ(a[9999], 0);
  a[9999] = 42;
  EXPECT_EQ(b[9999], 42);
  EXPECT_TRUE(CloseHandle(h));
  a[0] = 1;
  EXPECT_EQ(b[0], 1);
  EXPECT_TRUE(UnmapViewOfFile(a));
  EXPECT_TRUE(UnmapViewOfFile(b));
  EXPECT_FALSE(UnmapViewOfFile(b)) << "already unmapped";
  EXPECT_FALSE(CloseHandle(h)) << "already closed";
}

TEST(FileMappingTest, RefusesWhatItDoesNotMake) {
  // Failure is reported as null here, not as INVALID_HANDLE_VALUE.
  EXPECT_EQ(CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
  EXPECT_EQ(CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, "named"), nullptr);
  EXPECT_EQ(MapViewOfFile(nullptr, FILE_MAP_ALL_ACCESS, 0, 0, 0), nullptr);
  HANDLE h = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, nullptr);
  EXPECT_EQ(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 4, 0), nullptr) << "views cover the whole mapping";
  EXPECT_TRUE(CloseHandle(h));
}

}  // namespace
