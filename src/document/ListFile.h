// List files: the formats that song lists and list boxes read, and the text written back.
#pragma once

#include <string>
#include <vector>

namespace listfile {

enum class ListFormat { Pls, M3u, M3l, Txt };

// The longest list file read, in bytes.
inline constexpr size_t kMaxListFileSize = 1048575;
inline constexpr char kListFileTooBig[] = "The list file is too big";

enum class ReadStatus { Ok, CannotOpen, TooBig };
// The whole text of a list file (Windows view of the path); only regular files open.
// The text ends at its first zero byte.
ReadStatus ReadListFile(const std::string& path, std::string* text);

// The lines of a list text: a line ends with CR LF or a bare LF (a CR before the LF
// belongs to the ending); the text is taken as if one more line end followed it, so a
// text that ends with a line end gives an empty last line.
std::vector<std::string> SplitListLines(const std::string& text);

// The format named by a type text ("M3L", "M3U", "PLS", "TXT" in any case); any other
// type lets the path's extension decide (PLS, M3U, M3L), else TXT.
ListFormat ChooseListFormat(const std::string& type, const std::string& path);

// The entries of a list text in a format. An M3U text without "#EXTINF:" is read as
// M3L. With bRelative, PLS, M3U and M3L entries that hold no ":" and do not begin with
// "/" get the folder in front.
std::vector<std::string> ParseListText(const std::string& text, ListFormat format, const std::string& folder,
                                       bool bRelative);

// A path's folder: up to and including its last backslash; empty without one.
std::string ListFolder(const std::string& path);

// The entries one per line; with bFinalBreak the last line ends with CR LF too.
std::string ListText(const std::vector<std::string>& entries, bool bFinalBreak);

}  // namespace listfile
