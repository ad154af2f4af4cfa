// A small memory context for drawing tests: a w x h colour bitmap, and the picture
// as rows of characters for comparing with hand-drawn expectations.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/win32/Gdi.h"

namespace zvrtest {

class GdiCanvas {
 public:
  GdiCanvas(int width, int height, COLORREF fill = RGB(255, 255, 255)) : m_w(width), m_h(height) {
    HDC screen = GetDC(nullptr);
    m_dc = CreateCompatibleDC(screen);
    m_bmp = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    m_old = SelectObject(m_dc, m_bmp);
    Clear(fill);
  }
  ~GdiCanvas() {
    SelectObject(m_dc, m_old);
    DeleteObject(m_bmp);
    DeleteDC(m_dc);
  }
  GdiCanvas(const GdiCanvas&) = delete;
  GdiCanvas& operator=(const GdiCanvas&) = delete;

  HDC dc() const { return m_dc; }
  HBITMAP bitmap() const { return m_bmp; }

  void Clear(COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    RECT r{0, 0, m_w, m_h};
    // Clear through the device: no mapping or clipping of the test applies.
    SaveDC(m_dc);
    SetMapMode(m_dc, MM_TEXT);
    SetViewportOrgEx(m_dc, 0, 0, nullptr);
    SetWindowOrgEx(m_dc, 0, 0, nullptr);
    SelectClipRgn(m_dc, nullptr);
    FillRect(m_dc, &r, b);
    RestoreDC(m_dc, -1);
    DeleteObject(b);
  }

  // Reads a device pixel whatever the context's mapping and clipping.
  COLORREF At(int x, int y) const {
    SaveDC(m_dc);
    SetMapMode(m_dc, MM_TEXT);
    SetViewportOrgEx(m_dc, 0, 0, nullptr);
    SetWindowOrgEx(m_dc, 0, 0, nullptr);
    SelectClipRgn(m_dc, nullptr);
    const COLORREF c = GetPixel(m_dc, x, y);
    RestoreDC(m_dc, -1);
    return c;
  }

  // The picture as rows; each colour becomes its character in the legend, others '?'.
  std::vector<std::string> Map(const std::map<COLORREF, char>& legend) const {
    std::vector<std::string> rows;
    for (int y = 0; y < m_h; ++y) {
      std::string row;
      for (int x = 0; x < m_w; ++x) {
        auto it = legend.find(At(x, y));
        row += it == legend.end() ? '?' : it->second;
      }
      rows.push_back(row);
    }
    return rows;
  }

 private:
  int m_w, m_h;
  HDC m_dc;
  HBITMAP m_bmp;
  HBITMAP m_old;
};

}  // namespace zvrtest
