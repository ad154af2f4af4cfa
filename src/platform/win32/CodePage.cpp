/*
 * Converts text between Windows-1252 and UTF-8 and folds its case byte by byte. Both directions
 * pass through a code point: a table covers 0x80..0x9F and is searched backwards on the return
 * way, while other bytes equal their code point. A Windows-1252 text therefore survives the way to
 * UTF-8 and back unchanged.
 */
#include "platform/win32/CodePage.h"

namespace platform {

namespace {
// 0x80..0x9F; the five bytes Windows-1252 leaves undefined map to the C1 control
// of the same value, as Windows' own conversion does.
const char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Three bytes are enough, as the largest code point in the table is 0x2122. The euro sign, 0x20AC,
// becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Gives the byte for a code point, or -1 when there is none. 0x80..0x9F must go through the table:
// 0x20AC gives 0x80, but code point 0x80 itself has no entry.
int fromCodePoint(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == cp) return 0x80 + i;
  return -1;
}
}  // namespace

char32_t Cp1252ToCodePoint(unsigned char c) {
  if (c >= 0x80 && c < 0xA0) return kHigh[c - 0x80];
  return c;
}

unsigned char Cp1252ToLower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  // 0xD7 is the multiplication sign; adding 32 would turn it into the division sign, 0xF7.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  switch (c) {
    case 0x8A: return 0x9A;  // S caron
    case 0x8C: return 0x9C;  // OE
    case 0x8E: return 0x9E;  // Z caron
    case 0x9F: return 0xFF;  // Y diaeresis
    default: return c;
  }
}

std::string Cp1252Lower(const std::string& text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(Cp1252ToLower(static_cast<unsigned char>(c)));
  return out;
}

bool Cp1252EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Cp1252ToLower(static_cast<unsigned char>(a[i])) != Cp1252ToLower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string Cp1252ToUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (unsigned char c : text) appendUtf8(out, Cp1252ToCodePoint(c));
  return out;
}

std::string Utf8ToCp1252(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    char32_t cp;
    size_t len;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      len = 4;
    } else {
      out += '?';
      ++i;
      continue;
    }
    // A sequence cut short by the end of the text fails here, before any byte past the end is
    // read.
    bool ok = i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms are malformed.
    static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    // Only the lead byte is skipped, so a good character after a broken one is kept: C3 followed
    // by "A" gives "?A".
    if (!ok || cp < kMin[len]) {
      out += '?';
      ++i;
      continue;
    }
    int b = fromCodePoint(cp);
    out += b < 0 ? '?' : static_cast<char>(b);
    // A well-formed character without a Windows-1252 byte is skipped whole and leaves one "?", not
    // one for each of its bytes.
    i += len;
  }
  return out;
}

}  // namespace platform
