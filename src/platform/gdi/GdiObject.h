// The objects behind GDI handles and the table that maps handles to them.
//
// Every handle the drawing calls hand out (contexts, pens, brushes, bitmaps,
// palettes, regions, fonts) names one entry of a process-wide table. Looking a
// handle up names the kind expected, so a handle of another kind, a deleted one or a
// made-up value finds nothing. Handles are never reused, so a stale handle stays dead.
#pragma once

#include <memory>

#include "platform/win32/Types.h"

namespace platform::gdi {

// The kinds, numbered as GetObjectType reports them.
enum class ObjectKind : int {
  Pen = 1,
  Brush = 2,
  Dc = 3,
  Palette = 5,
  Font = 6,  // the class is the text code's; see DeviceContext.h
  Bitmap = 7,
  Region = 8,
};

class GdiObject {
 public:
  explicit GdiObject(ObjectKind kind) : m_kind(kind) {}
  virtual ~GdiObject() = default;
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;

  ObjectKind Kind() const { return m_kind; }

  // GetObject's answer: the bytes that describe the object (a BITMAP, LOGPEN,
  // LOGFONT...). With out null, the size needed; otherwise the bytes written, at most
  // size, or 0 when size is too small for the description.
  virtual int Describe(int size, void* out) const;

  // How many contexts have this object selected. A selected bitmap cannot be
  // deleted; other kinds are deleted when the last context lets go of them.
  int SelectCount() const { return m_nSelected; }

 private:
  friend class ObjectTable;
  ObjectKind m_kind;
  int m_nSelected = 0;
  bool m_bDeletePending = false;
};

// The handle table. All members are safe to call from any thread.
class ObjectTable {
 public:
  // Takes ownership and returns the new handle (never null).
  static HGDIOBJ Add(std::unique_ptr<GdiObject> object);
  // An object that lives as long as the process, as the stock objects do: deleting
  // it does nothing (the system colour brushes).
  static HGDIOBJ AddPermanent(std::unique_ptr<GdiObject> object);
  // The live object of that kind, or null.
  static GdiObject* Find(HGDIOBJ handle, ObjectKind kind);
  // The live object of any kind, or null.
  static GdiObject* FindAny(HGDIOBJ handle);
  // DeleteObject's rule: stock objects stay (TRUE); a selected bitmap stays (FALSE);
  // other selected objects go when deselected (TRUE); everything else goes now.
  static BOOL Delete(HGDIOBJ handle);
  // Destroys a context's entry (DeleteDC); the context must have let go of its objects.
  static BOOL DeleteDc(HDC handle);

  // Selection bookkeeping for SelectObject and DeleteDC.
  static void NoteSelected(HGDIOBJ handle);
  static void NoteDeselected(HGDIOBJ handle);

  // The stock objects. Each index has a fixed handle; the font indices (10 to 14, 16,
  // 17) hold the text code's font objects, made on first lookup by MakeStockFont.
  static HGDIOBJ Stock(int index);
  // The stock index of a handle, or -1.
  static int StockIndex(HGDIOBJ handle);
};

// Stock index of the 1 x 1 monochrome bitmap that new memory contexts hold.
inline constexpr int kStockDefaultBitmap = 21;

template <class T>
T* Find(HGDIOBJ handle) {
  return static_cast<T*>(ObjectTable::Find(handle, T::kKind));
}

// Made by the text code: the font object of a stock font index. This default,
// declared weak, returns null while no text code is linked; the text code's own
// definition replaces it.
std::unique_ptr<GdiObject> MakeStockFont(int stockIndex);

}  // namespace platform::gdi
