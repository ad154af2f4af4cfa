/*
 * Gives number reading, number writing and random numbers the results of the Windows run-time on
 * top of the local C library. Reading picks out the accepted characters by hand and leaves only
 * the conversion to the library, under a fixed "C" locale. Apart from the random state, no result
 * depends on earlier calls.
 */
#include "platform/win32/Crt.h"

#include <sys/types.h>

#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

namespace platform {

namespace {
unsigned int g_randState = 1;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

locale_t cLocale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}
}  // namespace

int CrtRand() {
  // Unsigned arithmetic wraps at 32 bits, which the sequence relies on. From state 1 the new state
  // is 2745024, and its upper bits give 41 as the first number.
  g_randState = g_randState * 214013u + 2531011u;
  return static_cast<int>((g_randState >> 16) & 0x7FFF);
}

void CrtSrand(unsigned int seed) { g_randState = seed; }

double CrtStrtod(const char* text, const char** end) {
  const char* p = text;
  // Set before anything is read, so that each early return reports that no text was used.
  if (end) *end = text;
  if (!p) return 0.0;
  while (isBlank(*p)) ++p;
  std::string clean;
  if (*p == '+' || *p == '-') clean += *p++;
  size_t digits = 0;
  while (isDigit(*p)) {
    clean += *p++;
    ++digits;
  }
  if (*p == '.') {
    clean += *p++;
    while (isDigit(*p)) {
      clean += *p++;
      ++digits;
    }
  }
  if (digits == 0) return 0.0;
  if (*p == 'e' || *p == 'E' || *p == 'd' || *p == 'D') {
    const char* q = p + 1;
    // The mark is always rewritten as "e", because strtod does not know "d": "1d3" is converted as
    // "1e3".
    std::string exp = "e";
    if (*q == '+' || *q == '-') exp += *q++;
    // A mark without digits is not part of the number: "2e+" gives 2 and the end points at the
    // "e".
    if (isDigit(*q)) {
      while (isDigit(*q)) exp += *q++;
      clean += exp;
      p = q;
    }
  }
  if (end) *end = p;
  return strtod_l(clean.c_str(), nullptr, cLocale());
}

double CrtAtof(const char* text) { return CrtStrtod(text, nullptr); }

int CrtAtoi(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (isBlank(*p)) ++p;
  bool neg = false;
  if (*p == '+' || *p == '-') neg = (*p++ == '-');
  long long v = 0;
  bool over = false;
  while (isDigit(*p)) {
    if (!over) {
      v = v * 10 + (*p - '0');
      // The limit is one above INT_MAX so that "-2147483648" is still read exactly. Once past it,
      // v stops growing and cannot overflow, however many digits follow.
      if (v > static_cast<long long>(INT_MAX) + 1) over = true;
    }
    ++p;
  }
  if (neg) v = -v;
  if (over || v > INT_MAX) return neg ? INT_MIN : INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

std::string CrtFormatG15(double v) {
  if (std::isinf(v)) return v < 0 ? "-1.#INF" : "1.#INF";
  if (std::isnan(v)) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const uint64_t quietBit = uint64_t{1} << 51;
    const uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
    // The top mantissa bit tells a quiet NaN from a signalling one; a negative NaN with only that
    // bit set is the default one.
    if ((mantissa & quietBit) == 0) return negative ? "-1.#SNAN" : "1.#SNAN";
    if (negative && mantissa == quietBit) return "-1.#IND";
    return negative ? "-1.#QNAN" : "1.#QNAN";
  }
  // to_chars in the general form with a precision is "%.15g" without the locale.
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  std::string s(buf, res.ptr);
  const size_t e = s.find('e');
  if (e != std::string::npos) {
    // Skips the "e" and its sign to count the digits: "1e+20" has two, so one zero goes in and
    // gives "1e+020".
    const size_t digits = s.size() - (e + 2);
    if (digits < 3) s.insert(e + 2, 3 - digits, '0');
  }
  return s;
}

int SaturateToInt(double v) {
  if (std::isnan(v)) return 0;
  // Both limits are tested before the cast, as converting a double outside the int range is
  // undefined.
  if (v >= 2147483647.0) return INT_MAX;
  if (v <= -2147483648.0) return INT_MIN;
  return static_cast<int>(v);
}

int CrtFseeki64(std::FILE* stream, int64_t offset, int origin) {
  return fseeko(stream, static_cast<off_t>(offset), origin);
}

}  // namespace platform
