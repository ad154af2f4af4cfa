/*
 * Reads and builds the fixed block at the end of a stand-alone file. Read works back from the
 * file's length: first the two fields, then the marker, then the count N, which leads to the start
 * of the document image. Build lays out the same fields in the same order, so both must change
 * together.
 */
#include "player/StandaloneTrailer.h"

#include <algorithm>
#include <cstring>

#include "platform/framework/Archive.h"

namespace {

constexpr char kOneInstance[] = "ONEINSTANCE";
constexpr char kMarker[] = "STANDALONE";
constexpr char kProductWord[] = "ZVRStudio";
constexpr size_t kProductWordSize = sizeof kProductWord - 1;

// Reads exactly n bytes at pos; false when the file ends before.
bool ReadAt(CFile& file, uint64_t pos, void* buf, size_t n) {
  try {
    file.Seek(static_cast<int64_t>(pos), CFile::begin);
    return file.Read(buf, static_cast<UINT>(n)) == n;
  } catch (const CFileException&) {
    return false;
  }
}

}  // namespace

CStandaloneTrailer::Status CStandaloneTrailer::Read(CFile& file) {
  m_bOneInstance = FALSE;
  m_strMutexName.clear();
  m_dwLength = 0;
  m_nImageStart = 0;
  m_nFileLength = file.GetLength();
  const uint64_t e = m_nFileLength;

  if (e >= kSize) {
    char field[kInstanceFieldSize];
    if (ReadAt(file, e - 63, field, sizeof field))
      m_bOneInstance = std::memcmp(field, kOneInstance, kInstanceFieldSize) == 0;
    char name[kMutexNameSize];
    // A name that fills all 38 bytes has no NUL, so the length is bounded by the field.
    if (ReadAt(file, e - 52, name, sizeof name)) m_strMutexName.assign(name, strnlen(name, sizeof name));
  }

  char marker[kMarkerSize];
  // The length is tested first because `e - 14` is unsigned and would wrap in a shorter file.
  if (e < 14 || !ReadAt(file, e - 14, marker, sizeof marker) || std::memcmp(marker, kMarker, kMarkerSize) != 0)
    return TRAILER_NO_MARKER;

  BYTE n[4];
  if (!ReadAt(file, e - 4, n, sizeof n)) return TRAILER_NO_MARKER;
  m_dwLength = static_cast<DWORD>(n[0]) | (static_cast<DWORD>(n[1]) << 8) | (static_cast<DWORD>(n[2]) << 16) |
               (static_cast<DWORD>(n[3]) << 24);
  // The N bytes must lie in the file before the marker and hold the signature's length
  // byte and product word.
  if (e < kSize || m_dwLength < 1 + kProductWordSize || m_dwLength > e - 14) return TRAILER_NO_DOCUMENT;
  // With 5000 bytes of player and a 1000-byte image, E is 6063 and N is 1049, so the start is 6063
  // - 14 - 1049 = 5000.
  m_nImageStart = e - 14 - m_dwLength;
  char word[kProductWordSize];
  if (!ReadAt(file, m_nImageStart + 1, word, sizeof word) || std::memcmp(word, kProductWord, kProductWordSize) != 0)
    return TRAILER_NO_DOCUMENT;
  return TRAILER_OK;
}

std::vector<BYTE> CStandaloneTrailer::Build(bool bOneInstance, const std::string& mutexName, uint32_t documentLength) {
  // The zero fill supplies the name's padding and clears the flag field when `bOneInstance` is
  // false.
  std::vector<BYTE> out(kSize, 0);
  if (bOneInstance) std::memcpy(out.data(), kOneInstance, kInstanceFieldSize);
  std::memcpy(out.data() + kInstanceFieldSize, mutexName.data(), std::min(mutexName.size(), kMutexNameSize));
  std::memcpy(out.data() + kInstanceFieldSize + kMutexNameSize, kMarker, kMarkerSize);
  const uint32_t n = documentLength + kCountedFields;
  for (int i = 0; i < 4; ++i) out[kSize - 4 + static_cast<size_t>(i)] = static_cast<BYTE>((n >> (8 * i)) & 0xFF);
  return out;
}
