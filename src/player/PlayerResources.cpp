/*
 * Draws the player's cursors and its icon in code, pixel by pixel, so that no image files are
 * loaded for them. A request enters by resource number; for a cursor, a helper paints characters
 * on a Canvas, from a text picture or from geometry, and MakeCursor packs that canvas into the two
 * bit planes the system wants. The icon skips the canvas and fills its colour and mask buffers
 * directly. The text pictures are built once and shared as constants, so turning or mirroring
 * works on copies. Handles that come back belong to the caller.
 */
#include "player/PlayerResources.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/win32/Cursor.h"
#include "platform/win32/Gdi.h"

namespace {

// The row stride of 4 bytes (32 / 8) is written out as a literal in the packing code, and the
// stamp positions and hot spots are worked out for this size, so another size means changing those
// too.
constexpr int kSize = 32;

// A 32 x 32 monochrome picture: ' ' transparent, '#' black, 'o' white.
class Canvas {
 public:
  // Every row is full width from the start; MakeCursor indexes the rows without a bounds check and
  // relies on it.
  Canvas() { m_rows.fill(std::string(kSize, ' ')); }

  // Outside the canvas reads as transparent and writes are dropped, so neighbour scans and
  // pictures that overhang the edge need no checks of their own.
  char At(int x, int y) const { return Inside(x, y) ? m_rows[y][x] : ' '; }
  void Set(int x, int y, char c) {
    if (Inside(x, y)) m_rows[y][x] = c;
  }
  // Draws a picture given as rows ('.' transparent) with its top-left corner at (x, y).
  void Stamp(const std::vector<std::string>& glyph, int x, int y) {
    for (size_t r = 0; r < glyph.size(); ++r) {
      for (size_t c = 0; c < glyph[r].size(); ++c) {
        // Only '.' leaves what is underneath; a ' ' in a picture would erase it.
        if (glyph[r][c] != '.') Set(x + static_cast<int>(c), y + static_cast<int>(r), glyph[r][c]);
      }
    }
  }
  // Fills a rectangle (right and bottom edges excluded).
  void Fill(int left, int top, int right, int bottom, char c) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) Set(x, y, c);
  }
  // Puts a white edge around every black pixel that touches transparency.
  void OutlineWhite() {
    Canvas copy = *this;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        // Only blank pixels turn white, so the black shape keeps its thickness and the edge grows
        // outwards. Diagonal neighbours count too, which closes the corners.
        if (copy.At(x, y) != ' ') continue;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if (copy.At(x + dx, y + dy) == '#') Set(x, y, 'o');
      }
    }
  }

  HCURSOR MakeCursor(int xHot, int yHot) const {
    // Rows of 32 bits: 4 bytes, already a multiple of 16 bits.
    std::array<BYTE, kSize * 4> andPlane{};
    std::array<BYTE, kSize * 4> xorPlane{};
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        // The leftmost pixel is the highest bit. For x = 10, y = 3 the byte is 3 * 4 + 1 = 13 and
        // the bit 0x80 >> 2 = 0x20.
        BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
        size_t i = static_cast<size_t>(y) * 4 + x / 8;
        // The AND plane keeps the screen where its bit is 1, and the XOR plane then lights pixels:
        // 1/0 is transparent, 0/1 white and 0/0 black, so black needs no bit in either plane.
        switch (m_rows[y][x]) {
          case ' ': andPlane[i] |= bit; break;
          case 'o': xorPlane[i] |= bit; break;
          default: break;
        }
      }
    }
    return CreateCursor(nullptr, xHot, yHot, kSize, kSize, andPlane.data(), xorPlane.data());
  }

 private:
  static bool Inside(int x, int y) { return x >= 0 && y >= 0 && x < kSize && y < kSize; }
  std::array<std::string, kSize> m_rows;
};

using Glyph = std::vector<std::string>;

// Turns a picture on its side: rows become columns (the top goes to the left).
Glyph Transpose(const Glyph& g) {
  size_t width = 0;
  for (const auto& row : g) width = std::max(width, row.size());
  // Sized by the widest row and padded with '.', so the result is rectangular even when the rows
  // differ in length.
  Glyph out(width, std::string(g.size(), '.'));
  for (size_t r = 0; r < g.size(); ++r)
    for (size_t c = 0; c < g[r].size(); ++c) out[c][r] = g[r][c];
  return out;
}

// Each row turns within its own length, so the rows must be equally long or the picture shears.
Glyph MirrorX(Glyph g) {
  for (auto& row : g) std::reverse(row.begin(), row.end());
  return g;
}

Glyph MirrorY(Glyph g) {
  std::reverse(g.begin(), g.end());
  return g;
}

// The hand with the index finger up; its tip is at (4, 0) and (5, 0).
const Glyph& PointingHand() {
  static const Glyph hand = {
      "....##..........",
      "...#oo#.........",
      "...#oo#.........",
      "...#oo#.........",
      "...#oo###.......",
      "...#oo#oo###....",
      "...#oo#oo#oo##..",
      ".###oo#oo#oo#o#.",
      "#oo#oooooooooo#.",
      "#ooooooooooooo#.",
      ".#oooooooooooo#.",
      ".#oooooooooooo#.",
      "..#ooooooooooo#.",
      "..#oooooooooo#..",
      "...#ooooooooo#..",
      "...#ooooooooo#..",
      "...###########..",
  };
  return hand;
}

const Glyph& OpenHand() {
  static const Glyph hand = {
      ".....##.........",
      "..##.#o#.##.....",
      ".#o#.#o#.#o#....",
      ".#o#.#o#.#o#.##.",
      ".#o#.#o#.#o##o#.",
      ".#o#.#o#.#o#o#..",
      ".#o##o##o#oo#...",
      ".#ooooooooo#.##.",
      ".#ooooooooo##o#.",
      ".#ooooooooo#o#..",
      ".#oooooooooo#...",
      ".#ooooooooo#....",
      "..#oooooooo#....",
      "..#ooooooo#.....",
      "...#oooooo#.....",
      "...########.....",
  };
  return hand;
}

const Glyph& ClosedHand() {
  static const Glyph hand = {
      ".....##.##.##...",
      "....#oo#oo#oo##.",
      "....#oo#oo#oo#o#",
      "..###oooooooo#o#",
      ".#o#oooooooooo#.",
      ".#oooooooooooo#.",
      "..#ooooooooooo#.",
      "..#oooooooooo#..",
      "...#ooooooooo#..",
      "...#ooooooooo#..",
      "....#########...",
  };
  return hand;
}

// An arrow pointer with its tip at (0, 0): fill and outline given.
Glyph Arrow(char fill, char edge) {
  // 'e' and 'f' stand for edge and fill until the loop below replaces them, which lets one shape
  // serve both the black and the white arrow.
  Glyph arrow = {
      "e...........", "ee..........", "efe.........", "effe........", "efffe.......", "effffe......",
      "efffffe.....", "effffffe....", "efffffffe...", "effffffffe..", "efffffeeeee.", "effeffe.....",
      "efe.effe....", "ee..effe....", "e....effe...", ".....effe...", "......ee....",
  };
  for (auto& row : arrow) {
    for (char& c : row) {
      if (c == 'e') c = edge;
      if (c == 'f') c = fill;
    }
  }
  return arrow;
}

HCURSOR Hand(const Glyph& glyph, int x, int y, int xHot, int yHot) {
  Canvas canvas;
  canvas.Stamp(glyph, x, y);
  return canvas.MakeCursor(xHot, yHot);
}

HCURSOR Magnifier() {
  Canvas canvas;
  const double cx = 14.5, cy = 13.5;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      double d = std::hypot(x - cx, y - cy);
      // Distance from the centre picks the part: up to 5.5 is the white lens, up to 7.5 the black
      // rim, and beyond that stays blank.
      if (d <= 5.5) canvas.Set(x, y, 'o');
      else if (d <= 7.5) canvas.Set(x, y, '#');
    }
  }
  // The handle, three pixels thick, down and to the right.
  for (int i = 0; i < 9; ++i) {
    // The first row covers x = 19 to 21 at y = 19 and overlaps the rim, so the handle joins it
    // without a gap.
    for (int t = -1; t <= 1; ++t) canvas.Set(20 + i + t, 19 + i, '#');
  }
  canvas.OutlineWhite();
  return canvas.MakeCursor(16, 15);
}

HCURSOR PenOverLines() {
  Canvas canvas;
  for (int y : {12, 18, 24, 30}) canvas.Fill(0, y, kSize, y + 1, '#');
  // The pen along the diagonal from its tip at (6, 3).
  const double tipX = 6, tipY = 3;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // The axes are turned by 45 degrees: "along" runs down the pen from its tip, "across" is the
      // signed distance from its centre line. Pixel (10, 7) gives along = 5.66 and across = 0,
      // inside the white body.
      double along = ((x - tipX) + (y - tipY)) / std::sqrt(2.0);
      double across = ((x - tipX) - (y - tipY)) / std::sqrt(2.0);
      if (along < 0 || along > 22) continue;
      // The half width grows from zero at the tip and stops at 2.6, about 4.3 pixels along, which
      // makes the point.
      double half = std::min(along * 0.6, 2.6);
      if (std::fabs(across) > half + 0.5) continue;
      bool edge = std::fabs(across) > half - 0.6 || along > 21 || along < 1.5;
      canvas.Set(x, y, edge ? '#' : 'o');
    }
  }
  canvas.Set(6, 3, '#');
  return canvas.MakeCursor(6, 3);
}

HCURSOR FilmStrip() {
  Canvas canvas;
  canvas.Fill(3, 8, 29, 25, '#');
  // Six sprocket holes a side, at x = 5, 9, 13, 17, 21 and 25, each two pixels wide.
  for (int x = 5; x < 27; x += 4) {
    canvas.Fill(x, 9, x + 2, 11, 'o');
    canvas.Fill(x, 22, x + 2, 24, 'o');
  }
  canvas.Fill(6, 12, 14, 21, 'o');
  canvas.Fill(18, 12, 26, 21, 'o');
  return canvas.MakeCursor(15, 16);
}

HCURSOR ArrowWithBox() {
  Canvas canvas;
  canvas.Stamp(Arrow('o', '#'), 0, 0);
  // A small raised box: white with a black edge and a shadow on the right and below.
  canvas.Fill(9, 17, 19, 25, '#');
  canvas.Fill(10, 18, 18, 24, 'o');
  // The shadow starts one pixel in from the box's top and left corners, which makes the box look
  // raised.
  canvas.Fill(19, 18, 20, 26, '#');
  canvas.Fill(10, 25, 20, 26, '#');
  return canvas.MakeCursor(0, 0);
}

HCURSOR IBeam() {
  Canvas canvas;
  canvas.Fill(15, 9, 16, 24, '#');
  canvas.Fill(12, 8, 15, 9, '#');
  canvas.Fill(16, 8, 19, 9, '#');
  canvas.Fill(12, 24, 15, 25, '#');
  canvas.Fill(16, 24, 19, 25, '#');
  // The white edge keeps the thin black strokes visible on a dark background.
  canvas.OutlineWhite();
  return canvas.MakeCursor(15, 16);
}

}  // namespace

// Builds a new cursor on each call, which the caller keeps and destroys; an unknown number gives
// nullptr. The turned hands place the hot spot by adding the stamp position to the fingertip's
// place in the picture.
HCURSOR LoadPlayerCursor(UINT nResource) {
  const Glyph& hand = PointingHand();
  switch (nResource) {
    case IDC_PLAYER_HAND: return Hand(hand, 0, 0, 0, 0);
    case IDC_PLAYER_HAND_OPEN: return Hand(OpenHand(), 0, 0, 0, 0);
    // On its side the tip is at (0, 4) (left) or at the right end of row 4 (right).
    case IDC_PLAYER_HAND_LEFT: return Hand(Transpose(hand), 15, 2, 15, 6);
    // Transposed, the hand is 17 columns wide, so mirroring moves the tip from column 0 to 16;
    // stamped at (0, 2), row 4 lands on y = 6.
    case IDC_PLAYER_HAND_RIGHT: return Hand(MirrorX(Transpose(hand)), 0, 2, 16, 6);
    // Upside down, the tip is in row 16, column 4; stamped at (3, 15) it reaches (7, 31), the
    // canvas's last row.
    case IDC_PLAYER_HAND_DOWN: return Hand(MirrorY(hand), 3, 15, 7, 31);
    case IDC_PLAYER_ARROW: {
      Canvas canvas;
      canvas.Stamp(Arrow('#', 'o'), 0, 0);
      return canvas.MakeCursor(0, 0);
    }
    case IDC_PLAYER_ARROW_BOX: return ArrowWithBox();
    case IDC_PLAYER_MAGNIFIER: return Magnifier();
    case IDC_PLAYER_PEN: return PenOverLines();
    case IDC_PLAYER_FILM: return FilmStrip();
    case IDC_PLAYER_DOT: {
      Canvas canvas;
      canvas.Set(15, 15, '#');
      return canvas.MakeCursor(15, 15);
    }
    case IDC_PLAYER_IBEAM: return IBeam();
    case IDC_PLAYER_GRAB: return Hand(ClosedHand(), 0, 3, 7, 7);
    default: return nullptr;
  }
}

HICON LoadPlayerIcon(UINT nResource) {
  if (nResource != IDI_PLAYER) return nullptr;
  // A blue tile with rounded corners and a white triangle pointing right.
  std::vector<uint32_t> colour(kSize * kSize, 0);
  std::vector<BYTE> mask(kSize * 4, 0);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // dx and dy measure how far the pixel lies beyond the square from 5.5 to 25.5, and are zero
      // within it. At (0, 0) the distance is 7.8, over the radius of 5.5, so the corner is cut; at
      // (0, 10) it is exactly 5.5 and stays.
      double dx = std::max({0.0, 5.5 - x, x - 25.5});
      double dy = std::max({0.0, 5.5 - y, y - 25.5});
      bool inside = std::hypot(dx, dy) <= 5.5;
      if (!inside) {
        // A set mask bit together with the colour left at 0 shows the screen through.
        mask[static_cast<size_t>(y) * 4 + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
        continue;
      }
      // The triangle narrows to the right: at x = 11 it spans y = 8 to 23, at x = 23 only rows 15
      // and 16.
      bool triangle = x >= 11 && x <= 24 && std::abs(y - 15.5) <= (24 - x) * 0.6;
      colour[static_cast<size_t>(y) * kSize + x] = triangle ? 0xFFFFFFu : 0x1F5FBFu;
    }
  }
  HBITMAP hColour = CreateBitmap(kSize, kSize, 1, 32, colour.data());
  HBITMAP hMask = CreateBitmap(kSize, kSize, 1, 1, mask.data());
  ICONINFO info{TRUE, 0, 0, hMask, hColour};
  HICON hIcon = CreateIconIndirect(&info);
  // CreateIconIndirect makes its own copies of both bitmaps, so these are released here and the
  // icon alone goes to the caller.
  DeleteObject(hColour);
  DeleteObject(hMask);
  return hIcon;
}
