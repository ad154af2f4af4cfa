/*
 * Splits a start parameter into a new-window flag and a start page, or reports that it is no
 * self-launch argument. The keyword counts only when the text ends there or a comma follows, so
 * "NEW_WINDOWS" is taken as a page.
 */
#include "player/SelfLaunch.h"

#include <cstring>

namespace {

constexpr char kNewWindow[] = "NEW_WINDOW";

// Only `a` is folded to capitals, so `b` must be given in capitals.
bool EqualsAsciiNoCase(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != b[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<SelfLaunch> ParseSelfLaunch(const std::string& param) {
  const size_t prefixLength = std::strlen(kSelfLaunchPrefix);
  if (param.compare(0, prefixLength, kSelfLaunchPrefix) != 0) return std::nullopt;
  SelfLaunch result;
  const std::string rest = param.substr(prefixLength);
  const size_t wordLength = std::strlen(kNewWindow);
  std::string page;
  if (EqualsAsciiNoCase(rest.substr(0, wordLength), kNewWindow) &&
      (rest.size() == wordLength || rest[wordLength] == ',')) {
    result.bNewWindow = true;
    if (rest.size() > wordLength) page = rest.substr(wordLength + 1);
  } else {
    page = rest;
  }
  // A page of blanks only becomes empty; trailing blanks stay.
  const size_t start = page.find_first_not_of(" \t");
  result.strStartPage = start == std::string::npos ? std::string() : page.substr(start);
  return result;
}
