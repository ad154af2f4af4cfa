/*
 * Does the text work behind the file dialogs: it splits a filter text into entries, matches file
 * names against their patterns, and works out and adds default extensions. The functions share no
 * state and show nothing themselves.
 */
#include "platform/win32/CommonDialogs.h"

#include <cctype>

namespace platform {

namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

std::vector<std::string> SplitAt(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    // Empty parts are kept, since the filter parser needs them to see the end of a list: "a||b"
    // gives "a", "" and "b".
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

}  // namespace

std::vector<FileFilter> ParseFileFilter(const std::string& text) {
  std::vector<FileFilter> filters;
  const std::vector<std::string> parts = SplitAt(text, '|');
  // In "MP3|*.mp3;*.m3u|All|*.*||" the entries start at parts 0 and 2, and the empty part 4 ends
  // the list.
  for (size_t i = 0; i < parts.size(); i += 2) {
    if (parts[i].empty()) break;
    FileFilter filter;
    filter.description = parts[i];
    if (i + 1 < parts.size()) {
      for (const std::string& p : SplitAt(parts[i + 1], ';')) {
        std::string pattern = Trim(p);
        if (!pattern.empty()) filter.patterns.push_back(std::move(pattern));
      }
    }
    if (!filter.patterns.empty()) filters.push_back(std::move(filter));
  }
  return filters;
}

bool MatchesFilterPattern(const std::string& name, const std::string& pattern) {
  // Iterative wildcard match with one point to go back to after the last "*".
  size_t n = 0, p = 0, starP = std::string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string::npos) {
      // After a mismatch the last star takes one more character and the rest is tried again. With
      // "*.mp3" and "a.b.mp3" the first dot matches, "b" fails against "m", and the star grows
      // until it holds "a.b".
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::string DefaultExtensionOf(const std::string& text) {
  std::string ext = Trim(text);
  // The folder part goes first, so that a dot in a folder name is not taken for the extension's.
  const size_t slash = ext.find_last_of("\\/");
  if (slash != std::string::npos) ext.erase(0, slash + 1);
  const size_t dot = ext.rfind('.');
  if (dot != std::string::npos) ext.erase(0, dot + 1);
  if (ext.find_first_of("*?|<>\":") != std::string::npos) return {};
  return ext;
}

std::string WithDefaultExtension(const std::string& path, const std::string& extension) {
  if (extension.empty() || path.empty()) return path;
  const size_t slash = path.find_last_of("\\/");
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return path;
  const size_t dot = name.rfind('.');
  // A dot at the very start does not count as an extension: ".profile" gets one added, while
  // "song." stays as it is.
  if (dot != std::string::npos && dot > 0) return path;
  return path + "." + extension;
}

}  // namespace platform
