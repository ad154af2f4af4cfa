/*
 * Covers the screen with a colour and an optional bitmap, and ties the player window to that
 * cover. ApplyBackdrop creates the window on first use, hands it the colour, mode and pixels and
 * invalidates it; Paint later draws from those fields. KeepInFrontOfBackdrop makes the backdrop
 * the owner of the player window and stores the player's handle in m_hWndFront, through which
 * OnSize hides and shows it.
 */
#include "player/BackdropDlg.h"

#include "imaging/ImageLib.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/GlobalMemory.h"
#include "platform/win32/Window.h"
#include "player/PlayerDlg.h"
#include "player/PlayerResources.h"

CBackdropDlg::CBackdropDlg(CWnd* pParent) : CDialog(IDD, pParent) {
  // An undecorated window; OnInitDialog places and shows it.
  m_template.style = WS_POPUP;
  m_template.exStyle = 0;
  m_hIcon = LoadPlayerIcon(IDI_PLAYER);
}

CBackdropDlg::~CBackdropDlg() {
  DeletePicture();
  // The window goes before the icon, because SetIcon has given it that handle.
  if (m_hWnd != nullptr) DestroyWindow();
  if (m_hIcon != nullptr) DestroyIcon(m_hIcon);
}

BOOL CBackdropDlg::Create() { return CDialog::Create(IDD, nullptr); }

void CBackdropDlg::SetPicture(const BYTE* pixels, int width, int height) {
  if (pixels == nullptr || width <= 0 || height <= 0) return;
  // The new bitmap is made before the old one is deleted, so a failed conversion keeps the current
  // picture and its size.
  HBITMAP hBitmap = RgbImageToBitmap(pixels, width, height, nullptr);
  if (hBitmap == nullptr) return;
  DeletePicture();
  m_hPicture = hBitmap;
  m_nPictureWidth = width;
  m_nPictureHeight = height;
}

void CBackdropDlg::DeletePicture() {
  if (m_hPicture != nullptr) DeleteObject(m_hPicture);
  m_hPicture = nullptr;
}

BOOL CBackdropDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  HDC hdcScreen = GetDC(nullptr);
  m_nScreenWidth = GetDeviceCaps(hdcScreen, HORZRES);
  m_nScreenHeight = GetDeviceCaps(hdcScreen, VERTRES);
  ReleaseDC(nullptr, hdcScreen);
  // The z-order mode is read here, during creation, so it has to be set before Create, as
  // ApplyBackdrop does.
  SetWindowPos(m_nZOrderMode != 0 ? HWND_TOPMOST : HWND_TOP, 0, 0, m_nScreenWidth, m_nScreenHeight,
               SWP_FRAMECHANGED);
  // Disabled before it shows: it never takes the mouse, the keyboard or the focus.
  EnableWindow(FALSE);
  ShowWindow(SW_SHOW);
  return TRUE;
}

void CBackdropDlg::Paint(HDC hdc) {
  if (m_nPictureMode != PICTURE_STRETCHED) {
    RECT all{0, 0, m_nScreenWidth, m_nScreenHeight};
    platform::FillSolidRect(hdc, &all, m_crBackground);
  }
  if (m_hPicture == nullptr || m_nPictureWidth <= 0 || m_nPictureHeight <= 0) return;
  if (m_nPictureMode == PICTURE_STRETCHED) {
    int width = 0, height = 0;
    // Stretching works on RGB pixels, so the bitmap is converted on each such paint and the memory
    // freed again below.
    HGLOBAL hImage = BitmapToRgbImage(m_hPicture, &width, &height, nullptr);
    if (hImage == nullptr) return;
    if (const BYTE* pixels = static_cast<const BYTE*>(GlobalLock(hImage))) {
      DrawRgbImage(hdc, pixels, width, height, 0, 0, m_nScreenWidth, m_nScreenHeight);
      GlobalUnlock(hImage);
    }
    GlobalFree(hImage);
    return;
  }
  HDC hdcMem = CreateCompatibleDC(hdc);
  if (hdcMem == nullptr) return;
  // Both contexts need the same mapping mode, or BitBlt would scale the picture instead of copying
  // it one to one.
  SetMapMode(hdcMem, GetMapMode(hdc));
  HBITMAP hOld = SelectObject(hdcMem, m_hPicture);
  const int w = m_nPictureWidth, h = m_nPictureHeight;
  if (m_nPictureMode == PICTURE_TILED) {
    // Rounds up so that the right edge is covered: a width of 300 on a 1024 screen gives 1325 /
    // 300 = 4 columns, reaching 1200. An exact fit gets one extra column beyond the edge.
    const int columns = (w + m_nScreenWidth + 1) / w;
    const int rows = (m_nScreenHeight + h + 1) / h;
    for (int column = 0; column < columns; ++column)
      for (int row = 0; row < rows; ++row) BitBlt(hdc, column * w, row * h, w, h, hdcMem, 0, 0, SRCCOPY);
  } else {
    BitBlt(hdc, 0, 0, w, h, hdcMem, 0, 0, SRCCOPY);
  }
  // The picture must be out of the memory context before DeletePicture can delete it.
  SelectObject(hdcMem, hOld);
  DeleteDC(hdcMem);
}

void CBackdropDlg::OnPaint() {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(m_hWnd, &ps);
  if (hdc != nullptr) Paint(hdc);
  EndPaint(m_hWnd, &ps);
}

BOOL CBackdropDlg::OnEraseBkgnd(HDC) { return FALSE; }

// Swallows the close request, so the window lasts until DestroyWindow is called.
void CBackdropDlg::OnClose() {}

void CBackdropDlg::OnActivate(UINT nState, HWND hWndOther, BOOL bMinimized) {
  CDialog::OnActivate(nState, hWndOther, bMinimized);
  // Brought back while minimised, it covers the screen again.
  if (nState != WA_INACTIVE && IsIconic()) ShowWindow(SW_SHOWMAXIMIZED);
}

void CBackdropDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  // The stored handle may outlive its window, so it is tested before use.
  if (m_hWndFront == nullptr || !::IsWindow(m_hWndFront)) return;
  if (nType == SIZE_MINIMIZED) {
    ::ShowWindow(m_hWndFront, SW_HIDE);
  } else if (nType == SIZE_RESTORED && !::IsWindowVisible(m_hWndFront)) {
    ::ShowWindow(m_hWndFront, SW_SHOWNA);
  }
}

// ---- the player window's side

void CPlayerDlg::ApplyBackdrop(BOOL bPictureRead) {
  if (!m_pBackdropDlg) {
    auto backdrop = std::make_unique<CBackdropDlg>();
    backdrop->m_nZOrderMode = m_nZOrderMode;
    if (!backdrop->Create()) {
      // m_pBackdropDlg is still null here, so the next call tries to create the backdrop again.
      m_pBackdropPixels.reset();
      return;
    }
    m_pBackdropDlg = std::move(backdrop);
    // The player window is owned by the backdrop, so that it stays in front of it.
    m_pParentWnd = m_pBackdropDlg.get();
    if (m_hWnd != nullptr) KeepInFrontOfBackdrop();
  }
  // Making another program's task bar not topmost (m_bTaskbarNotTopmost) is not done
  // here: the desktop's panels belong to their own programs.
  m_pBackdropDlg->m_crBackground = m_crBackdrop;
  m_pBackdropDlg->m_nPictureMode = m_nBackdropPictureMode;
  // Without a newly read picture the backdrop keeps the one it has.
  if (bPictureRead && m_pBackdropPixels)
    m_pBackdropDlg->SetPicture(m_pBackdropPixels.get(), m_nBackdropPictureWidth, m_nBackdropPictureHeight);
  // SetPicture has built its own bitmap, so the raw pixels can go.
  m_pBackdropPixels.reset();
  m_pBackdropDlg->Invalidate(FALSE);
}

// Can be called repeatedly: the owner is changed only when it differs, while m_hWndFront is
// refreshed each time both windows exist.
void CPlayerDlg::KeepInFrontOfBackdrop() {
  if (!m_pBackdropDlg || m_hWnd == nullptr) return;
  HWND hBackdrop = m_pBackdropDlg->m_hWnd;
  if (reinterpret_cast<HWND>(::GetWindowLongPtr(m_hWnd, GWLP_HWNDPARENT)) != hBackdrop) {
    ::SetWindowLongPtr(m_hWnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(hBackdrop));
    SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  m_pBackdropDlg->m_hWndFront = m_hWnd;
}

void CPlayerDlg::MinimizePresentation(BOOL bRestore) {
  if (m_pBackdropDlg && m_pBackdropDlg->m_hWnd != nullptr) {
    // The player window needs no command of its own here, since the backdrop's OnSize hides or
    // shows it.
    m_pBackdropDlg->ShowWindow(bRestore ? SW_RESTORE : SW_MINIMIZE);
    return;
  }
  if (m_hWnd != nullptr) SendMessage(WM_SYSCOMMAND, bRestore ? SC_RESTORE : SC_MINIMIZE, 0);
}
