// Page drawing speed: a 1024 x 768 page with a picture background and 50 objects
// (texts, shapes, pictures plain, keyed and blended, push and bitmap buttons) drawn
// whole, and drawn again for small repaint boxes, beside one copy of the finished
// 1024 x 768 frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "document/PageManager.h"
#include "platform/framework/Archive.h"
#include "platform/win32/Gdi.h"
#include "docwriter/ArchiveWriter.h"
#include "docwriter/RecordWriter.h"

namespace {

using docwriter::ObjectRecord;
using docwriter::PictureRecord;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

PictureRecord Pattern(int w, int h, unsigned seed) {
  PictureRecord p;
  p.encoding = docwriter::PixelEncoding::Raw;
  p.width = w;
  p.height = h;
  p.pixels.resize(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* px = &p.pixels[(static_cast<size_t>(y) * w + x) * 3];
      px[0] = static_cast<uint8_t>(x * 3 + seed);
      px[1] = static_cast<uint8_t>(y * 5 + seed * 7);
      px[2] = static_cast<uint8_t>((x ^ y) + seed * 13);
    }
  return p;
}

ObjectRecord At(int kind, int x, int y, int w, int h, int i) {
  ObjectRecord o;
  o.kind = kind;
  o.rect = {x, y, x + w, y + h};
  o.name = "o" + std::to_string(i);
  return o;
}

// Fifty objects spread over the page in a grid of 10 x 5 cells of 100 x 150 pixels.
docwriter::PageManagerRecord Page() {
  docwriter::PageManagerRecord spec;
  docwriter::PageRecord page;
  page.name = "Bench";
  page.background = Pattern(kWidth, kHeight, 1);
  for (int i = 0; i < 50; ++i) {
    const int x = (i % 10) * 100 + 4, y = (i / 10) * 150 + 4;
    ObjectRecord o;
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
        o.slots[0] = Pattern(90, 140, i);
        break;
      case 7:
        o = At(OBJ_PICTURE, x, y, 90, 140, i);
        o.slots[0] = Pattern(90, 140, i);
        o.flags[0] = 1;  // keyed
        o.colors[0] = 0x000000;
        break;
      case 8:
        o = At(OBJ_PICTURE, x, y, 90, 140, i);
        o.slots[0] = Pattern(90, 140, i);
        o.useMask = 1;  // blended at half opacity
        break;
      default:
        if (i % 20 == 9) {
          o = At(OBJ_PUSH_BUTTON, x, y, 90, 30, i);
          o.text = "Button " + std::to_string(i);
          o.colors = {0xC0C0C0, 0, 0};
        } else {
          o = At(OBJ_BITMAP_BUTTON, x, y, 80, 40, i);
          o.slots[0] = Pattern(80, 40, i);
          o.slots[1] = Pattern(80, 40, i + 1);
          o.slots[2] = Pattern(80, 40, i + 2);
        }
        break;
    }
    page.objects.push_back(o);
  }
  spec.pages.push_back(page);
  return spec;
}

struct Fixture {
  Fixture() {
    docwriter::ArchiveWriter w;
    docwriter::WritePageManager(w, Page(), 27);
    CMemFile file(w.bytes().data(), w.size());
    CArchive ar(&file, CArchive::load);
    pm.Serialize(ar);
    pm.m_nPageWidth = kWidth;
    pm.m_nPageHeight = kHeight;
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bitmap);
    pm.Draw(dc, nullptr, 0, TRUE, FALSE);  // makes the background bitmap and measures the texts
  }
  ~Fixture() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  CPageManager pm;
  HDC dc;
  HBITMAP bitmap;
  HBITMAP old;
};

void BM_FrameCopy(benchmark::State& state) {
  Fixture f;
  HDC screen = GetDC(nullptr);
  HDC target = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
  ReleaseDC(nullptr, screen);
  HBITMAP old = SelectObject(target, bitmap);
  for (auto _ : state) BitBlt(target, 0, 0, kWidth, kHeight, f.dc, 0, 0, SRCCOPY);
  SelectObject(target, old);
  DeleteObject(bitmap);
  DeleteDC(target);
}
BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMillisecond);

void BM_FullRepaint(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) f.pm.Draw(f.dc, nullptr, 0, TRUE, FALSE);
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

// A square repaint box of the given side over the middle of the page, where texts,
// pictures and buttons meet.
void BM_BoxRepaint(benchmark::State& state) {
  Fixture f;
  const int side = static_cast<int>(state.range(0));
  const int x = 430 - side / 2, y = 380 - side / 2;
  HRGN box = CreateRectRgn(x, y, x + side, y + side);
  for (auto _ : state) {
    SelectClipRgn(f.dc, box);
    f.pm.Draw(f.dc, nullptr, 0, TRUE, FALSE);
  }
  SelectClipRgn(f.dc, nullptr);
  DeleteObject(box);
  state.counters["pixels"] = static_cast<double>(side) * side;
}
BENCHMARK(BM_BoxRepaint)->Arg(32)->Arg(64)->Arg(128)->Arg(256)->Arg(512)->Unit(benchmark::kMicrosecond);

}  // namespace
