// The trailer of a stand-alone presentation: the player's executable followed by the
// document image and 63 bytes, all placed from the end of the file (E its length):
//   E-63  11 bytes  "ONEINSTANCE" for a single-instance presentation, anything else otherwise
//   E-52  38 bytes  the name of the presentation's mutex, padded with NUL bytes
//   E-14  10 bytes  "STANDALONE"
//   E-4    4 bytes  N, little-endian: the length of the document image plus the 49
//                   bytes of the two fields above
// The N bytes that end at the marker are handed to the document reader; the image
// starts at E-14-N and its signature text (after a one-byte length) at E-13-N.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/Types.h"

class CFile;

class CStandaloneTrailer {
 public:
  static constexpr uint64_t kSize = 63;
  static constexpr size_t kInstanceFieldSize = 11;
  static constexpr size_t kMutexNameSize = 38;
  static constexpr size_t kMarkerSize = 10;
  // The bytes of the two fields before the marker, counted in N.
  static constexpr uint32_t kCountedFields = 49;

  enum Status {
    TRAILER_OK,
    TRAILER_NO_MARKER,    // no marker at the end: not a stand-alone file
    TRAILER_NO_DOCUMENT,  // N does not lead to a document's signature inside the file
  };

  // Reads the trailer at the end of the file and looks for the signature where N says.
  // The one-instance flag and the mutex name are filled whenever the file is long
  // enough to hold them, as they come before the marker.
  Status Read(CFile& file);

  // The 63 bytes that follow a document image of the given length; the mutex name is
  // cut to 38 characters.
  static std::vector<BYTE> Build(bool bOneInstance, const std::string& mutexName, uint32_t documentLength);

  BOOL m_bOneInstance = FALSE;
  // Ends at its first NUL, or after 38 characters.
  std::string m_strMutexName;
  DWORD m_dwLength = 0;
  // Where the N bytes start, and the file's length.
  uint64_t m_nImageStart = 0;
  uint64_t m_nFileLength = 0;
};
