// One file carried inside the document: sounds stay in memory, other files are
// written to the player's temporary folder when the document is read.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/Types.h"

class CArchive;

// CEmbeddedFile::m_nKind values with a meaning in the player.
enum EmbeddedFileKind {
  EMB_WAV = 1,
  EMB_MOD = 2,
  EMB_MIDI = 3,
  EMB_S3M = 4,
  EMB_XM = 5,
  EMB_IT = 6,
  EMB_RMI = 7,
  EMB_FIRST_FILE = 10,  // this kind and above: written to the temporary folder
};

class CEmbeddedFile {
 public:
  CEmbeddedFile() = default;
  virtual ~CEmbeddedFile() = default;
  CEmbeddedFile(const CEmbeddedFile&) = delete;
  CEmbeddedFile& operator=(const CEmbeddedFile&) = delete;

  // Reads one item record when loading; storing writes nothing.
  virtual void Serialize(CArchive& ar);
  // Reads the size-and-packed data block of documents from version 11 on.
  void ReadCompressed(CArchive& ar);
  void FreeData();
  int GetKind() const { return m_nKind; }

  // True for a kind the store writes to the temporary folder.
  bool IsWrittenToDisk() const { return m_nKind >= EMB_FIRST_FILE; }
  // The prefix of a sound player's temporary file for kinds 1 to 7, else null.
  static const char* SoundPrefix(int kind);
  // A name without folder: no backslash, slash, colon or NUL, not empty and not dots only.
  static bool IsPlainFileName(const std::string& name);

  std::vector<BYTE> m_pData;  // the bytes while they are held in memory
  int m_nSize = 0;            // number of bytes in m_pData
  std::string m_strName;
  int m_nKind = 0;
};
