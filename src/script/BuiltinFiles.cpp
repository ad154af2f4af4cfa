#include "script/BuiltinFiles.h"

#include <cstring>
#include <limits>
#include <optional>

#include "platform/framework/Archive.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/PathView.h"

namespace builtins {

namespace {

// Files are read in blocks of this size; a pair may be split between two of them.
constexpr UINT kBlockSize = 4096;

// Hands the file's bytes block by block to `take` (data, size), which returns false to
// stop. Reads until the file ends, however its length changes meanwhile. False when
// the file cannot be opened.
template <class Take>
bool ReadBlocks(const std::string& path, Take take) {
  const std::optional<std::string> unixPath = platform::ResolveWindowsPath(path);
  CDiskFile file;
  if (!unixPath || !file.Open(*unixPath)) return false;
  char block[kBlockSize];
  for (;;) {
    const UINT got = file.Read(block, kBlockSize);
    if (got == 0 || !take(block, static_cast<size_t>(got))) break;
  }
  return true;
}

// Finds the line feeds of one block that end a pair; the carriage return before a feed
// at the block's start is the last byte of the block before.
class CPairScanner {
 public:
  // Calls `pair(i)` for each feed at index i that ends a pair; returns false as soon as
  // it does.
  template <class Pair>
  bool Scan(const char* data, size_t size, Pair pair) {
    size_t pos = 0;
    while (pos < size) {
      const void* feed = std::memchr(data + pos, '\n', size - pos);
      if (feed == nullptr) break;
      const size_t i = static_cast<size_t>(static_cast<const char*>(feed) - data);
      const bool afterReturn = i > 0 ? data[i - 1] == '\r' : m_bReturnBefore;
      pos = i + 1;
      if (afterReturn && !pair(i)) return false;
    }
    if (size > 0) m_bReturnBefore = data[size - 1] == '\r';
    return true;
  }

 private:
  bool m_bReturnBefore = false;
};

}  // namespace

int64_t CountFileLines(const std::string& path) {
  int64_t pairs = 0;
  CPairScanner scanner;
  const bool opened = ReadBlocks(path, [&](const char* data, size_t size) {
    return scanner.Scan(data, size, [&](size_t) {
      ++pairs;
      return true;
    });
  });
  return opened ? pairs + 1 : 0;
}

std::string ReadFileLines(const std::string& path, int first, int count) {
  int64_t last;
  if (count == -1) {
    if (first < 1) first = 1;
    last = std::numeric_limits<int64_t>::max();
  } else {
    if (first < 1 || count < 1) return std::string();
    last = static_cast<int64_t>(first) + count - 1;
  }
  std::string text;
  int64_t line = 1;
  CPairScanner scanner;
  ReadBlocks(path, [&](const char* data, size_t size) {
    size_t start = 0;  // the first byte of the block not yet taken or passed over
    const bool more = scanner.Scan(data, size, [&](size_t feed) {
      if (line >= first) {
        text.append(data + start, feed + 1 - start);
        if (line == last) {
          text.resize(text.size() - 2);  // the pair after the last line
          return false;
        }
      }
      ++line;
      start = feed + 1;
      return true;
    });
    if (more && line >= first) text.append(data + start, size - start);
    return more;
  });
  return text;
}

bool WriteTextToFile(const std::string& path, const std::string& text, bool append, bool newline) {
  uint64_t length = 0;
  if (append) {
    const std::optional<std::string> existing = platform::ResolveWindowsPath(path);
    CDiskFile file;
    if (existing && file.Open(*existing)) length = file.GetLength();
  }
  const std::optional<std::string> unixPath = platform::ToUnixPathForCreate(path);
  CDiskFile file;
  if (!unixPath || !file.OpenForWriting(*unixPath, append)) {
    platform::AfxMessageBox("Couldn't create the file!" + path);
    return false;
  }
  if (newline && append && length > 0) file.Write("\r\n", 2);
  file.Write(text.data(), text.size());
  return true;
}

}  // namespace builtins
