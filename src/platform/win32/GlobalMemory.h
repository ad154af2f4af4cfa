// Global memory blocks as Windows has them: movable blocks behind a handle that is
// locked to reach the bytes, and fixed blocks whose handle is their address.
#pragma once

#include "platform/Limits.h"
#include "platform/win32/Types.h"

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// Fails (returns 0) for sizes beyond platform::kMaxGlobalBlock, and when memory runs out.
HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
// A zero-byte movable block locks as null.
LPVOID GlobalLock(HGLOBAL hMem);
BOOL GlobalUnlock(HGLOBAL hMem);
// Returns 0 on success, the handle itself when it is not a live block.
HGLOBAL GlobalFree(HGLOBAL hMem);
HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags);
SIZE_T GlobalSize(HGLOBAL hMem);

// The machine's physical memory (GlobalMemoryStatus), from the kernel's /proc/meminfo:
// dwTotalPhys is MemTotal and dwAvailPhys MemAvailable, in bytes. Both 0 when the
// kernel does not tell them; dwMemoryLoad is the percentage in use.
struct MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  SIZE_T dwTotalPhys;
  SIZE_T dwAvailPhys;
};
void GlobalMemoryStatus(MEMORYSTATUS* lpBuffer);
