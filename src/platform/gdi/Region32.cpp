/*
 * Builds, measures and combines pixel regions on top of pixman. Rectangles without area are caught
 * before their sizes are cast to unsigned, so they become an empty region or a plain "no overlap"
 * answer. Each operation changes the region in place or reads it through Mutable(), which drops
 * const for pixman's sake.
 */
#include "platform/gdi/Region32.h"

#include "platform/win32/Gdi.h"

namespace platform::gdi {

namespace {
// pixman rejects inverted boxes; an inverted or empty rectangle is an empty region.
void InitRect(pixman_region32_t* r, int left, int top, int right, int bottom) {
  if (right > left && bottom > top)
    pixman_region32_init_rect(r, left, top, static_cast<unsigned>(right - left),
                              static_cast<unsigned>(bottom - top));
  else
    pixman_region32_init(r);
}
}  // namespace

Region32::Region32(const RECT& rc) { InitRect(&m_r, rc.left, rc.top, rc.right, rc.bottom); }

Region32::Region32(int left, int top, int right, int bottom) { InitRect(&m_r, left, top, right, bottom); }

RECT Region32::Bounds() const {
  if (IsEmpty()) return RECT{0, 0, 0, 0};
  const pixman_box32_t* b = pixman_region32_extents(Mutable());
  return RECT{b->x1, b->y1, b->x2, b->y2};
}

int Region32::Complexity() const {
  const int n = Count();
  return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

void Region32::SetRect(int left, int top, int right, int bottom) {
  // The old contents are released first, because initialising m_r again would lose any box list it
  // still owns.
  pixman_region32_fini(&m_r);
  InitRect(&m_r, left, top, right, bottom);
}

void Region32::IntersectRect(int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) {
    pixman_region32_clear(&m_r);
    return;
  }
  pixman_region32_intersect_rect(&m_r, &m_r, left, top, static_cast<unsigned>(right - left),
                                 static_cast<unsigned>(bottom - top));
}

void Region32::Xor(const Region32& o) {
  // The common part must be copied before Union grows this region. Taking it away from the union
  // afterwards leaves the pixels that were in exactly one of the two.
  Region32 both(*this);
  both.Intersect(o);
  Union(o);
  Subtract(both);
}

bool Region32::Overlaps(const RECT& rc) const {
  if (rc.right <= rc.left || rc.bottom <= rc.top) return false;
  pixman_box32_t box{rc.left, rc.top, rc.right, rc.bottom};
  // Partial overlap counts as well as full containment.
  return pixman_region32_contains_rectangle(Mutable(), &box) != PIXMAN_REGION_OUT;
}

}  // namespace platform::gdi
