// Reading cursor files: a cursor or icon file (an icon directory whose entries are
// device-independent bitmaps with their AND mask) and an animated cursor (a RIFF "ACON"
// file of such images with a frame sequence and rates). Which of the two a file is comes
// from its content, whatever its name says.
//
// Pure parsing of untrusted bytes: every size and offset is checked against the data;
// an image over kMaxCursorSide a side or an animation over kMaxCursorSteps steps is no
// cursor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

inline constexpr int kMaxCursorSide = 256;
inline constexpr size_t kMaxCursorSteps = 1024;

struct CursorPicture {
  int width = 0;
  int height = 0;
  int xHotSpot = 0;
  int yHotSpot = 0;
  // width x height pixels, rows top-down, 0xAARRGGBB with straight (not premultiplied)
  // alpha.
  std::vector<uint32_t> argb;
};

struct CursorAnimationStep {
  size_t frame = 0;  // index into CursorFileImage::frames
  uint32_t ms = 0;   // how long the step shows
};

struct CursorFileImage {
  // One picture for a still cursor; the distinct frames of an animated one.
  std::vector<CursorPicture> frames;
  // Empty for a still cursor; else the steps in the order shown, repeated for ever.
  std::vector<CursorAnimationStep> steps;
};

// The cursor in the bytes, or nothing when they hold none this reader takes. From an
// icon directory, the entry nearest 32 x 32 pixels, the deepest of those, is taken;
// entries stored as PNG are left out.
std::optional<CursorFileImage> ReadCursorFile(const uint8_t* data, size_t size);

// One entry of an icon directory, for the tests and the animated cursor's frames.
std::optional<CursorPicture> ReadIconDirectory(const uint8_t* data, size_t size);
