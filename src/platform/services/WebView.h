// The web page view service: a view of web pages shown over a container window of
// ours. The view tells what happens in it through the events below, always on the
// user-interface thread. A backend installs its own service; without one the recording
// stand-in is used, which shows nothing and keeps a log of what it was asked.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/win32/Types.h"

namespace platform {

// Command ids of the back-forward state changes.
inline constexpr int kWebCommandForward = 1;
inline constexpr int kWebCommandBack = 2;

struct WebViewEvents {
  // A navigation (of the page, a frame or a new window) is about to start; true
  // cancels it. The address is as the view reports it.
  std::function<bool(const std::string& address)> beforeNavigate;
  // The text of the link under the pointer, or empty.
  std::function<void(const std::string& text)> statusText;
  std::function<void()> downloadBegin;
  std::function<void()> downloadComplete;
  std::function<void(int progress, int maximum)> progress;
  // kWebCommandBack or kWebCommandForward became possible or not.
  std::function<void(int command, bool enabled)> commandState;
  std::function<void(const std::string& address)> navigateComplete;
};

class WebView {
 public:
  virtual ~WebView() = default;
  // An address with a scheme as it is; a Windows path as a file address.
  virtual void Navigate(const std::string& address) = 0;
  virtual void GoBack() = 0;
  virtual void GoForward() = 0;
  virtual void Refresh() = 0;
  virtual void Stop() = 0;
  virtual void Print() = 0;
  // The view's rectangle in its container's client coordinates (it may reach outside;
  // the container clips it).
  virtual void Place(const RECT& rect) = 0;
  virtual void Show(bool bShow) = 0;
  // False refuses the context menu.
  virtual void SetContextMenu(bool bEnabled) = 0;
};

class WebViewService {
 public:
  virtual ~WebViewService() = default;
  // A view in the container window; null when the system has no web view.
  virtual std::unique_ptr<WebView> Create(HWND container, WebViewEvents events) = 0;
};

// The address a view loads for a text: a text with a scheme ("http:", "file:", "about:")
// as it is; a Windows path ("C:\\...", "\\\\server\\...") as the file address of its
// Unix path (characters outside the safe set escaped); any other text with "http://"
// before it.
std::string WebAddressFor(const std::string& text);

// The service in use.
WebViewService& CurrentWebViewService();
// Null puts the default back.
void InstallWebViewService(WebViewService* service);

}  // namespace platform
