#include "script/BuiltinText.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "script/Limits.h"

namespace builtins {

namespace {

// Every occurrence of the pattern in the text, in order, by Knuth, Morris and Pratt:
// linear in both texts, so that a long, self-similar pattern in a long text cannot make
// a search run for hours as a naive one would. Overlapping occurrences are visited when
// asked for, else each search goes on after the end of the last occurrence. `visit`
// gets the position and returns false to stop. `Border` holds prefix lengths: 32 bits
// for every pattern that fits, so the table takes four bytes per pattern character.
template <class Border, class Visit>
void SearchAll(std::string_view text, std::string_view pattern, bool overlapping, Visit& visit) {
  const size_t m = pattern.size();
  // border[i]: the length of the longest proper prefix of pattern[0..i] that ends there.
  std::vector<Border> border(m, 0);
  for (size_t i = 1, k = 0; i < m; ++i) {
    while (k > 0 && pattern[i] != pattern[k]) k = border[k - 1];
    if (pattern[i] == pattern[k]) ++k;
    border[i] = static_cast<Border>(k);
  }
  size_t k = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    while (k > 0 && text[i] != pattern[k]) k = border[k - 1];
    if (text[i] == pattern[k]) ++k;
    if (k == m) {
      if (!visit(i + 1 - m)) return;
      k = overlapping ? border[m - 1] : 0;
    }
  }
}

template <class Visit>
void ForEachOccurrence(std::string_view text, std::string_view pattern, bool overlapping, Visit visit) {
  if (pattern.empty() || pattern.size() > text.size()) return;
  if (pattern.size() <= UINT32_MAX) {
    SearchAll<uint32_t>(text, pattern, overlapping, visit);
  } else {
    SearchAll<size_t>(text, pattern, overlapping, visit);
  }
}

// A position from a script (1-based, any int) as an index into a text of length `size`,
// clamped to 0..size.
size_t IndexOf(int position, size_t size) {
  if (position < 1) return 0;
  return std::min(static_cast<size_t>(position) - 1, size);
}

bool IsMadeTextTooLong(uint64_t length) { return length > scriptlimits::kMaxMadeText; }

}  // namespace

int64_t CountOccurrences(const std::string& text, const std::string& separator) {
  int64_t count = 0;
  ForEachOccurrence(text, separator, true, [&](size_t) {
    ++count;
    return true;
  });
  return count;
}

// Each step finds the separator in what is left of the text, which starts one
// character after the separator found before: the overlapping occurrences in order.
std::string ArrayItem(const std::string& text, const std::string& separator, int n) {
  std::string item;
  size_t left = 0;  // where what is left of the text starts
  ForEachOccurrence(text, separator, true, [&](size_t p) {
    if (n <= 0 || p == left) return false;  // an empty item ends the search
    if (n == 1) {
      item = text.substr(left, p - left);
      return false;
    }
    left = p + 1;
    --n;
    return true;
  });
  return item;
}

int64_t FindText(const std::string& needle, const std::string& haystack) {
  int64_t found = 0;
  ForEachOccurrence(haystack, needle, false, [&](size_t p) {
    found = static_cast<int64_t>(p) + 1;
    return false;
  });
  return found;
}

std::string CopyText(const std::string& text, int start, int count) {
  if (count < 0) return std::string();
  const size_t from = IndexOf(start, text.size());
  return text.substr(from, std::min(static_cast<size_t>(count), text.size() - from));
}

std::string DeleteText(const std::string& text, int start, int count) {
  if (count <= 0) return text;
  const size_t from = IndexOf(start, text.size());
  std::string result = text;
  result.erase(from, std::min(static_cast<size_t>(count), text.size() - from));
  return result;
}

std::string InsertText(const std::string& text, const std::string& insertion, int position) {
  std::string result = text;
  result.insert(IndexOf(position, text.size()), insertion);
  return result;
}

std::string ChangeText(const std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  uint64_t found = 0;
  ForEachOccurrence(text, from, false, [&](size_t) {
    ++found;
    return true;
  });
  if (found == 0) return text;
  // Lengths in 64 bits: texts here are far below 2^63, so the sum cannot wrap.
  const uint64_t length = text.size() - found * from.size() + found * to.size();
  if (IsMadeTextTooLong(length)) return std::string();
  std::string result;
  result.reserve(static_cast<size_t>(length));
  size_t copied = 0;
  ForEachOccurrence(text, from, false, [&](size_t p) {
    result.append(text, copied, p - copied);
    result += to;
    copied = p + from.size();
    return true;
  });
  result.append(text, copied, std::string::npos);
  return result;
}

std::string CharacterAt(const std::string& text, int position) {
  const size_t index = IndexOf(position, text.size());
  return index < text.size() ? text.substr(index, 1) : std::string();
}

std::string SetCharacterAt(const std::string& text, int position, const std::string& replacement) {
  if (position < 1) return replacement + text;
  const size_t index = static_cast<size_t>(position) - 1;
  if (index >= text.size()) return text + replacement;
  return text.substr(0, index) + replacement + text.substr(index + 1);
}

std::string RepeatText(const std::string& text, int n) {
  if (n < 1) return std::string();
  const uint64_t length = static_cast<uint64_t>(text.size()) * static_cast<uint64_t>(n);
  if (IsMadeTextTooLong(length)) return std::string();
  std::string result;
  result.reserve(static_cast<size_t>(length));
  for (int i = 0; i < n; ++i) result += text;
  return result;
}

std::string CharacterOfCode(int code) {
  const char c = static_cast<char>(static_cast<unsigned char>(code));
  return c == '\0' ? std::string() : std::string(1, c);
}

std::string LowerText(const std::string& text) {
  std::string result = text;
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

std::string UpperText(const std::string& text) {
  std::string result = text;
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

PathParts SplitPath(const std::string& path) {
  PathParts parts;
  size_t rest = 0;
  if (path.size() >= 2 && path[1] == ':') {
    parts.strDrive = path.substr(0, 2);
    rest = 2;
  }
  const size_t lastSeparator = path.find_last_of("\\/");
  size_t name = rest;
  if (lastSeparator != std::string::npos && lastSeparator >= rest) {
    parts.strDir = path.substr(rest, lastSeparator + 1 - rest);
    name = lastSeparator + 1;
  }
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos && dot >= name) {
    parts.strName = path.substr(name, dot - name);
    parts.strExt = path.substr(dot);
  } else {
    parts.strName = path.substr(name);
  }
  return parts;
}

}  // namespace builtins
