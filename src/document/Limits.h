// The limits the page model sets against hostile documents: sizes, counts, depths and
// coordinates read from a document that are refused or clamped before they can take
// unbounded memory or time, recurse without end or overflow the arithmetic. Each value
// lies far beyond what a real presentation holds, so none of them changes what a good
// document shows.
//
// A document that passes one of the load bounds below ends its load with the
// framework's out-of-memory report (see LoadBudget.h).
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

// ---- picture transforms

// A transformed picture, its mask and the pictures a transform resizes into are at
// most this many pixels a side and this many bytes: an allocation might well accept a
// larger one and fail later, or take the machine's memory. A target beyond either counts
// as memory that cannot be had, and the object keeps its picture.
inline constexpr int64_t kMaxTransformSide = 32767;
inline constexpr int64_t kMaxTransformBytes = int64_t(1) << 30;

// ---- objects

// Groups may name groups; a document whose groups name each other in a ring must not
// recurse without end. Showing, hiding, fading and moving follow nesting no deeper
// than this; real groups nest two or three deep.
inline constexpr int kMaxGroupDepth = 32;

// ---- timers

// Longest period a timer takes (the window system's own maximum, about 24.8 days);
// periods and GIF speeds from a document saturate here.
inline constexpr uint32_t kMaxTimerPeriod = 0x7FFFFFFF;

// ---- what one load may keep

// Bytes one load may keep, counted as they are made: pictures, page and object records
// with their strings and scripts, embedded files, the contents of an envelope. A
// presentation keeps every picture decoded for as long as it runs, and those made for
// the machines and the 32-bit address space of the format's time stay far below this
// (it holds over 300 full-screen pictures of 1024 x 768); a hostile document is stopped
// here, well under a gigabyte. Tests set a smaller budget (CLoadBudget::SetLimit).
inline constexpr uint64_t kLoadBudgetBytes = uint64_t(768) << 20;

// Pages are made one by one in an editor; the largest presentations have a few hundred.
inline constexpr int32_t kMaxPages = 10000;

// Objects on one page (the master page and layer included); real pages hold tens,
// rarely hundreds, and every one is drawn and hit-tested in turn.
inline constexpr int32_t kMaxObjectsPerPage = 10000;

// Points of one polygon (an object's outline, its base polygon, the window shape); a
// traced outline has hundreds.
inline constexpr int32_t kMaxPolygonPoints = 65536;

// Names in a group's member list: a group gathers objects of a page.
inline constexpr int32_t kMaxGroupMembers = kMaxObjectsPerPage;

// Files carried inside one document: the programs, cursors, documents and sounds a
// presentation uses, a few dozen at most.
inline constexpr int32_t kMaxEmbeddedFiles = 10000;

}  // namespace doclimits
