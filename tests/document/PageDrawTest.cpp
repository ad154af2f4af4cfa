#include <gtest/gtest.h>

#include "document/GdiScope.h"
#include "document/RenderTestUtil.h"
#include "support/TestDocumentHost.h"

using namespace rendertest;
using docwriter::ObjectRecord;
using docwriter::PageManagerRecord;
using docwriter::PageRecord;
using zvrtest::GdiCanvas;

namespace {

const Legend kColours = {{'.', kBlack}, {'W', kWhite}, {'R', kRed}, {'G', kGreen}, {'B', kBlue}, {'Y', kYellow}};

// A filled rectangle without a frame.
ObjectRecord Box(std::array<int32_t, 4> rect, COLORREF fill, const std::string& name = "box") {
  ObjectRecord o = Object(OBJ_RECTANGLE, rect, name);
  o.params[0] = 3;
  o.colors[0] = fill;
  return o;
}

// A decoder that only records where it was asked to draw.
struct CountingGif : IGifDecoder {
  explicit CountingGif(int* calls) : m_pCalls(calls) {}
  void SetOption(int) override {}
  void DrawFrame(HDC, int, int, int, COLORREF, BOOL) override { ++*m_pCalls; }
  int* m_pCalls;
};

// A hosted window that keeps the last region it was given.
struct RecordingWindow : IVideoWindow {
  BOOL HasWindow() const override { return TRUE; }
  void SetVisibleRegion(HRGN region, int left, int top) override {
    CombineRgn(m_region, region, nullptr, RGN_COPY);
    m_left = left;
    m_top = top;
    ++m_nCalls;
  }
  BOOL ShowsStill() const override { return TRUE; }
  BOOL GetShapeRegion(HRGN) const override { return FALSE; }
  docgdi::Region m_region;
  int m_left = -1, m_top = -1, m_nCalls = 0;
};

TEST(PageBackground, ColourFillsThePageOnly) {
  auto pm = Load(OnePage({}, kRed));
  GdiCanvas canvas(6, 4, kBlack);
  Render(*pm, canvas, 4, 3);
  EXPECT_EQ(Picture(canvas, kColours), (std::vector<std::string>{"RRRR..", "RRRR..", "RRRR..", "......"}));
}

TEST(PageBackground, PictureDrawnOnceAtTheTopLeft) {
  PageManagerRecord spec = OnePage({}, kRed);
  spec.pages[0].background = Art({"GB", "YG"}, {{'G', kGreen}, {'B', kBlue}, {'Y', kYellow}});
  auto pm = Load(spec);
  GdiCanvas canvas(4, 3, kBlack);
  Render(*pm, canvas, 4, 3);
  // With a picture the colour is not used: the rest of the page stays as it was.
  EXPECT_EQ(Picture(canvas, kColours), (std::vector<std::string>{"GB..", "YG..", "...."}));
}

TEST(PageBackground, TilesCoverThePageAndBlankWhatLiesPastItsEdges) {
  PageManagerRecord spec = OnePage({});
  spec.pages[0].tile = 1;
  const std::vector<std::string> tile = {"RGBY", "GBYR", "BYRG", "YRGB"};
  spec.pages[0].background = Art(tile, kColours);
  auto pm = Load(spec);
  GdiCanvas canvas(16, 16, kBlack);
  Render(*pm, canvas, 10, 10);
  // Three tiles each way reach x and y 12; white covers from one pixel past the page.
  std::vector<std::string> expected;
  for (int y = 0; y < 16; ++y) {
    std::string row;
    for (int x = 0; x < 16; ++x) {
      const bool blank = (x >= 11 && x < 14 && y < 14) || (y >= 11 && y < 14 && x < 11);
      row += blank ? 'W' : (x < 12 && y < 12) ? tile[y % 4][x % 4] : '.';
    }
    expected.push_back(row);
  }
  EXPECT_EQ(Picture(canvas, kColours), expected);
}

TEST(PageBackground, PictureWithoutPixelsOrSizeDrawsNothing) {
  PageManagerRecord spec = OnePage({}, kRed);
  spec.pages[0].tile = 1;
  spec.pages[0].background = Solid(2, 2, kGreen);
  auto pm = Load(spec);
  CPage& page = *pm->m_pPages[0];
  struct Case {
    int width, height;
    size_t bytes;
  };
  // A zero or negative side would make the tiles never end; a short buffer is not read.
  for (const Case c : {Case{0, 2, 12}, Case{2, 0, 12}, Case{-2, 2, 12}, Case{2, 2, 0}, Case{2, 2, 11}}) {
    page.DeleteBackgroundBitmap();
    page.m_nBackgroundWidth = c.width;
    page.m_nBackgroundHeight = c.height;
    page.m_pBackgroundPixels.assign(c.bytes, 0x40);
    GdiCanvas canvas(4, 4, kBlack);
    Render(*pm, canvas, 4, 4);
    EXPECT_EQ(Picture(canvas, kColours), std::vector<std::string>(4, "....")) << c.width << "x" << c.height;
  }
}

TEST(PageBackground, BorrowedFromTheMasterPageOrTheFirstPage) {
  PageManagerRecord spec;
  PageRecord first, second;
  first.name = "First";
  first.color = kRed;
  second.name = "Second";
  second.color = kBlue;
  spec.pages = {first, second};
  spec.masterPage.color = kGreen;
  auto pm = Load(spec);
  CPage& one = *pm->m_pPages[0];
  CPage& two = *pm->m_pPages[1];
  CPage& master = *pm->m_pMasterPage;
  // masterFirst: the master page's own flag for borrowing the first page's background,
  // which it never uses: the master page always paints its own.
  struct Case {
    CPage* current;
    int master, firstPage, masterFirst;
    char expected;
  };
  const Case cases[] = {
      {&two, 0, 0, 0, 'B'}, {&two, 1, 0, 0, 'G'}, {&two, 0, 1, 0, 'R'}, {&two, 1, 1, 0, 'G'},
      {&one, 0, 1, 0, 'R'},  // the first page itself uses its own
      {&two, 1, 0, 1, 'G'}, {&two, 1, 1, 1, 'G'}, {&two, 0, 1, 1, 'R'},
  };
  for (const Case& c : cases) {
    pm->m_pCurrentPage = c.current;
    c.current->m_bMasterBackground = c.master;
    c.current->m_bFirstPageBackground = c.firstPage;
    master.m_bFirstPageBackground = c.masterFirst;
    GdiCanvas canvas(2, 2, kBlack);
    Render(*pm, canvas, 2, 2);
    EXPECT_EQ(Picture(canvas, kColours)[0], std::string(2, c.expected))
        << c.current->m_strName << " master " << c.master << " first " << c.firstPage << " master's first "
        << c.masterFirst;
  }
}

TEST(PageDrawing, MasterPageUnderAndMasterLayerOver) {
  PageManagerRecord spec = OnePage({Box({2, 2, 6, 6}, kGreen)}, kWhite);
  spec.masterPage.objects = {Box({0, 0, 4, 4}, kRed)};
  spec.masterLayer.objects = {Box({4, 4, 8, 8}, kBlue)};
  auto pm = Load(spec);
  GdiCanvas canvas(8, 8, kBlack);
  Render(*pm, canvas, 8, 8);
  EXPECT_EQ(Picture(canvas, kColours), (std::vector<std::string>{
                                           "RRRRWWWW",
                                           "RRRRWWWW",
                                           "RRGGGGWW",
                                           "RRGGGGWW",
                                           "WWGGBBBB",
                                           "WWGGBBBB",
                                           "WWWWBBBB",
                                           "WWWWBBBB",
                                       }));
  // Without the masters only the page itself is drawn.
  GdiCanvas alone(8, 8, kBlack);
  pm->Draw(alone.dc(), nullptr, 0, FALSE, FALSE);
  EXPECT_EQ(Picture(alone, kColours)[0], "WWWWWWWW");
  EXPECT_EQ(Picture(alone, kColours)[4], "WWGGGGWW");
}

TEST(PageDrawing, NothingWithoutACurrentPage) {
  PageManagerRecord spec;
  spec.masterPage.objects = {Box({0, 0, 2, 2}, kRed)};
  auto pm = Load(spec);
  GdiCanvas canvas(2, 2, kBlack);
  Render(*pm, canvas, 2, 2);
  EXPECT_EQ(Picture(canvas, kColours), std::vector<std::string>(2, ".."));
}

TEST(PageDrawing, HiddenAndUndrawnObjectsAreLeftOut) {
  ObjectRecord hidden = Box({0, 0, 2, 2}, kRed, "hidden");
  hidden.hidden = 1;
  ObjectRecord undrawn = Box({2, 0, 4, 2}, kGreen, "undrawn");
  undrawn.drawn = 0;
  ObjectRecord shown = Box({4, 0, 6, 2}, kBlue, "shown");
  auto pm = Load(OnePage({hidden, undrawn, shown}));
  GdiCanvas canvas(6, 2, kBlack);
  Render(*pm, canvas, 6, 2);
  EXPECT_EQ(Picture(canvas, kColours), (std::vector<std::string>{"WWWWBB", "WWWWBB"}));
  // A forced drawing shows a hidden object.
  pm->GetCurrentPage()->m_objects[0]->Draw(canvas.dc(), nullptr, 0, 1);
  EXPECT_EQ(Picture(canvas, kColours)[0], "RRWWBB");
}

TEST(PageDrawing, CopiesDrawTheirSourceAtTheirOwnPlace) {
  ObjectRecord source = Box({0, 0, 2, 3}, kRed, "Source");
  source.hidden = 1;  // a hidden source still shows through its copies
  ObjectRecord copy = Object(OBJ_RECTANGLE, {4, 1, 5, 2}, "copy");
  copy.copy = 1;
  copy.text = "source";  // names are found without regard to case
  ObjectRecord other = Object(OBJ_RECTANGLE, {7, 0, 8, 1}, "other page copy");
  other.copy = 1;
  other.text = "Main::Source";
  ObjectRecord hiddenCopy = copy;
  hiddenCopy.name = "hidden copy";
  hiddenCopy.rect = {0, 4, 1, 5};
  hiddenCopy.hidden = 1;
  ObjectRecord lost = copy;
  lost.name = "lost";
  lost.text = "nothing";
  lost.rect = {3, 4, 4, 5};
  auto pm = Load(OnePage({source, copy, other, hiddenCopy, lost}));
  GdiCanvas canvas(10, 6, kBlack);
  Render(*pm, canvas, 10, 6);
  EXPECT_EQ(Picture(canvas, kColours), (std::vector<std::string>{
                                           "WWWWWWWRRW",
                                           "WWWWRRWRRW",
                                           "WWWWRRWRRW",
                                           "WWWWRRWWWW",
                                           "WWWWWWWWWW",
                                           "WWWWWWWWWW",
                                       }));
  const CPage& page = *pm->GetCurrentPage();
  // The copy takes the source's size; the source keeps its own state.
  EXPECT_EQ(page.m_objects[1]->m_rect.right, 6);
  EXPECT_EQ(page.m_objects[1]->m_rect.bottom, 4);
  const CPageObject& src = *page.m_objects[0];
  EXPECT_EQ(src.m_bHidden, 1);
  EXPECT_EQ(src.m_bCopy, 0);
  EXPECT_EQ(src.m_ptDrawOffset.x, 0);
  EXPECT_EQ(src.m_ptDrawOffset.y, 0);
}

TEST(PageDrawing, ARepaintOfASmallBoxDrawsOnlyWhatMeetsIt) {
  ObjectRecord inside = Object(OBJ_ANIMATED_GIF, {10, 10, 20, 20}, "inside");
  inside.params[0] = 1;
  ObjectRecord outside = inside;
  outside.name = "outside";
  outside.rect = {40, 40, 50, 50};
  auto pm = Load(OnePage({inside, outside}, kRed));
  int insideCalls = 0, outsideCalls = 0;
  CPage& page = *pm->GetCurrentPage();
  page.m_objects[0]->m_pGif = std::make_unique<CountingGif>(&insideCalls);
  page.m_objects[1]->m_pGif = std::make_unique<CountingGif>(&outsideCalls);
  GdiCanvas canvas(64, 64, kBlack);
  IntersectClipRect(canvas.dc(), 8, 8, 24, 24);
  Render(*pm, canvas, 64, 64);
  EXPECT_EQ(insideCalls, 1);
  EXPECT_EQ(outsideCalls, 0);
  EXPECT_EQ(canvas.At(8, 8), kRed);
  EXPECT_EQ(canvas.At(7, 8), kBlack);
  EXPECT_EQ(canvas.At(24, 23), kBlack);
}

TEST(PageDrawing, ABoxDrawnThroughAnOffsetContextMatchesTheWholePage) {
  // The player window paints its invalid box into a bitmap of the box's size whose
  // viewport is moved by the box's corner: every kind must land on the same pixels.
  PageManagerRecord spec = OnePage({}, kBlue);
  spec.pages[0].tile = 1;
  spec.pages[0].background = Art({"RG", "BY"}, kColours);
  auto& objects = spec.pages[0].objects;
  ObjectRecord text = Object(OBJ_TEXT, {3, 2, 4, 3}, "text");
  text.text = "Smooth\nlines";
  text.options[0] = 1;
  text.font[0] = -14;
  objects.push_back(text);
  ObjectRecord shape = Object(OBJ_SHAPE, {20, 20, 50, 44}, "shape");
  shape.params[0] = 1;
  objects.push_back(shape);
  ObjectRecord blended = Object(OBJ_PICTURE, {30, 5, 60, 25}, "blended");
  blended.slots[0] = Solid(30, 20, kWhite);
  blended.slots[2] = Art({"RB", "BR"}, {{'R', RGB(255, 0, 0)}, {'B', RGB(60, 0, 0)}});
  blended.useMask = 1;
  objects.push_back(blended);
  ObjectRecord keyed = Object(OBJ_PICTURE, {5, 30, 15, 40}, "keyed");
  keyed.slots[0] = Art({"RGRGRGRGRG"}, kColours);
  keyed.flags[0] = 1;
  keyed.colors[0] = kGreen;
  objects.push_back(keyed);
  ObjectRecord polygon = Object(OBJ_POLYGON, {40, 30, 60, 50}, "polygon");
  polygon.polygon = {{0, 0}, {15, 3}, {4, 14}};
  objects.push_back(polygon);
  auto pm = Load(spec);
  GdiCanvas whole(64, 52, kBlack);
  Render(*pm, whole, 64, 52);
  for (const RECT box : {RECT{0, 0, 64, 52}, RECT{7, 3, 41, 29}, RECT{25, 21, 58, 47}, RECT{1, 28, 13, 50}}) {
    const int w = box.right - box.left, h = box.bottom - box.top;
    GdiCanvas part(w, h, kBlack);
    SetViewportOrgEx(part.dc(), -box.left, -box.top, nullptr);
    Render(*pm, part, 64, 52);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(part.At(x, y), whole.At(box.left + x, box.top + y))
            << "box " << box.left << "," << box.top << " pixel " << box.left + x << "," << box.top + y;
  }
}

// ---- visible regions of hosted windows ----

TEST(VisibleRegion, WhatObjectsDrawnAboveCover) {
  PageManagerRecord spec = OnePage({Object(OBJ_VIDEO, {10, 10, 30, 30}, "page video"),
                                    Box({25, 10, 40, 15}, kRed, "after"), Box({0, 0, 12, 12}, kRed, "also after")});
  spec.pages[0].objects.insert(spec.pages[0].objects.begin(), Box({10, 25, 15, 30}, kGreen, "under"));
  spec.masterPage.objects = {Object(OBJ_VIDEO, {0, 40, 20, 60}, "master video")};
  spec.pages[0].objects.push_back(Box({5, 45, 10, 50}, kBlue, "over the master video"));
  spec.masterLayer.objects = {Box({28, 28, 35, 35}, kBlue, "layer")};
  ObjectRecord hiddenBox = Box({0, 50, 20, 60}, kBlue, "hidden");
  hiddenBox.hidden = 1;
  spec.pages[0].objects.push_back(hiddenBox);
  auto pm = Load(spec);
  CPage& page = *pm->GetCurrentPage();
  auto pageVideo = std::make_unique<RecordingWindow>();
  auto masterVideo = std::make_unique<RecordingWindow>();
  RecordingWindow* pv = pageVideo.get();
  RecordingWindow* mv = masterVideo.get();
  page.m_objects[1]->m_pVideoWnd = std::move(pageVideo);
  pm->m_pMasterPage->m_objects[0]->m_pVideoWnd = std::move(masterVideo);
  GdiCanvas canvas(64, 64);
  Render(*pm, canvas, 64, 64);

  ASSERT_EQ(pv->m_nCalls, 1);
  EXPECT_EQ(pv->m_left, 10);
  EXPECT_EQ(pv->m_top, 10);
  struct Probe {
    RecordingWindow* window;
    int x, y;  // in the object's own coordinates
    bool visible;
  };
  const Probe probes[] = {
      {pv, 5, 5, true},     // uncovered
      {pv, 16, 2, false},   // under the box drawn after it
      {pv, 1, 1, false},    // under the second box drawn after it
      {pv, 2, 17, true},    // over the box drawn before it
      {pv, 19, 19, false},  // under the master layer
      {pv, 19, 10, true},
      {mv, 2, 2, true},
      {mv, 7, 7, false},    // under an object of the current page
      {mv, 5, 15, true},    // a hidden object covers nothing
  };
  for (const Probe& p : probes)
    EXPECT_EQ(PtInRegion(p.window->m_region, p.x, p.y) != FALSE, p.visible)
        << (p.window == pv ? "page" : "master") << " video at " << p.x << "," << p.y;
}

// Pages left and entered again, in any order, draw their own pictures; the bitmaps kept
// aside for the pages left last are deleted once a third page is left after them and
// when their page goes.
TEST(PageBackground, PagesLeftAndEnteredAgainDrawTheirOwnPictures) {
  PageManagerRecord spec;
  const std::pair<const char*, COLORREF> pages[] = {{"A", kRed}, {"B", kGreen}, {"C", kBlue}, {"D", kYellow}};
  for (const auto& [name, color] : pages) {
    PageRecord p;
    p.name = name;
    p.background = Solid(4, 2, color);
    spec.pages.push_back(p);
  }
  auto pm = Load(spec);
  const auto draw = [&](const char* name) {
    EXPECT_EQ(pm->GotoPageByName(name, FALSE), 1) << name;
    GdiCanvas canvas(4, 2, kBlack);
    Render(*pm, canvas, 4, 2);
    return Picture(canvas, kColours)[0];
  };
  pm->m_pCurrentPage = pm->m_pPages[0].get();
  const char* route[] = {"B", "A", "B", "C", "A", "D", "C", "B", "A", "A"};
  const char expected[] = {'G', 'R', 'G', 'B', 'R', 'Y', 'B', 'G', 'R', 'R'};
  for (size_t i = 0; i < std::size(route); ++i) EXPECT_EQ(draw(route[i]), std::string(4, expected[i])) << i;

  // A's bitmap goes aside when A is left, and is deleted once two more pages were left.
  HBITMAP kept = pm->m_pPages[0]->m_hBackgroundBitmap;
  ASSERT_NE(kept, nullptr);
  draw("B");
  EXPECT_EQ(pm->m_pPages[0]->m_hBackgroundBitmap, nullptr);
  EXPECT_NE(GetObjectType(kept), 0u);
  draw("C");
  draw("D");
  EXPECT_EQ(GetObjectType(kept), 0u);
  // The page that goes takes its kept bitmap with it.
  HBITMAP keptOfD = pm->m_pPages[3]->m_hBackgroundBitmap;
  draw("A");
  EXPECT_NE(GetObjectType(keptOfD), 0u);
  pm.reset();
  EXPECT_EQ(GetObjectType(keptOfD), 0u);
}

}  // namespace
