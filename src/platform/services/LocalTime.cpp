/*
 * Supplies the current local time, or one that a test has pinned, and formats a given time with
 * strftime in the locale of the environment. Formatted text passes from the locale's codeset
 * through UTF-8 to Windows-1252. The pinned time is the only state kept between calls; a mutex
 * guards it, and the formatter does not read it.
 */
#include "platform/services/LocalTime.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <mutex>
#include <optional>

#include "platform/win32/CodePage.h"

namespace platform {

namespace {

std::mutex g_clockLock;
std::optional<std::tm> g_fixed;

// The locale's text as UTF-8; unchanged when it already is, or cannot be converted.
std::string ToUtf8(const std::string& text, const char* codeset) {
  if (codeset == nullptr || std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "ANSI_X3.4-1968") == 0)
    return text;
  iconv_t cd = iconv_open("UTF-8", codeset);
  if (cd == reinterpret_cast<iconv_t>(-1)) return text;
  std::string out(text.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* dst = out.data();
  size_t outLeft = out.size();
  const size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) return text;
  // iconv lowers outLeft by what it writes: 3 input bytes make a 16-byte buffer, and 4 bytes
  // written leave outLeft at 12, so 4 remain.
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace

std::tm LocalTimeNow() {
  {
    std::lock_guard lock(g_clockLock);
    if (g_fixed) return *g_fixed;
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

void SetFixedLocalTime(const std::tm* time) {
  std::lock_guard lock(g_clockLock);
  if (time != nullptr) g_fixed = *time;
  else g_fixed.reset();
}

std::string FormatTimeInUserLocale(const char* format, const std::tm& time) {
  locale_t loc = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (loc == static_cast<locale_t>(nullptr)) loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  if (loc == static_cast<locale_t>(nullptr)) return std::string();
  char buffer[1024];
  const size_t n = strftime_l(buffer, sizeof buffer, format, &time, loc);
  std::string text(buffer, n);
  const char* codeset = nl_langinfo_l(CODESET, loc);
  // codeset belongs to loc, so it has to be used before freelocale.
  std::string utf8 = ToUtf8(text, codeset);
  freelocale(loc);
  return Utf8ToCp1252(utf8);
}

}  // namespace platform
