// The scripts' clock: a fixed time for tests, and strftime in the user's time locale
// for one call, leaving the process's locale alone.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/services/LocalTime.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

std::tm Monday() {
  std::tm t{};
  t.tm_year = 99;
  t.tm_mon = 11;
  t.tm_mday = 27;
  t.tm_wday = 1;
  t.tm_hour = 0;
  t.tm_min = 7;
  t.tm_sec = 59;
  return t;
}

TEST(LocalTime, TheFixedClockHoldsUntilCleared) {
  const std::tm fixed = Monday();
  platform::SetFixedLocalTime(&fixed);
  std::tm now = platform::LocalTimeNow();
  EXPECT_EQ(now.tm_year, 99);
  EXPECT_EQ(now.tm_min, 7);
  platform::SetFixedLocalTime(nullptr);
  now = platform::LocalTimeNow();
  EXPECT_GE(now.tm_year, 120);
}

TEST(LocalTime, FormatsInTheUserLocaleForTheCallOnly) {
  const std::tm t = Monday();
  struct Case {
    const char* locale;
    const char* format;
    const char* text;
  };
  const Case cases[] = {
      {"C", "%I:%M:%S %p", "12:07:59 AM"},
      {"C", "%A %B %d/%m/%y", "Monday December 27/12/99"},
      {"C.UTF-8", "%B %d, %Y", "December 27, 1999"},
      // A locale that does not exist is the "C" locale.
      {"xx_NOWHERE.UTF-8", "%A", "Monday"},
      // Text beside the fields is taken as Windows-1252 takes UTF-8.
      {"C.UTF-8", "\xC3\xA9t\xC3\xA9 %H", "\xE9t\xE9 00"},
      {"C", "", ""},
  };
  for (const Case& c : cases) {
    testsupport::ScopedEnv lc("LC_ALL", c.locale);
    EXPECT_EQ(platform::FormatTimeInUserLocale(c.format, t), c.text) << c.locale << " " << c.format;
  }
  EXPECT_EQ(std::string(std::setlocale(LC_TIME, nullptr)), "C");
  EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), "C");
  // More than the buffer holds gives nothing.
  EXPECT_EQ(platform::FormatTimeInUserLocale((std::string(1020, 'x') + "%B").c_str(), t), "");
  EXPECT_EQ(platform::FormatTimeInUserLocale((std::string(1000, 'x') + "%m").c_str(), t), std::string(1000, 'x') + "12");
}

// Month and day names of a real locale reach the scripts in Windows-1252, whether the
// locale writes UTF-8 or Latin-1. The locales are compiled from the system's sources
// into the test's own folder.
TEST(LocalTime, NamesOfAnotherLanguageAreWindows1252) {
  testsupport::TempDir dir;
  for (const char* charset : {"UTF-8", "ISO-8859-1"}) {
    const std::string command = std::string("localedef -c -i de_DE -f ") + charset + " " + dir.path() + "/de_DE." +
                                charset + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  testsupport::ScopedEnv path("LOCPATH", dir.path().c_str());
  std::tm march = Monday();
  march.tm_mon = 2;
  march.tm_wday = 0;
  for (const char* locale : {"de_DE.UTF-8", "de_DE.ISO-8859-1"}) {
    testsupport::ScopedEnv lc("LC_ALL", locale);
    EXPECT_EQ(platform::FormatTimeInUserLocale("%B %A", march), "M\xE4rz Sonntag") << locale;
    // Numbers are written as everywhere.
    EXPECT_EQ(platform::FormatTimeInUserLocale("%d/%m/%y %H:%M", march), "27/03/99 00:07") << locale;
  }
  // LC_TIME alone chooses the language, LC_ALL overrides it.
  {
    testsupport::ScopedEnv all("LC_ALL", nullptr);
    testsupport::ScopedEnv time("LC_TIME", "de_DE.UTF-8");
    EXPECT_EQ(platform::FormatTimeInUserLocale("%B", march), "M\xE4rz");
    testsupport::ScopedEnv all2("LC_ALL", "C");
    EXPECT_EQ(platform::FormatTimeInUserLocale("%B", march), "March");
  }
  EXPECT_EQ(std::string(std::setlocale(LC_TIME, nullptr)), "C");
}

}  // namespace
