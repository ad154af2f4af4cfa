// The player window's mouse and keyboard: presses, releases and their actions, moves,
// drags of the window and of pictures, double clicks, the right button, the cursor, hot
// keys, the keys of input boxes, and the message pump of waiting scripts.
#include <cctype>
#include <string>

#include "document/ObjectKind.h"
#include "document/Page.h"
#include "document/PageObject.h"
#include "document/RectMath.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/Keys.h"
#include "platform/win32/MessageBox.h"
#include "player/PlayerDlg.h"

namespace {

constexpr const char* kIfIdle = "IF_IDLE";

bool KeyHeld(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

// The hot-key name of a key: an arrow held, a named key, or the character whose code the
// key has, upper-cased (F2, 0x71, is "Q"); keys below 32 have none.
std::string KeyName(UINT key) {
  std::string name;
  bool arrow = false;
  for (auto [vk, text] : {std::pair{VK_DOWN, "DOWN"}, {VK_UP, "UP"}, {VK_LEFT, "LEFT"}, {VK_RIGHT, "RIGHT"}}) {
    if (KeyHeld(vk)) {
      name = text;
      arrow = true;
    }
  }
  if (arrow) return name;
  switch (key) {
    case VK_DELETE: return "DELETE";
    case VK_HOME: return "HOME";
    case VK_INSERT: return "INSERT";
    case VK_END: return "END";
    case VK_RETURN: return "ENTER";
    case VK_SPACE: return "SPACE";
    case VK_F1: return "F1";
    case VK_TAB: return "TAB";
    case VK_ESCAPE: return "ESC";
    default: break;
  }
  if (key < 32) return std::string();
  return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(key & 0xFF))));
}

// Kinds whose cursor number the pointer takes while it is over them.
bool TakesObjectCursor(int kind) {
  switch (kind) {
    case OBJ_TEXT:
    case OBJ_RECTANGLE:
    case OBJ_PICTURE:
    case OBJ_HOTSPOT:
    case OBJ_BITMAP_BUTTON:
    case OBJ_SHAPE:
    case OBJ_PUSH_BUTTON:
    case OBJ_POLYGON:
    case OBJ_GRID:
    case OBJ_INPUT_BOX:
    case OBJ_POLYGON_HOTSPOT: return true;
    default: return false;
  }
}

// A cursor of the table by its number (1 to 17), or null.
HCURSOR TableCursor(int number) {
  if (number < 1 || number >= kCursorTableSize) return nullptr;
  return g_hCursorTable[number];
}

POINT Relative(const CPageObject& object, int x, int y) {
  return {docrect::Sat(int64_t(x) - object.m_rect.left), docrect::Sat(int64_t(y) - object.m_rect.top)};
}

// The plug-in's host when it takes mouse events above the given level, else null.
IPluginHost* MousePlugin(CPageObject* object, int level) {
  if (object == nullptr || object->m_nKind != OBJ_PLUGIN || !object->m_pPlugin) return nullptr;
  return object->m_pPlugin->GetCaptureMouse() > level ? object->m_pPlugin.get() : nullptr;
}

// The start page of a document an object opens: its second parameter after the first
// comma (all of it without one), leading blanks removed.
std::string StartPageOf(const std::string& parameter) {
  const size_t comma = parameter.find(',');
  std::string page = comma == std::string::npos ? parameter : parameter.substr(comma + 1);
  size_t first = 0;
  while (first < page.size() && page[first] == ' ') ++first;
  return page.substr(first);
}

}  // namespace

// ---- the left button

void CPlayerDlg::OnLButtonDown(UINT nFlags, POINT point) {
  CPageObject* pObject = m_pageManager.OnLButtonDown(this, point.x, point.y);
  OnObjectPress(nFlags, point.x, point.y, pObject);
}

void CPlayerDlg::OnObjectPress(UINT, int x, int y, CPageObject* pObject) {
  m_wndBubble.StopTracking();
  m_ptPress = {x, y};
  m_pPressedObject = pObject;
  if (pObject != nullptr && pObject->m_nKind == OBJ_PICTURE && pObject->IsViewScrollable() &&
      pObject->m_bDragScroll) {
    m_bScrollDrag = 1;
    m_ptScrollOrigin = pObject->m_ptView;
    CWnd::SetCapture();
  } else if (pObject == nullptr) {
    const bool caption = (GetStyle() & WS_CAPTION) == WS_CAPTION;
    if (!caption && m_bDragByBackground && m_nFullScreenVideos == 0) {
      // The window follows the pointer on the screen until the release.
      m_bWindowDrag = 1;
      ::GetCursorPos(&m_ptPress);
      RECT window;
      CWnd::GetWindowRect(&window);
      m_ptWindowAtPress = {window.left, window.top};
      CWnd::SetCapture();
      return;
    }
  }
  m_bPressCursor = 0;
  // The keys go to the window.
  TakeFocus();
  if (pObject != nullptr) {
    if (pObject->m_nKind == OBJ_SCROLL_TEXT && pObject->m_bTextDragging) {
      m_bPressCursor = 1;
      ::SetCursor(m_hGrabCursor);
    }
    if (pObject->m_nKind == OBJ_PUSH_BUTTON || pObject->m_nKind == OBJ_BITMAP_BUTTON) {
      m_bButtonCapture = 1;
      CWnd::SetCapture();
    }
    if (pObject->m_nKind == OBJ_GRID) {
      const POINT cell = pObject->GridCellFromPoint(x, y);
      m_evaluator.SetNumericVar("MXCOL", cell.x);
      m_evaluator.SetNumericVar("MXROW", cell.y);
    }
    if (IPluginHost* plugin = MousePlugin(pObject, 0)) {
      const POINT p = Relative(*pObject, x, y);
      plugin->MouseDown(p.x, p.y);
      RepaintObject(*pObject);
    }
    ExecuteScript(&pObject->m_scripts[SCRIPT_PRESS]);
  }
  Default();
}

void CPlayerDlg::OnLButtonUp(UINT nFlags, POINT point) {
  m_wndBubble.StopTracking();
  if (m_bScrollDrag) {
    m_bScrollDrag = 0;
    ::ReleaseCapture();
  }
  if (m_bWindowDrag) {
    m_bWindowDrag = 0;
    ::ReleaseCapture();
    return;
  }
  if (m_bButtonCapture) {
    ::ReleaseCapture();
    m_bButtonCapture = 0;
  }
  // Each page asked releases its own press and starts the program of its object under
  // the pointer; the first that returns the pressed object decides the action.
  CPageObject* pObject = nullptr;
  int code = 0;
  std::string parameter;
  bool matched = false;
  for (CPage* page : {m_pageManager.m_pMasterLayer.get(), m_pageManager.GetCurrentPage(),
                      m_pageManager.m_pMasterPage.get()}) {
    if (page == nullptr) continue;
    int pageCode = 0;
    std::string pageParameter;
    CPageObject* released = page->OnLButtonUp(this, point.x, point.y, &pageCode, &pageParameter);
    if (released == m_pPressedObject) {
      pObject = released;
      code = pageCode;
      parameter = pageParameter;
      matched = true;
      break;
    }
  }
  if (!matched || pObject == nullptr) code = 0;
  if (pObject != nullptr && m_nPageTimerMode == PAGE_TIMER_GOTO && m_strPageTimerTarget == kIfIdle) {
    // A click is no idleness.
    CWnd::KillTimer(IDT_PAGE_TIMER);
    m_nPageTimerMode = 0;
  }
  m_bPressCursor = 0;

  switch (code) {
    case ACTION_OPEN_DOCUMENT: OpenDocumentAction(*pObject, parameter); return;
    case ACTION_CLOSE: OnOK(); return;
    case ACTION_FIRST_PAGE: GotoPage(nFlags, point.x, point.y, PAGE_FIRST, std::string()); return;
    case ACTION_LAST_PAGE: GotoPage(nFlags, point.x, point.y, PAGE_LAST, std::string()); return;
    case ACTION_NEXT_PAGE: GotoPage(nFlags, point.x, point.y, PAGE_NEXT, std::string()); return;
    case ACTION_PREVIOUS_PAGE: GotoPage(nFlags, point.x, point.y, PAGE_PREVIOUS, std::string()); return;
    case ACTION_GOTO_PAGE: GotoPage(nFlags, point.x, point.y, -1, parameter); return;
    case ACTION_MINIMIZE: MinimizePresentation(FALSE); return;
    default: break;
  }
  if (pObject != nullptr) {
    if (pObject->m_nKind == OBJ_GRID) {
      const POINT cell = pObject->GridCellFromPoint(point.x, point.y);
      m_evaluator.SetNumericVar("MXCOL", cell.x);
      m_evaluator.SetNumericVar("MXROW", cell.y);
    }
    if (IPluginHost* plugin = MousePlugin(pObject, 0)) {
      const POINT p = Relative(*pObject, point.x, point.y);
      plugin->MouseUp(p.x, p.y);
      RepaintObject(*pObject);
    }
    ExecuteScript(&pObject->m_scripts[SCRIPT_MAIN]);
    Default();
  }
}

void CPlayerDlg::OpenDocumentAction(const CPageObject& object, const std::string& document) {
  if (!document.empty()) {
    const std::string path = ExpandPathMacros(document);
    m_strStartPage = StartPageOf(object.m_strActionParam[1]);
    PrepareTransition();
    // The object goes with its document: nothing of it is read after this.
    if (CPage* page = m_pageManager.GetCurrentPage()) ExecuteScript(&page->GetExitScript());
    if (m_nActiveScriptRuns > 0) {
      // A script is running (this release came through its wait): its pages must not go
      // under it. The document switch opens the document once the script has ended.
      StopScripts();
      m_strPendingDoc = path;
      m_strPendingPage = m_strStartPage;
      m_strPendingDocFolder.clear();
      CWnd::SetTimer(IDT_SWITCH_DOCUMENT, 100);
    } else if (OpenDocumentFile(path)) {
      if (!m_strStartPage.empty()) m_pageManager.GotoPageByName(m_strStartPage, TRUE);
      m_pageManager.SetupPlugins();
      CWnd::KillTimer(IDT_PAGE_TIMER);
      CWnd::KillTimer(IDT_SCRIPT_TIMER);
      m_nPageTimerMode = 0;
      ActivatePage();
      if (StartTransition() == nullptr) Invalidate(FALSE);
      StartPageScript(1);
    }
  }
  m_strStartPage.clear();
}

void CPlayerDlg::OnMouseMove(UINT nFlags, POINT point) {
  if (m_bScrollDrag) {
    if (m_pPressedObject != nullptr) {
      m_pPressedObject->SetScrollOffset(docrect::Sat(int64_t(m_ptScrollOrigin.x) + point.x - m_ptPress.x),
                                        docrect::Sat(int64_t(m_ptScrollOrigin.y) + point.y - m_ptPress.y));
      Invalidate(FALSE);
    }
    return;
  }
  if (m_bWindowDrag) {
    POINT cursor;
    ::GetCursorPos(&cursor);
    CWnd::SetWindowPos(nullptr, docrect::Sat(int64_t(m_ptWindowAtPress.x) + cursor.x - m_ptPress.x),
                       docrect::Sat(int64_t(m_ptWindowAtPress.y) + cursor.y - m_ptPress.y), 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  m_wndBubble.CheckMove(point.x, point.y);
  CPageObject* pObject = m_pageManager.OnMouseMove(this, static_cast<int>(nFlags), point.x, point.y, TRUE);
  m_bObjectCursor = 0;
  if (pObject == nullptr) m_wndBubble.StopTracking();
  if (pObject != nullptr) {
    if (pObject->m_bHasTooltip) m_wndBubble.TrackText(point.x, point.y, pObject->m_strTooltip);
    const int cursor = pObject->m_nOption6;
    if (cursor > 0 && TakesObjectCursor(pObject->m_nKind)) {
      m_bObjectCursor = 1;
      m_nObjectCursor = cursor - 1;
      if (HCURSOR hCursor = TableCursor(cursor)) ::SetCursor(hCursor);
    }
    if (IPluginHost* plugin = MousePlugin(pObject, 1)) {
      const POINT p = Relative(*pObject, point.x, point.y);
      plugin->MouseMove(p.x, p.y);
      RepaintObject(*pObject);
    }
  }
  Default();
}

void CPlayerDlg::OnLButtonDblClk(UINT nFlags, POINT point) {
  CPageObject* pObject = m_pageManager.OnLButtonDown(this, point.x, point.y);
  if (pObject != nullptr && pObject->m_nKind == OBJ_INPUT_BOX && pObject->m_pTextField) {
    pObject->m_pTextField->SelectAll();
    TakeFocus();
    Default();
    return;
  }
  OnObjectPress(nFlags, point.x, point.y, pObject);
}

// ---- the right button: only plug-ins of the current page take it

void CPlayerDlg::OnRButtonDown(UINT, POINT point) {
  RightButtonToPlugin(point, true);
  Default();
}

void CPlayerDlg::OnRButtonUp(UINT, POINT point) {
  RightButtonToPlugin(point, false);
  Default();
}

void CPlayerDlg::RightButtonToPlugin(POINT point, bool bDown) {
  CPage* page = m_pageManager.GetCurrentPage();
  CPageObject* pObject = page != nullptr ? page->ObjectFromPoint(point.x, point.y) : nullptr;
  IPluginHost* plugin = MousePlugin(pObject, 0);
  if (plugin == nullptr) return;
  const POINT p = Relative(*pObject, point.x, point.y);
  if (bDown) {
    plugin->RMouseDown(p.x, p.y);
  } else {
    plugin->RMouseUp(p.x, p.y);
  }
  RepaintObject(*pObject);
}

void CPlayerDlg::RepaintObject(const CPageObject& object) { InvalidateRect(object.m_rect, TRUE); }

// ---- the cursor: a text drag's grab, the hovered object's, the page's

BOOL CPlayerDlg::OnSetCursor(HWND hWnd, UINT nHitTest, UINT message) {
  if (m_bPressCursor) {
    ::SetCursor(m_hGrabCursor);
    return TRUE;
  }
  if (m_bObjectCursor) {
    if (HCURSOR hCursor = TableCursor(m_nObjectCursor + 1)) {
      ::SetCursor(hCursor);
      return TRUE;
    }
  }
  if (CPage* page = m_pageManager.GetCurrentPage()) {
    if (HCURSOR hCursor = TableCursor(page->m_nCursor)) {
      ::SetCursor(hCursor);
      return TRUE;
    }
  }
  return CWnd::OnSetCursor(hWnd, nHitTest, message);
}

// ---- keys

namespace {

// True while an input box of the page is being edited: the window then stands in for
// the keyboard sink, an invisible child that the toolkit could not give the focus.
bool EditingInputBox(const CPage* page) {
  if (page == nullptr) return false;
  for (const auto& o : page->m_objects)
    if (o->m_nKind == OBJ_INPUT_BOX && o->m_pTextField && o->m_pTextField->HasFocus()) return true;
  return false;
}

}  // namespace

BOOL CPlayerDlg::SinkInputBoxKey(MSG* pMsg) {
  if (!EditingInputBox(m_pageManager.GetCurrentPage())) return FALSE;
  if (pMsg->message == WM_CHAR) {
    OnInputBoxKey(static_cast<UINT>(pMsg->wParam), TRUE);
    return TRUE;
  }
  if (pMsg->message != WM_KEYDOWN) return FALSE;
  const UINT key = static_cast<UINT>(pMsg->wParam);
  if (key == VK_TAB && FocusNextInputBox()) return FALSE;
  if (key == VK_ESCAPE)
    EndInputBoxEdit();
  else
    OnInputBoxKey(key, FALSE);
  // The key-down goes on to the key scripts and its translation into a character.
  return FALSE;
}

BOOL CPlayerDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg != nullptr && SinkInputBoxKey(pMsg)) return TRUE;
  if (pMsg != nullptr && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN)) {
    KeyScript(static_cast<UINT>(pMsg->wParam), nullptr);
    // Enter goes to the control that has the focus and never ends the dialog; the
    // left and right arrows are kept from the dialog's own key handling.
    if (pMsg->wParam == VK_RETURN) return FALSE;
    if (pMsg->wParam == VK_LEFT || pMsg->wParam == VK_RIGHT) return TRUE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

BOOL CPlayerDlg::KeyScript(UINT nKey, CPageObject*) {
  const BOOL alt = KeyHeld(VK_MENU) ? TRUE : FALSE;
  const BOOL shift = KeyHeld(VK_SHIFT) ? TRUE : FALSE;
  const BOOL ctrl = KeyHeld(VK_CONTROL) ? TRUE : FALSE;
  const std::string name = KeyName(nKey);
  CPage* page = m_pageManager.GetCurrentPage();
  if (page == nullptr) return FALSE;
  // A key pressed alone finds its hot key by name; with a modifier held only a hot key
  // that asks for exactly those modifiers answers.
  const BOOL byName = !alt && !shift && !ctrl ? TRUE : FALSE;
  CPageObject* hotkey = page->FindHotkeyObject(name, shift, ctrl, alt, byName);
  if (hotkey == nullptr) hotkey = m_pageManager.m_pMasterLayer->FindHotkeyObject(name, shift, ctrl, alt, byName);
  if (hotkey == nullptr) return FALSE;
  RunEventScript(&hotkey->m_scripts[SCRIPT_MAIN]);
  return TRUE;
}

// ---- input boxes, as the keyboard sink hands the keys over

void CPlayerDlg::OnInputBoxKey(UINT nKey, BOOL bChar) {
  m_wndBubble.Hide();
  CPage* page = m_pageManager.GetCurrentPage();
  if (page == nullptr) return;
  CPageObject* box = page->InputBoxKey(this, nKey, bChar ? FALSE : TRUE);
  if (box == nullptr) return;
  if (bChar || nKey == VK_BACK || nKey == VK_DELETE) UpdateInputBoxVariable(box);
}

BOOL CPlayerDlg::FocusNextInputBox() {
  CPage* page = m_pageManager.GetCurrentPage();
  if (page == nullptr || page->FocusNextInputBox(this) == nullptr) return FALSE;
  TakeFocus();
  return TRUE;
}

void CPlayerDlg::EndInputBoxEdit() {
  if (CPage* page = m_pageManager.GetCurrentPage()) page->DeactivateInputBoxes(this);
}

void CPlayerDlg::OnKillFocus(HWND hNewWnd) {
  CWnd::OnKillFocus(hNewWnd);
  if (m_bDesktopMode) EndInputBoxEdit();
}

// ---- the pump of a waiting script

BOOL CPlayerDlg::PumpMessages() {
  g_bInterruptWait = FALSE;
  const platform::PumpResult result = platform::PumpPending([this](MSG& msg) { return PreTranslateMessage(&msg) != FALSE; });
  if (result == platform::PumpResult::Quit) return FALSE;
  return g_bInterruptWait ? FALSE : TRUE;
}
