#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/win32/GlobalMemory.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZVR_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZVR_TEST_ASAN 1
#endif
#endif

namespace {

bool allZero(const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i]) return false;
  return true;
}

TEST(GlobalMemory, ZeroByteMovableBlockLocksAsNullAndCanGrow) {
  HGLOBAL h = GlobalAlloc(GHND, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalSize(h), 0u);
  ASSERT_EQ(GlobalReAlloc(h, 16, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  void* p = GlobalLock(h);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(allZero(p, 16));
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), nullptr);

  // A zero-byte fixed block is still an address of its own.
  HGLOBAL f = GlobalAlloc(GMEM_FIXED, 0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(GlobalLock(f), static_cast<void*>(f));
  EXPECT_EQ(GlobalFree(f), nullptr);
}

TEST(GlobalMemory, SizesBeyondOneBlockFailCleanly) {
  const std::vector<SIZE_T> sizes = {platform::kMaxGlobalBlock + 1, SIZE_T(1) << 40, SIZE_T(-1),
                                     static_cast<SIZE_T>(static_cast<intptr_t>(-100))};
  HGLOBAL keep = GlobalAlloc(GMEM_MOVEABLE, 4);
  ASSERT_NE(keep, nullptr);
  std::memcpy(GlobalLock(keep), "abcd", 4);
  GlobalUnlock(keep);
  for (SIZE_T n : sizes) {
    for (UINT flags : {UINT(GMEM_FIXED), UINT(GPTR), UINT(GMEM_MOVEABLE), UINT(GHND)})
      EXPECT_EQ(GlobalAlloc(flags, n), nullptr) << n << " flags " << flags;
    EXPECT_EQ(GlobalReAlloc(keep, n, GMEM_MOVEABLE), nullptr) << n;
  }
  // The block that could not grow is as it was.
  EXPECT_EQ(GlobalSize(keep), 4u);
  EXPECT_EQ(std::memcmp(GlobalLock(keep), "abcd", 4), 0);
  GlobalUnlock(keep);
  GlobalFree(keep);
}

TEST(GlobalMemory, AllocationFailureReturnsNull) {
#ifdef ZVR_TEST_ASAN
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
  // Limit the address space so that the largest block cannot be had.
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
  struct rlimit small = old;
  small.rlim_cur = rlim_t(1) << 30;
  if (old.rlim_max != RLIM_INFINITY && old.rlim_max < small.rlim_cur) small.rlim_cur = old.rlim_max;
  ASSERT_EQ(setrlimit(RLIMIT_AS, &small), 0);
  HGLOBAL a = GlobalAlloc(GMEM_MOVEABLE, platform::kMaxGlobalBlock);
  HGLOBAL b = GlobalAlloc(GPTR, platform::kMaxGlobalBlock);
  HGLOBAL c = GlobalAlloc(GMEM_MOVEABLE, 8);
  HGLOBAL grown = c ? GlobalReAlloc(c, platform::kMaxGlobalBlock, GMEM_MOVEABLE) : nullptr;
  setrlimit(RLIMIT_AS, &old);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(b, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(grown, nullptr);
  EXPECT_EQ(GlobalSize(c), 8u);
  GlobalFree(c);
#endif
}

TEST(GlobalMemory, LocksZeroInitAndReAlloc) {
  // A fixed block's handle is its address.
  HGLOBAL f = GlobalAlloc(GPTR, 64);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(GlobalLock(f), static_cast<void*>(f));
  EXPECT_TRUE(allZero(f, 64));
  EXPECT_EQ(GlobalReAlloc(f, 128, 0), nullptr);  // a fixed block cannot move to grow
  ASSERT_EQ(GlobalReAlloc(f, 8, 0), f);           // shrinking keeps the address
  EXPECT_EQ(GlobalSize(f), 8u);
  EXPECT_EQ(GlobalFree(f), nullptr);

  // Movable: locks count, bytes survive growth, new bytes are zeroed on request.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
  ASSERT_NE(h, nullptr);
  auto* p = static_cast<char*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  std::memcpy(p, "wxyz", 4);
  EXPECT_EQ(GlobalLock(h), p);
  EXPECT_EQ(GlobalUnlock(h), TRUE);  // still locked once
  // While locked it grows only when allowed to move; the locked pointer stays good.
  EXPECT_EQ(GlobalReAlloc(h, 4096, GMEM_ZEROINIT), nullptr);
  EXPECT_EQ(std::memcmp(p, "wxyz", 4), 0);
  EXPECT_EQ(GlobalUnlock(h), FALSE);
  EXPECT_EQ(GlobalUnlock(h), FALSE);  // unlocking an unlocked block changes nothing
  ASSERT_EQ(GlobalReAlloc(h, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  p = static_cast<char*>(GlobalLock(h));
  EXPECT_EQ(std::memcmp(p, "wxyz", 4), 0);
  EXPECT_TRUE(allZero(p + 4, 4092));
  GlobalUnlock(h);
  // Shrunk, then grown again with zeroing: the bytes beyond the small size are zero.
  ASSERT_EQ(GlobalReAlloc(h, 2, GMEM_MOVEABLE), h);
  ASSERT_EQ(GlobalReAlloc(h, 8, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  p = static_cast<char*>(GlobalLock(h));
  EXPECT_EQ(std::memcmp(p, "wx\0\0\0\0\0\0", 8), 0);
  GlobalUnlock(h);
  // Made empty, it locks as null again.
  ASSERT_EQ(GlobalReAlloc(h, 0, GMEM_MOVEABLE), h);
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, StaleAndForeignHandlesFailCleanly) {
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
  for (UINT flags : {UINT(GMEM_FIXED), UINT(GMEM_MOVEABLE)}) {
    HGLOBAL h = GlobalAlloc(flags, 32);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(GlobalFree(h), nullptr);
    // Freed: every call refuses it, and freeing again hands it back.
    EXPECT_EQ(GlobalFree(h), h) << flags;
    EXPECT_EQ(GlobalLock(h), nullptr) << flags;
    EXPECT_EQ(GlobalUnlock(h), FALSE) << flags;
    EXPECT_EQ(GlobalSize(h), 0u) << flags;
    EXPECT_EQ(GlobalReAlloc(h, 64, GMEM_MOVEABLE), nullptr) << flags;
  }
  int local = 0;
  auto foreign = reinterpret_cast<HGLOBAL>(&local);
  EXPECT_EQ(GlobalLock(foreign), nullptr);
  EXPECT_EQ(GlobalFree(foreign), foreign);
}

}  // namespace
