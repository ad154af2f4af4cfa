// Printing a text: word-wrapped into the page less its margins, paginated as it goes,
// each page numbered at its foot. One printer serves one print job.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/Types.h"

class CTextPrinter {
 public:
  CTextPrinter() = default;
  ~CTextPrinter();
  CTextPrinter(const CTextPrinter&) = delete;
  CTextPrinter& operator=(const CTextPrinter&) = delete;

  void SetText(const std::string& text);
  // Asks for the printer and prints the text in `hFont` (a screen font, not owned) or,
  // with none, in the printer's default font.
  void Print(HFONT hFont);

  HFONT m_pFont = nullptr;
  HFONT m_hMirrorFont = nullptr;
  HFONT m_hPrinterFont = nullptr;
  std::vector<UINT> m_aPageStart;
  std::string m_strText;
  int m_nTabStops = 32;
  BOOL m_bMultiByte = FALSE;

 private:
  // Lays out page n (from 1) into `rect`, drawing it when `draw` is set; appends the
  // next page's start when n is the last known page and text remains.
  void LayOutPage(HDC hdc, UINT n, const RECT& rect, bool draw);
  // Makes the page starts known up to page n; false when the text ends before it.
  bool Paginate(HDC hdc, UINT n);
  // How many characters from `from` (before `end`) fit `width`: at least one.
  int Fit(HDC hdc, size_t from, size_t end, int width, const INT* widths, int tabWidth) const;
  void EndJob();
};
