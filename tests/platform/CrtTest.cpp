/*
 * The functions under test stand in for C runtime calls whose results differ between systems:
 * random numbers, number reading, number formatting, conversion to int and long seeks. Nearly all
 * the tests run a table of inputs against literal results, so a changed rule shows up as a named
 * row. The conversions need no preparation, while the random numbers depend on a generator state
 * that CrtSrand must set first. The seek test alone works on a real file, in a temporary folder.
 */
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "platform/win32/Crt.h"
#include "support/TempDir.h"

namespace {

// The sequences fit the generator x = x * 214013 + 2531011 with bits 16 to 30 as the result. Seed
// 0 gives 2531011 >> 16 = 38, and seed 1 gives 2745024 >> 16 = 41.
TEST(Crt, RandSequenceAfterSeed) {
  const std::vector<std::pair<unsigned, std::vector<int>>> cases = {
      {1, {41, 18467, 6334, 26500, 19169}},
      {0, {38, 7719, 21238, 2437, 8855}},
  };
  for (const auto& [seed, expected] : cases) {
    platform::CrtSrand(seed);
    std::vector<int> got;
    for (size_t i = 0; i < expected.size(); ++i) got.push_back(platform::CrtRand());
    EXPECT_EQ(got, expected) << "seed " << seed;
  }
  // Every value is 15 bits; both ends of the range come up.
  platform::CrtSrand(12345);
  // lo starts at the top and hi at the bottom, so that the draws can only move them apart. With
  // 200000 draws over 32768 values, each value is expected about six times, and the fixed seed
  // makes the outcome the same in every run.
  int lo = platform::kCrtRandMax, hi = 0;
  for (int i = 0; i < 200000; ++i) {
    int v = platform::CrtRand();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, platform::kCrtRandMax);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, platform::kCrtRandMax);
}

// The count of characters used includes leading blanks and the sign: "  -2.25xyz" uses 2 + 5 = 7.
// When there is no number it is 0, even after blanks. An exponent letter without digits is given
// back, so "1e+" uses 1. 'd' works as an exponent letter too: "2d2" is 200.
TEST(Crt, StrtodReadsDecimalNumbersOnly) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* text;
    double value;
    int used;  // characters consumed
  };
  const std::vector<Case> cases = {
      {"1.5", 1.5, 3},
      {"  -2.25xyz", -2.25, 7},
      {"\t\n\r\v\f 7", 7, 7},
      {"+3", 3, 2},
      {"0.1", 0.1, 3},
      {".5", 0.5, 2},
      {"5.", 5, 2},
      {"-.5e1", -5, 5},
      {"1e3", 1000, 3},
      {"1E+3", 1000, 4},
      {"2d2", 200, 3},
      {"2D-1", 0.2, 4},
      {"1e", 1, 1},
      {"1e+", 1, 1},
      {"1ex", 1, 1},
      {"1.2.3", 1.2, 3},
      {"1,5", 1, 1},  // never a locale's decimal comma
      {"123456789012345678901234567890", 123456789012345678901234567890.0, 30},
      {"0x10", 0, 1},  // no hex: the 0 is read, the x stops it
      {"inf", 0, 0},
      {"-INF", 0, 0},
      {"infinity", 0, 0},
      {"nan", 0, 0},
      {"NaN(1)", 0, 0},
      {"1e999", inf, 5},
      {"-1e999", -inf, 6},
      {"1e-999", 0, 6},
      {"", 0, 0},
      {"   ", 0, 0},
      {".", 0, 0},
      {"-", 0, 0},
      {"- 5", 0, 0},
      {"e5", 0, 0},
  };
  for (const auto& c : cases) {
    const char* end = nullptr;
    double v = platform::CrtStrtod(c.text, &end);
    // The comparison is exact, so the reader has to round to the same double as the compiler does
    // for the literal.
    EXPECT_EQ(v, c.value) << '"' << c.text << '"';
    EXPECT_EQ(end - c.text, c.used) << '"' << c.text << '"';
    EXPECT_EQ(platform::CrtAtof(c.text), c.value) << '"' << c.text << '"';
  }
  // -0.0 == 0.0 holds, so only the sign bit can show that the minus was kept.
  EXPECT_TRUE(std::signbit(platform::CrtAtof("-0")));
  EXPECT_EQ(platform::CrtAtof(nullptr), 0.0);
}

// Reading stops at the first character that is no digit, so "1e5" is 1 and "0x1A" is 0. Overflow
// is judged by the value and not by the number of digits; a long run of leading zeros still gives
// 42.
TEST(Crt, AtoiSaturatesAtTheIntRange) {
  const std::vector<std::pair<const char*, int>> cases = {
      {"42", 42},
      {"  -17abc", -17},
      {"+5", 5},
      {" 12 34", 12},
      {"2147483647", INT_MAX},
      {"2147483648", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-2147483649", INT_MIN},
      {"99999999999999999999999", INT_MAX},
      {"-99999999999999999999999", INT_MIN},
      {"000000000000000000000000042", 42},  // leading zeros are no overflow
      {"1e5", 1},
      {"0x1A", 0},
      {"3.9", 3},
      {"- 1", 0},
      {"abc", 0},
      {"", 0},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(platform::CrtAtoi(text), value) << '"' << text << '"';
  EXPECT_EQ(platform::CrtAtoi(nullptr), 0);
}

TEST(Crt, FormatG15WritesThreeDigitExponentsAndWindowsInfinities) {
  const double inf = std::numeric_limits<double>::infinity();
  // NaNs are built from their bits because the text depends on them. The top mantissa bit
  // separates quiet from signalling, and a negative quiet NaN with no other mantissa bit set is
  // "-1.#IND"; with the lowest bit set as well it is "-1.#QNAN".
  const auto nan = [](uint64_t bits) { return std::bit_cast<double>(bits); };
  struct Case {
    double value;
    const char* text;
  };
  // A number switches to an exponent once it needs more than fifteen digits before the point:
  // 999999999999999 is written out, 1e15 is not.
  const std::vector<Case> cases = {
      // Whole numbers: no point and no exponent up to fifteen digits.
      {0.0, "0"},
      {3.0, "3"},
      {-7.0, "-7"},
      {3e9, "3000000000"},
      {999999999999999.0, "999999999999999"},
      {1e15, "1e+015"},
      {1e15 + 0.5, "1e+015"},
      // Fractions, rounded to fifteen significant digits.
      {0.1, "0.1"},
      {0.1 + 0.2, "0.3"},
      {-0.5, "-0.5"},
      {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"},
      {123456.789, "123456.789"},
      {0.0001, "0.0001"},
      // The exponent takes at least three digits.
      {1e20, "1e+020"},
      {-1e20, "-1e+020"},
      {1.5e-5, "1.5e-005"},
      {1e-99, "1e-099"},
      {1e100, "1e+100"},
      {-2.5e-300, "-2.5e-300"},
      {std::numeric_limits<double>::max(), "1.79769313486232e+308"},
      {std::numeric_limits<double>::denorm_min(), "4.94065645841247e-324"},
      // Negative zero keeps its sign.
      {-0.0, "-0"},
      // Infinities and NaNs by sign and kind; the processor's default NaN is "-1.#IND".
      {inf, "1.#INF"},
      {-inf, "-1.#INF"},
      {std::numeric_limits<double>::quiet_NaN(), "1.#QNAN"},
      {nan(0xFFF8000000000000ull), "-1.#IND"},
      {nan(0xFFF8000000000001ull), "-1.#QNAN"},
      {nan(0x7FF8000000000001ull), "1.#QNAN"},
      {nan(0x7FF0000000000001ull), "1.#SNAN"},
      {nan(0xFFF0000000000001ull), "-1.#SNAN"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::CrtFormatG15(c.value), c.text) << c.text;
}

// In C++ converting a double to int is undefined when the truncated value does not fit, so the
// limits and NaN have to be handled before the cast. 2147483647.9 still truncates to INT_MAX, and
// NaN becomes 0.
TEST(Crt, SaturateToIntTruncatesTowardZero) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<std::pair<double, int>> cases = {
      {0.0, 0},
      {-0.0, 0},
      {0.999, 0},
      {-0.999, 0},
      {2.9, 2},
      {-2.9, -2},
      {2147483646.9, 2147483646},
      {2147483647.0, INT_MAX},
      {2147483647.9, INT_MAX},
      {1e20, INT_MAX},
      {inf, INT_MAX},
      {-2147483647.5, -2147483647},
      {-2147483648.0, INT_MIN},
      {-2147483648.9, INT_MIN},
      {-1e20, INT_MIN},
      {-inf, INT_MIN},
      {std::nan(""), 0},
  };
  for (const auto& [v, expected] : cases) EXPECT_EQ(platform::SaturateToInt(v), expected) << v;
}

TEST(Crt, SeekTakesOffsetsBeyondFourGigabytes) {
  testsupport::TempDir dir;
  const std::string path = dir / "sparse.bin";
  std::FILE* f = std::fopen(path.c_str(), "w+b");
  ASSERT_NE(f, nullptr);
  // A byte written just past 4 GiB (the file is sparse), found again from the start
  // and from the end; a cut-off offset would land on the file's first bytes.
  const int64_t far = (int64_t(1) << 32) + 7;
  std::fputs("head", f);
  ASSERT_EQ(platform::CrtFseeki64(f, far, SEEK_SET), 0);
  // fputc may only fill the buffer; the flush makes the file system take the byte, or refuse it,
  // here. The file is closed first because GTEST_SKIP returns from the test.
  if (std::fputc('Z', f) == EOF || std::fflush(f) != 0) {
    std::fclose(f);
    GTEST_SKIP() << "this file system takes no file of 4 GiB";
  }
  // A stream opened for update needs a seek or a flush between writing and reading.
  ASSERT_EQ(platform::CrtFseeki64(f, 0, SEEK_SET), 0);
  EXPECT_EQ(std::fgetc(f), 'h');
  ASSERT_EQ(platform::CrtFseeki64(f, far, SEEK_SET), 0);
  EXPECT_EQ(std::fgetc(f), 'Z');
  ASSERT_EQ(platform::CrtFseeki64(f, -1, SEEK_END), 0);
  EXPECT_EQ(std::fgetc(f), 'Z');
  // The file is far + 1 bytes long, so this offset lies 7 bytes before its start and must be
  // refused.
  EXPECT_NE(platform::CrtFseeki64(f, -far - 8, SEEK_END), 0);
  std::fclose(f);
}

}  // namespace
