/*
 * Makes web views that only log what they are told, while the service lists the living ones by raw
 * pointer. Create adds a view and its destructor takes it out again, so the service must outlive
 * its views.
 */
#include "platform/headless/HeadlessWebView.h"

#include <algorithm>
#include <utility>

namespace platform {

std::unique_ptr<WebView> HeadlessWebViewService::Create(HWND container, WebViewEvents events) {
  if (!bAvailable) return nullptr;
  auto view = std::make_unique<HeadlessWebView>(this, container, std::move(events));
  views.push_back(view.get());
  return view;
}

HeadlessWebView::HeadlessWebView(HeadlessWebViewService* service, HWND c, WebViewEvents e)
    : container(c), events(std::move(e)), m_pService(service) {}

HeadlessWebView::~HeadlessWebView() {
  auto& views = m_pService->views;
  views.erase(std::remove(views.begin(), views.end(), this), views.end());
}

// The log holds the address as WebAddressFor returns it, not as it was passed.
void HeadlessWebView::Navigate(const std::string& address) { log.push_back("navigate " + WebAddressFor(address)); }

void HeadlessWebView::Place(const RECT& r) {
  log.push_back("place " + std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) +
                " " + std::to_string(r.bottom));
}

bool HeadlessWebView::FollowLink(const std::string& address) {
  // Without a callback nobody cancels, hence false.
  return events.beforeNavigate ? events.beforeNavigate(address) : false;
}

}  // namespace platform
