// The decoder of an animated-GIF object: the file is decoded once, when the document
// is read, into one packed 8-bit DIB per frame (header, the colour table in force,
// rows bottom-up in strides of 4 bytes); every paint composes the current frame from
// those DIBs with the previous frame's disposal and the transparency in force.
//
// The decoder keeps the document's bytes (moved in, held once) beside its frames.
// What it accepts is narrower and in places more forgiving than many readers: data that
// ends without the trailer, or an image whose codes end early, is kept as decoded; a
// control extension of any size but 4 bytes, a code table that fills without a clear
// code, or a minimum code size of 9 or more fails the whole load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/ObjectHelpers.h"
#include "platform/win32/Gdi.h"

struct GifFrameInfo {
  int16_t left = 0;
  int16_t top = 0;
  int16_t width = 0;
  int16_t height = 0;
  // Hundredths of a second: the control extension's delay, 10 when it is 0 in a file of
  // several frames.
  int delay = 0;
  // The control extension's transparent index when its flag is set, else 0xFFFF.
  int transparentIndex = 0xFFFF;
  // Control flags AND 0x1C: 0 or 4 leave, 8 restore to background, 12 restore to previous.
  int disposal = 0;
  bool transparent = false;
};

class CGifDecoder final : public IGifDecoder {
 public:
  // A frame of more pixels than this, or frames of more bytes than kMaxTotalBytes
  // together, fail the load.
  static constexpr uint64_t kMaxFramePixels = 75000000;
  static constexpr uint64_t kMaxTotalBytes = uint64_t(1) << 30;

  CGifDecoder() = default;
  ~CGifDecoder() override = default;

  // The object's bytes: a 4-byte prefix that is not read, then the GIF file. TRUE on
  // success; on any failure the decoder is left empty.
  BOOL Load(const BYTE* data, size_t length);
  BOOL Load(std::vector<BYTE> bytes) override;
  void Reset();

  int GetFrameCount() const override { return static_cast<int>(m_frameDibs.size()); }
  BOOL GetFrameInfo(int i, GifFrameInfo& info) const;
  // A device bitmap of frame i (the caller deletes it). With bReplace, a transparent
  // index within the frame's table first has its entry overwritten with colour, for good.
  HBITMAP CreateFrameBitmap(HDC hdc, int i, GifFrameInfo& info, COLORREF colour, BOOL bReplace);
  COLORREF GetBackgroundColor() const;
  // Frame i with the animation's top-left corner at (x, y).
  void ComposeFrame(HDC hdc, int x, int y, int i, BOOL bTransparent, COLORREF key);
  // Copies the bitmap to (x, y), leaving out every pixel of the key colour.
  static BOOL DrawTransparentBitmap(HDC hdc, HBITMAP bitmap, int x, int y, COLORREF key);

  // The stored DIB of frame i (header, table, rows), or null.
  const std::vector<BYTE>* GetFrameDib(int i) const;
  // Bytes held: the file copy and every frame DIB.
  size_t GetHeldBytes() const;

  // The object's side.
  void SetOption(int option) override { m_bUseGifTransparency = option != 0; }
  void DrawFrame(HDC hdc, int frame, int x, int y, COLORREF key, BOOL bUseKey) override {
    ComposeFrame(hdc, x, y, frame, bUseKey, key);
  }
  int GetFrameDelay(int frame) const override;

  bool m_bUseGifTransparency = true;

 private:
  void ReplaceEntry(int i, const GifFrameInfo& info, COLORREF colour);
  bool DrawKeyed32(HDC hdc, int i, int x, int y, COLORREF key) const;
  static bool KeyedCopy32(HDC hdc, HBITMAP bitmap, int x, int y, int w, int h, COLORREF key);
  bool Parse();
  bool ReadSubBlocks(std::vector<BYTE>* out);
  bool ReadImage(uint32_t control, std::vector<BYTE>& scratch);

  uint16_t m_nPrevDisposal = 0;
  BYTE m_screen[7] = {};
  BYTE m_globalPalette[256 * 3] = {};
  std::vector<int> m_frameOffsets;
  std::vector<uint32_t> m_frameControls;
  std::vector<std::vector<BYTE>> m_frameDibs;
  std::vector<BYTE> m_file;
  size_t m_nPos = 0;
  uint64_t m_nTotalBytes = 0;
};
