// List files: reading, the four formats, and the text written back.
#include "document/ListFile.h"

#include <cstring>
#include <optional>

#include "platform/framework/Archive.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/PathView.h"

namespace listfile {

// Clears the output first, so it stays empty on a failure. The size is checked before any buffer
// is made: 1048575 bytes are read, 1048576 give TooBig.
ReadStatus ReadListFile(const std::string& path, std::string* text) {
  text->clear();
  const std::optional<std::string> unixPath = platform::ResolveWindowsPath(path);
  CDiskFile file;
  if (!unixPath || !file.Open(*unixPath)) return ReadStatus::CannotOpen;
  const uint64_t length = file.GetLength();
  if (length > kMaxListFileSize) return ReadStatus::TooBig;
  std::string bytes(static_cast<size_t>(length), '\0');
  size_t got = 0;
  // A read may return fewer bytes than asked for, so it repeats until the buffer is full or a read
  // gives 0; the unread tail is then cut off.
  while (got < bytes.size()) {
    const UINT n = file.Read(bytes.data() + got, static_cast<UINT>(bytes.size() - got));
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  // A zero byte ends the text, as it ends a C string.
  const size_t zero = bytes.find('\0');
  if (zero != std::string::npos) bytes.resize(zero);
  *text = std::move(bytes);
  return ReadStatus::Ok;
}

std::vector<std::string> SplitListLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t lf = text.find('\n', start);
    if (lf == std::string::npos) break;
    size_t end = lf;
    // The end > start test keeps an empty line from looking at the byte before its own start,
    // which for the first line would lie outside the text.
    if (end > start && text[end - 1] == '\r') --end;
    lines.push_back(text.substr(start, end - start));
    start = lf + 1;
  }
  // The line end taken after the text: whatever follows the last one is a line, and
  // so is the empty rest after a final line end.
  std::string rest = text.substr(start);
  lines.push_back(std::move(rest));
  return lines;
}

namespace {

bool SameNoCase(const std::string& a, const char* b) { return platform::Cp1252Lower(a) == platform::Cp1252Lower(b); }

// A colon marks an entry with a drive or a scheme, which is complete already. The folder is joined
// as it stands, so it must bring its own final backslash, as ListFolder's result does.
std::string WithFolder(const std::string& entry, const std::string& folder, bool bRelative) {
  if (!bRelative || entry.find(':') != std::string::npos || (!entry.empty() && entry[0] == '/')) return entry;
  return folder + entry;
}

}  // namespace

// The type wins over the path. Only three characters after the last dot count, so "a.m3u8" is read
// as M3U; a path ending in a dot gives an empty extension and falls through to TXT.
ListFormat ChooseListFormat(const std::string& type, const std::string& path) {
  if (SameNoCase(type, "M3L")) return ListFormat::M3l;
  if (SameNoCase(type, "M3U")) return ListFormat::M3u;
  if (SameNoCase(type, "PLS")) return ListFormat::Pls;
  if (SameNoCase(type, "TXT")) return ListFormat::Txt;
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos) {
    const std::string ext = path.substr(dot + 1, 3);
    if (SameNoCase(ext, "PLS")) return ListFormat::Pls;
    if (SameNoCase(ext, "M3U")) return ListFormat::M3u;
    if (SameNoCase(ext, "M3L")) return ListFormat::M3l;
  }
  return ListFormat::Txt;
}

std::string ListFolder(const std::string& path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::vector<std::string> ParseListText(const std::string& text, ListFormat format, const std::string& folder,
                                       bool bRelative) {
  static constexpr char kExtInf[] = "#EXTINF:";
  if (format == ListFormat::M3u && text.find(kExtInf) == std::string::npos) format = ListFormat::M3l;
  const std::vector<std::string> lines = SplitListLines(text);
  std::vector<std::string> entries;
  switch (format) {
    case ListFormat::Pls:
      for (const std::string& line : lines) {
        const size_t file = line.find("File");
        if (file == std::string::npos) continue;
        // The search starts after "File", so "File1=song.mp3" gives "song.mp3"; lines such as
        // "Title1=" are skipped.
        const size_t eq = line.find('=', file + 4);
        if (eq == std::string::npos) continue;
        entries.push_back(WithFolder(line.substr(eq + 1), folder, bRelative));
      }
      break;
    case ListFormat::M3u:
      for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find(kExtInf) == std::string::npos || i + 1 >= lines.size()) continue;
        // Steps onto the line after the tag, which is taken as the entry and not tested for a tag
        // itself. A tag on the last line has no entry.
        ++i;
        entries.push_back(WithFolder(lines[i], folder, bRelative));
      }
      break;
    case ListFormat::M3l:
      for (const std::string& line : lines)
        if (!line.empty()) entries.push_back(WithFolder(line, folder, bRelative));
      break;
    case ListFormat::Txt:
      // Plain text keeps its empty lines and never gets the folder.
      entries = lines;
      break;
  }
  return entries;
}

// Entries a and b give "a", CR LF, "b", with a closing CR LF only on request. Without that,
// SplitListLines returns the same entries, provided there is at least one and none holds an LF.
std::string ListText(const std::vector<std::string>& entries, bool bFinalBreak) {
  std::string text;
  for (size_t i = 0; i < entries.size(); ++i) {
    text += entries[i];
    if (bFinalBreak || i + 1 < entries.size()) text += "\r\n";
  }
  return text;
}

}  // namespace listfile
