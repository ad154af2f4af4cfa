// The window of the player: construction of its window part, OnInitDialog, rendering,
// painting, closing and destruction.
#include <algorithm>

#include "document/DocumentHost.h"
#include "document/Page.h"
#include "document/ShapeRegion.h"
#include "document/PageObject.h"
#include "platform/framework/Profile.h"
#include "platform/win32/Backend.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/Display.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Keys.h"
#include "platform/win32/Menu.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Process.h"
#include "platform/win32/WindowShape.h"
#include "player/PlayerApp.h"
#include "player/PlayerDlg.h"
#include "document/ShapeRegion.h"
#include "player/PlayerResources.h"
#include "player/BackdropDlg.h"
#include "player/Transition.h"

HCURSOR g_hCursorTable[kCursorTableSize] = {};

namespace {

constexpr const char* kExitObjectName = "CBK_EXIT";

// The size of a display mode number of the document.
SIZE DisplayModeSize(int mode) {
  switch (mode) {
    case 1: return {800, 600};
    case 2: return {960, 720};
    case 3: return {1024, 768};
    default: return {640, 480};
  }
}

// The cursor resources of the table, by index; 0 and 12 to 16 hold none.
UINT CursorResourceAt(int index) {
  switch (index) {
    case 1: return IDC_PLAYER_HAND;
    case 2: return IDC_PLAYER_HAND_OPEN;
    case 3: return IDC_PLAYER_HAND_LEFT;
    case 4: return IDC_PLAYER_HAND_RIGHT;
    case 5: return IDC_PLAYER_HAND_DOWN;
    case 6: return IDC_PLAYER_ARROW;
    case 7: return IDC_PLAYER_ARROW_BOX;
    case 8: return IDC_PLAYER_MAGNIFIER;
    case 9: return IDC_PLAYER_PEN;
    case 10: return IDC_PLAYER_FILM;
    case 11: return IDC_PLAYER_DOT;
    case 17: return IDC_PLAYER_IBEAM;
    default: return 0;
  }
}

}  // namespace

void CPlayerDlg::ConstructWindow() {
  // The dialog template: an empty popup dialog with a caption and a minimise box,
  // shown when it starts; OnInitDialog takes away what the document does not want.
  m_template.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE;
  m_template.exStyle = 0;
  m_template.cx = m_nPageWidth;
  m_template.cy = m_nPageHeight;
  m_hIcon = LoadPlayerIcon(IDI_PLAYER);
  m_hGrabCursor = LoadPlayerCursor(IDC_PLAYER_GRAB);
  // The pages run scripts, set timers and repaint through this window.
  m_pageManager.SetPlayer(this);
  for (int i = 1; i < kCursorTableSize; ++i) {
    UINT resource = CursorResourceAt(i);
    if (resource != 0 && g_hCursorTable[i] == nullptr) g_hCursorTable[i] = LoadPlayerCursor(resource);
  }
}

CPlayerDlg::~CPlayerDlg() {
  ReleaseTts();
  m_pTransitionWnd.reset();
  if (m_rgnWindow != nullptr) DeleteObject(m_rgnWindow);
  m_rgnWindow = nullptr;
  // The mode set for this presentation goes back to the one the display had.
  if (m_bDisplayModeChanged) ChangeDisplaySettings(nullptr, 0);
  m_bDisplayModeChanged = FALSE;
  m_pDeferredPos.reset();
  if (theApp.m_pPlayerDlg == this) theApp.m_pPlayerDlg = nullptr;
  // The window goes before the icon it shows, and before the backdrop that owns it.
  if (m_hWnd != nullptr) DestroyWindow();
  m_pBackdropDlg.reset();
  if (m_hIcon != nullptr) DestroyIcon(m_hIcon);
  m_hIcon = nullptr;
  if (m_hGrabCursor != nullptr) DestroyCursor(m_hGrabCursor);
  m_hGrabCursor = nullptr;
}

void CPlayerDlg::SwitchDisplayMode() {
  const SIZE mode = DisplayModeSize(m_nDisplayMode);
  if (m_nScreenWidth == mode.cx) {
    m_bChangeDisplayMode = FALSE;
    m_bForceDisplayMode = FALSE;
    return;
  }
  if (!m_bForceDisplayMode && m_nScreenWidth <= mode.cx) return;
  DEVMODE dm{};
  dm.dmSize = sizeof dm;
  dm.dmPelsWidth = static_cast<DWORD>(mode.cx);
  dm.dmPelsHeight = static_cast<DWORD>(mode.cy);
  dm.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  if (ChangeDisplaySettings(&dm, CDS_TEST) != DISP_CHANGE_SUCCESSFUL) return;
  LONG result = ChangeDisplaySettings(&dm, CDS_FULLSCREEN);
  if (result == DISP_CHANGE_SUCCESSFUL || result == DISP_CHANGE_RESTART) m_bDisplayModeChanged = TRUE;
  if (result == DISP_CHANGE_SUCCESSFUL) {
    m_nScreenWidth = mode.cx;
    m_nScreenHeight = mode.cy;
  }
}

BOOL CPlayerDlg::OnInitDialog() {
  // The window that runs the queued texts is the one the pages run their scripts through.
  m_scriptQueue.SetOwner(m_pageManager.m_pPlayer);
  HDC hdcScreen = GetDC(nullptr);
  m_nScreenWidth = GetDeviceCaps(hdcScreen, HORZRES);
  m_nScreenHeight = GetDeviceCaps(hdcScreen, VERTRES);
  ReleaseDC(nullptr, hdcScreen);

  if (m_bChangeDisplayMode) SwitchDisplayMode();
  // The built-ins that need the window answer from now on.
  m_evaluator.SetOwner(&m_evaluatorHost);
  if (m_bDesktopMode) m_nZOrderMode = 0;

  ModifyStyle(0, WS_CLIPCHILDREN);
  CDialog::OnInitDialog();

  m_wndBubble.SetFontSize(10);
  m_wndBubble.Create(m_hWnd);

  theApp.m_pPlayerDlg = this;
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);

  if (!m_bMinimizeBox) ModifyStyle(WS_MINIMIZEBOX, 0);
  if (!m_bCaption) ModifyStyle(WS_CAPTION, 0);

  HMENU hSystemMenu = ::GetSystemMenu(m_hWnd, FALSE);
  if (hSystemMenu != nullptr) {
    DeleteMenu(hSystemMenu, SC_SIZE, MF_BYCOMMAND);
    DeleteMenu(hSystemMenu, SC_MAXIMIZE, MF_BYCOMMAND);
    if (!m_bMinimizeBox) {
      DeleteMenu(hSystemMenu, SC_RESTORE, MF_BYCOMMAND);
      DeleteMenu(hSystemMenu, SC_MINIMIZE, MF_BYCOMMAND);
      DeleteMenu(hSystemMenu, 0, MF_BYCOMMAND);
    }
    if (!m_bCaption) DeleteMenu(hSystemMenu, SC_MOVE, MF_BYCOMMAND);
  }

  // The window is the page's size, with its frame and caption around the page.
  int width = m_nPageWidth;
  int height = m_nPageHeight;
  if (m_bCaption) {
    RECT window, client;
    ::GetWindowRect(m_hWnd, &window);
    ::GetClientRect(m_hWnd, &client);
    width += (window.right - window.left) - client.right;
    height += (window.bottom - window.top) - client.bottom;
  }
  UINT sizeFlags = SWP_NOMOVE | SWP_FRAMECHANGED;
  HWND hInsertAfter = HWND_TOP;
  if (m_bDesktopMode) {
    hInsertAfter = HWND_BOTTOM;
    sizeFlags |= SWP_NOACTIVATE;
  } else if (m_nZOrderMode != 0) {
    hInsertAfter = HWND_TOPMOST;
  }
  SetWindowPos(hInsertAfter, 0, 0, width, height, sizeFlags);

  PlaceWindow();

  SetWindowText(m_strTitle);
  if (m_pBackdropDlg) {
    m_pBackdropDlg->SetWindowText(m_strTitle);
    KeepInFrontOfBackdrop();
  }
  if (!m_bCaption && m_bShapedWindow) ApplyWindowShape();
  if (!m_strStartPage.empty()) m_pageManager.GotoPageByName(m_strStartPage, TRUE);

  if (m_nPriority == 0) {
    SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
  } else if (m_nPriority == 2) {
    SetPriorityClass(GetCurrentProcess(), IDLE_PRIORITY_CLASS);
  }

  LoadCustomCursors();
  ApplyPaletteFallback();
  m_pageManager.SetupPlugins();
  ActivatePage();
  UpdateDateTime();

  if (m_bLockTaskSwitch) {
    SystemParametersInfo(SPI_SETFASTTASKSWITCH, TRUE, nullptr, 0);
    SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, TRUE, nullptr, 0);
  }

  PublishCommandLine();
  StartPageScript(10);

  if (m_bDesktopMode) {
    m_nZOrderMode = 0;
    // The desktop's own layer takes the window in; without one it stays a normal
    // window at the bottom of the z-order.
    if (platform::CurrentBackend().PlaceOnDesktop(m_hWnd)) {
      SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
  }

  SetTimer(IDT_CLOCK, 500);
  return TRUE;
}

void CPlayerDlg::PlaceWindow() {
  RECT window;
  ::GetWindowRect(m_hWnd, &window);
  int x = 0;
  int y = 0;
  UINT flags = SWP_NOSIZE | SWP_NOZORDER;
  if (m_bRememberPosition) {
    x = platform::GetProfileInt(m_strProfileSection, "X", -1);
    y = platform::GetProfileInt(m_strProfileSection, "Y", -1);
    if (x < 0 || y < 0) {
      CenterWindow();
      return;
    }
  } else {
    x = (m_nScreenWidth - (window.right - window.left)) / 2;
    y = (m_nScreenHeight - (window.bottom - window.top)) / 2;
    flags |= SWP_NOACTIVATE;
  }
  if (x == 0 && y == 0) {
    // Applied once the message loop runs, through the posted message.
    m_pDeferredPos = std::make_unique<WindowPosRecord>(nullptr, x, y, 0, 0, flags);
    PostMessage(WM_APPLY_WINDOW_POS, 0, 0);
    return;
  }
  SetWindowPos(nullptr, x, y, 0, 0, flags);
}

HRGN CPlayerDlg::MakeShapeRegion() {
  // The mask's pixels outside 255 - tolerance .. 255 belong to the window; without a
  // mask, the polygon with its outline; without either the window keeps its rectangle.
  const CPageManager& pm = m_pageManager;
  if (!pm.m_pShapeMask.empty())
    return RegionFromPixels(pm.m_pShapeMask.data(), pm.m_nShapeMaskWidth, pm.m_nShapeMaskHeight, 1, 255,
                            pm.m_nShapeTolerance);
  if (!pm.m_shapePolygon.empty())
    return RegionFromPolygon(pm.m_shapePolygon.data(), static_cast<int>(pm.m_shapePolygon.size()));
  return nullptr;
}

void CPlayerDlg::ApplyWindowShape() {
  m_rgnWindow = MakeShapeRegion();
  if (m_rgnWindow == nullptr) return;
  HRGN hBuilt = m_rgnWindow;
  m_rgnWindow = nullptr;
  ApplyShapeRegion(hBuilt);
}

void CPlayerDlg::ApplyShapeRegion(HRGN hRegion) {
  if (hRegion == nullptr) return;
  HRGN hCopy = CreateRectRgn(0, 0, 0, 0);
  int complexity = hCopy != nullptr ? CombineRgn(hCopy, hRegion, nullptr, RGN_COPY) : ERROR;
  if (complexity == ERROR || complexity == NULLREGION || SetWindowRgn(m_hWnd, hCopy, TRUE) == 0) {
    // An empty or failed copy leaves the window its rectangle.
    if (hCopy != nullptr) DeleteObject(hCopy);
  }
  DeleteObject(hRegion);
}

void CPlayerDlg::RenderPresentation(HDC hdcTarget) {
  // The transition window draws while it runs.
  if (IsTransitionRunning()) return;
  CPage* pPage = m_pageManager.GetCurrentPage();
  if (pPage == nullptr) return;
  RECT clip;
  if (GetClipBox(hdcTarget, &clip) == ERROR || clip.right <= clip.left || clip.bottom <= clip.top) return;
  const int width = clip.right - clip.left;
  const int height = clip.bottom - clip.top;

  HDC hdcMem = CreateCompatibleDC(hdcTarget);
  if (hdcMem == nullptr) return;
  HBITMAP hBitmap = CreateCompatibleBitmap(hdcTarget, width, height);
  if (hBitmap == nullptr) {
    DeleteDC(hdcMem);
    return;
  }
  HBITMAP hOldBitmap = SelectObject(hdcMem, hBitmap);
  // Client coordinates draw into the clip box.
  SetViewportOrgEx(hdcMem, -clip.left, -clip.top, nullptr);

  // A page's own palette is realised on palette displays unless the document says not to.
  HPALETTE hPalette = pPage->GetPalette();
  HPALETTE hOldTargetPalette = nullptr, hOldMemPalette = nullptr;
  const bool usePalette =
      hPalette != nullptr && (GetDeviceCaps(hdcTarget, RASTERCAPS) & RC_PALETTE) != 0 && !m_bNoPalette;
  if (usePalette) {
    hOldTargetPalette = SelectPalette(hdcTarget, hPalette, FALSE);
    RealizePalette(hdcTarget);
    hOldMemPalette = SelectPalette(hdcMem, hPalette, FALSE);
    RealizePalette(hdcMem);
  }

  RECT client{0, 0, m_nPageWidth, m_nPageHeight};
  if (m_hWnd != nullptr) ::GetClientRect(m_hWnd, &client);
  if (!m_bNoBackgroundFill) platform::FillSolidRect(hdcMem, &client, pPage->m_crBackground);

  m_pageManager.m_nPageWidth = m_nPageWidth;
  m_pageManager.m_nPageHeight = m_nPageHeight;
  m_pageManager.Draw(hdcMem, hdcTarget, 0, TRUE, m_bNoBackgroundFill);

  if (m_bFrame) FrameRect(hdcMem, &client, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));

  BitBlt(hdcTarget, clip.left, clip.top, width, height, hdcMem, clip.left, clip.top, SRCCOPY);
  if (usePalette) {
    SelectPalette(hdcMem, hOldMemPalette, FALSE);
    SelectPalette(hdcTarget, hOldTargetPalette, FALSE);
  }
  SelectObject(hdcMem, hOldBitmap);
  DeleteObject(hBitmap);
  DeleteDC(hdcMem);
}

void CPlayerDlg::OnPaint() {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(m_hWnd, &ps);
  if (hdc != nullptr) {
    if (IsIconic()) {
      RECT client;
      GetClientRect(&client);
      FillRect(hdc, &client, GetSysColorBrush(COLOR_BTNFACE));
      int x = (client.right - GetSystemMetrics(SM_CXICON) + 1) / 2;
      int y = (client.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2;
      DrawIcon(hdc, x, y, m_hIcon);
    } else {
      RenderPresentation(hdc);
    }
  }
  EndPaint(m_hWnd, &ps);
}

BOOL CPlayerDlg::OnEraseBkgnd(HDC) { return FALSE; }

void CPlayerDlg::OnMove(int x, int y) {
  CDialog::OnMove(x, y);
  if (m_bNoBackgroundFill) Invalidate(FALSE);
}

void CPlayerDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  Invalidate(FALSE);
}

void CPlayerDlg::OnContextMenu(HWND, POINT) {}

HCURSOR CPlayerDlg::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(m_hIcon); }

LRESULT CPlayerDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HSCROLL || message == WM_VSCROLL) {
    // A picture's scroll bar: the picture that owns it scrolls its view.
    HWND hBar = reinterpret_cast<HWND>(lParam);
    const int code = LOWORD(wParam);
    if (message == WM_HSCROLL) {
      m_pageManager.OnHScroll(this, hBar, code);
    } else {
      m_pageManager.OnVScroll(this, hBar, code);
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
  }
  if (message == WM_APPLY_WINDOW_POS) {
    if (m_pDeferredPos) m_pDeferredPos->Apply(m_hWnd);
    m_pDeferredPos.reset();
    return 0;
  }
  if (message == WM_RUN_QUEUED_SCRIPT) {
    OnRunQueuedScript();
    return 0;
  }
  if (message == WM_LINK_NAVIGATE) return OnLinkNavigate(wParam, lParam);
  LRESULT result = 0;
  if (HandleHandOffMessage(message, wParam, lParam, &result)) return result;
  return CDialog::WindowProc(message, wParam, lParam);
}

void CPlayerDlg::CloseSteps() {
  StopScripts();
  if (CPage* page = m_pageManager.GetCurrentPage()) {
    page->KillObjectTimers(this);
    page->Stop();
    page->CloseVideos();
  }
  if (m_bRememberPosition && m_hWnd != nullptr) {
    RECT window;
    ::GetWindowRect(m_hWnd, &window);
    platform::WriteProfileInt(m_strProfileSection, "X", window.left);
    platform::WriteProfileInt(m_strProfileSection, "Y", window.top);
  }
  if (m_bLockTaskSwitch) {
    SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, FALSE, nullptr, 0);
    SystemParametersInfo(SPI_SETFASTTASKSWITCH, FALSE, nullptr, 0);
  }
  RemoveInstalledFonts();
}

void CPlayerDlg::OnOK() {
  CloseSteps();
  EndDialog(IDOK);
}

void CPlayerDlg::OnCancel() {
  CPage* pLayer = m_pageManager.m_pMasterLayer.get();
  CPageObject* pExit = pLayer != nullptr ? pLayer->FindObject(kExitObjectName, FALSE) : nullptr;
  if (pExit != nullptr) {
    // The presentation stays open: the exit object shows (a group with its members) and
    // its main script runs.
    pLayer->ShowObject(this, pExit, FALSE, FALSE, &m_pageManager);
    ExecuteScript(&pExit->m_scripts[SCRIPT_MAIN]);
    if (m_hWnd != nullptr) {
      RECT r = pExit->m_rect;
      r.left -= 1;
      r.top -= 1;
      r.right += 1;
      r.bottom += 1;
      CWnd::InvalidateRect(&r);
    }
    return;
  }
  CloseSteps();
  if (m_hWnd != nullptr) EndDialog(IDCANCEL);
  theApp.m_pPlayerDlg = nullptr;
}

// ---- what the pages ask of the window

void CPlayerDlg::InvalidateRect(const RECT& rect, BOOL bErase) {
  if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, &rect, bErase);
}

void CPlayerDlg::TakeFocus() {
  if (m_hWnd != nullptr) ::SetFocus(m_hWnd);
}

void CPlayerDlg::SetTimer(UINT id, UINT milliseconds) {
  if (m_hWnd != nullptr) ::SetTimer(m_hWnd, id, milliseconds, nullptr);
}

void CPlayerDlg::KillTimer(UINT id) {
  if (m_hWnd != nullptr) ::KillTimer(m_hWnd, id);
}

void CPlayerDlg::SetNumericVariable(const std::string& name, double value) { m_evaluator.SetNumericVar(name, value); }

double CPlayerDlg::GetNumericVariable(const std::string& name) {
  double value = 0.0;
  m_evaluator.GetNumericVar(name, value);
  return value;
}

void CPlayerDlg::SetStringVariable(const std::string& name, const std::string& value) {
  m_evaluator.SetStringVar(name, value);
}
