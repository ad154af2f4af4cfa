// The scrolling text box of kind 15: the text word-wrapped into the box, a 15-pixel
// column on the right with arrows, track and thumb when the lines exceed the box.
#pragma once

#include <string>
#include <vector>

#include "document/ObjectHelpers.h"
#include "platform/win32/Gdi.h"

class CScrollTextBox final : public IScrollTextBox {
 public:
  // The interface the page object drives.
  void SetText(const std::string& text) override;
  void Layout(int alignment, int x, int y, int width, int height) override;
  void Draw(HDC hdc, int param) override;
  int GetPosition() const override { return m_rcThumb.top; }
  BOOL Press(int x, int y) override;
  BOOL Drag(int y) override;
  void StepHeldArrow() override;
  BOOL IsArrowHeld() const override { return m_bUpPressed || m_bDownPressed ? TRUE : FALSE; }

  void SetAlignment(int code) { m_nAlign = code; }
  void SetOrigin(int x, int y) { m_ptOrigin = POINT{x, y}; }
  void SetWidth(int w);
  void SetHeight(int h);
  int LineX(int lineWidth) const;
  void PageUp();
  void PageDown();
  int LineFromThumbY(int y) const;

  // What the tests and the page look at.
  const std::vector<std::string>& Words() const { return m_words; }
  const std::vector<std::string>& Lines() const { return m_lines; }
  int FirstLine() const { return m_nFirstLine; }
  void SetFirstLine(int n) { m_nFirstLine = n; }
  int LinesPerPage() const { return m_nLinesPerPage; }
  bool HasScrollBar() const { return m_bScrollBar; }
  const RECT& ThumbRect() const { return m_rcThumb; }
  bool IsThumbPressed() const { return m_bThumbPressed; }
  bool IsPageUpPressed() const { return m_bPageUpPressed; }
  bool IsPageDownPressed() const { return m_bPageDownPressed; }
  bool IsUpPressed() const { return m_bUpPressed; }
  bool IsDownPressed() const { return m_bDownPressed; }

 private:
  void LayOut(HDC hdc);
  void PlaceLine(HDC hdc, std::string line, long long width);
  void ClearStates();

  int m_nAlign = 0;
  RECT m_rcThumb{0, 0, 0, 0};
  int m_nFirstLine = 0;
  bool m_bScrollBar = false;
  int m_nLinesPerPage = 0;
  int m_nTotalLines = 1;
  bool m_bUpPressed = false;
  bool m_bDownPressed = false;
  bool m_bPageUpPressed = false;
  bool m_bPageDownPressed = false;
  bool m_bThumbPressed = false;
  std::vector<std::string> m_words;
  std::vector<std::string> m_lines;
  std::string m_strText;
  POINT m_ptOrigin{0, 0};
  int m_nWidth = 0;
  int m_nHeight = 0;
};
