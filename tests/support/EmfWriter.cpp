/*
 * Builds an enhanced metafile in memory, one record after another. The constructor writes the
 * header with its totals still 0; the drawing and object methods assemble a payload and hand it to
 * Raw, directly or through Record, which adds type and size and counts the record. Objects draw
 * their indices from one shared counter. Finish appends the end record and fills in the totals.
 * Offsets stored inside a record count from its start, so they include the 8 bytes of type and
 * size that the payload lacks.
 */
#include "support/EmfWriter.h"

#include <cstring>

namespace testsupport {

namespace {

void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
// Overwrites four bytes that are already there; it does not grow the buffer, so at + 4 must not
// pass its end.
void Set32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// A BITMAPINFOHEADER of a bottom-up (positive height) or top-down DIB.
std::vector<uint8_t> InfoHeader(int width, int height, int bits) {
  // Adds up to the 40 bytes it states: three 32-bit fields, two 16-bit ones and six more of 32
  // bits.
  std::vector<uint8_t> b;
  Put32(b, 40);
  Put32(b, static_cast<uint32_t>(width));
  Put32(b, static_cast<uint32_t>(height));
  Put16(b, 1);
  Put16(b, static_cast<uint16_t>(bits));
  for (int i = 0; i < 6; ++i) Put32(b, 0);
  return b;
}

}  // namespace

EmfWriter::EmfWriter(int width, int height) {
  // The header: bounds, frame, signature, version, bytes, records, handles,
  // reserved, description, palette, device size and millimetres.
  std::vector<int32_t> f = {0, 0, width - 1, height - 1, 0, 0, width * 10, height * 10, 0x464D4520,
                            0x10000, 0, 0, 0, 0, 0, 0, 1000, 1000, 100, 100};
  // The bounds include their last pixel, the frame is a length: a width of 50 gives 49 and 500.
  // The 20 fields make a record of 88 bytes, in which Finish later sets the ones at 48, 52 and 56;
  // adding a field before them would shift those places.
  Record(1, f);
}

EmfWriter& EmfWriter::Raw(uint32_t type, const std::vector<uint8_t>& payload) {
  const size_t start = m_bytes.size();
  Put32(m_bytes, type);
  // Holds the place of the size, which is known after the padding.
  Put32(m_bytes, 0);
  m_bytes.insert(m_bytes.end(), payload.begin(), payload.end());
  while ((m_bytes.size() - start) % 4) m_bytes.push_back(0);
  // The size covers type, size field and padding: a payload of 5 bytes makes 13, padded to 16, and
  // 16 is stored.
  Set32(m_bytes, start + 4, static_cast<uint32_t>(m_bytes.size() - start));
  ++m_nRecords;
  return *this;
}

EmfWriter& EmfWriter::Record(uint32_t type, const std::vector<int32_t>& fields) {
  std::vector<uint8_t> p;
  for (int32_t v : fields) Put32(p, static_cast<uint32_t>(v));
  return Raw(type, p);
}

uint32_t EmfWriter::Pen(int style, int width, COLORREF color) {
  const uint32_t index = m_nNextObject++;
  // A pen's width is a point in the format, and the 0 is its unused y. The record creates the pen
  // without selecting it; that takes a Select with the returned index.
  Record(kCreatePen, {static_cast<int32_t>(index), style, width, 0, static_cast<int32_t>(color)});
  return index;
}

uint32_t EmfWriter::Brush(int style, COLORREF color, int hatch) {
  const uint32_t index = m_nNextObject++;
  Record(kCreateBrushIndirect, {static_cast<int32_t>(index), style, static_cast<int32_t>(color), hatch});
  return index;
}

uint32_t EmfWriter::Font(int height, const std::string& face) {
  const uint32_t index = m_nNextObject++;
  std::vector<uint8_t> p;
  Put32(p, index);
  Put32(p, static_cast<uint32_t>(height));
  for (int i = 0; i < 3; ++i) Put32(p, 0);  // width, escapement, orientation
  Put32(p, 400);                            // weight
  // Italic, underline, strikeout, character set, precisions, quality and pitch, one byte each.
  for (int i = 0; i < 8; ++i) p.push_back(0);
  // The face name fills 32 UTF-16 units whatever its length, with zeros after it; up to 31
  // characters leave room for the closing zero.
  for (int i = 0; i < 32; ++i) Put16(p, i < static_cast<int>(face.size()) ? static_cast<uint8_t>(face[i]) : 0);
  Raw(kExtCreateFontIndirectW, p);
  return index;
}

EmfWriter& EmfWriter::Poly(uint32_t type, const std::vector<POINT>& points) {
  // The record types from 85 to 92 hold 16-bit points, so kPolygon16 (86) takes 4 bytes a point
  // and kPolygon (3) takes 8. kPolyPolygon16 lies in this range too but needs a count for each
  // polygon, which PolyPolygon16 writes.
  const bool small = type >= 85 && type <= 92;
  std::vector<uint8_t> p;
  for (int i = 0; i < 4; ++i) Put32(p, 0);  // bounds
  Put32(p, static_cast<uint32_t>(points.size()));
  for (const POINT& pt : points) {
    if (small) {
      Put16(p, static_cast<uint16_t>(pt.x));
      Put16(p, static_cast<uint16_t>(pt.y));
    } else {
      Put32(p, static_cast<uint32_t>(pt.x));
      Put32(p, static_cast<uint32_t>(pt.y));
    }
  }
  return Raw(type, p);
}

EmfWriter& EmfWriter::PolyPolygon16(const std::vector<std::vector<POINT>>& polygons) {
  std::vector<uint8_t> p;
  for (int i = 0; i < 4; ++i) Put32(p, 0);
  uint32_t total = 0;
  for (const auto& poly : polygons) total += static_cast<uint32_t>(poly.size());
  Put32(p, static_cast<uint32_t>(polygons.size()));
  Put32(p, total);
  // All the counts come before the first point: a triangle and a square give 2, 7, 3, 4 and then
  // seven points in one run.
  for (const auto& poly : polygons) Put32(p, static_cast<uint32_t>(poly.size()));
  for (const auto& poly : polygons)
    for (const POINT& pt : poly) {
      Put16(p, static_cast<uint16_t>(pt.x));
      Put16(p, static_cast<uint16_t>(pt.y));
    }
  return Raw(kPolyPolygon16, p);
}

EmfWriter& EmfWriter::ExtTextOutW(int x, int y, const std::string& ascii, UINT options, RECT rect,
                                  const std::vector<int32_t>& dx) {
  // The fixed part is 76 bytes with the type and size; the string and advances follow.
  const uint32_t offString = 76;
  // Rounded up to a multiple of 4 so that the advances start aligned: 3 characters take 6 bytes,
  // rounded to 8, which puts the advances at 84. The padding loop below must add the same number
  // of bytes.
  const uint32_t stringBytes = static_cast<uint32_t>((ascii.size() * 2 + 3) / 4 * 4);
  const uint32_t offDx = dx.empty() ? 0 : offString + stringBytes;
  std::vector<uint8_t> p;
  for (int i = 0; i < 4; ++i) Put32(p, 0);  // bounds
  Put32(p, 1);                              // compatible graphics mode
  Put32(p, 0);                              // x and y scale (floats, unused)
  Put32(p, 0);
  Put32(p, static_cast<uint32_t>(x));
  Put32(p, static_cast<uint32_t>(y));
  // Counted in characters, not bytes.
  Put32(p, static_cast<uint32_t>(ascii.size()));
  Put32(p, offString);
  Put32(p, options);
  Put32(p, static_cast<uint32_t>(rect.left));
  Put32(p, static_cast<uint32_t>(rect.top));
  Put32(p, static_cast<uint32_t>(rect.right));
  Put32(p, static_cast<uint32_t>(rect.bottom));
  Put32(p, offDx);
  // The cast to uint8_t keeps a negative char from being sign-extended: 0xE9 becomes 0x00E9, not
  // 0xFFE9.
  for (char c : ascii) Put16(p, static_cast<uint8_t>(c));
  while ((p.size() + 8) % 4) p.push_back(0);
  for (int32_t v : dx) Put32(p, static_cast<uint32_t>(v));
  return Raw(kExtTextOutW, p);
}

EmfWriter& EmfWriter::StretchDIBits(int xDest, int yDest, int cxDest, int cyDest, int xSrc, int ySrc, int cxSrc,
                                    int cySrc, const std::vector<uint32_t>& pixels, int width, int height,
                                    bool bits24, DWORD rop) {
  const int bits = bits24 ? 24 : 32;
  const std::vector<uint8_t> info = InfoHeader(width, height, bits);
  std::vector<uint8_t> data;
  // The last row goes first because the positive height in the info header means bottom-up.
  for (int row = height - 1; row >= 0; --row) {
    // Each row is padded to a multiple of 4 by itself: 3 pixels at 24 bits take 9 bytes and become
    // 12.
    const size_t start = data.size();
    for (int x = 0; x < width; ++x) {
      const uint32_t px = pixels[static_cast<size_t>(row) * width + x];
      // Blue, green, red: 0x00112233 is stored as 33 22 11.
      data.push_back(static_cast<uint8_t>(px));
      data.push_back(static_cast<uint8_t>(px >> 8));
      data.push_back(static_cast<uint8_t>(px >> 16));
      if (!bits24) data.push_back(0);
    }
    while ((data.size() - start) % 4) data.push_back(0);
  }
  // 80 is the size of everything before the info header, with type and size: 8 + 16 + 24 + 16 + 8
  // + 8. The pixels then start at 120.
  const uint32_t offBmi = 80, offBits = offBmi + static_cast<uint32_t>(info.size());
  std::vector<uint8_t> p;
  for (int i = 0; i < 4; ++i) Put32(p, 0);  // bounds
  for (int32_t v : {xDest, yDest, xSrc, ySrc, cxSrc, cySrc}) Put32(p, static_cast<uint32_t>(v));
  Put32(p, offBmi);
  Put32(p, static_cast<uint32_t>(info.size()));
  Put32(p, offBits);
  Put32(p, static_cast<uint32_t>(data.size()));
  Put32(p, DIB_RGB_COLORS);
  Put32(p, rop);
  // The destination's size comes last in this record, whereas Blit has it next to the position.
  Put32(p, static_cast<uint32_t>(cxDest));
  Put32(p, static_cast<uint32_t>(cyDest));
  p.insert(p.end(), info.begin(), info.end());
  p.insert(p.end(), data.begin(), data.end());
  return Raw(kStretchDIBits, p);
}

EmfWriter& EmfWriter::Blit(uint32_t type, int xDest, int yDest, int cx, int cy, int xSrc, int ySrc,
                           const std::vector<uint32_t>& argb, int width, int height, DWORD rop) {
  // The negative height marks the rows as top-down, so argb is written in its own order.
  const std::vector<uint8_t> info = InfoHeader(width, -height, 32);
  std::vector<uint8_t> data;
  for (uint32_t px : argb) Put32(data, px);
  const bool stretched = type != kBitBlt;
  // The stretched form has 8 more bytes, for the source's size. Every type but kBitBlt is taken as
  // stretched.
  const uint32_t fixed = stretched ? 108 : 100;
  const uint32_t offBmi = fixed, offBits = offBmi + static_cast<uint32_t>(info.size());
  std::vector<uint8_t> p;
  for (int i = 0; i < 4; ++i) Put32(p, 0);  // bounds
  for (int32_t v : {xDest, yDest, cx, cy}) Put32(p, static_cast<uint32_t>(v));
  Put32(p, rop);
  Put32(p, static_cast<uint32_t>(xSrc));
  Put32(p, static_cast<uint32_t>(ySrc));
  const float identity[6] = {1, 0, 0, 1, 0, 0};
  for (float f : identity) {
    uint32_t u;
    // Copies the float's bits; a cast would convert the value, making 1.0f the integer 1 instead
    // of 0x3F800000.
    std::memcpy(&u, &f, 4);
    Put32(p, u);
  }
  Put32(p, 0);  // background colour of the source
  Put32(p, DIB_RGB_COLORS);
  Put32(p, offBmi);
  Put32(p, static_cast<uint32_t>(info.size()));
  Put32(p, offBits);
  Put32(p, static_cast<uint32_t>(data.size()));
  if (stretched) {
    // The source's size equals the destination's, so nothing is scaled.
    Put32(p, static_cast<uint32_t>(cx));
    Put32(p, static_cast<uint32_t>(cy));
  }
  p.insert(p.end(), info.begin(), info.end());
  p.insert(p.end(), data.begin(), data.end());
  return Raw(type, p);
}

std::vector<uint8_t> EmfWriter::Finish() {
  // Works on a copy, so more records can be added afterwards and Finish called again.
  std::vector<uint8_t> out = m_bytes;
  // The end record: no palette entries, their offset, and its own size again.
  const size_t start = out.size();
  for (uint32_t v : {14u, 20u, 0u, 16u, 20u}) Put32(out, v);
  (void)start;
  Set32(out, 48, static_cast<uint32_t>(out.size()));
  // The end record did not go through Raw, hence the 1; the header did and is already counted.
  Set32(out, 52, m_nRecords + 1);
  // Index 0 is reserved and counts as a handle, so the next free index is the total: two objects
  // give 3.
  Set32(out, 56, m_nNextObject);
  return out;
}

}  // namespace testsupport
