// Small rectangle helpers for the page model's drawing and mouse code. Rectangles
// leave out their right and bottom edges; an empty one has no pixels.
#pragma once

#include <algorithm>
#include <cstdint>

#include "document/Limits.h"
#include "platform/win32/Types.h"

namespace docrect {

// Coordinates that drawing computes are kept within +-doclimits::kMaxCoord.
inline LONG Sat(int64_t v) {
  return static_cast<LONG>(std::clamp<int64_t>(v, -doclimits::kMaxCoord, doclimits::kMaxCoord));
}

inline bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

inline RECT Inflated(const RECT& r, int d) {
  return RECT{Sat(int64_t(r.left) - d), Sat(int64_t(r.top) - d), Sat(int64_t(r.right) + d), Sat(int64_t(r.bottom) + d)};
}

inline RECT Offset(const RECT& r, int64_t dx, int64_t dy) {
  return RECT{Sat(r.left + dx), Sat(r.top + dy), Sat(r.right + dx), Sat(r.bottom + dy)};
}

inline RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (IsEmpty(r)) r = RECT{0, 0, 0, 0};
  return r;
}

// The smallest rectangle holding both; an empty one adds nothing.
inline RECT Union(const RECT& a, const RECT& b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// Left <= right and top <= bottom.
inline RECT Normalized(const RECT& r) {
  return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
              std::max(r.top, r.bottom)};
}

inline bool Equal(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Collects the rectangles that a mouse step marks for repainting.
class Marks {
 public:
  void Add(const RECT& r) {
    m_rect = m_bAny ? Union(m_rect, r) : r;
    m_bAny = true;
  }
  bool Any() const { return m_bAny; }
  const RECT& Rect() const { return m_rect; }

 private:
  RECT m_rect{0, 0, 0, 0};
  bool m_bAny = false;
};

}  // namespace docrect
