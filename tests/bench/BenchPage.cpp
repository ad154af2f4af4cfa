/*
 * Builds a repeatable test page from nothing but a name and a seed. FiftyObjectPage walks the grid
 * cell by cell, lets At make the common part of each record, and then adds what the kind needs.
 * Pattern computes the background and the object pictures, so equal seeds give equal pages.
 */
#include "BenchPage.h"

#include <cstdint>

namespace benchpage {

using docwriter::ObjectRecord;
using docwriter::PictureRecord;

// Fills rows without padding, three bytes to a pixel. The casts keep the low eight bits: with seed
// 1 the pixel at x 100, y 2 gets 301 - 256 = 45, then 17 and 115.
PictureRecord Pattern(int w, int h, unsigned seed) {
  PictureRecord p;
  p.encoding = docwriter::PixelEncoding::Raw;
  p.width = w;
  p.height = h;
  p.pixels.resize(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Widening y first makes the whole index calculation run in size_t, not int.
      uint8_t* px = &p.pixels[(static_cast<size_t>(y) * w + x) * 3];
      px[0] = static_cast<uint8_t>(x * 3 + seed);
      px[1] = static_cast<uint8_t>(y * 5 + seed * 7);
      px[2] = static_cast<uint8_t>((x ^ y) + seed * 13);
    }
  return p;
}

namespace {

ObjectRecord At(int kind, int x, int y, int w, int h, int i) {
  ObjectRecord o;
  o.kind = kind;
  // The record takes edges, not a size, so right and bottom are the origin plus width and height.
  o.rect = {x, y, x + w, y + h};
  o.name = "o" + std::to_string(i);
  return o;
}

}  // namespace

docwriter::PageRecord FiftyObjectPage(const std::string& name, unsigned seed) {
  docwriter::PageRecord page;
  page.name = name;
  page.background = Pattern(kWidth, kHeight, seed);
  // The object pictures of seed 1 are those of the object's number.
  const unsigned shift = seed - 1;
  for (int i = 0; i < 50; ++i) {
    // Object 37 is in column 7 and row 3, at 704, 454. The margin of 4 keeps even a 90 x 140
    // object inside its cell.
    const int x = (i % 10) * 100 + 4, y = (i / 10) * 150 + 4;
    ObjectRecord o;
    // The column picks the kind, so each kind recurs in all five rows; only the last column
    // alternates between two.
    switch (i % 10) {
      case 0:
      case 1:
      case 2:
        o = At(OBJ_TEXT, x, y, 90, 20, i);
        o.text = "Menu item " + std::to_string(i) + "\r\nsecond line";
        o.font[0] = -14;
        o.colors = {0x202020, 0x0000FF, 0xFF0000};
        break;
      case 3:
        o = At(OBJ_TEXT, x, y, 90, 20, i);
        o.text = i == 3 ? "Smooth title" : "Caption " + std::to_string(i);
        o.options[0] = i == 3 ? 1 : 0;  // one smoothed text on the page
        o.font[0] = -18;
        break;
      case 4:
        o = At(OBJ_RECTANGLE, x, y, 90, 140, i);
        o.params[0] = i % 3;
        o.colors = {0xC0E0FF, 0x404040, 0};
        break;
      case 5:
        o = At(OBJ_SHAPE, x, y, 90, 90, i);
        o.params[0] = i % 3;
        o.colors = {0x80FF80, 0x008000, 0};
        break;
      case 6:
        o = At(OBJ_PICTURE, x, y, 90, 140, i);
        // The sum is unsigned, so seed 0, whose shift wraps around, still works: object 6 then
        // gets seed 5.
        o.slots[0] = Pattern(90, 140, i + shift);
        break;
      case 7:
        o = At(OBJ_PICTURE, x, y, 90, 140, i);
        o.slots[0] = Pattern(90, 140, i + shift);
        o.flags[0] = 1;  // keyed
        o.colors[0] = 0x000000;
        break;
      case 8:
        o = At(OBJ_PICTURE, x, y, 90, 140, i);
        o.slots[0] = Pattern(90, 140, i + shift);
        o.useMask = 1;  // blended at half opacity
        break;
      default:
        // Holds for 9, 29 and 49; objects 19 and 39 become bitmap buttons.
        if (i % 20 == 9) {
          o = At(OBJ_PUSH_BUTTON, x, y, 90, 30, i);
          o.text = "Button " + std::to_string(i);
          o.colors = {0xC0C0C0, 0, 0};
        } else {
          o = At(OBJ_BITMAP_BUTTON, x, y, 80, 40, i);
          o.slots[0] = Pattern(80, 40, i + shift);
          // Neighbouring seeds make the three pictures of one button differ: object 19 uses 19, 20
          // and 21 on the page of seed 1.
          o.slots[1] = Pattern(80, 40, i + 1 + shift);
          o.slots[2] = Pattern(80, 40, i + 2 + shift);
        }
        break;
    }
    page.objects.push_back(o);
  }
  return page;
}

}  // namespace benchpage
