// The page's share of the mouse: finding the object under the pointer, the hover,
// press and release states with the actions objects perform on their targets, the
// release actions that start programs, and the popup menus that a press closes.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "document/DocumentHost.h"
#include "document/Page.h"
#include "document/PageManager.h"
#include "document/RectMath.h"

namespace {

// Click codes 0, 8, 9 and 10 show or hide the target; 1 to 7 command a video.
bool IsShowAction(int action) {
  // The range test relies on codes 8 to 10 staying consecutive.
  return action == CLICK_SHOW_WHILE_PRESSED || (action >= CLICK_SHOW && action <= CLICK_TOGGLE);
}

// These kinds are repainted when a press begins or ends; for the others the mouse state changes
// without an invalidation at that point.
bool DrawsPressState(const CPageObject& o) {
  return o.m_nKind == OBJ_TEXT || o.m_nKind == OBJ_BITMAP_BUTTON || o.m_nKind == OBJ_PUSH_BUTTON;
}

// The union of the marked rectangles grown by 1 and then by 2 pixels, repainted.
void InvalidateMarks(IPlayerWindow* pPlayer, const docrect::Marks& marks) {
  // The two growths add up to 3 pixels a side, so a left edge at 10 is repainted from 7.
  if (pPlayer && marks.Any()) pPlayer->InvalidateRect(docrect::Inflated(docrect::Inflated(marks.Rect(), 1), 2), TRUE);
}

void InvalidateGrown(IPlayerWindow* pPlayer, const RECT& r, BOOL bErase) {
  if (pPlayer) pPlayer->InvalidateRect(docrect::Inflated(r, 2), bErase);
}

std::string Trimmed(const std::string& s) {
  // The parameter is an unsigned char because isspace is undefined for negative values, which a
  // plain char can hold for bytes above 127.
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  size_t b = 0, e = s.size();
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  // For a string of blanks only, b has reached e and the result is empty.
  return s.substr(b, e - b);
}

// Click codes 1 to 7 on a video target.
void VideoAction(CPageObject& target, int action, IPlayerWindow* pPlayer) {
  // Codes outside 1 to 7 fall to the default and do nothing.
  switch (action) {
    case CLICK_VIDEO_PLAY: target.VideoCommand(1, pPlayer, nullptr); break;
    case CLICK_VIDEO_STOP: target.VideoCommand(3, pPlayer, nullptr); break;
    case CLICK_VIDEO_PAUSE: target.VideoCommand(2, pPlayer, nullptr); break;
    case CLICK_VIDEO_STEP_FORWARD:
    case CLICK_VIDEO_STEP_BACK: {
      BOOL forward = action == CLICK_VIDEO_STEP_FORWARD ? TRUE : FALSE;
      target.VideoCommand(16, pPlayer, &forward);
      break;
    }
    case CLICK_VIDEO_FASTER:
    case CLICK_VIDEO_SLOWER: {
      // The current rate is read with command 9, scaled and set with command 7, so a rate of 1.0
      // becomes 2.0 or 0.5, and one step each way returns to the start.
      double rate = 0;
      target.VideoCommand(9, pPlayer, &rate);
      rate *= action == CLICK_VIDEO_FASTER ? 2.0 : 0.5;
      target.VideoCommand(7, pPlayer, &rate);
      break;
    }
    default: break;
  }
}

}  // namespace

// The whole list is walked and each hit replaces the one before, so where objects overlap the last
// in the list wins. Groups and hidden objects are passed over.
CPageObject* CPage::ObjectFromPoint(int x, int y) const {
  CPageObject* found = nullptr;
  for (const auto& p : m_objects) {
    const CPageObject& o = *p;
    if (o.m_nKind == OBJ_GROUP || o.m_bHidden) continue;
    // A scrolling text takes the mouse even when it is not marked clickable, and so does a picture
    // whose view can be dragged.
    const bool takesMouse = o.m_nKind == OBJ_SCROLL_TEXT || o.m_bClickable ||
                            (o.m_nKind == OBJ_PICTURE && o.IsViewScrollable() && o.m_bDragScroll);
    if (takesMouse && o.HitTest(x, y, 0, TRUE)) found = p.get();
  }
  return found;
}

// This only forgets the pointers and the grab point. Nothing is hidden or repainted, and the
// objects keep the mouse state they had.
void CPage::ResetHoverState() {
  m_pHovered = nullptr;
  m_pClickShown = nullptr;
  m_pScrollTextPressed = nullptr;
  m_nGrabX = m_nGrabY = 0;
  m_bButtonDown = 0;
  m_pPressed = nullptr;
}

// Handles a change of the hovered object: the old one is left, the new one entered, and the
// rectangles touched are gathered in marks for a single repaint.
CPageObject* CPage::OnMouseMove(IPlayerWindow* pPlayer, int x, int y, CPageManager* pManager, BOOL bAllowScripts) {
  CPageObject* o = ObjectFromPoint(x, y);
  // An input box passes the move to its text field and skips the hover handling below. It is
  // repainted only while the field has the focus.
  if (o && o->m_nKind == OBJ_INPUT_BOX) {
    if (o->m_pTextField) {
      o->m_pTextField->OnMouseMove(x, y);
      if (pPlayer && o->m_pTextField->HasFocus()) pPlayer->InvalidateRect(o->m_rect, TRUE);
    }
    return o;
  }
  docrect::Marks marks;
  // What the hover of the object being left leaves behind: its target hidden (action
  // 0), faded (action 1) or kept as it is.
  auto leaveHoverShown = [&](CPageObject* left) {
    if (!m_pHoverShown) return;
    // With no object to ask (null), the target is hidden just as for action 0.
    if (!left || left->m_nHoverAction == HOVER_SHOW_WHILE_OVER) {
      ShowObject(pPlayer, m_pHoverShown, TRUE, FALSE, pManager);
      marks.Add(m_pHoverShown->m_rect);
    } else if (left->m_nHoverAction == HOVER_SHOW_THEN_FADE) {
      StartFade(pPlayer, m_pHoverShown, static_cast<double>(m_pHoverShown->m_bUseMask));
    }
    // Cleared in every case, so a target that stays visible is no longer tracked and later moves
    // leave it alone.
    m_pHoverShown = nullptr;
  };

  if (m_bScrollDrag && m_pPressed && m_pPressed->m_nKind == OBJ_SCROLL_TEXT)
    m_pPressed->ScrollTextDrag(docrect::Sat(int64_t(y) - m_nScrollDragOffset), pPlayer);
  // During a drag the hover ends even if an object lies under the pointer, and null is returned as
  // for an empty spot.
  if (m_bScrollDrag || !o) {
    if (m_pHovered) {
      m_pHovered->SetMouseState(0);
      marks.Add(m_pHovered->m_rect);
    }
    leaveHoverShown(m_pHovered);
    m_pHovered = nullptr;
    InvalidateMarks(pPlayer, marks);
    return nullptr;
  }
  // Moves within the same object stop here, so a hover action or script runs on entry and not on
  // each move.
  if (o == m_pHovered) return o;

  o->SetMouseState(m_bButtonDown ? 2 : 1);
  marks.Add(o->m_rect);
  if (m_pHovered) {
    m_pHovered->SetMouseState(0);
    marks.Add(m_pHovered->m_rect);
    // The old target must be dealt with before m_pHoverShown is set to the new one below, or its
    // pointer would be lost and it would stay shown.
    leaveHoverShown(m_pHovered);
  }
  // While a pressed object holds a target in m_pClickShown, hovering shows nothing. The object
  // still becomes m_pHovered, so its hover action waits until the pointer has left and come back.
  if (!o->m_strHoverTarget.empty() && !m_pClickShown) {
    if (CPageObject* target = FindObject(o->m_strHoverTarget, FALSE)) {
      if (o->m_nHoverAction >= HOVER_SHOW_WHILE_OVER && o->m_nHoverAction <= HOVER_HIDE) {
        ShowObject(pPlayer, target, o->m_nHoverAction == HOVER_HIDE, FALSE, pManager);
        m_pHoverShown = target;
        marks.Add(target->m_rect);
      } else if (o->m_nHoverAction == HOVER_RUN_SCRIPT && bAllowScripts && pPlayer) {
        // The script that runs belongs to the target, not to the object under the pointer.
        pPlayer->ExecuteScript(&target->m_scripts[SCRIPT_MAIN]);
      }
    }
  }
  m_pHovered = o;
  InvalidateMarks(pPlayer, marks);
  return o;
}

CPageObject* CPage::OnLButtonDown(IPlayerWindow* pPlayer, int x, int y, CPageManager* pManager) {
  CPageObject* o = ObjectFromPoint(x, y);
  // The object was looked up first, so it still receives the press if closing a menu hides it.
  HidePopupMenus(pPlayer, x, y);
  m_pPressed = o;
  m_bScrollDrag = 0;
  // This comes before the early return below, so a press on an empty spot also takes the focus
  // from the input box.
  if (m_pFocusInput && m_pFocusInput != o) {
    if (m_pFocusInput->m_pTextField) m_pFocusInput->m_pTextField->KillFocus();
    if (pPlayer) pPlayer->InvalidateRect(m_pFocusInput->m_rect, TRUE);
    m_pFocusInput = nullptr;
  }
  if (!o) {
    m_bButtonDown = 0;
    return nullptr;
  }
  if (o->m_nKind == OBJ_SCROLL_TEXT) {
    // Keeps the distance from the pointer to the scroll position so that the drag starts without a
    // jump. A press at y 120 with position 100 stores 20; a move to y 150 then drags to 130.
    if (o->m_pScrollText) m_nScrollDragOffset = docrect::Sat(int64_t(y) - o->m_pScrollText->GetPosition());
    m_bScrollDrag = o->ScrollTextPress(x, y, pPlayer);
    m_pScrollTextPressed = o;
  } else if (o->m_nKind == OBJ_INPUT_BOX) {
    if (o->m_pTextField) {
      o->m_pTextField->OnLButtonDown(x, y);
      if (pPlayer) pPlayer->InvalidateRect(o->m_rect, TRUE);
      m_pFocusInput = o;
    }
    // An input box returns here, so its press neither sets the pressed state nor acts on its click
    // targets. A scrolling text goes on to both.
    return o;
  }

  o->SetMouseState(2);
  m_bButtonDown = 1;
  // The grab point is relative to the object: a press at x 130 on a left edge of 100 gives 30. The
  // subtraction is done in 64 bits so that it cannot overflow.
  m_nGrabX = docrect::Sat(int64_t(x) - o->m_rect.left);
  m_nGrabY = docrect::Sat(int64_t(y) - o->m_rect.top);
  if (DrawsPressState(*o)) InvalidateGrown(pPlayer, o->m_rect, FALSE);

  // The click target.
  if (!o->m_strClickTarget.empty()) {
    if (CPageObject* target = FindObject(o->m_strClickTarget, FALSE)) {
      const int action = o->m_nClickAction;
      if (IsShowAction(action)) {
        m_pClickShown = nullptr;
        // With a second target named, the hide happens at once. Without one the target is only
        // remembered, and OnLButtonUp hides it on release.
        if (action == CLICK_HIDE) {
          if (!o->m_strSecondTarget.empty())
            ShowObject(pPlayer, target, TRUE, FALSE, pManager);
          else
            m_pClickShown = target;
        } else if (action == CLICK_TOGGLE) {
          ShowObject(pPlayer, target, target->m_bHidden ? FALSE : TRUE, FALSE, pManager);
        } else if (action == CLICK_SHOW_WHILE_PRESSED || action == CLICK_SHOW) {
          ShowObject(pPlayer, target, FALSE, FALSE, pManager);
          // Remembering the target is what makes the release hide it; after a plain CLICK_SHOW it
          // stays visible.
          if (action == CLICK_SHOW_WHILE_PRESSED) m_pClickShown = target;
        }
        RECT r = target->m_rect;
        // A target shown by hovering is hidden for the press. Its pointer is kept, because
        // OnLButtonUp shows it again when the release is on the pressed object.
        if (m_pHoverShown) {
          ShowObject(pPlayer, m_pHoverShown, TRUE, FALSE, pManager);
          r = docrect::Union(r, m_pHoverShown->m_rect);
        }
        InvalidateGrown(pPlayer, r, FALSE);
      } else {
        VideoAction(*target, action, pPlayer);
      }
    }
  }

  // The second target.
  if (!o->m_strSecondTarget.empty()) {
    if (CPageObject* target = FindObject(o->m_strSecondTarget, FALSE)) {
      const int action = o->m_nSecondAction;
      if (IsShowAction(action)) {
        // The second target has its own pointer, so both targets can wait for the same release.
        m_pClickShown2 = nullptr;
        if (action == CLICK_TOGGLE) {
          ShowObject(pPlayer, target, target->m_bHidden ? FALSE : TRUE, FALSE, pManager);
        } else if (action == CLICK_HIDE) {
          // Here the hide is left to the release in every case, whereas the first target may be
          // hidden at once.
          m_pClickShown2 = target;
        } else if (action == CLICK_SHOW_WHILE_PRESSED || action == CLICK_SHOW) {
          ShowObject(pPlayer, target, FALSE, FALSE, pManager);
          if (action == CLICK_SHOW_WHILE_PRESSED) m_pClickShown2 = target;
        }
        InvalidateGrown(pPlayer, target->m_rect, FALSE);
      } else {
        if (action == CLICK_VIDEO_PLAY && pPlayer) pPlayer->TakeFocus();
        VideoAction(*target, action, pPlayer);
      }
    }
  }
  return o;
}

// Ends the press in order: scrolling and text fields are told first, then remembered targets are
// hidden, then the action of the object under the pointer is carried out or reported to the
// caller.
CPageObject* CPage::OnLButtonUp(IPlayerWindow* pPlayer, int x, int y, int* pResultCode, std::string* pResult) {
  CPageObject* o = ObjectFromPoint(x, y);
  m_bScrollDrag = 0;
  m_pScrollTextPressed = nullptr;
  if (o && o->m_nKind == OBJ_SCROLL_TEXT) o->ScrollTextPress(-1, -1, pPlayer);
  if (o && o->m_nKind == OBJ_INPUT_BOX && o->m_pTextField) o->m_pTextField->OnLButtonUp(x, y);
  if (m_pFocusInput && m_pFocusInput->m_pTextField) m_pFocusInput->m_pTextField->OnLButtonUp(x, y);
  // The pointer may have left the scrolling text since the press, so the pressed one is told of
  // the release as well as the one under the pointer.
  if (m_pPressed && m_pPressed->m_nKind == OBJ_SCROLL_TEXT) m_pPressed->ScrollTextPress(-1, -1, pPlayer);
  m_bButtonDown = 0;

  docrect::Marks marks;
  if (m_pClickShown) {
    ShowObject(pPlayer, m_pClickShown, TRUE, FALSE, nullptr);
    marks.Add(m_pClickShown->m_rect);
  }
  // Needs m_pPressed from the press, so the pointers are cleared only after this test.
  if (m_pHoverShown && o == m_pPressed) {
    ShowObject(pPlayer, m_pHoverShown, FALSE, FALSE, nullptr);
    marks.Add(m_pHoverShown->m_rect);
  }
  if (marks.Any()) InvalidateGrown(pPlayer, marks.Rect(), FALSE);
  if (m_pClickShown2) {
    ShowObject(pPlayer, m_pClickShown2, TRUE, FALSE, nullptr);
    InvalidateGrown(pPlayer, m_pClickShown2->m_rect, FALSE);
  }
  m_pClickShown = m_pClickShown2 = m_pPressed = nullptr;
  if (!o) return nullptr;

  // From here on the object under the pointer at release counts, whichever object was pressed.
  o->SetMouseState(1);
  if (DrawsPressState(*o)) InvalidateGrown(pPlayer, o->m_rect, FALSE);

  std::string& p1 = o->m_strActionParam[0];
  std::string& p2 = o->m_strActionParam[1];
  const int action = o->m_nAction;
  bool runProgram = action >= ACTION_RUN_1 && action <= ACTION_RUN_4;
  // Without an action the result text is emptied and the result code is left as the caller set it.
  if (action <= ACTION_NONE) {
    if (pResult) pResult->clear();
    return o;
  }
  if (action == ACTION_CLOSE) {
    if (pResultCode) *pResultCode = ACTION_CLOSE;
    return o;
  }
  if (action == ACTION_OPEN_DOCUMENT) {
    if (pResultCode) *pResultCode = ACTION_OPEN_DOCUMENT;
    // p2 is a reference, so the trimmed text replaces the object's stored parameter.
    p2 = Trimmed(p2);
    std::string word = p2.substr(0, 10);
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The word must end after its 10 characters or be followed by a comma. "new_window,1" starts a
    // program, while "NEW_WINDOWS" has an S at index 10 and is reported as a document to open. The
    // size test keeps a bare word from being indexed past its end.
    runProgram = word == "NEW_WINDOW" && (p2.size() == 10 || p2[10] == ',');
    if (!runProgram) {
      if (pResult) *pResult = p1;
      return o;
    }
  }
  // These actions are not carried out here; the code and the first parameter go back to the
  // caller.
  if (action >= ACTION_FIRST_PAGE) {
    if (pResultCode) *pResultCode = action;
    if (pResult) *pResult = p1;
    return o;
  }
  if (runProgram && pPlayer) {
    // An exit code of -1 is stored in the variable as 4294967295 and displayed as "-1".
    const int code = pPlayer->RunProgram(p1, p2, action);
    // The exit code is an unsigned 32-bit number; its display object shows it as "%d".
    pPlayer->SetNumericVariable("CBK_ReturnVal", static_cast<double>(static_cast<uint32_t>(code)));
    if (CPageObject* display = pPlayer->FindObject("CBK_ReturnVal", TRUE)) {
      // The longest int, "-2147483648", takes 11 characters and the terminator, so 16 bytes are
      // enough.
      char text[16];
      std::snprintf(text, sizeof text, "%d", code);
      display->m_strText = text;
      pPlayer->InvalidateRect(display->m_rect, TRUE);
    }
  }
  if (pResult) pResult->clear();
  return o;
}

void CPage::HidePopupMenus(IPlayerWindow* pPlayer, int x, int y) {
  if (m_objects.empty() || !pPlayer) return;
  const CPageObject* under = ObjectFromPoint(x, y);
  // The menu that the pressed object itself targets is spared. If it were closed here, a toggle in
  // OnLButtonDown would find it hidden and open it again instead of closing it.
  const CPageObject* target = under && !under->m_strClickTarget.empty() ? FindObject(under->m_strClickTarget, FALSE) : nullptr;
  for (const auto& p : m_objects) {
    CPageObject& o = *p;
    // Menus are known by the first 8 characters of their name, in exact case, so "CBK_Menu2"
    // counts and a shorter name does not.
    if (o.m_strName.compare(0, 8, "CBK_Menu") != 0 || &o == target) continue;
    // A press inside a menu leaves that menu open.
    if (o.HitTest(x, y, 0, TRUE)) continue;
    ShowObject(pPlayer, &o, TRUE, FALSE, nullptr);
    pPlayer->InvalidateRect(docrect::Inflated(o.m_rect, 2), TRUE);
  }
}
