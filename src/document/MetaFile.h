// The picture of a metafile object: the placeable-metafile header that gives its
// natural size and the enhanced metafile, placed into the object's rectangle by one
// of eleven alignment modes.
#pragma once

#include <cstdint>

#include "platform/win32/Gdi.h"

class CArchive;

// Places a picture of natural size (cx, cy) in the rectangle. Modes 1 to 9: top,
// middle or bottom (rows) and left, centre or right (columns) at natural size, then
// clipped to the rectangle; 10: the rectangle itself; 11: the largest centred
// rectangle of the picture's aspect ratio inside it. Other modes leave it. Divisions
// round toward zero; a mode-11 size without area leaves the rectangle unchanged.
void FitRectToAspect(RECT& rect, SIZE size, int mode);

class CMMetaFile {
 public:
  static constexpr int kHeaderSize = 24;

  CMMetaFile() = default;
  virtual ~CMMetaFile();
  CMMetaFile(const CMMetaFile&) = delete;
  CMMetaFile& operator=(const CMMetaFile&) = delete;

  // Reads the metafile record when loading; storing writes nothing.
  virtual void Serialize(CArchive& ar);

  // Plays the picture into the rectangle placed by the alignment mode (1 to 11).
  // Nothing without a picture, or when the header gives a natural size without area.
  void Draw(HDC hdc, const RECT& rect, int mode) const;

  // Fields of the placeable header (little-endian in m_header).
  SHORT GetLeft() const { return Short(6); }
  SHORT GetTop() const { return Short(8); }
  SHORT GetRight() const { return Short(10); }
  SHORT GetBottom() const { return Short(12); }
  WORD GetUnitsPerInch() const { return static_cast<WORD>(Short(14)); }
  // True when the record carried a valid enhanced metafile.
  bool HasPicture() const { return m_hEnhMetaFile != nullptr; }

  BYTE m_header[kHeaderSize] = {};
  // The picture, owned; null when there is none.
  HENHMETAFILE m_hEnhMetaFile = nullptr;

 private:
  SHORT Short(int offset) const {
    return static_cast<SHORT>(m_header[offset] | (m_header[offset + 1] << 8));
  }
};
