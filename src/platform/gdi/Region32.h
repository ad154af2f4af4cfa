// A pixman region with value semantics: the device-space regions that contexts keep
// (clip regions, saved clip regions) and that region objects hold.
#pragma once

#include <pixman.h>

#include "platform/win32/Types.h"

namespace platform::gdi {

class Region32 {
 public:
  Region32() { pixman_region32_init(&m_r); }
  explicit Region32(const RECT& rc);
  Region32(int left, int top, int right, int bottom);
  Region32(const Region32& o) {
    pixman_region32_init(&m_r);
    pixman_region32_copy(&m_r, const_cast<pixman_region32_t*>(&o.m_r));
  }
  Region32& operator=(const Region32& o) {
    if (this != &o) pixman_region32_copy(&m_r, const_cast<pixman_region32_t*>(&o.m_r));
    return *this;
  }
  ~Region32() { pixman_region32_fini(&m_r); }

  pixman_region32_t* Get() { return &m_r; }
  const pixman_region32_t* Get() const { return &m_r; }
  pixman_region32_t* Mutable() const { return const_cast<pixman_region32_t*>(&m_r); }

  bool IsEmpty() const { return !pixman_region32_not_empty(Mutable()); }
  int Count() const { return pixman_region32_n_rects(Mutable()); }
  const pixman_box32_t* Rects(int* count) const { return pixman_region32_rectangles(Mutable(), count); }
  // The bounding box; all zero when empty.
  RECT Bounds() const;
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int Complexity() const;

  void SetRect(int left, int top, int right, int bottom);
  void Clear() { pixman_region32_clear(&m_r); }
  void Intersect(const Region32& o) { pixman_region32_intersect(&m_r, &m_r, o.Mutable()); }
  void IntersectRect(int left, int top, int right, int bottom);
  void Union(const Region32& o) { pixman_region32_union(&m_r, &m_r, o.Mutable()); }
  void Subtract(const Region32& o) { pixman_region32_subtract(&m_r, &m_r, o.Mutable()); }
  void Xor(const Region32& o);
  void Translate(int dx, int dy) { pixman_region32_translate(&m_r, dx, dy); }
  bool Equals(const Region32& o) const { return pixman_region32_equal(Mutable(), o.Mutable()); }
  bool Contains(int x, int y) const { return pixman_region32_contains_point(Mutable(), x, y, nullptr); }
  // True when any part of the rectangle lies in the region.
  bool Overlaps(const RECT& rc) const;

 private:
  pixman_region32_t m_r;
};

}  // namespace platform::gdi
