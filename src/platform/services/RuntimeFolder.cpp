/*
 * Builds the per-user folder path level by level, passing the base through MakePrivateFolder
 * before a subfolder is joined to it, and separately escapes text for use in file names.
 */
#include "platform/services/RuntimeFolder.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/services/TempFolder.h"

namespace platform {

std::optional<std::string> RuntimeFolder(const std::string& sub) {
  std::string base;
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  // An unset, relative or non-private value falls through to the temporary folder.
  if (xdg != nullptr && xdg[0] == '/' && IsPrivateFolder(xdg)) {
    base = std::string(xdg);
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    base += "/zvrplayer";
  } else {
    base = TempFolder::SystemTempUnix() + "/zvrplayer-" + std::to_string(geteuid());
  }
  if (!MakePrivateFolder(base)) return std::nullopt;
  if (sub.empty()) return base;
  const std::string path = base + "/" + sub;
  if (!MakePrivateFolder(path)) return std::nullopt;
  return path;
}

std::string EncodeFileName(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Unsigned, so that bytes from 0x80 up shift to an index within kHex: 0xE9 becomes "%E9". '%'
    // itself becomes "%25", which keeps results distinct.
    const auto c = static_cast<unsigned char>(text[i]);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

}  // namespace platform
