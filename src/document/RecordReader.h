// Helpers shared by the record readers of the document: size checks against
// the bytes left, bounded reads, zlib inflation and the refusal that ends a load.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/Types.h"

class CArchive;

namespace docread {

// Largest encoded picture block and largest raw picture a document may hold.
inline constexpr uint64_t kPictureLimit = 75000000;
// Width of the marker that announces an encoded picture.
inline constexpr int32_t kEncodedMarker = 600000;

// Throws the archive's end-of-file error when count items of at least
// minBytes each cannot fit in what is left of the archive. A count of 0 or
// less always passes (the caller reads nothing).
void CheckCount(CArchive& ar, int64_t count, uint64_t minBytes);

// A count and that many points (two ints each), checked against the bytes left and
// the bound on a polygon's points, and counted against the load's budget.
void ReadPoints(CArchive& ar, std::vector<POINT>& pts);

// Throws the end-of-file error unless n (which may come from the document and
// be negative) bytes are left.
void CheckBytes(CArchive& ar, int64_t n);

// Reads n bytes after CheckBytes.
std::vector<BYTE> ReadBytes(CArchive& ar, int64_t n);

// Steps over n bytes after CheckBytes.
void SkipBytes(CArchive& ar, int64_t n);

// width x height x 3 as a 64-bit product (INT64_MAX when even that overflows);
// -1 when either side is negative. Callers pass values read as 32-bit ints.
int64_t RgbSize(int64_t width, int64_t height);

// Inflates src with zlib's whole-buffer call into out, which must already have
// the expected size; true when zlib succeeded and produced exactly that many
// bytes. out keeps what was inflated either way.
bool Inflate(const std::vector<BYTE>& src, std::vector<BYTE>& out);

// Decodes a JPEG block into a new buffer of width x height x 3 bytes, the picture's
// own size (both 0 and an empty buffer when it does not decode). The decoded picture
// and the copy are counted against the load's budget.
std::vector<BYTE> DecodeJpeg(const std::vector<BYTE>& jpeg, int& width, int& height);

// An unpacked size that a packed block of packedSize bytes cannot reach
// (doclimits::kMaxInflateRatio) is refused before memory is taken.
bool InflatedSizePlausible(uint64_t unpackedSize, uint64_t packedSize);

// Shows the message and ends the load (throws CLoadAbortedException).
[[noreturn]] void RefuseLoad(const std::string& message);

// Shows a message box with an OK button; the load goes on.
void Report(const std::string& message);

// Throws the archive's end-of-file error (for counts and sizes that cannot be right).
[[noreturn]] void ThrowCorrupt(CArchive& ar);

}  // namespace docread
