// The limits the script language sets against hostile scripts: expressions that would
// exhaust the stack or run for hours are cut short. Each value lies far beyond what a
// real presentation's scripts write, so none of them changes what a good script does.
#pragma once

#include <cstdint>

namespace scriptlimits {

// Nesting of brackets, subscripts and chained assignments in one expression; deeper
// expressions end with a syntax error instead of exhausting the stack. Real scripts
// nest a handful deep.
inline constexpr int kMaxDepth = 256;
// Up to this many factors (2^24) a power is multiplied out one by one, as the language
// defines it, so its rounding is the repeated product's; that takes some tens of
// milliseconds at most, and ends at once when the product stops changing. A larger
// exponent would loop for minutes, so its product is taken as pow() gives it.
inline constexpr double kMaxExactPower = 16777216.0;

// Longest text that a built-in makes out of shorter ones (strofchar's repetitions,
// strchange's replacements): 64 MiB. A longer result is the empty text, so that a few
// characters of script cannot ask for gigabytes.
inline constexpr uint64_t kMaxMadeText = 64ull * 1024 * 1024;

// Lines of one script record: a record past it is refused as memory that cannot be had
// (std::bad_alloc), which ends the document's load with the out-of-memory report.
// Scripts are typed line by line in an editor, and the longest real ones have a few
// thousand.
inline constexpr int kMaxScriptLines = 100000;

}  // namespace scriptlimits
