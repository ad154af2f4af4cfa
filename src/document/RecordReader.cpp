/*
 * Holds counts and sizes from a document against the bytes left in the archive before records are
 * read with them. A count or size that cannot be right ends in an archive exception through
 * ThrowCorrupt, while RefuseLoad shows a message and then aborts the load. The point list and the
 * pixel copy of a JPEG are also charged to CLoadBudget before their memory is taken.
 */
#include "document/RecordReader.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "document/DocumentHost.h"
#include "document/Limits.h"
#include "document/LoadBudget.h"
#include "imaging/ImageLib.h"
#include "platform/framework/Archive.h"
#include "platform/win32/GlobalMemory.h"
#include "platform/win32/MessageBox.h"

namespace docread {

void ThrowCorrupt(CArchive& ar) {
  throw CArchiveException(CArchiveException::endOfFile, ar.GetFile() ? ar.GetFile()->GetFilePath() : std::string());
}

void CheckCount(CArchive& ar, int64_t count, uint64_t minBytes) {
  if (count <= 0) return;
  const uint64_t left = ar.BytesLeft();
  if (minBytes == 0) minBytes = 1;
  // Dividing the bytes left avoids a product of count and minBytes that could overflow: with 100
  // bytes left and 8 per item, 12 items pass and 13 throw.
  if (static_cast<uint64_t>(count) > left / minBytes) ThrowCorrupt(ar);
}

void CheckBytes(CArchive& ar, int64_t n) {
  if (n < 0 || static_cast<uint64_t>(n) > ar.BytesLeft()) ThrowCorrupt(ar);
}

std::vector<BYTE> ReadBytes(CArchive& ar, int64_t n) {
  CheckBytes(ar, n);
  std::vector<BYTE> out(static_cast<size_t>(n));
  if (n > 0) ar.ReadExact(out.data(), out.size());
  return out;
}

void ReadPoints(CArchive& ar, std::vector<POINT>& pts) {
  pts.clear();
  const int32_t n = ar.ReadInt();
  CheckCount(ar, n, 8);
  CLoadBudget::CheckBound(n, doclimits::kMaxPolygonPoints);
  if (n > 0) CLoadBudget::ChargeBlock(static_cast<uint64_t>(n) * sizeof(POINT));
  pts.reserve(static_cast<size_t>(n > 0 ? n : 0));
  for (int32_t i = 0; i < n; ++i) {
    POINT p;
    p.x = ar.ReadInt();
    p.y = ar.ReadInt();
    pts.push_back(p);
  }
}

void SkipBytes(CArchive& ar, int64_t n) {
  CheckBytes(ar, n);
  // A fixed buffer keeps a long skip from needing memory to match; 10000 bytes go as 4096, 4096
  // and 1808.
  BYTE buf[4096];
  uint64_t left = static_cast<uint64_t>(n);
  while (left > 0) {
    const size_t chunk = static_cast<size_t>(std::min<uint64_t>(left, sizeof buf));
    ar.ReadExact(buf, chunk);
    left -= chunk;
  }
}

int64_t RgbSize(int64_t width, int64_t height) {
  if (width < 0 || height < 0) return -1;
  const int64_t pixels = width * height;  // both fit in 32 bits, so this fits in 64
  return pixels > std::numeric_limits<int64_t>::max() / 3 ? std::numeric_limits<int64_t>::max() : pixels * 3;
}

bool Inflate(const std::vector<BYTE>& src, std::vector<BYTE>& out) {
  // zlib takes this as the room in out and overwrites it with the bytes made, so a stream that
  // unpacks to less can still return Z_OK and is caught only by the size comparison.
  uLongf produced = static_cast<uLongf>(out.size());
  const int rc = uncompress(out.data(), &produced, src.data(), static_cast<uLong>(src.size()));
  return rc == Z_OK && produced == out.size();
}

std::vector<BYTE> DecodeJpeg(const std::vector<BYTE>& jpeg, int& width, int& height) {
  width = height = 0;
  int w = 0, h = 0;
  HGLOBAL picture = LoadJpegMemory(jpeg.data(), static_cast<UINT>(jpeg.size()), &w, &h);
  if (!picture) return {};
  // The library's picture lives until its copy is made; it is freed (locked or not),
  // and given back to the budget, on every way out.
  struct Held {
    HGLOBAL handle;
    // Stays 0 until Charge has returned, so if Charge throws, the handle is freed but nothing is
    // given back.
    uint64_t charged = 0;
    ~Held() {
      GlobalFree(handle);
      CLoadBudget::Release(charged);
    }
  } held{picture};
  const uint64_t heldBytes = GlobalSize(picture) + CLoadBudget::kBlockOverhead;
  CLoadBudget::Charge(heldBytes);
  held.charged = heldBytes;

  std::vector<BYTE> pixels;
  const int64_t size = RgbSize(w, h);
  const BYTE* bits = static_cast<const BYTE*>(GlobalLock(picture));
  // The computed size is held against the real block before the copy, and width and height are set
  // last, so a failure here leaves both 0 with an empty buffer.
  if (bits && size > 0 && static_cast<uint64_t>(size) <= GlobalSize(picture)) {
    CLoadBudget::ChargeBlock(static_cast<uint64_t>(size));
    pixels.assign(bits, bits + size);
    width = w;
    height = h;
  }
  return pixels;
}

bool InflatedSizePlausible(uint64_t unpackedSize, uint64_t packedSize) {
  return unpackedSize <= packedSize * doclimits::kMaxInflateRatio + doclimits::kInflateSlack;
}

void Report(const std::string& message) { platform::AfxMessageBox(message, MB_OK); }

void RefuseLoad(const std::string& message) {
  Report(message);
  throw CLoadAbortedException(message);
}

}  // namespace docread
