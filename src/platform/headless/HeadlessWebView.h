// The recording stand-in of the web page view: it shows nothing, keeps a log of every
// call ("navigate <address>", "back", "place 0 0 100 85", ...) and lets a test raise
// the view's events as a real one would.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/services/WebView.h"

namespace platform {

class HeadlessWebView;

class HeadlessWebViewService final : public WebViewService {
 public:
  std::unique_ptr<WebView> Create(HWND container, WebViewEvents events) override;
  // False makes Create give no view (a system without one).
  bool bAvailable = true;
  // The views made and not yet destroyed, the newest last.
  std::vector<HeadlessWebView*> views;
};

class HeadlessWebView final : public WebView {
 public:
  HeadlessWebView(HeadlessWebViewService* service, HWND container, WebViewEvents events);
  ~HeadlessWebView() override;
  void Navigate(const std::string& address) override;
  void GoBack() override { log.push_back("back"); }
  void GoForward() override { log.push_back("forward"); }
  void Refresh() override { log.push_back("refresh"); }
  void Stop() override { log.push_back("stop"); }
  void Print() override { log.push_back("print"); }
  void Place(const RECT& rect) override;
  void Show(bool bShow) override { log.push_back(bShow ? "show" : "hide"); }
  void SetContextMenu(bool bEnabled) override { log.push_back(bEnabled ? "menu on" : "menu off"); }

  // Raises the navigation a link would: true when the view's owner cancelled it.
  bool FollowLink(const std::string& address);

  HWND container;
  WebViewEvents events;
  std::vector<std::string> log;

 private:
  HeadlessWebViewService* m_pService;
};

}  // namespace platform
