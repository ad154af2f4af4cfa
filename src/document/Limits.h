// The limits the page model sets against hostile documents: sizes, counts, depths and
// coordinates read from a document that are refused or clamped before they can take
// unbounded memory or time, recurse without end or overflow the arithmetic. Each value
// lies far beyond what a real presentation holds, so none of them changes what a good
// document shows.
#pragma once

#include <cstdint>

namespace doclimits {

// ---- reading

// Largest file a document may carry (1 GiB); the sounds and files of presentations are
// a few MiB.
inline constexpr int64_t kMaxEmbeddedFileSize = int64_t(1) << 30;
// Deflate expands at most about 1032 times: a packed block that claims to unpack to
// more than packed x kMaxInflateRatio + kInflateSlack bytes is refused before memory
// is taken for it.
inline constexpr uint64_t kMaxInflateRatio = 1032;
inline constexpr uint64_t kInflateSlack = 1024;

// ---- pictures and drawing

// Coordinates that drawing computes are kept within +-2^30 - 1, so that a width or a
// sum of two of them never overflows whatever a document stores.
inline constexpr int64_t kMaxCoord = 0x3FFFFFFF;
// Largest pixel memory a DIB section takes (2 GiB - 1; the header's image size is 32
// bits).
inline constexpr uint64_t kMaxDibSectionBytes = 0x7FFFFFFFull;
// Largest double-size picture a smoothed text is drawn through (256 MiB): a text of
// thousands of lines is not drawn rather than taking gigabytes.
inline constexpr int64_t kMaxSmoothedTextBytes = 256ll * 1024 * 1024;
// The outline grid of a shape's polygon holds at most 2^26 cells (64 MiB); a larger
// polygon gets its bare polygon region.
inline constexpr uint64_t kMaxOutlineCells = uint64_t(1) << 26;
// Cells of a grid object, one byte each: a grid of more has none; boards and puzzles
// have a few hundred.
inline constexpr int64_t kMaxGridCells = 1000000;

// ---- objects

// Groups may name groups; a document whose groups name each other in a ring must not
// recurse without end. Nesting deeper than this is not followed; real groups nest two
// or three deep.
inline constexpr int kMaxGroupDepth = 32;

}  // namespace doclimits
