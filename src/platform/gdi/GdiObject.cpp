/*
 * Maps handles to the drawing objects behind them and decides when each object dies. One
 * process-wide table owns them, and its mutex guards each access. Stock objects get fixed handles
 * and are entered on first use of the table, except that stock fonts are built when first looked
 * up. Selection counts tie Delete to NoteDeselected: a selected object other than a bitmap is only
 * marked, and goes when its last selection ends. Lookups return plain pointers that stay valid
 * only while the entry exists.
 */
#include "platform/gdi/GdiObject.h"

#include <mutex>
#include <unordered_map>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Brush.h"
#include "platform/gdi/Palette.h"
#include "platform/gdi/Pen.h"
#include "platform/win32/Gdi.h"

namespace platform::gdi {

int GdiObject::Describe(int, void*) const { return 0; }

// A weak fallback: a normal definition elsewhere in the program takes its place at link time. With
// this one, stock font handles exist but lead to no object.
__attribute__((weak)) std::unique_ptr<GdiObject> MakeStockFont(int) { return nullptr; }

namespace {

constexpr int kStockCount = 22;
// Stock handles are small fixed values; others count up from kFirstHandle.
constexpr uintptr_t kStockBase = 0x1000;
// The last stock handle is 0x1000 + 4 * 21 = 0x1054, well below this, so the two ranges cannot
// meet.
constexpr uintptr_t kFirstHandle = 0x10000;
constexpr uintptr_t kHandleStep = 4;

bool IsFontIndex(int i) { return (i >= OEM_FIXED_FONT && i <= DEVICE_DEFAULT_FONT) || i == SYSTEM_FIXED_FONT || i == DEFAULT_GUI_FONT; }

struct Entry {
  std::unique_ptr<GdiObject> object;  // null for a stock font not yet made
  // Stays -1 for objects that are not stock. FindLocked uses it to know which font to make.
  int stockIndex = -1;
  bool permanent = false;  // stock objects and the system colour brushes
};

struct Table {
  std::mutex mutex;
  std::unordered_map<uintptr_t, Entry> entries;
  // Only goes up, so a deleted object's handle is not given to a new one, and a stale handle finds
  // nothing.
  uintptr_t next = kFirstHandle;
  bool stockMade = false;
};

Table& TheTable() {
  static Table t;
  return t;
}

HGDIOBJ StockHandle(int index) { return reinterpret_cast<HGDIOBJ>(kStockBase + kHandleStep * static_cast<uintptr_t>(index)); }

std::unique_ptr<GdiObject> MakeStock(int index) {
  switch (index) {
    case WHITE_BRUSH: return std::make_unique<Brush>(BS_SOLID, RGB(255, 255, 255));
    case LTGRAY_BRUSH: return std::make_unique<Brush>(BS_SOLID, RGB(192, 192, 192));
    case GRAY_BRUSH: return std::make_unique<Brush>(BS_SOLID, RGB(128, 128, 128));
    case DKGRAY_BRUSH: return std::make_unique<Brush>(BS_SOLID, RGB(64, 64, 64));
    case BLACK_BRUSH: return std::make_unique<Brush>(BS_SOLID, RGB(0, 0, 0));
    case NULL_BRUSH: return std::make_unique<Brush>(BS_NULL, 0);
    case WHITE_PEN: return std::make_unique<Pen>(PS_SOLID, 0, RGB(255, 255, 255));
    case BLACK_PEN: return std::make_unique<Pen>(PS_SOLID, 0, RGB(0, 0, 0));
    case NULL_PEN: return std::make_unique<Pen>(PS_NULL, 0, 0);
    case DEFAULT_PALETTE: return std::make_unique<Palette>(Palette::DefaultEntries());
    case kStockDefaultBitmap:
      return std::make_unique<Bitmap>(Surface::Create(1, 1, Surface::Format::Mono), 1);
    default: return nullptr;
  }
}

// Called with the mutex held.
void MakeStockLocked(Table& t) {
  // Runs once per process. MakeStock is called under a mutex that is not recursive, so the
  // constructors it uses must not call back into the table.
  if (t.stockMade) return;
  t.stockMade = true;
  for (int i = 0; i < kStockCount; ++i) {
    Entry e;
    e.stockIndex = i;
    e.permanent = true;
    if (!IsFontIndex(i)) {
      e.object = MakeStock(i);
      // Such an index gets no entry, which is how Stock knows to return null for it.
      if (!e.object) continue;  // no such stock object
    }
    t.entries.emplace(reinterpret_cast<uintptr_t>(StockHandle(i)), std::move(e));
  }
}

// Called with the mutex held: the entry, with a stock font made on first use.
Entry* FindLocked(Table& t, HGDIOBJ handle) {
  MakeStockLocked(t);
  auto it = t.entries.find(reinterpret_cast<uintptr_t>(handle));
  if (it == t.entries.end()) return nullptr;
  Entry& e = it->second;
  // A font that could not be made is tried again at the next lookup. MakeStockFont runs with the
  // mutex held, so it must not use the table either.
  if (!e.object && e.stockIndex >= 0 && IsFontIndex(e.stockIndex)) {
    e.object = MakeStockFont(e.stockIndex);
    if (e.object && e.object->Kind() != ObjectKind::Font) e.object.reset();
  }
  return &e;
}

}  // namespace

namespace {
HGDIOBJ AddEntry(std::unique_ptr<GdiObject> object, bool permanent) {
  if (!object) return nullptr;
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  MakeStockLocked(t);
  const uintptr_t h = t.next;
  t.next += kHandleStep;
  Entry e;
  e.object = std::move(object);
  e.permanent = permanent;
  t.entries.emplace(h, std::move(e));
  return reinterpret_cast<HGDIOBJ>(h);
}
}  // namespace

HGDIOBJ ObjectTable::Add(std::unique_ptr<GdiObject> object) { return AddEntry(std::move(object), false); }

HGDIOBJ ObjectTable::AddPermanent(std::unique_ptr<GdiObject> object) { return AddEntry(std::move(object), true); }

// Returns null for a handle of another kind, so a caller can cast the result to the class that
// goes with the kind.
GdiObject* ObjectTable::Find(HGDIOBJ handle, ObjectKind kind) {
  GdiObject* o = FindAny(handle);
  return o && o->Kind() == kind ? o : nullptr;
}

GdiObject* ObjectTable::FindAny(HGDIOBJ handle) {
  if (!handle) return nullptr;
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  Entry* e = FindLocked(t, handle);
  return e ? e->object.get() : nullptr;
}

BOOL ObjectTable::Delete(HGDIOBJ handle) {
  if (!handle) return FALSE;
  Table& t = TheTable();
  // Declared outside the locked block so that the object's destructor runs after the mutex is
  // released and may use the table itself.
  std::unique_ptr<GdiObject> doomed;
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    MakeStockLocked(t);
    auto it = t.entries.find(reinterpret_cast<uintptr_t>(handle));
    if (it == t.entries.end()) return FALSE;
    Entry& e = it->second;
    // Deleting a permanent object reports success but leaves it in place.
    if (e.permanent) return TRUE;
    GdiObject* o = e.object.get();
    // Contexts are refused here and have to go through DeleteDc.
    if (!o || o->Kind() == ObjectKind::Dc) return FALSE;
    if (o->m_nSelected > 0) {
      // A selected bitmap is refused outright and stays usable. Other kinds are marked, report
      // success, and keep working until NoteDeselected drops the last selection.
      if (o->Kind() == ObjectKind::Bitmap) return FALSE;
      o->m_bDeletePending = true;
      return TRUE;
    }
    doomed = std::move(e.object);
    t.entries.erase(it);
  }
  return TRUE;  // the object is destroyed outside the lock
}

BOOL ObjectTable::DeleteDc(HDC handle) {
  if (!handle) return FALSE;
  Table& t = TheTable();
  std::unique_ptr<GdiObject> doomed;
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.entries.find(reinterpret_cast<uintptr_t>(handle));
    if (it == t.entries.end() || !it->second.object || it->second.object->Kind() != ObjectKind::Dc)
      return FALSE;
    doomed = std::move(it->second.object);
    t.entries.erase(it);
  }
  return TRUE;
}

void ObjectTable::NoteSelected(HGDIOBJ handle) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  Entry* e = FindLocked(t, handle);
  // Permanent objects are not counted, as they are never deleted. Each counted call needs a
  // matching NoteDeselected, or a pending delete never completes.
  if (e && e->object && !e->permanent) ++e->object->m_nSelected;
}

void ObjectTable::NoteDeselected(HGDIOBJ handle) {
  Table& t = TheTable();
  std::unique_ptr<GdiObject> doomed;
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.entries.find(reinterpret_cast<uintptr_t>(handle));
    if (it == t.entries.end() || !it->second.object || it->second.permanent) return;
    GdiObject* o = it->second.object.get();
    if (o->m_nSelected > 0) --o->m_nSelected;
    // Finishes a delete that was put off while the object was selected. As in Delete, the object
    // is destroyed after the lock is released.
    if (o->m_nSelected == 0 && o->m_bDeletePending) {
      doomed = std::move(it->second.object);
      t.entries.erase(it);
    }
  }
}

HGDIOBJ ObjectTable::Stock(int index) {
  if (index < 0 || index >= kStockCount) return nullptr;
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  MakeStockLocked(t);
  // Looks for the entry only, so asking for a stock font's handle does not build the font.
  return t.entries.count(reinterpret_cast<uintptr_t>(StockHandle(index))) ? StockHandle(index) : nullptr;
}

int ObjectTable::StockIndex(HGDIOBJ handle) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(handle);
  // Rejects values outside the stock range or between two handles. 0x1010 passes and gives index
  // 4; 0x1012 does not.
  if (v < kStockBase || v >= kStockBase + kHandleStep * kStockCount || (v - kStockBase) % kHandleStep) return -1;
  const int i = static_cast<int>((v - kStockBase) / kHandleStep);
  // Stock takes the mutex, so this must not be called with it held.
  return Stock(i) ? i : -1;
}

}  // namespace platform::gdi
