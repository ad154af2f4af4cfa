/*
 * Sizes and allocates picture blocks, and asks the calling thread's progress callback whether to
 * go on. A size passes from PictureSizeAllowed through RgbImageBytes to AllocLockedPicture, where
 * the refusal value -1 becomes a null handle. The limits are tested by division before anything is
 * multiplied.
 */
#include "imaging/ImageWorker.h"

#include "imaging/Limits.h"
#include "platform/win32/GlobalMemory.h"

bool ImageWorker::ReportProgress(int nDone, int nTotal) {
  const ImageThreadState* state = GetImageThreadState();
  // A nested operation has a depth above 1 and goes on unasked, so the callback sees one count of
  // rows.
  if (state->m_nCallDepth != 1 || !state->m_pfnProgress) return true;
  return state->m_pfnProgress(nDone, nTotal) != FALSE;
}

bool PictureSizeAllowed(int64_t nWidth, int64_t nHeight) {
  if (nWidth < 0 || nHeight < 0) return false;
  // One side alone may pass the bound; dividing keeps the test free of overflow.
  return nWidth == 0 || nHeight <= imaginglimits::kMaxPicturePixels / nWidth;
}

int64_t RgbImageBytes(int64_t nWidth, int64_t nHeight) {
  if (!PictureSizeAllowed(nWidth, nHeight)) return -1;
  const uint64_t pixels = static_cast<uint64_t>(nWidth) * static_cast<uint64_t>(nHeight);
  if (pixels > platform::kMaxGlobalBlock / 3) return -1;
  return static_cast<int64_t>(pixels * 3);
}

int64_t BlockBytes(int64_t a, int64_t b) {
  if (a < 0 || b < 0) return -1;
  // Zero for a skips the division and gives 0 bytes.
  if (a != 0 && b > int64_t(platform::kMaxGlobalBlock) / a) return -1;
  return a * b;
}

HGLOBAL AllocLockedPicture(int64_t nBytes, BYTE** ppPixels) {
  *ppPixels = nullptr;
  if (nBytes < 0 || static_cast<uint64_t>(nBytes) > platform::kMaxGlobalBlock) return nullptr;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(nBytes));
  if (!h) return nullptr;
  auto* p = static_cast<BYTE*>(GlobalLock(h));
  if (!p) {
    GlobalFree(h);
    return nullptr;
  }
  *ppPixels = p;
  return h;
}

std::FILE* OpenImageFile(const char* pszPath) { return std::fopen(pszPath, "rb"); }
