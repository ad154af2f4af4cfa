#include <gtest/gtest.h>

#include "platform/win32/Crt.h"

TEST(Crt, RandSequenceAfterSeedOne) {
  platform::CrtSrand(1);
  EXPECT_EQ(platform::CrtRand(), 41);
  EXPECT_EQ(platform::CrtRand(), 18467);
  EXPECT_EQ(platform::CrtRand(), 6334);
}
