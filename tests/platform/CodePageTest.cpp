#include <gtest/gtest.h>
#include <glib.h>

#include <string>
#include <vector>

#include "platform/win32/CodePage.h"

using namespace platform;

namespace {

// The five bytes Windows-1252 leaves undefined.
bool undefinedByte(int b) { return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D; }

std::string hex(const std::string& s) {
  std::string out;
  char buf[4];
  for (unsigned char c : s) {
    snprintf(buf, sizeof buf, "%02X ", c);
    out += buf;
  }
  return out;
}

TEST(CodePage, EveryByteMatchesTheSystemConverterAndRoundTrips) {
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    const std::string utf8 = Cp1252ToUtf8(one);
    if (undefinedByte(b)) {
      // Kept as the C1 control of the same value, so that no byte is lost.
      EXPECT_EQ(Cp1252ToCodePoint(static_cast<unsigned char>(b)), static_cast<char32_t>(b));
    } else {
      gsize written = 0;
      gchar* ref = g_convert(one.data(), 1, "UTF-8", "WINDOWS-1252", nullptr, &written, nullptr);
      ASSERT_NE(ref, nullptr) << b;
      EXPECT_EQ(utf8, std::string(ref, written)) << "byte " << b;
      g_free(ref);
    }
    EXPECT_EQ(Utf8ToCp1252(utf8), one) << "byte " << b;
  }
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(CodePage, TextWindows1252CannotHoldAndMalformedUtf8BecomeQuestionMarks) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xE9 \x80"},
      {"\xE6\x97\xA5", "?"},          // a letter Windows-1252 has not
      {"\xF0\x9F\x98\x80", "?"},      // beyond the 16-bit range
      {"\xC2\x80", "?"},              // U+0080 is no Windows-1252 character
      {"\xC4\x80", "?"},              // U+0100
      {"\xC3", "?"},                  // cut short at the end
      {"\xC3" "A", "?A"},             // the next character survives
      {"\xE2\x82", "??"},
      {"\xE2\x82" "A", "??A"},
      {"\x80", "?"},                  // a lone continuation byte
      {"\xC0\xAF", "??"},             // overlong '/': never a separator
      {"\xE0\x80\xAF", "???"},
      {"\xED\xA0\x80", "?"},          // a surrogate
      {"\xF4\x90\x80\x80", "?"},      // beyond U+10FFFF
      {"\xFF\xFE", "??"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& [utf8, cp] : cases) EXPECT_EQ(Utf8ToCp1252(utf8), cp) << hex(utf8);
}

TEST(CodePage, CaseFoldingMatchesUnicodeLowerCase) {
  for (int b = 0; b < 256; ++b) {
    const auto c = static_cast<unsigned char>(b);
    gunichar lower = g_unichar_tolower(Cp1252ToCodePoint(c));
    char buf[8];
    std::string utf8(buf, static_cast<size_t>(g_unichar_to_utf8(lower, buf)));
    std::string back = Utf8ToCp1252(utf8);
    // Where the lower-case letter is no Windows-1252 character, the byte stays.
    unsigned char expected = back == "?" ? c : static_cast<unsigned char>(back[0]);
    EXPECT_EQ(Cp1252ToLower(c), expected) << "byte " << b;
  }
  EXPECT_EQ(Cp1252Lower("Caf\xC9 \x8A\x8C\x8E\x9F ABC"), "caf\xE9 \x9A\x9C\x9E\xFF abc");
  EXPECT_TRUE(Cp1252EqualNoCase("\xC9T\xC9", "\xE9t\xE9"));
  EXPECT_FALSE(Cp1252EqualNoCase("\xC9", "E"));
  EXPECT_FALSE(Cp1252EqualNoCase("ab", "abc"));
}

}  // namespace
