// The limits the platform layer sets against hostile input: sizes, counts, coordinates
// and waits that come from documents, metafiles, bitmap headers or another process, and
// that are refused or clamped before they can take unbounded memory or time or overflow
// the arithmetic. Each value lies far beyond what a real presentation asks for, so none
// of them changes what a good document shows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32/Types.h"

namespace platform {

// ---- memory

// The largest block GlobalAlloc hands out (2 GiB - 1): a size computed from a document
// beyond it is refused before the allocator sees it; a full-screen picture is a few MiB.
inline constexpr SIZE_T kMaxGlobalBlock = SIZE_T(0x7FFFFFFF);

// ---- surfaces and bitmaps

// Largest side of a pixel surface: row arithmetic stays in int; pages and screens are a
// few thousand pixels across.
inline constexpr int kMaxSurfaceSide = 32767;
// Largest memory of one surface (2 GiB - 1), so that two sides within kMaxSurfaceSide
// cannot ask for 4 GiB.
inline constexpr uint64_t kMaxSurfaceBytes = 0x7FFFFFFFull;
// Largest side a DIB header may give (bitmaps, DIB transfers, metafile records): a side
// of a million pixels is refused before any stride is computed from it.
inline constexpr int kMaxDibSide = 1 << 20;
// Largest image a DIB header may describe (2 GiB - 1); its size then fits the header's
// 32-bit image size.
inline constexpr uint64_t kMaxDibBytes = 0x7FFFFFFFull;

// ---- drawing

// Polygon vertices and a metafile's device coordinates are clamped to +-2^28, so that
// every product the rasteriser forms fits 64 bits; a page is a few thousand pixels wide.
inline constexpr int64_t kCoordLimit = int64_t(1) << 28;
// Rows outside [kRasterMin, kRasterMax) are never produced, whatever the coordinates:
// a huge polygon or line walks at most 2^17 rows, four times the tallest surface.
inline constexpr int kRasterMin = -65536;
inline constexpr int kRasterMax = 65536;
// Points one Bézier segment is flattened into: at two units a step, a segment twice
// as long as a page is wide still gets its full count.
inline constexpr int kMaxBezierSteps = 1024;
// Steps of a whole circle or ellipse, however large its radius: a circle as large as a
// screen is still drawn in steps of a few pixels.
inline constexpr int kMaxStepsPerCircle = 4096;

// ---- metafile playback

// Curve points one playback may make in all, arcs and Béziers together: a metafile of
// many huge curves is bounded in memory and time; a real drawing makes a few thousand.
inline constexpr uint64_t kMaxCurvePoints = uint64_t(1) << 22;
// Largest pattern of a pattern brush, in pixels (1 Mi); real patterns are 8 x 8.
inline constexpr uint64_t kMaxPatternPixels = uint64_t(1) << 20;
// Widest pen, in device pixels: every pixel of a wide line stamps a disc, so the width
// bounds the work per pixel; the lines of a page are a few pixels wide.
inline constexpr int kMaxPenWidth = 256;
// Font heights and widths, scaled to the device, are clamped to +-100000 units so that
// a huge scale cannot overflow a LOGFONT's LONG (the glyphs stop at kMaxEm anyway).
inline constexpr int kMaxScaledFontSize = 100000;

// ---- fonts

// Largest em size rendered, in device pixels; larger requests are drawn at this size,
// so that a huge font height cannot ask for glyph bitmaps of gigabytes.
inline constexpr int kMaxEm = 2048;

// ---- hand-off between player instances

// Longest instance name a hand-off message may carry (a mutex name has 38 characters).
inline constexpr uint32_t kMaxInstance = 255;
// Longest text a hand-off message may carry (the receiving player reads 1024 characters).
inline constexpr uint32_t kMaxText = 64 * 1024;
// Longest working folder a hand-off message may carry (the sender's folder).
inline constexpr uint32_t kMaxFolder = 4096;
// How long a listener waits for a connected peer to send its whole message, so that a
// peer that connects and stalls cannot hold the others up; a real message arrives at once.
inline constexpr int kReadTimeoutMs = 1000;
// The most peers a listener reads from at once; a further one drops the oldest, so that
// a flood of idle connections cannot take every descriptor.
inline constexpr size_t kMaxPeers = 64;

}  // namespace platform
