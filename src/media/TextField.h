// The edit model of an input box (kind 22): its text, caret, selection, input filter
// and drawing. The field is no window: the page hands it the mouse and the keys that
// the player window's keyboard sink receives, and repaints its rectangle after them.
#pragma once

#include <string>

#include "document/ObjectHelpers.h"
#include "platform/win32/Gdi.h"

class CTextField final : public ITextField {
 public:
  explicit CTextField(std::string text = std::string()) : m_strText(std::move(text)) {}

  void SetColors(COLORREF text, COLORREF background) override {
    m_clrText = text;
    m_clrBack = background;
  }
  void SetFlags(int flag1, int flag2) override {
    m_bFixedWidth = flag1 != 0;
    m_bFillBack = flag2 != 0;
  }
  void SetInputKind(int kind) override { m_nInputKind = kind; }
  std::string GetText() const override { return m_strText; }
  void SetRect(const RECT& rect) override { m_rect = rect; }
  void Draw(HDC hdc) override;
  int GetWidth() const override { return m_rect.right - m_rect.left; }
  BOOL HasFocus() const override { return m_bFocus ? TRUE : FALSE; }
  void KillFocus() override;
  void OnMouseMove(int x, int y) override;
  void OnLButtonDown(int x, int y) override;
  void OnLButtonUp(int x, int y) override;
  void SetFocus() override { m_bFocus = true; }
  void SelectAll() override;
  void OnKeyDown(UINT key) override { KeyDown(key); }
  void OnChar(UINT ch) override { Char(ch); }
  void SetClientWidth(int width) override { m_nClientWidth = width; }

  // True when the character was inserted or is a control character.
  bool Char(UINT ch);
  // True when the field is focused.
  bool KeyDown(UINT key);
  bool HitTest(int x, int y) const;
  void NormalizeSelection();
  void DeleteRange(int from, int to);

  int Caret() const { return m_nCaret; }
  int SelectionEnd() const { return m_nSelEnd; }
  const RECT& Rect() const { return m_rect; }
  bool IsSelecting() const { return m_bSelecting; }

 private:
  bool m_bSelecting = false;
  std::string m_strText;
  RECT m_rect{0, 0, 0, 0};
  COLORREF m_clrText = 0;
  COLORREF m_clrBack = RGB(255, 255, 255);
  bool m_bFillBack = false;
  int m_nInputKind = 0;
  int m_nCaret = 0;
  int m_nSelEnd = -1;
  int m_nPendingCaretX = 0;
  int m_nLineHeight = 0;
  bool m_bFocus = false;
  int m_nPendingSelX = 0;
  bool m_bFixedWidth = true;
  POINT m_ptPress{0, 0};
  int m_nClientWidth = 0x7FFFFFFF;
};
