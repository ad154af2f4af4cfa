#include "platform/win32/MessageBox.h"

#include "platform/win32/Backend.h"
#include "platform/win32/Window.h"

int MessageBox(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  // As on Windows, a missing caption reads "Error".
  return platform::CurrentBackend().ShowMessageBox(hWnd, lpText != nullptr ? lpText : "",
                                                   lpCaption != nullptr ? lpCaption : "Error", uType);
}

namespace platform {

namespace {
std::string& Caption() {
  static std::string caption;
  return caption;
}
}  // namespace

int AfxMessageBox(const std::string& text, UINT type) {
  // Owned by the active window, as the framework's box is.
  return ::MessageBox(GetActiveWindow(), text.c_str(), Caption().c_str(), type);
}

void SetMessageBoxCaption(const std::string& appName) { Caption() = appName; }

const std::string& GetMessageBoxCaption() { return Caption(); }

}  // namespace platform

namespace platform {

int MessageBoxCloseAnswer(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDOK;
  }
}

}  // namespace platform
