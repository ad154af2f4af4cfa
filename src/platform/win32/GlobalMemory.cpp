#include "platform/win32/GlobalMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

struct Block {
  void* data = nullptr;  // null for a zero-byte movable block
  SIZE_T size = 0;
  bool movable = false;
  int locks = 0;
};

// Every live handle is registered, so a stale or foreign handle fails cleanly
// instead of being dereferenced.
struct Registry {
  std::mutex lock;
  std::unordered_map<void*, Block> blocks;
};

Registry& registry() {
  static Registry* r = new Registry;  // outlives static destructors that free blocks
  return *r;
}

// Blocks this large come straight from the system, untouched. Asking for huge pages
// for them turns thousands of first-touch page faults into a few, which is most of the
// cost of filling a freshly decoded picture.
constexpr SIZE_T kHugePageHint = SIZE_T(4) << 20;

void adviseHugePages(void* p, SIZE_T n) {
  const uintptr_t page = 4096;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + n) & ~(page - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void* allocBytes(SIZE_T n, bool zero) {
  if (n == 0) n = 1;
  void* p = zero ? std::calloc(1, n) : std::malloc(n);
  if (p && n >= kHugePageHint) adviseHugePages(p, n);
  return p;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
  if (dwBytes > platform::kMaxGlobalBlock) return nullptr;
  const bool movable = (uFlags & GMEM_MOVEABLE) != 0;
  const bool zero = (uFlags & GMEM_ZEROINIT) != 0;
  Block b;
  b.movable = movable;
  b.size = dwBytes;
  if (!movable || dwBytes > 0) {
    b.data = allocBytes(dwBytes, zero);
    if (!b.data) return nullptr;
  }
  auto& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  void* key;
  if (movable) {
    // The handle of a movable block is a small object of its own, never the bytes.
    key = std::malloc(1);
    if (!key) {
      std::free(b.data);
      return nullptr;
    }
  } else {
    key = b.data;
  }
  r.blocks.emplace(key, b);
  return static_cast<HGLOBAL>(key);
}

LPVOID GlobalLock(HGLOBAL hMem) {
  auto& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  auto it = r.blocks.find(hMem);
  if (it == r.blocks.end()) return nullptr;
  Block& b = it->second;
  if (!b.data || (b.movable && b.size == 0)) return nullptr;
  if (b.movable) ++b.locks;
  return b.data;
}

BOOL GlobalUnlock(HGLOBAL hMem) {
  auto& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  auto it = r.blocks.find(hMem);
  if (it == r.blocks.end()) return FALSE;
  Block& b = it->second;
  if (b.locks > 0) --b.locks;
  return b.locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL hMem) {
  if (!hMem) return nullptr;
  auto& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  auto it = r.blocks.find(hMem);
  if (it == r.blocks.end()) return hMem;
  Block b = it->second;
  r.blocks.erase(it);
  std::free(b.data);
  if (b.movable) std::free(hMem);
  return nullptr;
}

HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags) {
  if (dwBytes > platform::kMaxGlobalBlock) return nullptr;
  auto& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  auto it = r.blocks.find(hMem);
  if (it == r.blocks.end()) return nullptr;
  Block& b = it->second;
  if (dwBytes <= b.size) {
    // Shrinking leaves the bytes where they are: a fixed block's handle is its
    // address, and a locked block's pointer stays good. An unlocked movable block
    // made empty gives its bytes back.
    if (dwBytes == 0 && b.movable && b.locks == 0) {
      std::free(b.data);
      b.data = nullptr;
    }
    b.size = dwBytes;
    return hMem;
  }
  // Growing may move the bytes: a locked block only when the caller allows it with
  // GMEM_MOVEABLE, and a fixed block too, whose handle is its address: it then comes
  // back under its new address.
  if ((!b.movable || b.locks > 0) && !(uFlags & GMEM_MOVEABLE)) return nullptr;
  void* nd = std::realloc(b.data, dwBytes);
  if (!nd) return nullptr;
  if (uFlags & GMEM_ZEROINIT) std::memset(static_cast<char*>(nd) + b.size, 0, dwBytes - b.size);
  if (!b.movable) {
    Block moved = b;
    moved.data = nd;
    moved.size = dwBytes;
    r.blocks.erase(it);
    r.blocks.emplace(nd, moved);
    return static_cast<HGLOBAL>(nd);
  }
  b.data = nd;
  b.size = dwBytes;
  return hMem;
}

SIZE_T GlobalSize(HGLOBAL hMem) {
  auto& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  auto it = r.blocks.find(hMem);
  if (it == r.blocks.end()) return 0;
  return it->second.size;
}

void GlobalMemoryStatus(MEMORYSTATUS* lpBuffer) {
  if (lpBuffer == nullptr) return;
  *lpBuffer = MEMORYSTATUS{sizeof(MEMORYSTATUS), 0, 0, 0};
  std::FILE* f = std::fopen("/proc/meminfo", "r");
  if (f == nullptr) return;
  char line[256];
  unsigned long long kb = 0;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::sscanf(line, "MemTotal: %llu kB", &kb) == 1) lpBuffer->dwTotalPhys = static_cast<SIZE_T>(kb) * 1024;
    else if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) lpBuffer->dwAvailPhys = static_cast<SIZE_T>(kb) * 1024;
  }
  std::fclose(f);
  if (lpBuffer->dwTotalPhys > 0 && lpBuffer->dwAvailPhys <= lpBuffer->dwTotalPhys)
    lpBuffer->dwMemoryLoad = static_cast<DWORD>(100 - lpBuffer->dwAvailPhys * 100 / lpBuffer->dwTotalPhys);
}
