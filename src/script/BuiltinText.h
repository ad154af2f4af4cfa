// The text editing and searching of the string built-ins, on texts already read from
// their arguments. Positions are 1-based as scripts write them; whole numbers come
// saturated to the int range. Every function takes time linear in its texts, whatever
// they hold, and none makes a text longer than scriptlimits::kMaxMadeText.
#pragma once

#include <cstdint>
#include <string>

namespace builtins {

// getarraynum: occurrences of the separator, each search starting one character after
// the last one found (so overlapping ones count); an empty separator occurs nowhere.
int64_t CountOccurrences(const std::string& text, const std::string& separator);
// getarrayitem: item n (from 1) of a text whose items each end with the separator. An
// item without a separator after it, an empty item and all after it are not found.
std::string ArrayItem(const std::string& text, const std::string& separator, int n);
// pos: the 1-based position of the first occurrence of the needle, 0 when absent.
int64_t FindText(const std::string& needle, const std::string& haystack);

// strcopy: count characters from start (below 1: from the first); a negative count or a
// start past the end gives the empty text.
std::string CopyText(const std::string& text, int start, int count);
// strdel: the text without count characters from start (below 1: from the first).
std::string DeleteText(const std::string& text, int start, int count);
// strins: the insertion before the position (below 1 at the front, past the end at the end).
std::string InsertText(const std::string& text, const std::string& insertion, int position);
// strchange: every occurrence of `from`, left to right and without overlap, replaced by
// `to`; an empty `from` changes nothing. A result over the limit is the empty text.
std::string ChangeText(const std::string& text, const std::string& from, const std::string& to);
// strget: the character at the position (below 1: the first; past the end: none).
std::string CharacterAt(const std::string& text, int position);
// strset: the replacement in place of the character at the position (below 1 before the
// whole text, past the end after it).
std::string SetCharacterAt(const std::string& text, int position, const std::string& replacement);
// strofchar: the text n times; empty for n below 1 and for a result over the limit.
std::string RepeatText(const std::string& text, int n);
// chr: the character of the code modulo 256; code 0 gives the empty text, as the C
// string of that one character is.
std::string CharacterOfCode(int code);
// low and upp: the letters A to Z and a to z changed, every other byte kept.
std::string LowerText(const std::string& text);
std::string UpperText(const std::string& text);

// The four parts of a path as the C run-time's _splitpath cuts it, on both "\" and
// "/": the drive ("C:" when the second character is a colon), the folder (up to and
// with the last separator), the name and the extension (from the name's last dot).
struct PathParts {
  std::string strDrive;
  std::string strDir;
  std::string strName;
  std::string strExt;
};
PathParts SplitPath(const std::string& path);

}  // namespace builtins
