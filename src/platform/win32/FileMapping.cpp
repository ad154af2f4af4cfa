/*
 * Makes shared memory out of anonymous memory files and maps it into the process. A mapping handle
 * is a made-up number that leads to a descriptor and a size in one table; a view is found by its
 * base address in another. One lock guards both tables. Handles and views end separately, in
 * either order.
 */
#include "platform/win32/FileMapping.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <mutex>

#include "platform/win32/Threads.h"

namespace {

constexpr DWORD kErrorInvalidHandle = 6;

struct Mapping {
  int fd = -1;
  uint64_t size = 0;
};

struct Tables {
  std::mutex lock;
  uintptr_t next = 0x5000;
  std::map<uintptr_t, Mapping> mappings;
  std::map<uintptr_t, size_t> views;  // base address -> length
};

Tables& Get() {
  static Tables* t = new Tables;  // lives to the end of the process
  return *t;
}

}  // namespace

HANDLE CreateFileMapping(HANDLE hFile, void*, DWORD flProtect, DWORD high, DWORD low, LPCSTR lpName) {
  // The size comes in two halves: high 1 and low 0 make 4 GiB. More than 2^40 bytes is refused.
  const uint64_t size = (static_cast<uint64_t>(high) << 32) | low;
  if (hFile != INVALID_HANDLE_VALUE || lpName || size == 0 || size > (uint64_t(1) << 40) ||
      (flProtect != PAGE_READWRITE && flProtect != PAGE_READONLY)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const int fd = memfd_create("zvr-mapping", MFD_CLOEXEC);
  if (fd < 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // A new memory file has length 0, and touching a mapped page beyond the end raises SIGBUS, so it
  // gets its full size before any view exists.
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
    close(fd);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  Tables& t = Get();
  std::lock_guard<std::mutex> g(t.lock);
  const uintptr_t h = t.next;
  // The first handle is 0x5000, the next 0x5004. Numbers are not handed out again, so a closed
  // handle does not come to mean a newer mapping.
  t.next += 4;
  t.mappings[h] = Mapping{fd, size};
  return reinterpret_cast<HANDLE>(h);
}

LPVOID MapViewOfFile(HANDLE hMapping, DWORD access, DWORD offHigh, DWORD offLow, SIZE_T bytes) {
  Tables& t = Get();
  std::lock_guard<std::mutex> g(t.lock);
  const auto it = t.mappings.find(reinterpret_cast<uintptr_t>(hMapping));
  if (it == t.mappings.end()) {
    SetLastError(kErrorInvalidHandle);
    return nullptr;
  }
  // Partial views are refused. The SIZE_MAX test matters where size_t has 32 bits: a larger size
  // would be cut short by the cast below.
  if (offHigh != 0 || offLow != 0 || (bytes != 0 && bytes != it->second.size) ||
      it->second.size > SIZE_MAX) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const int prot = (access & FILE_MAP_WRITE) ? PROT_READ | PROT_WRITE : PROT_READ;
  const size_t length = static_cast<size_t>(it->second.size);
  // MAP_SHARED lets the views of one mapping see each other's writes; a private mapping would give
  // each its own copy of a written page.
  void* p = mmap(nullptr, length, prot, MAP_SHARED, it->second.fd, 0);
  if (p == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  t.views[reinterpret_cast<uintptr_t>(p)] = length;
  return p;
}

BOOL UnmapViewOfFile(LPCVOID base) {
  Tables& t = Get();
  std::lock_guard<std::mutex> g(t.lock);
  const auto it = t.views.find(reinterpret_cast<uintptr_t>(base));
  if (it == t.views.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // munmap needs the length, which the caller does not pass; that is why the table keeps it.
  munmap(const_cast<void*>(base), it->second);
  t.views.erase(it);
  return TRUE;
}

BOOL CloseHandle(HANDLE h) {
  Tables& t = Get();
  std::lock_guard<std::mutex> g(t.lock);
  const auto it = t.mappings.find(reinterpret_cast<uintptr_t>(h));
  if (it == t.mappings.end()) {
    SetLastError(kErrorInvalidHandle);
    return FALSE;
  }
  // The views keep their pages; the descriptor is no longer needed for them.
  close(it->second.fd);
  t.mappings.erase(it);
  return TRUE;
}
