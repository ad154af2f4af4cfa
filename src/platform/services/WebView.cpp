/*
 * Turns the text a caller wants opened into an address a web view can load, and passes requests
 * for the view service on to its slot. The text is tried as a Windows path, then as an address
 * with a scheme, then as a Unix path. Whatever is left is taken for a host name.
 */
#include "platform/services/WebView.h"

#include <cctype>
#include <cstdio>

#include "platform/headless/HeadlessWebView.h"
#include "platform/services/ServiceSlot.h"
#include "platform/win32/PathView.h"

namespace platform {

namespace {
using Slot = ServiceSlot<WebViewService, HeadlessWebViewService>;
}

namespace {

bool HasScheme(const std::string& text) {
  // A scheme is at least two letters (one letter and a colon is a drive).
  size_t i = 0;
  while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '+' ||
                             text[i] == '-' || text[i] == '.'))
    ++i;
  return i >= 2 && i < text.size() && text[i] == ':' && std::isalpha(static_cast<unsigned char>(text[0]));
}

bool IsWindowsPath(const std::string& text) {
  if (text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':') return true;
  return text.size() >= 2 && text[0] == '\\' && text[1] == '\\';
}

std::string FileAddress(const std::string& unixPath) {
  std::string out = "file://";
  // The bytes must be unsigned: a negative char would be invalid for isalnum and would print as
  // more than two hex digits.
  for (unsigned char c : unixPath) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char buf[4];
      // Four chars hold the percent sign, two digits and the terminator; a blank becomes "%20".
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

}  // namespace

std::string WebAddressFor(const std::string& text) {
  if (IsWindowsPath(text)) {
    const std::optional<std::string> unixPath = WindowsToUnix(text);
    return FileAddress(unixPath ? *unixPath : text);
  }
  if (HasScheme(text)) return text;
  if (!text.empty() && text[0] == '/') return FileAddress(text);
  return "http://" + text;
}

WebViewService& CurrentWebViewService() { return Slot::Current(); }

void InstallWebViewService(WebViewService* service) { Slot::Install(service); }

}  // namespace platform
