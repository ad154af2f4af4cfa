// The picture of a metafile object: the placeable-metafile header that gives its
// natural size and the enhanced metafile's bytes as the document carries them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32/Types.h"

class CArchive;

class CMMetaFile {
 public:
  static constexpr int kHeaderSize = 24;

  CMMetaFile() = default;
  virtual ~CMMetaFile() = default;
  CMMetaFile(const CMMetaFile&) = delete;
  CMMetaFile& operator=(const CMMetaFile&) = delete;

  // Reads the metafile record when loading; storing writes nothing.
  virtual void Serialize(CArchive& ar);

  // Fields of the placeable header (little-endian in m_header).
  SHORT GetLeft() const { return Short(6); }
  SHORT GetTop() const { return Short(8); }
  SHORT GetRight() const { return Short(10); }
  SHORT GetBottom() const { return Short(12); }
  WORD GetUnitsPerInch() const { return static_cast<WORD>(Short(14)); }
  // True when the record carried enhanced-metafile bytes.
  bool HasPicture() const { return !m_emfBits.empty(); }
  const std::vector<BYTE>& GetBits() const { return m_emfBits; }

  BYTE m_header[kHeaderSize] = {};
  // The enhanced metafile in the form GetEnhMetaFileBits produces; played by the drawing code.
  std::vector<BYTE> m_emfBits;

 private:
  SHORT Short(int offset) const {
    return static_cast<SHORT>(m_header[offset] | (m_header[offset + 1] << 8));
  }
};
