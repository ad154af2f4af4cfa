/*
 * Prints a text by using one layout routine for both measuring and drawing. Print asks for the
 * printer, scales the screen font to its resolution and walks the chosen page range. LayOutPage
 * wraps the lines with Fit and notes in m_aPageStart where the next page begins; Paginate runs it
 * without drawing when a wanted page's start is not yet known. The page starts and the scaled font
 * belong to one job, and EndJob drops them.
 */
#include "player/TextPrinter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/services/PrintService.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/MessageBox.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// a * b / c rounded to the nearest whole number.
int ScaleRounded(int a, int b, int c) {
  if (c == 0) return a;
  return static_cast<int>(std::llround(static_cast<double>(a) * b / c));
}

bool SameFace(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const int ca = std::tolower(static_cast<unsigned char>(*a));
    const int cb = std::tolower(static_cast<unsigned char>(*b));
    if (ca != cb) return false;
    if (ca == 0) return true;
  }
}

}  // namespace

CTextPrinter::~CTextPrinter() { EndJob(); }

void CTextPrinter::SetText(const std::string& text) {
  // The text ends at its first NUL, as a C string would.
  m_strText.assign(text.c_str());
}

// Deletes only the font that Print created, known by both handles being equal; the caller's
// m_pFont is left alone. Clearing the handles lets the destructor call this again after a finished
// job.
void CTextPrinter::EndJob() {
  m_aPageStart.clear();
  if (m_hMirrorFont != nullptr && m_hMirrorFont == m_hPrinterFont) {
    DeleteObject(m_hMirrorFont);
    m_hPrinterFont = nullptr;
  }
  m_hMirrorFont = nullptr;
}

int CTextPrinter::Fit(HDC hdc, size_t from, size_t end, int width, const INT* widths, int tabWidth) const {
  const char* text = m_strText.data() + from;
  const int length = static_cast<int>(end - from);
  // The estimate from the character widths.
  int x = 0, count = 0;
  while (count < length) {
    const unsigned char c = static_cast<unsigned char>(text[count]);
    // A tab moves to the next multiple of the tab width: from x = 100 with a width of 80 it goes
    // to (100 / 80 + 1) * 80 = 160.
    const int next = c == '\t' && tabWidth > 0 ? (x / tabWidth + 1) * tabWidth : x + widths[c];
    if (next > width) break;
    x = next;
    ++count;
  }
  // Corrected by the measured extent, in either direction.
  auto extent = [&](int n) { return static_cast<int>(LOWORD(GetTabbedTextExtent(hdc, text, n, 0, nullptr))); };
  while (count > 0 && extent(count) > width) --count;
  while (count < length && extent(count + 1) <= width) ++count;
  // A character wider than the line still takes its piece, so the text moves on.
  return std::max(count, 1);
}

void CTextPrinter::LayOutPage(HDC hdc, UINT n, const RECT& rect, bool draw) {
  HFONT hOld = m_hPrinterFont != nullptr ? SelectObject(hdc, m_hPrinterFont) : nullptr;
  SetBkMode(hdc, TRANSPARENT);
  TEXTMETRIC tm{};
  GetTextMetrics(hdc, &tm);
  // At least 1, so that y grows with each line and the page fills up.
  const int lineHeight = std::max<int>(1, tm.tmHeight + tm.tmExternalLeading);
  INT widths[256] = {};
  GetCharWidth(hdc, 0, 255, widths);
  // With the default of 32 this is eight average characters: an average width of 10 gives 80.
  const int tabWidth = 8 * tm.tmAveCharWidth * m_nTabStops / 32;
  const int width = rect.right - rect.left;

  const size_t length = m_strText.size();
  size_t pos = m_aPageStart[n - 1];
  int y = rect.top;
  bool first = true;  // every page takes at least one line, clipped when it is too tall
  while (pos < length) {
    size_t lineEnd = m_strText.find('\r', pos);
    if (lineEnd == std::string::npos) lineEnd = length;
    // A run of CRs and one LF after it count as a single line end, so "\r\r\n" adds no empty line.
    size_t next = lineEnd;
    while (next < length && m_strText[next] == '\r') ++next;
    if (next < length && m_strText[next] == '\n') ++next;
    if (!first && y + lineHeight > rect.bottom) break;
    if (lineEnd == pos) {
      y += lineHeight;
      first = false;
      pos = next;
      continue;
    }
    size_t p = pos;
    while (p < lineEnd) {
      if (!first && y + lineHeight > rect.bottom) break;
      int count = Fit(hdc, p, lineEnd, width, widths, tabWidth);
      // For "hello world" with 8 characters fitting, the search back finds the blank at index 5,
      // so "hello" is this piece and "world" the next. A single word wider than the line is cut
      // where it stops fitting.
      if (p + count < lineEnd) {
        // Back to the last white space of the piece, unless the piece would be empty.
        for (int k = count - 1; k > 0; --k) {
          if (IsBlank(m_strText[p + k])) {
            count = k;
            break;
          }
        }
      }
      if (draw) TabbedTextOut(hdc, rect.left, y, m_strText.data() + p, count, 0, nullptr, rect.left);
      y += lineHeight;
      first = false;
      p += count;
      // The blanks at a wrap are dropped, so the next piece starts with a word and blanks at the
      // end of a line make no piece of their own.
      if (p < lineEnd)
        while (p < lineEnd && IsBlank(m_strText[p])) ++p;
    }
    // The page filled up inside a line: the next page goes on from this piece, not from the
    // following line.
    if (p < lineEnd) {
      pos = p;
      break;
    }
    pos = next;
  }
  // Only the last known page may add a start; laying out an earlier page again would otherwise
  // append a duplicate.
  if (n == m_aPageStart.size() && pos < length) m_aPageStart.push_back(static_cast<UINT>(pos));
  // The font must leave the device context before EndJob deletes it.
  if (hOld != nullptr) SelectObject(hdc, hOld);
}

bool CTextPrinter::Paginate(HDC hdc, UINT n) {
  RECT area{0, 0, GetDeviceCaps(hdc, HORZRES), GetDeviceCaps(hdc, VERTRES)};
  DPtoLP(hdc, reinterpret_cast<POINT*>(&area), 2);
  while (m_aPageStart.size() < n) {
    const size_t known = m_aPageStart.size();
    LayOutPage(hdc, static_cast<UINT>(known), area, false);
    // No new start was added, so the text ended on the last known page.
    if (m_aPageStart.size() == known) return false;
  }
  return true;
}

void CTextPrinter::Print(HFONT hFont) {
  m_pFont = hFont;
  platform::PrintDialogRequest request;
  request.pageRange = true;
  request.minPage = 1;
  request.maxPage = 0xFFFF;
  platform::PrintChoice choice;
  std::unique_ptr<platform::Printer> printer = platform::CurrentPrintService().ShowPrintDialog(request, &choice);
  if (!printer) return;
  // Printing to a file: the dialog's answer names the file.
  const std::string output = choice.toFile ? choice.outputFile : std::string();
  if (choice.toFile && output.empty()) return;
  HDC hdc = printer->Dc();

  m_aPageStart.assign(1, 0);
  if (m_hPrinterFont == nullptr && m_pFont != nullptr) {
    LOGFONT lf{}, system{};
    GetObject(m_pFont, sizeof lf, &lf);
    GetObject(reinterpret_cast<HFONT>(GetStockObject(SYSTEM_FONT)), sizeof system, &system);
    // The system font is not scaled: m_hPrinterFont stays null and the printer's default font is
    // used.
    if (!SameFace(lf.lfFaceName, system.lfFaceName)) {
      HDC hdcScreen = GetDC(nullptr);
      // A height of -16 on a 96 dpi screen becomes -16 * 600 / 96 = -100 on a 600 dpi printer; the
      // sign is kept.
      lf.lfHeight = ScaleRounded(lf.lfHeight, GetDeviceCaps(hdc, LOGPIXELSY), GetDeviceCaps(hdcScreen, LOGPIXELSY));
      lf.lfWidth = ScaleRounded(lf.lfWidth, GetDeviceCaps(hdc, LOGPIXELSX), GetDeviceCaps(hdcScreen, LOGPIXELSX));
      ReleaseDC(nullptr, hdcScreen);
      m_hMirrorFont = CreateFontIndirect(&lf);
      m_hPrinterFont = m_hMirrorFont;
    }
  }

  if (printer->StartDoc("", output) <= 0) {
    EndJob();
    platform::AfxMessageBox("Could not start print job.");
    return;
  }

  const int from = std::clamp(choice.fromPage, request.minPage, request.maxPage);
  const int to = std::clamp(choice.toPage, request.minPage, request.maxPage);
  const int step = to >= from ? 1 : -1;
  // The end lies one step past the last page: 2 to 4 stops at 5, and 4 to 2 runs backwards and
  // stops at 1.
  const int end = to == 0xFFFF ? 0xFFFF : to + step;
  const int horz = GetDeviceCaps(hdc, HORZRES);
  const int vert = GetDeviceCaps(hdc, VERTRES);
  for (int n = from; n != end; n += step) {
    // Running out of text ends the loop normally, and the pages already printed are kept. An empty
    // text still gives page 1, as its start is always known.
    if (m_aPageStart.size() < static_cast<size_t>(n) && !Paginate(hdc, n)) break;
    RECT rect{static_cast<LONG>(horz * 0.0375), static_cast<LONG>(vert * 0.025),
              static_cast<LONG>(horz - horz * 0.025), static_cast<LONG>(vert - vert * 0.025)};
    DPtoLP(hdc, reinterpret_cast<POINT*>(&rect), 2);
    if (printer->StartPage() <= 0) {
      printer->AbortDoc();
      EndJob();
      return;
    }
    LayOutPage(hdc, n, rect, true);
    char number[16];
    std::snprintf(number, sizeof number, "%d", n);
    TextOut(hdc, horz / 2, rect.bottom + static_cast<int>(vert * 0.025 / 4), number, static_cast<int>(std::strlen(number)));
    if (printer->EndPage() <= 0) {
      printer->AbortDoc();
      EndJob();
      return;
    }
  }
  printer->EndDoc();
  EndJob();
}
