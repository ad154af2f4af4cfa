/*
 * Hosts a web view inside a child window of the player and draws a status bar with progress below
 * it. Create makes the window, hooks its messages to the object and then asks the web view service
 * for a control, whose events come back through lambdas into the On... methods. Those methods
 * store state and invalidate the window, and the drawing itself happens in OnPaint. Addresses
 * starting with page: or script: are passed to the player as link text. When no control can be
 * made, the window still exists and shows a fixed text, and Navigate hands addresses to the player
 * instead.
 */
#include "media/BrowserOb.h"

#include <algorithm>
#include <cctype>

#include "document/DocumentHost.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowShape.h"

namespace {

constexpr char kClassName[] = "ZvrBrowserContainer";
constexpr char kUrlVariable[] = "CBK_URLpath";
// The container tells its parent nothing of its own making and destruction.
constexpr DWORD kExNoParentNotify = 0x00000004;

void RegisterContainerClass() {
  // The static initialiser runs once per process, so further browser objects reuse the registered
  // class.
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = &DefWindowProc;
    wc.lpszClassName = kClassName;
    RegisterClass(&wc);
    return true;
  }();
  (void)registered;
}

std::string Lower(std::string s) {
  // tolower is undefined for negative values other than EOF, hence the cast through unsigned char.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string TrimBlanks(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  // For two blanks, "ab" and one blank, first is 2 and the last non-blank is 3, giving length 2.
  // Other white space is kept.
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace

CBrowserOb::CBrowserOb() = default;

CBrowserOb::~CBrowserOb() { Destroy(); }

// Returns TRUE once the window exists, even if no control could be made. A second call is refused
// until Destroy has run; after a failed window creation it may be tried again.
BOOL CBrowserOb::Create(int left, int top, int right, int bottom, IPlayerWindow* pPlayer) {
  if (m_bCreated) return FALSE;
  RegisterContainerClass();
  m_rcPlace = RECT{left, top, right, bottom};
  m_pPlayerWnd = pPlayer;
  HWND parent = pPlayer != nullptr ? pPlayer->GetWindowHandle() : nullptr;
  m_hWnd = CreateWindowEx(kExNoParentNotify, kClassName, "", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, left,
                          top, std::max(0, right - left), std::max(0, bottom - top), parent,
                          reinterpret_cast<HMENU>(static_cast<intptr_t>(kContainerId)), nullptr, nullptr);
  if (m_hWnd == nullptr) return FALSE;
  // The object pointer is stored before the procedure is switched, because Proc reads it on every
  // message. Until then DefWindowProc serves the window, so messages sent during creation do not
  // reach OnPaint or OnSize.
  SetWindowLongPtr(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CBrowserOb::Proc));
  m_bCreated = TRUE;

  platform::WebViewEvents events;
  // The lambdas hold a bare this, so the control must not outlive the object; Destroy releases it.
  // An event raised while the control is still being created finds m_pControl empty.
  events.beforeNavigate = [this](const std::string& a) { return OnBeforeNavigate2(a); };
  events.statusText = [this](const std::string& t) { OnStatusTextChange(t); };
  events.downloadBegin = [this] { OnDownloadBegin(); };
  events.downloadComplete = [this] { OnDownloadComplete(); };
  events.progress = [this](int p, int m) { OnProgressChange(p, m); };
  events.commandState = [this](int c, bool e) { OnCommandStateChange(c, e); };
  events.navigateComplete = [this](const std::string& a) { OnNavigateComplete2(a); };
  m_pControl = platform::CurrentWebViewService().Create(m_hWnd, std::move(events));
  if (m_pControl) {
    m_pControl->Place(PlaceControl(std::max(0, right - left), std::max(0, bottom - top)));
    m_pControl->SetContextMenu(!m_bNoContextMenu);
    m_pControl->Show(true);
  }
  return TRUE;
}

// Hides the view's border by making the control larger than the container, so its edges are
// clipped. With a 3 pixel frame, a 16 pixel scroll bar to hide and a width of 300, it spans -3 to
// 319.
RECT CBrowserOb::PlaceControl(int width, int height) const {
  const int usable = m_bStatusBar ? height - kStatusBarHeight : height;
  if (!m_bHideBorder) return RECT{0, 0, width, usable};
  const int dx = GetSystemMetrics(SM_CXDLGFRAME);
  const int dy = GetSystemMetrics(SM_CYDLGFRAME);
  const int sw = m_bHideScrollBar ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  const int w = width + 2 * dx + sw;
  // With a status bar the control ends exactly where the bar begins; without one its lower border
  // is pushed out of the window too.
  const int h = usable + (m_bStatusBar ? dy : 2 * dy);
  return RECT{-dx, -dy, -dx + w, -dy + h};
}

void CBrowserOb::OnSize() {
  if (m_hWnd == nullptr || !m_pControl) return;
  RECT client{};
  GetClientRect(m_hWnd, &client);
  m_pControl->Place(PlaceControl(client.right - client.left, client.bottom - client.top));
}

void CBrowserOb::Navigate(const std::string& address) {
  if (m_pControl) {
    m_pControl->Navigate(address);
  } else if (m_pPlayerWnd != nullptr) {
    // No view: the desktop opens the address.
    m_pPlayerWnd->RunProgram(address, std::string(), 1);
  }
}

void CBrowserOb::GoBack() {
  if (m_pControl && m_bCanGoBack) m_pControl->GoBack();
}

void CBrowserOb::GoForward() {
  if (m_pControl && m_bCanGoForward) m_pControl->GoForward();
}

void CBrowserOb::Refresh() {
  if (m_pControl) m_pControl->Refresh();
}

void CBrowserOb::Stop() {
  if (m_pControl) m_pControl->Stop();
}

void CBrowserOb::Print() {
  if (m_pControl) m_pControl->Print();
}

void CBrowserOb::OpenFile() {
  // Choosing a page file needs the file-open dialog, which the browser window does not
  // reach yet; without a view there is nothing to do either way.
}

// The control goes before the window it lives in. The hooks are removed before DestroyWindow so
// that Proc no longer reaches this object, and IsWindow covers a window that has already been
// destroyed, for instance along with its parent.
void CBrowserOb::Destroy() {
  if (m_pControl) {
    m_pControl->Stop();
    m_pControl.reset();
  }
  if (m_hWnd != nullptr) {
    if (IsWindow(m_hWnd)) {
      SetWindowLongPtr(m_hWnd, GWLP_USERDATA, 0);
      SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProc));
      DestroyWindow(m_hWnd);
    }
    m_hWnd = nullptr;
  }
  if (m_hVisible != nullptr) {
    DeleteObject(m_hVisible);
    m_hVisible = nullptr;
  }
  m_bCreated = FALSE;
}

// Clips the container to the given region, whose origin lies at (left, top) in the coordinates of
// m_rcPlace. With left 0 and the container at 100, a region edge at 120 becomes 20. The caller
// keeps ownership of the region.
void CBrowserOb::SetVisibleRegion(HRGN region, int left, int top) {
  if (m_hWnd == nullptr || region == nullptr) return;
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(copy, region, nullptr, RGN_COPY);
  OffsetRgn(copy, left - m_rcPlace.left, top - m_rcPlace.top);
  // An unchanged shape is not set again, which spares a redraw.
  if (m_hVisible != nullptr && EqualRgn(copy, m_hVisible)) {
    DeleteObject(copy);
    return;
  }
  if (m_hVisible == nullptr) m_hVisible = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(m_hVisible, copy, nullptr, RGN_COPY);
  // On success the system owns the copy and it must not be deleted or used again; that is why
  // m_hVisible is a separate region.
  if (!SetWindowRgn(m_hWnd, copy, TRUE)) DeleteObject(copy);
}

void CBrowserOb::Show(BOOL bShow) {
  if (m_hWnd != nullptr) ShowWindow(m_hWnd, bShow ? SW_SHOW : SW_HIDE);
}

void CBrowserOb::Move(const RECT& rect) {
  if (m_hWnd == nullptr) return;
  // SetVisibleRegion measures its offset from this place, so it has to follow each move.
  m_rcPlace = rect;
  SetWindowPos(m_hWnd, nullptr, rect.left, rect.top, std::max(0, int(rect.right - rect.left)),
               std::max(0, int(rect.bottom - rect.top)), SWP_NOZORDER | SWP_NOACTIVATE);
  OnSize();
}

// Keeps the flags that GoBack and GoForward test before they call the control; other commands are
// ignored.
void CBrowserOb::OnCommandStateChange(int command, bool bEnabled) {
  if (command == platform::kWebCommandBack) m_bCanGoBack = bEnabled ? TRUE : FALSE;
  if (command == platform::kWebCommandForward) m_bCanGoForward = bEnabled ? TRUE : FALSE;
}

void CBrowserOb::OnStatusTextChange(const std::string& text) {
  if (!m_bStatusBar) return;
  m_strStatus = text;
  Repaint();
}

void CBrowserOb::OnDownloadComplete() {
  // A maximum of zero means no progress: OnPaint then skips the progress part and its division.
  m_nProgressMax = 0;
  Repaint();
}

void CBrowserOb::OnProgressChange(int progress, int maximum) {
  if (!m_bStatusBar) return;
  m_nProgress = progress;
  m_nProgressMax = maximum;
  Repaint();
}

void CBrowserOb::OnNavigateComplete2(const std::string&) {
  // Every new document gets the refusal again.
  if (m_bNoContextMenu && m_pControl) m_pControl->SetContextMenu(false);
}

// Publishes each address to the player unchanged, then returns true just for page: and script:
// links. Those are stored in lower case without outer blanks, so "PAGE:Intro " becomes
// "page:intro".
bool CBrowserOb::OnBeforeNavigate2(const std::string& address) {
  if (m_pPlayerWnd != nullptr) {
    m_pPlayerWnd->SetStringVariable(kUrlVariable, address);
    m_pPlayerWnd->UpdateDisplayObject(kUrlVariable, address);
  }
  const std::string lower = Lower(address);
  m_strLink.clear();
  if (!lower.starts_with("page:") && !lower.starts_with("script:")) return false;
  m_strLink = TrimBlanks(lower);
  if (m_pPlayerWnd != nullptr) {
    m_pPlayerWnd->SetLinkText(m_strLink);
    // Posted rather than sent, so the player handles the link from its message loop and not inside
    // this callback; the link text must be set first.
    PostMessage(m_pPlayerWnd->GetWindowHandle(), WM_LINK_NAVIGATE, 0, 0);
  }
  return true;
}

void CBrowserOb::Repaint() {
  if (m_hWnd != nullptr) InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CBrowserOb::OnPaint(HDC hdc) {
  RECT client{};
  if (m_hWnd != nullptr) GetClientRect(m_hWnd, &client);
  if (!m_pControl) {
    FillRect(hdc, &client, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT text{client.left + 2, client.top + 2, client.right - 2, client.bottom - 2};
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, RGB(0, 0, 0));
    DrawText(hdc, kNoViewText, -1, &text, DT_CENTER | DT_VCENTER | DT_WORDBREAK);
    return;
  }
  if (!m_bStatusBar) return;
  RECT bar{client.left, client.bottom - kStatusBarHeight, client.right, client.bottom};
  HBRUSH barBrush = CreateSolidBrush(m_crStatusBar);
  FillRect(hdc, &bar, barBrush);
  if (m_nProgressMax > 0) {
    // On a bar 400 pixels wide, progress 25 of 100 fills 100 pixels. Once the maximum is reached
    // the part takes the bar's own colour, so the progress disappears.
    const double width = double(bar.right - bar.left) * double(m_nProgress) / double(m_nProgressMax);
    RECT part{bar.left, bar.top, bar.left + static_cast<int>(width), bar.bottom};
    if (m_nProgress < m_nProgressMax) {
      HBRUSH progressBrush = CreateSolidBrush(m_crProgress);
      FillRect(hdc, &part, progressBrush);
      DeleteObject(progressBrush);
    } else {
      FillRect(hdc, &part, barBrush);
    }
  }
  DeleteObject(barBrush);
  DrawEdge(hdc, &bar, BDR_SUNKENOUTER, BF_RECT);
  RECT text = bar;
  text.left += 5;
  text.right -= 5;
  SetBkMode(hdc, TRANSPARENT);
  DrawText(hdc, m_strStatus.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
}

LRESULT CBrowserOb::Proc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CBrowserOb*>(GetWindowLongPtr(hWnd, GWLP_USERDATA));
  if (self != nullptr) {
    switch (message) {
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hWnd, &ps);
        self->OnPaint(hdc);
        EndPaint(hWnd, &ps);
        return 0;
      }
      case WM_SIZE: self->OnSize(); return 0;
      case WM_DESTROY:
        // Reached when the window is destroyed other than through Destroy, which unhooks Proc
        // first. The control is released here while its parent window still exists.
        self->m_pControl.reset();
        break;
      default: break;
    }
  }
  return DefWindowProc(hWnd, message, wParam, lParam);
}
