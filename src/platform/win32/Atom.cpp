/*
 * Maps names to 16-bit numbers and back, with a count of references for each name. The calls that
 * reach the table hold its one lock throughout, so finding a name and adding it is a single step.
 * Lookup by number uses the map, while lookup by name walks the entries.
 */
#include "platform/win32/Atom.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/win32/CodePage.h"
#include "platform/win32/Threads.h"

namespace {

// String atoms take the numbers from 0xC000 up.
constexpr unsigned kFirstAtom = 0xC000;
constexpr unsigned kLastAtom = 0xFFFF;

struct AtomEntry {
  std::string name;
  unsigned refs;
};

struct AtomTable {
  std::mutex lock;
  std::map<ATOM, AtomEntry> byAtom;
  unsigned next = kFirstAtom;
};

AtomTable& Table() {
  // Never freed, so the table still works while other statics are being destroyed at exit.
  static AtomTable* table = new AtomTable;
  return *table;
}

// The caller must hold the lock. 0 can mean "not found" because numbers start at 0xC000.
ATOM FindLocked(AtomTable& t, const std::string& name) {
  for (const auto& [atom, entry] : t.byAtom)
    if (platform::Cp1252EqualNoCase(entry.name, name)) return atom;
  return 0;
}

}  // namespace

ATOM GlobalAddAtom(LPCSTR lpString) {
  if (lpString == nullptr || *lpString == '\0' || std::strlen(lpString) > MAXATOMNAME) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  AtomTable& t = Table();
  std::lock_guard guard(t.lock);
  const std::string name(lpString);
  if (ATOM atom = FindLocked(t, name)) {
    ++t.byAtom[atom].refs;
    return atom;
  }
  // The counter is wider than an ATOM, so it can reach 0x10000 and show that the numbers are used
  // up.
  if (t.next > kLastAtom) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  const ATOM atom = static_cast<ATOM>(t.next++);
  t.byAtom.emplace(atom, AtomEntry{name, 1});
  return atom;
}

ATOM GlobalFindAtom(LPCSTR lpString) {
  if (lpString == nullptr || *lpString == '\0') return 0;
  AtomTable& t = Table();
  std::lock_guard guard(t.lock);
  return FindLocked(t, lpString);
}

UINT GlobalGetAtomName(ATOM nAtom, LPSTR lpBuffer, int nSize) {
  if (lpBuffer == nullptr || nSize <= 0) return 0;
  AtomTable& t = Table();
  std::lock_guard guard(t.lock);
  auto it = t.byAtom.find(nAtom);
  if (it == t.byAtom.end()) {
    lpBuffer[0] = '\0';
    return 0;
  }
  // With nSize 4, "player" is cut to "pla" and 3 is returned.
  const size_t n = std::min(it->second.name.size(), static_cast<size_t>(nSize - 1));
  std::memcpy(lpBuffer, it->second.name.data(), n);
  lpBuffer[n] = '\0';
  return static_cast<UINT>(n);
}

ATOM GlobalDeleteAtom(ATOM nAtom) {
  AtomTable& t = Table();
  std::lock_guard guard(t.lock);
  auto it = t.byAtom.find(nAtom);
  if (it == t.byAtom.end()) return nAtom;
  if (--it->second.refs == 0) t.byAtom.erase(it);
  return 0;
}
