// Picture transforms: angles, placements that keep the origin, masks made by rotation,
// restoring, zooming, fitting, polygons, the size limits, and a real photo turned by a
// right angle against ImageMagick's own rotation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <unistd.h>

#include "document/RectMath.h"
#include "document/RenderTestUtil.h"
#include "imaging/ImageLib.h"
#include "platform/win32/GlobalMemory.h"
#include "support/ChildProcess.h"
#include "support/DocumentTest.h"
#include "support/Ppm.h"
#include "support/TempDir.h"

using namespace rendertest;
using docwriter::ObjectRecord;

namespace {

// A stretched picture of w x h filling its rectangle at (x, y).
std::unique_ptr<CPageObject> Picture(int w, int h, int x = 0, int y = 0, uint8_t stretched = 1) {
  ObjectRecord o = Object(OBJ_PICTURE, {x, y, x + w, y + h});
  o.slots[0] = docwriter::Pixels(docwriter::PixelEncoding::Raw, w, h);
  o.stretched = stretched;
  return ReadObject(o);
}

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The red byte of a mask pixel.
int MaskAt(const CPageObject& o, int x, int y) {
  return o.m_images[2].m_bits[(static_cast<size_t>(y) * o.m_images[2].m_nWidth + x) * 3];
}

TEST(PictureTransform, AnglesAreKeptFromZeroUpTo360) {
  struct Case {
    double to;
    double stored;
  };
  const Case cases[] = {{-90, 270}, {370.5, 10.5}, {-360, 360}, {360, 360}, {720, 0},
                        {-0.25, 359.75}, {45, 45}, {-1e300, -1}, {std::nan(""), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    auto o = Picture(20, 10);
    o->RotateImageTo(c.to);
    if (c.stored < 0) {
      // Far beyond any whole number: still an angle in range, no overflow.
      EXPECT_GE(o->m_dAngle, 0);
      EXPECT_LE(o->m_dAngle, 360);
    } else {
      EXPECT_DOUBLE_EQ(o->m_dAngle, c.stored);
    }
  }
  // Relative turns add up from the angle already there.
  auto o = Picture(20, 10);
  o->RotateImageBy(300);
  o->RotateImageBy(100);
  EXPECT_DOUBLE_EQ(o->m_dAngle, 40);
}

TEST(PictureTransform, RightAngleKeepsTheCentreAndSwapsTheSides) {
  auto o = Picture(100, 50, 200, 100);
  const POINT before = Centre(o->m_rect);
  o->RotateImageTo(90);
  EXPECT_EQ(o->m_rect.right - o->m_rect.left, 50);
  EXPECT_EQ(o->m_rect.bottom - o->m_rect.top, 100);
  const POINT after = Centre(o->m_rect);
  EXPECT_LE(std::abs(after.x - before.x), 1);
  EXPECT_LE(std::abs(after.y - before.y), 1);
  ASSERT_EQ(o->m_nParam1, 1);
  EXPECT_EQ(o->m_images[1].m_nWidth, 50);
  EXPECT_EQ(o->m_images[1].m_nHeight, 100);
  // The stored picture is left as it was; the size before rotation is kept.
  EXPECT_EQ(o->m_images[0].m_nWidth, 100);
  EXPECT_EQ(o->m_sizeCurrent.cx, 100);
  EXPECT_EQ(o->m_sizeCurrent.cy, 50);
}

TEST(PictureTransform, RotationMakesAMaskOfThePictureAndTurnsItOn) {
  auto o = Picture(40, 40);
  ASSERT_EQ(o->m_bUseMask, 0);
  ASSERT_DOUBLE_EQ(o->m_dOpacity, 0.5);
  o->RotateImageTo(45);
  ASSERT_TRUE(o->m_images[2].IsComplete());
  const int w = o->m_images[2].m_nWidth, h = o->m_images[2].m_nHeight;
  EXPECT_EQ(w, o->m_images[1].m_nWidth);
  EXPECT_GE(w, 56);  // 40 x sqrt 2
  EXPECT_EQ(MaskAt(*o, w / 2, h / 2), 255);
  EXPECT_EQ(MaskAt(*o, 0, 0), 0);
  EXPECT_EQ(MaskAt(*o, w - 1, h - 1), 0);
  EXPECT_EQ(o->m_bUseMask, 1);
  EXPECT_DOUBLE_EQ(o->m_dOpacity, 1.0);
  // A mask already in use stays in use and keeps the opacity set for it.
  o->m_dOpacity = 0.3;
  o->RotateImageTo(30);
  EXPECT_DOUBLE_EQ(o->m_dOpacity, 0.3);
}

TEST(PictureTransform, StoredMaskInUseTurnsWithThePicture) {
  ObjectRecord spec = Object(OBJ_PICTURE, {0, 0, 4, 2});
  spec.slots[0] = Solid(4, 2, kWhite);
  spec.savedMask = Art({"x...", "x..."}, {{'x', kWhite}, {'.', kBlack}});
  spec.savedMask->encoding = docwriter::PixelEncoding::Zlib;
  spec.useMask = 1;
  auto o = ReadObject(spec);
  ASSERT_TRUE(o->m_images[3].IsComplete());
  o->RotateImageTo(90);
  ASSERT_TRUE(o->m_images[2].IsComplete());
  ASSERT_EQ(o->m_images[2].m_nWidth, 2);
  ASSERT_EQ(o->m_images[2].m_nHeight, 4);
  // The stored mask's left column becomes the top row.
  EXPECT_EQ(MaskAt(*o, 0, 0), 255);
  EXPECT_EQ(MaskAt(*o, 1, 0), 255);
  EXPECT_EQ(MaskAt(*o, 0, 3), 0);
  // A picture whose mask is not in use drops its stored mask when it turns.
  spec.useMask = 0;
  auto plain = ReadObject(spec);
  plain->RotateImageTo(90);
  EXPECT_FALSE(plain->m_images[3].HasBuffer());
}

TEST(PictureTransform, RestoreGoesBackToTheStoredPictureAtItsPlace) {
  auto o = Picture(100, 50, 10, 20);
  o->RotateImageTo(33);
  o->ResizeImage(150, 80);
  ASSERT_EQ(o->m_nParam1, 1);
  o->RestoreImage();
  EXPECT_EQ(o->m_nParam1, 0);
  EXPECT_FALSE(o->m_images[1].HasBuffer());
  EXPECT_DOUBLE_EQ(o->m_dAngle, 0);
  EXPECT_EQ(o->m_sizeCurrent.cx, 100);
  EXPECT_EQ(o->m_sizeCurrent.cy, 50);
  EXPECT_EQ(o->m_rect.right - o->m_rect.left, 100);
  EXPECT_EQ(o->m_rect.bottom - o->m_rect.top, 50);
}

TEST(PictureTransform, TurnsStartFromTheStoredPicture) {
  // Three turns of 30 degrees give the same pixels as one of 90: nothing accumulates.
  auto stepped = Picture(30, 20);
  for (int i = 0; i < 3; ++i) stepped->RotateImageBy(30);
  auto direct = Picture(30, 20);
  direct->RotateImageTo(90);
  ASSERT_DOUBLE_EQ(stepped->m_dAngle, 90);
  EXPECT_EQ(stepped->m_images[1].m_bits, direct->m_images[1].m_bits);
  EXPECT_TRUE(docrect::Equal(stepped->m_rect, direct->m_rect));
}

TEST(PictureTransform, ResizeResamplesStretchedPicturesOnly) {
  auto stretched = Picture(2, 2);
  stretched->ResizeImage(4, 4);
  ASSERT_EQ(stretched->m_nParam1, 1);
  std::vector<BYTE> expected(4 * 4 * 3);
  ASSERT_TRUE(ResizeRgbImage(stretched->m_images[0].m_bits.data(), 2, 2, expected.data(), 4, 4));
  EXPECT_EQ(stretched->m_images[1].m_bits, expected);
  EXPECT_EQ(stretched->m_rect.right - stretched->m_rect.left, 4);

  // An unstretched picture only changes its rectangle; its pixels stay at their size.
  auto unstretched = Picture(2, 2, 0, 0, 0);
  unstretched->ResizeImage(4, 4);
  EXPECT_EQ(unstretched->m_nParam1, 0);
  EXPECT_EQ(unstretched->m_rect.right - unstretched->m_rect.left, 4);
  EXPECT_EQ(unstretched->m_sizeCurrent.cx, 2);
}

TEST(PictureTransform, ZoomScalesThePictureAndItsView) {
  auto o = Picture(200, 100, 0, 0, 0);
  o->m_rect = RECT{0, 0, 40, 20};
  o->m_ptView = POINT{-40, -20};
  o->ZoomImageView(50);
  ASSERT_EQ(o->m_nParam1, 1);
  EXPECT_EQ(o->m_images[1].m_nWidth, 100);
  EXPECT_EQ(o->m_images[1].m_nHeight, 50);
  EXPECT_EQ(o->m_ptView.x, -20);
  EXPECT_EQ(o->m_ptView.y, -10);
  // A percentage below 1 does nothing.
  o->ZoomImageView(0);
  EXPECT_EQ(o->m_images[1].m_nWidth, 100);
}

TEST(PictureTransform, FitKeepsTheAspectInsideTheRectangle) {
  struct Case {
    double angle;
    RECT box;
    SIZE picture;  // the transformed picture's size
  };
  const Case cases[] = {
      {0, {0, 0, 60, 60}, {60, 30}},   // wide picture in a square: full width
      {0, {0, 0, 200, 40}, {80, 40}},  // in a wide box: full height
      {90, {0, 0, 60, 60}, {30, 60}},  // turned: the sides swap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    ObjectRecord spec = Object(OBJ_PICTURE, {0, 0, 100, 50});
    spec.slots[0] = Solid(100, 50, kRed);
    spec.keepAspect = 1;
    auto o = ReadObject(spec);
    if (c.angle != 0) o->RotateImageTo(c.angle);
    o->MoveResizeImage(c.box.left, c.box.top, c.box.right, c.box.bottom);
    const ImageSlot& shown = o->GetDisplayedImage();
    EXPECT_EQ(shown.m_nWidth, c.picture.cx);
    EXPECT_EQ(shown.m_nHeight, c.picture.cy);
    EXPECT_EQ(o->m_rect.left, c.box.left);
    EXPECT_EQ(o->m_rect.top, c.box.top);
  }
}

TEST(PictureTransform, PolygonsTurnWithAndWithoutAPicture) {
  // A polygon hotspot without a picture: its polygon turns, it gets no mask.
  ObjectRecord spec = Object(OBJ_POLYGON_HOTSPOT, {0, 0, 10, 4});
  spec.basePolygon = {{0, 0}, {10, 0}, {10, 4}, {0, 4}};
  spec.baseSize = {10, 4};
  auto hotspot = ReadObject(spec);
  hotspot->RotateImageTo(90);
  EXPECT_FALSE(hotspot->m_images[2].HasBuffer());
  EXPECT_EQ(hotspot->m_bUseMask, 0);
  ASSERT_EQ(hotspot->m_ptsPolygon.size(), 4u);
  // Turned by a right angle the 10 x 4 outline stands 4 wide and 10 high.
  LONG minX = 1 << 30, maxX = -(1 << 30), minY = 1 << 30, maxY = -(1 << 30);
  for (const POINT& p : hotspot->m_ptsPolygon) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  EXPECT_EQ(maxX - minX, 4);
  EXPECT_EQ(maxY - minY, 10);

  // A picture with a triangle for its outline: the mask is cut to the triangle even
  // without a turn, and goes on.
  ObjectRecord tri = Object(OBJ_PICTURE, {0, 0, 8, 8});
  tri.slots[0] = Solid(8, 8, kWhite);
  tri.basePolygon = {{0, 0}, {8, 0}, {0, 8}};
  tri.baseSize = {8, 8};
  auto picture = ReadObject(tri);
  picture->ResizeImage(8, 8);
  ASSERT_TRUE(picture->m_images[2].IsComplete());
  EXPECT_EQ(MaskAt(*picture, 1, 1), 255);
  EXPECT_EQ(MaskAt(*picture, 7, 7), 0);
  EXPECT_EQ(picture->m_bUseMask, 1);
}

TEST(PictureTransform, OnlyPictureKindsTransform) {
  for (int kind : {OBJ_TEXT, OBJ_RECTANGLE, OBJ_GRID, OBJ_BITMAP_BUTTON}) {
    ObjectRecord spec = Object(kind, {0, 0, 4, 4});
    spec.slots[0] = Solid(4, 4, kRed);
    auto o = ReadObject(spec);
    EXPECT_FALSE(o->Transform(8, 8, 30, TRUE, TRUE)) << kind;
    EXPECT_EQ(o->m_rect.right, 4);
  }
  for (int kind : {OBJ_PICTURE, OBJ_HOTSPOT, OBJ_VIDEO, OBJ_POLYGON, OBJ_POLYGON_HOTSPOT}) {
    ObjectRecord spec = Object(kind, {0, 0, 4, 4});
    spec.slots[0] = Solid(4, 4, kRed);
    auto o = ReadObject(spec);
    o->SetImageOrigin(2, 2);
    EXPECT_TRUE(o->Transform(8, 8, 0, TRUE, TRUE)) << kind;
  }
}

TEST(PictureTransform, TargetsBeyondTheLimitsFailAndKeepThePicture) {
  struct Case {
    int w, h;
    double angle;
    bool ok;
  };
  const Case cases[] = {
      // The origin at the centre of a 4 x 2 picture: a side of an even number of pixels
      // is placed whole, an odd one takes a pixel more.
      {32766, 2, 0, true},  {32767, 2, 0, false},  {32768, 2, 0, false},  {2, 32768, 0, false},
      {20000, 20000, 0, false},  // 1.2 GB
      {30000, 30, 45, false},    // a turned box over 32767 wide
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.angle);
    auto o = Picture(4, 2, 5, 5);
    o->RotateImageTo(10);
    const std::vector<BYTE> before = o->m_images[1].m_bits;
    const RECT rect = o->m_rect;
    o->m_dAngle = c.angle;
    o->ResizeImage(c.w, c.h);
    if (c.ok) {
      EXPECT_EQ(o->m_images[1].m_nWidth, c.w);
    } else {
      EXPECT_EQ(o->m_images[1].m_bits, before);
      EXPECT_TRUE(docrect::Equal(o->m_rect, rect));
      EXPECT_NE(o->m_sizeCurrent.cx, c.w);
    }
  }
}

TEST(PictureTransform, BilinearRotationWeighsOnlyTheNeighboursInside) {
  // A 2 x 1 picture turned by 0 degrees half a pixel off: each pixel mixes what lies
  // inside, and the mask falls with the share of the picture it covers.
  const BYTE src[] = {0, 0, 0, 200, 100, 50};
  BYTE dst[3 * 3], mask[3 * 3];
  // Destination centre 1, source centre 0: destination x reads source x - 1.
  ASSERT_TRUE(CPageObject::RotateBilinear(dst, mask, 3, 1, 1, 0, src, nullptr, 2, 1, 0, 0, 0));
  EXPECT_EQ(dst[0], 0);  // source -1: nothing inside
  EXPECT_EQ(mask[0], 0);
  EXPECT_EQ(dst[3], 0);  // source 0
  EXPECT_EQ(mask[3], 255);
  EXPECT_EQ(dst[6], 200);
  EXPECT_EQ(dst[7], 100);
  EXPECT_EQ(mask[6], 255);
  EXPECT_FALSE(CPageObject::RotateBilinear(dst, mask, 3, 1, 1, 0, nullptr, nullptr, 2, 1, 0, 0, 0));
  EXPECT_FALSE(CPageObject::RotateBilinear(dst, mask, 0, 1, 1, 0, src, nullptr, 2, 1, 0, 0, 0));
}

class OlderVideoStills : public testsupport::DocumentTest {};

TEST_F(OlderVideoStills, AreFittedToTheirObjectWhenRead) {
  // Before version 27 a video's still mask becomes the stored mask and the view is
  // applied again: the still and its mask take the object's size.
  ObjectRecord spec = Object(OBJ_VIDEO, {0, 0, 8, 6});
  spec.slots[0] = Solid(4, 3, kRed);
  spec.slots[2] = Solid(4, 3, kWhite);
  host.m_nVersion = 26;
  CPageObject old;
  ReadBack(spec, old);
  EXPECT_TRUE(old.m_images[3].IsComplete());
  EXPECT_EQ(old.m_bUseMask, 1);
  const ImageSlot& shown = old.GetDisplayedImage();
  EXPECT_EQ(shown.m_nWidth, 8);
  EXPECT_EQ(shown.m_nHeight, 6);
  EXPECT_EQ(old.m_images[2].m_nWidth, 8);
  EXPECT_EQ(old.m_images[2].m_nHeight, 6);
  // From version 27 on the record is taken as it is.
  host.m_nVersion = 27;
  CPageObject current;
  ReadBack(spec, current);
  EXPECT_EQ(current.GetDisplayedImage().m_nWidth, 4);
}

// The turn as the rule says, pixel by pixel, for every destination pixel.
void ReferenceTurn(std::vector<BYTE>& dst, std::vector<BYTE>& mask, int dw, int dh, int dcx, int dcy,
                   const std::vector<BYTE>& src, const std::vector<BYTE>* srcMask, int sw, int sh, int scx, int scy,
                   double angle) {
  const double c = std::cos(angle * 3.14159 / 180), s = std::sin(angle * 3.14159 / 180);
  dst.assign(size_t(dw) * dh * 3, 0);
  mask.assign(size_t(dw) * dh * 3, 0);
  auto byte = [](double v) {
    v += 0.5;
    return BYTE(!(v > 0) ? 0 : v >= 255 ? 255 : int(v));
  };
  for (int y = 0; y < dh; ++y)
    for (int x = 0; x < dw; ++x) {
      const double dx = x - dcx, dy = y - dcy;
      const double sx = scx + dx * c + dy * s, sy = scy - dx * s + dy * c;
      const double i = std::floor(sx), j = std::floor(sy), u = sx - i, v = sy - j;
      double w[4] = {(1 - u) * (1 - v), u * (1 - v), (1 - u) * v, u * v};
      bool in[4];
      double sum = 0;
      for (int k = 0; k < 4; ++k) {
        const double ci = i + (k & 1), cj = j + (k >> 1);
        in[k] = ci >= 0 && cj >= 0 && ci < sw && cj < sh;
        if (in[k]) sum += w[k];
      }
      for (int ch = 0; ch < 3; ++ch) {
        double p = 0, m = 0;
        for (int k = 0; k < 4; ++k) {
          if (!in[k]) continue;
          const size_t at = (size_t(j + (k >> 1)) * sw + size_t(i + (k & 1))) * 3 + ch;
          const double wk = sum != 0 && sum != 1 ? w[k] / sum : w[k];
          p += wk * src[at];
          m += wk * (srcMask ? (*srcMask)[at] : 255);
        }
        dst[(size_t(y) * dw + x) * 3 + ch] = byte(p);
        mask[(size_t(y) * dw + x) * 3 + ch] = byte(m * sum);
      }
    }
}

TEST(PictureTransform, TurnMatchesTheRuleAtEveryPixel) {
  const int sw = 23, sh = 17;
  const std::vector<BYTE> src = docwriter::PatternBytes(size_t(sw) * sh * 3, 7);
  const std::vector<BYTE> srcMask = docwriter::PatternBytes(size_t(sw) * sh * 3, 91);
  for (double angle : {17.0, 45.0, 133.3, 200.0, 333.0, 359.9}) {
    for (const std::vector<BYTE>* m : {static_cast<const std::vector<BYTE>*>(nullptr), &srcMask}) {
      SCOPED_TRACE(testing::Message() << angle << (m ? " with a mask" : ""));
      const int dw = 33, dh = 31, dcx = 16, dcy = 15;
      std::vector<BYTE> dst(size_t(dw) * dh * 3), mask(size_t(dw) * dh * 3), refDst, refMask;
      ASSERT_TRUE(CPageObject::RotateBilinear(dst.data(), mask.data(), dw, dh, dcx, dcy, src.data(),
                                              m ? m->data() : nullptr, sw, sh, 11, 8, angle));
      ReferenceTurn(refDst, refMask, dw, dh, dcx, dcy, src, m, sw, sh, 11, 8, angle);
      EXPECT_EQ(dst, refDst);
      EXPECT_EQ(mask, refMask);
    }
  }
}

// A program found on PATH, or empty.
std::string OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t colon = dirs.find(':', start);
    if (colon == std::string::npos) colon = dirs.size();
    const std::string candidate = dirs.substr(start, colon - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = colon + 1;
  }
  return {};
}

// The test's own decoding of a photo, written as a PPM.
void WritePpm(const std::string& path, const BYTE* rgb, int w, int h) {
  std::ofstream f(path, std::ios::binary);
  f << "P6\n" << w << " " << h << "\n255\n";
  f.write(reinterpret_cast<const char*>(rgb), static_cast<std::streamsize>(size_t(w) * h * 3));
}

TEST(PictureTransform, PhotoTurnedByARightAngleEqualsImageMagicksRotation) {
  const std::string photo = std::string(ZVR_TEST_DATA) + "/jpeg/flower_420.jpg";
  int w = 0, h = 0;
  HGLOBAL decoded = LoadJpegFile(photo.c_str(), &w, &h);
  ASSERT_NE(decoded, nullptr);
  const BYTE* bits = static_cast<const BYTE*>(GlobalLock(decoded));
  ObjectRecord spec = Object(OBJ_PICTURE, {0, 0, w, h});
  spec.slots[0] = Solid(1, 1, kRed);
  auto o = ReadObject(spec);
  o->m_images[0].m_bits.assign(bits, bits + size_t(w) * h * 3);
  o->m_images[0].m_nWidth = w;
  o->m_images[0].m_nHeight = h;
  testsupport::TempDir dir;
  WritePpm(dir / "photo.ppm", bits, w, h);
  GlobalUnlock(decoded);
  GlobalFree(decoded);

  for (int angle : {90, 180, 270}) {
    SCOPED_TRACE(angle);
    testsupport::Child convert(OnPath("convert"), {dir / "photo.ppm", "-rotate", std::to_string(angle), dir / "turned.ppm"}, {});
    ASSERT_EQ(convert.Wait(), 0) << convert.Stderr();
    const testsupport::Ppm reference = testsupport::ReadPpm(dir / "turned.ppm");
    ASSERT_GT(reference.width, 0);
    o->RotateImageTo(angle);
    const ImageSlot& turned = o->GetDisplayedImage();
    ASSERT_EQ(turned.m_nWidth, reference.width);
    ASSERT_EQ(turned.m_nHeight, reference.height);
    EXPECT_TRUE(turned.m_bits == std::vector<BYTE>(reference.rgb.begin(),
                                                   reference.rgb.begin() + static_cast<long>(turned.m_bits.size())));
  }
}

}  // namespace
