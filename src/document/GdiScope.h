// Scoped GDI objects for the page model's drawing code: a pen, brush or font that is
// selected into a context for a while and deleted afterwards, and a region handle.
#pragma once

#include "platform/win32/Gdi.h"

namespace docgdi {

// Selects an object it owns into hdc and, when it goes, selects the old one back and
// deletes its own.
template <class Handle>
class Selected {
 public:
  Selected(HDC hdc, Handle handle) : m_hdc(hdc), m_handle(handle) {
    if (m_handle) m_old = SelectObject(m_hdc, m_handle);
  }
  ~Selected() {
    if (!m_handle) return;
    SelectObject(m_hdc, m_old);
    DeleteObject(m_handle);
  }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;
  Handle Get() const { return m_handle; }

 private:
  HDC m_hdc;
  Handle m_handle;
  Handle m_old = nullptr;
};

// A region handle deleted when it goes.
class Region {
 public:
  Region() : m_h(CreateRectRgn(0, 0, 0, 0)) {}
  explicit Region(const RECT& r) : m_h(CreateRectRgnIndirect(&r)) {}
  ~Region() {
    if (m_h) DeleteObject(m_h);
  }
  Region(const Region&) = delete;
  Region& operator=(const Region&) = delete;
  HRGN Get() const { return m_h; }
  operator HRGN() const { return m_h; }

 private:
  HRGN m_h;
};

// Saves the context's state and restores it when it goes.
class SavedDC {
 public:
  explicit SavedDC(HDC hdc) : m_hdc(hdc), m_nLevel(SaveDC(hdc)) {}
  ~SavedDC() {
    if (m_nLevel > 0) RestoreDC(m_hdc, m_nLevel);
  }
  SavedDC(const SavedDC&) = delete;
  SavedDC& operator=(const SavedDC&) = delete;

 private:
  HDC m_hdc;
  int m_nLevel;
};

}  // namespace docgdi
