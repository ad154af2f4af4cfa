// The wall clock as the scripts' date and time see it: the local time broken down as
// the C library does it, and strftime in the user's time locale. The locale is taken
// from the environment (LC_ALL, LC_TIME, LANG) for each call alone: the process keeps
// its "C" locale, so numbers everywhere else stay as they are.
#pragma once

#include <ctime>
#include <string>

namespace platform {

// The local time now (tm_year from 1900, tm_mon 0..11, tm_wday 0 = Sunday), or the
// time that tests fixed.
std::tm LocalTimeNow();
// Fixes the clock that LocalTimeNow reads; null lets it run again.
void SetFixedLocalTime(const std::tm* time);

// strftime of the time with the format in the user's time locale (the "C" locale when
// the environment names none that exists), in Windows-1252. Empty when strftime gives
// nothing or more than 1023 bytes.
std::string FormatTimeInUserLocale(const char* format, const std::tm& time);

}  // namespace platform
