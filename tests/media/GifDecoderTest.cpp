// The GIF decoder: its verdicts on crafted files beside the reference reader's, the
// frame layout it stores, and equality with the reference reader (indices) and
// ImageMagick (colours) on real files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "media/GifDecoder.h"
#include "media/GifFixtures.h"
#include "support/TempDir.h"

using giffix::Bytes;
using giffix::Gif;

namespace {

// Colours are 0xRRGGBB: blue, red, green, yellow. Four entries match a minimum code size of 2,
// whose literals are 0 to 3.
const std::vector<uint32_t> kFour = {0x0000FF, 0xFF0000, 0x00FF00, 0xFFFF00};

// The index rows of a stored frame, top row first, without the stride's padding.
Bytes DisplayRows(const CGifDecoder& d, int i) {
  // A frame without a DIB gives an empty result, so a caller's comparison of rows fails instead of
  // reading through null.
  const std::vector<BYTE>* dib = d.GetFrameDib(i);
  if (!dib) return {};
  BITMAPINFOHEADER h;
  std::memcpy(&h, dib->data(), sizeof h);
  // Rows of 8-bit pixels are padded to a multiple of 4 bytes: a width of 3 takes 4, a width of 37
  // takes 40.
  const size_t stride = (size_t(h.biWidth) + 3) & ~size_t(3);
  // The pixels follow the header and its colour table of 4-byte entries, so with four colours they
  // start at 40 + 16 = 56.
  const BYTE* rows = dib->data() + sizeof h + 4 * size_t(h.biClrUsed);
  Bytes out;
  for (LONG r = 0; r < h.biHeight; ++r) {
    // A DIB of positive height stores its bottom row first. With a height of 2, r = 0 reads stored
    // row 1, the top of the picture.
    const BYTE* row = rows + size_t(h.biHeight - 1 - r) * stride;
    out.insert(out.end(), row, row + h.biWidth);
  }
  return out;
}

BITMAPINFOHEADER Header(const CGifDecoder& d, int i) {
  BITMAPINFOHEADER h{};
  // Without a DIB the header stays all zero, so checks of its fields fail cleanly.
  if (const std::vector<BYTE>* dib = d.GetFrameDib(i)) std::memcpy(&h, dib->data(), sizeof h);
  return h;
}

// A file of one image whose code stream the test writes itself.
Bytes WithCodes(int w, int h, int minSize, const Bytes& codes, bool trailer = true) {
  Gif g(w, h, kFour);
  // Flags of 0 mean no local table and no interlacing. The code size byte is written apart from
  // the codes, so a case can pair a size with a stream that does not suit it.
  g.Descriptor(0, 0, w, h, 0);
  g.b.push_back(static_cast<uint8_t>(minSize));
  giffix::SubBlocks(g.b, codes);
  if (trailer) g.Trailer();
  return g.b;
}

Bytes OneImage(bool trailer = true) {
  Gif g(4, 2, kFour);
  // The second row is the first one reversed, so swapped or mirrored rows show up. Without the
  // trailer the file ends at the zero byte that closes the sub-blocks, which several cases remove
  // or append to.
  g.Image(0, 0, 4, 2, {0, 1, 2, 3, 3, 2, 1, 0});
  if (trailer) g.Trailer();
  return g.b;
}

// One crafted file and what is expected of it. The bytes are built by a function when the test
// runs, and check, which may be null, looks at the decoder after the load.
struct VerdictCase {
  const char* name;
  std::function<Bytes()> make;
  bool ours;
  int reference;  // 1 accepts, 0 fails, -1 not compared
  std::function<void(const CGifDecoder&)> check;
};

void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name; }

class GifVerdicts : public testing::TestWithParam<VerdictCase> {};

TEST_P(GifVerdicts, DecidesAsDesignedBesideTheReference) {
  const VerdictCase& c = GetParam();
  const Bytes file = c.make();
  CGifDecoder d;
  Bytes object{1, 2, 3, 4};
  // Load takes the file behind a 4-byte prefix, while the reference reader below gets the bare
  // file. Dropping the prefix would make the two read different bytes.
  object.insert(object.end(), file.begin(), file.end());
  EXPECT_EQ(d.Load(object) != FALSE, c.ours);
  if (!c.ours) {
    EXPECT_EQ(d.GetFrameCount(), 0);
  }
  if (c.reference >= 0) {
    EXPECT_EQ(giffix::ReadReference(file).ok, c.reference == 1) << "reference reader";
  }
  if (c.check) c.check(d);
}

Bytes FullTableWithoutClear() {
  // 4100 literal codes after one clear: the table passes code 4096 without a clear.
  giffix::CodeWriter c(2);
  c.Clear();
  // Raw never inserts a clear, unlike Literal, which does so once next reaches 4095. The first
  // code after a clear adds no entry, so next is 5 + k after k codes: it reaches 4096 at code
  // 4091, and nine more codes follow at the full width of 12 bits.
  for (int i = 0; i < 4100; ++i) c.Raw(i & 3);
  c.End();
  return WithCodes(100, 41, 2, c.w.Finish());
}

Bytes StringPastTheEnd() {
  // 2 x 2 pixels: 0, 1, 2, then the two-byte string of code 6 ("0 1") with one byte
  // left, then 3.
  giffix::CodeWriter c(2);
  c.Clear();
  // Code 6 comes into being when the 1 after the 0 is read. When it is used, three of the four
  // pixels are filled, so its two bytes do not fit.
  for (int code : {0, 1, 2, 6, 3}) c.Raw(code);
  c.End();
  return WithCodes(2, 2, 2, c.w.Finish());
}

Bytes CodesCutShort() {
  // 6 of 16 pixels, no end code.
  const Bytes codes = giffix::Codes(2, {1, 2, 3, 1, 2, 3}, false);
  return WithCodes(4, 4, 2, codes);
}

const VerdictCase kVerdicts[] = {
    {"NoTrailer", [] { return OneImage(false); }, true, 0,
     [](const CGifDecoder& d) {
       ASSERT_EQ(d.GetFrameCount(), 1);
       EXPECT_EQ(DisplayRows(d, 0), (Bytes{0, 1, 2, 3, 3, 2, 1, 0}));
     }},
    {"CodesCutShort", CodesCutShort, true, 0,
     [](const CGifDecoder& d) {
       ASSERT_EQ(d.GetFrameCount(), 1);
       const Bytes rows = DisplayRows(d, 0);
       // Just the six decoded pixels are compared; the other ten of the 4 x 4 frame are left open.
       EXPECT_EQ(Bytes(rows.begin(), rows.begin() + 6), (Bytes{1, 2, 3, 1, 2, 3}));
     }},
    {"ControlOfFiveBytes",
     [] {
       Gif g(4, 2, kFour);
       // The size byte and the data agree at five bytes, so the block structure is intact and the
       // size itself is what gets the file refused, though the reference reader takes it.
       g.Control(0, 10, 0, 5).Image(0, 0, 4, 2, {0, 1, 2, 3, 3, 2, 1, 0}).Trailer();
       return g.b;
     },
     false, 1, nullptr},
    {"ControlOfThreeBytes",
     [] {
       Gif g(4, 2, kFour);
       g.Control(0, 10, 0, 3).Image(0, 0, 4, 2, {0, 1, 2, 3, 3, 2, 1, 0}).Trailer();
       return g.b;
     },
     false, -1, nullptr},
    {"FullTableWithoutClear", FullTableWithoutClear, false, 1, nullptr},
    {"MinimumCodeSize8",
     [] {
       std::vector<uint32_t> colours(256);
       // A grey ramp with all 256 entries. At this code size the literals run to 255 and the clear
       // code is 256, so index 255 tests the last literal.
       for (int i = 0; i < 256; ++i) colours[size_t(i)] = uint32_t(i) * 0x010101u;
       Gif g(4, 1, colours);
       g.Image(0, 0, 4, 1, {0, 200, 255, 7}, 8).Trailer();
       return g.b;
     },
     true, 1,
     [](const CGifDecoder& d) {
       ASSERT_EQ(d.GetFrameCount(), 1);
       EXPECT_EQ(DisplayRows(d, 0), (Bytes{0, 200, 255, 7}));
     }},
    {"MinimumCodeSize9", [] { return WithCodes(2, 1, 9, giffix::Codes(9, {1, 2})); }, false, -1, nullptr},
    {"CodeAboveTheNextFree",
     [] {
       giffix::CodeWriter c(2);
       c.Clear();
       for (int code : {1, 7}) c.Raw(code);  // the next free code is 6
       c.End();
       return WithCodes(4, 1, 2, c.w.Finish());
     },
     false, -1, nullptr},
    {"RepeatCaseFirst",
     [] {
       giffix::CodeWriter c(2);
       c.Clear();
       // Code 6 is the next free code, which normally means the previous string plus its own first
       // byte. Straight after a clear there is no previous string to extend.
       c.Raw(6);
       c.End();
       return WithCodes(4, 1, 2, c.w.Finish());
     },
     false, -1, nullptr},
    {"StringPastTheFrameEnd", StringPastTheEnd, true, -1,
     [](const CGifDecoder& d) {
       ASSERT_EQ(d.GetFrameCount(), 1);
       // The string that did not fit is dropped whole: had its first byte been kept, the last
       // pixel would be 0, not the 3 of the following literal.
       EXPECT_EQ(DisplayRows(d, 0), (Bytes{0, 1, 2, 3}));
     }},
    {"SubBlockPastTheEnd",
     [] {
       Bytes b = OneImage(false);
       b.pop_back();                 // the image's terminator
       // The stream is 36 bits: the clear and three literals at 3 bits, then five literals and the
       // end code at 4. The fifth byte thus holds the end code alone, and zeroing it removes that
       // code.
       b.back() = 0;                 // and its last code byte...
       b.push_back(200);             // ...followed by a sub-block that is not there
       b.push_back(1);
       return b;
     },
     false, -1, nullptr},
    {"UnknownBlock",
     [] {
       Bytes b = OneImage(false);
       // A missing trailer alone is accepted, as NoTrailer shows, so this stray byte in place of a
       // block's introducer is what causes the refusal.
       b.push_back('x');
       return b;
     },
     false, -1, nullptr},
    {"SignatureOnly", [] { return Bytes{'G', 'I', 'F', '8', '9', 'a'}; }, false, -1, nullptr},
    {"OtherSignature",
     [] {
       Bytes b = OneImage();
       b[4] = '8';
       return b;
     },
     false, -1, nullptr},
    {"GlobalTableCut",
     [] {
       Bytes b = OneImage();
       // The signature and screen take 13 bytes and the table of four colours needs 12, of which 6
       // remain: two colours.
       b.resize(13 + 6);
       return b;
     },
     false, -1, nullptr},
    {"FrameBeyondThePixelLimit",
     [] {
       Gif g(4, 2, kFour);
       // The descriptor claims 75,010,000 pixels. Too few codes would not be refused on their own,
       // as CodesCutShort shows, so the verdict rests on the size.
       g.Image(0, 0, 10000, 7501, {0, 1}).Trailer();
       return g.b;
     },
     false, -1, nullptr},
};

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Files, GifVerdicts, testing::ValuesIn(kVerdicts),
                         [](const testing::TestParamInfo<VerdictCase>& i) { return std::string(i.param.name); });

TEST(GifLayout, Gif87aWithoutExtensionsHasNoControls) {
  for (int frames : {1, 3}) {
    Gif g(4, 2, kFour, "GIF87a");
    for (int i = 0; i < frames; ++i) g.Image(0, 0, 4, 2, {0, 1, 2, 3, 3, 2, 1, 0});
    g.Trailer();
    CGifDecoder d;
    ASSERT_TRUE(d.Load(g.Object()));
    ASSERT_EQ(d.GetFrameCount(), frames);
    for (int i = 0; i < frames; ++i) {
      GifFrameInfo info;
      ASSERT_TRUE(d.GetFrameInfo(i, info));
      // A zero delay becomes 10 when the file has several frames and stays 0 for a single one.
      EXPECT_EQ(info.delay, frames > 1 ? 10 : 0);
      // 0xFFFF stands for no transparent index; it cannot equal a pixel, which is one byte.
      EXPECT_EQ(info.transparentIndex, 0xFFFF);
      EXPECT_FALSE(info.transparent);
      EXPECT_EQ(info.disposal, 0);
      // The object's delay is never below 1 for a frame that exists.
      EXPECT_EQ(d.GetFrameDelay(i), frames > 1 ? 10 : 1);
    }
    GifFrameInfo info;
    EXPECT_FALSE(d.GetFrameInfo(frames, info));
    EXPECT_FALSE(d.GetFrameInfo(-1, info));
    EXPECT_EQ(d.GetFrameDelay(frames), 0);
  }
}

TEST(GifLayout, DibHeaderStrideAndTableInForce) {
  Gif g(3, 2, kFour);
  // Frame 0 takes the global table, frame 1 a local one of 8 entries.
  g.Control(0x09, 20, 2).Image(1, 0, 3, 2, {0, 1, 2, 3, 2, 1});
  g.Image(0, 0, 3, 2, {7, 6, 5, 4, 3, 2}, 3, {1, 2, 3, 4, 5, 6, 7, 0x123456});
  g.Trailer();
  CGifDecoder d;
  ASSERT_TRUE(d.Load(g.Object()));
  ASSERT_EQ(d.GetFrameCount(), 2);
  const BITMAPINFOHEADER h = Header(d, 0);
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, 3);
  EXPECT_EQ(h.biHeight, 2);
  EXPECT_EQ(h.biBitCount, 8);
  EXPECT_EQ(h.biSizeImage, 8u);  // rows of 4 bytes
  EXPECT_EQ(h.biClrUsed, 4u);
  EXPECT_EQ(d.GetFrameDib(0)->size(), 40u + 16u + 8u);
  EXPECT_EQ(DisplayRows(d, 0), (Bytes{0, 1, 2, 3, 2, 1}));
  EXPECT_EQ(Header(d, 1).biClrUsed, 8u);
  const BYTE* q = d.GetFrameDib(1)->data() + 40 + 7 * 4;
  // Table entries are stored blue, green, red, reserved, so 0x123456 reads back as 56 34 12 00.
  // Entry 7 begins 28 bytes after the header.
  EXPECT_EQ((Bytes{q[0], q[1], q[2], q[3]}), (Bytes{0x56, 0x34, 0x12, 0}));

  GifFrameInfo info;
  ASSERT_TRUE(d.GetFrameInfo(0, info));
  EXPECT_EQ(info.left, 1);
  EXPECT_EQ(info.delay, 20);
  EXPECT_TRUE(info.transparent);
  EXPECT_EQ(info.transparentIndex, 2);
  // The disposal stays in its place in the flags: 0x09 is the transparency bit plus disposal 2
  // shifted left by two, which is 8.
  EXPECT_EQ(info.disposal, 8);
  // The control belongs to the one image after it.
  ASSERT_TRUE(d.GetFrameInfo(1, info));
  EXPECT_EQ(info.delay, 10);
  EXPECT_EQ(info.transparentIndex, 0xFFFF);
}

TEST(GifLayout, GlobalTableSizedByTheScreenEvenWhenAbsent) {
  Gif g(2, 1, {});
  g.b[10] = 0x02;  // no table, size bits of 8 entries
  g.Image(0, 0, 2, 1, {5, 9}, 4).Trailer();
  CGifDecoder d;
  ASSERT_TRUE(d.Load(g.Object()));
  EXPECT_EQ(Header(d, 0).biClrUsed, 8u);
  // Index 9 lies past the table's 8 entries and is still stored unchanged. The code size of 4 is
  // needed to write it as a literal.
  EXPECT_EQ(DisplayRows(d, 0), (Bytes{5, 9}));
}

TEST(GifLayout, InterlacedRowsEndInDisplayOrder) {
  // Ten rows, row r all index r; written in pass order 0 8 | 4 | 2 6 | 1 3 5 7 9.
  const int order[10] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
  std::vector<uint8_t> fileOrder;
  for (int r : order) fileOrder.insert(fileOrder.end(), 2, static_cast<uint8_t>(r));
  std::vector<uint32_t> colours(16);
  Gif g(2, 10, colours);
  // Image only sets the interlace flag and writes the indices in the order given, so the rows must
  // already be in pass order.
  g.Image(0, 0, 2, 10, fileOrder, 4, {}, true).Trailer();
  CGifDecoder d;
  ASSERT_TRUE(d.Load(g.Object()));
  Bytes expected;
  for (int r = 0; r < 10; ++r) expected.insert(expected.end(), 2, static_cast<uint8_t>(r));
  EXPECT_EQ(DisplayRows(d, 0), expected);
}

TEST(GifLayout, LoopCountChangesNothingAndFailedLoadsEmptyTheDecoder) {
  Gif g(4, 2, kFour);
  g.Loops(3).Control(0, 20, 0).Image(0, 0, 4, 2, {0, 1, 2, 3, 3, 2, 1, 0});
  g.Control(0, 20, 0).Image(0, 0, 4, 2, {0, 1, 2, 3, 3, 2, 1, 0}).Trailer();
  CGifDecoder d;
  ASSERT_TRUE(d.Load(g.Object()));
  EXPECT_EQ(d.GetFrameCount(), 2);
  EXPECT_EQ(d.GetFrameDelay(1), 20);
  // Three bytes are shorter than the prefix alone. The same decoder is reused so that the two
  // frames loaded before have to disappear.
  EXPECT_FALSE(d.Load(Bytes{1, 2, 3}));
  EXPECT_EQ(d.GetFrameCount(), 0);
  EXPECT_EQ(d.GetHeldBytes(), 0u);
}

// ---- real files -------------------------------------------------------------------

Bytes ReadAll(const std::string& path) {
  // A file that cannot be opened gives an empty result, which the real-file test reports as
  // missing.
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int Shell(const std::string& command) { return std::system(command.c_str()); }

// The real files of Debian packages (scripts/install-deps) and animations made by
// ImageMagick with each disposal, interlacing, local tables, offsets and small code sizes.
std::vector<std::string> RealGifs(const testsupport::TempDir& dir) {
  std::vector<std::string> files = {
      "/usr/share/doc/wx3.2-examples/examples/samples/animate/throbber.gif",
      "/usr/share/doc/wx3.2-examples/examples/samples/image/horse.gif",
      "/usr/share/doc/tk8.6-doc/demos/images/earth.gif",
      "/usr/share/doc/tk8.6-doc/demos/images/earthris.gif",
      "/usr/share/doc/tk8.6-doc/demos/images/tcllogo.gif",
      "/usr/share/tcltk/tk8.6/images/logoLarge.gif",
      "/usr/share/tcltk/tk8.6/images/pwrdLogo200.gif",
      "/usr/share/tcltk/tk8.6/images/tai-ku.gif",
  };
  struct Made {
    const char* name;
    const char* args;
  };
  const Made made[] = {
      {"dispose.gif",
       "-size 40x30 xc:red -set dispose None -size 20x10 -page +5+7 xc:blue -set dispose Background "
       "-page +3+2 -size 16x16 gradient: -set dispose Previous -page +0+0 -size 40x30 plasma:fractal"},
      {"interlaced.gif", "-size 37x23 gradient:red-blue -size 37x23 plasma:fractal -interlace GIF"},
      {"local.gif", "-size 30x20 gradient:red-yellow -size 30x20 gradient:green-blue +map"},
      {"small.gif", "-size 33x9 pattern:checkerboard -size 33x9 xc:white -colors 2"},
      {"transparent.gif", "-size 24x24 xc:none -fill red -draw 'circle 12,12 12,4' -size 24x24 xc:none "
                          "-fill blue -draw 'rectangle 2,2 20,12' -delay 7 -loop 3"},
  };
  for (const Made& m : made) {
    const std::string out = dir / m.name;
    // Error output is discarded, so the exit status is the only sign of failure. The path is still
    // added afterwards.
    EXPECT_EQ(Shell("convert " + std::string(m.args) + " -delay 20 " + out + " 2>/dev/null"), 0) << m.name;
    files.push_back(out);
  }
  return files;
}

TEST(GifRealFiles, IndicesEqualTheReferenceAndColoursEqualImageMagick) {
  testsupport::TempDir dir;
  for (const std::string& path : RealGifs(dir)) {
    SCOPED_TRACE(path);
    const Bytes file = ReadAll(path);
    ASSERT_FALSE(file.empty()) << "missing: run scripts/install-deps";
    const giffix::Reference ref = giffix::ReadReference(file);
    ASSERT_TRUE(ref.ok);
    CGifDecoder d;
    Bytes object{0, 0, 0, 0};
    object.insert(object.end(), file.begin(), file.end());
    ASSERT_TRUE(d.Load(object));
    ASSERT_EQ(d.GetFrameCount(), int(ref.frames.size()));
    for (int i = 0; i < d.GetFrameCount(); ++i) {
      SCOPED_TRACE("frame " + std::to_string(i));
      const giffix::Reference::Frame& rf = ref.frames[size_t(i)];
      GifFrameInfo info;
      ASSERT_TRUE(d.GetFrameInfo(i, info));
      EXPECT_EQ(info.left, rf.left);
      EXPECT_EQ(info.top, rf.top);
      EXPECT_EQ(info.width, rf.width);
      EXPECT_EQ(info.height, rf.height);
      // The reference reader reports the delay as written, so the decoder's default of 10 for zero
      // delays in files of several frames is applied here before comparing.
      const int delay = rf.gcb.DelayTime == 0 && ref.frames.size() > 1 ? 10 : rf.gcb.DelayTime;
      EXPECT_EQ(info.delay, delay);
      EXPECT_EQ(info.transparentIndex, rf.gcb.TransparentColor < 0 ? 0xFFFF : rf.gcb.TransparentColor);
      // The reference reader gives the disposal as a plain number; shifting it matches the
      // decoder's form, so restore to previous, 3, becomes 12.
      EXPECT_EQ(info.disposal, rf.hasGcb ? (rf.gcb.DisposalMode << 2) : 0);
      const Bytes rows = DisplayRows(d, i);
      EXPECT_TRUE(rows == rf.indices) << "index rows differ";

      // Colours: every pixel but the transparent ones equals ImageMagick's frame.
      const std::string rgb = dir / "frame.rgb";
      // The bracketed number picks one frame, and the quotes keep the shell from treating it as a
      // pattern. The output is bare RGB, top row first and unpadded, hence three bytes per index
      // in the size check.
      ASSERT_EQ(Shell("convert '" + path + "[" + std::to_string(i) + "]' rgb:" + rgb), 0);
      const Bytes im = ReadAll(rgb);
      ASSERT_EQ(im.size(), rows.size() * 3);
      const std::vector<BYTE>& dib = *d.GetFrameDib(i);
      const BITMAPINFOHEADER h = Header(d, i);
      int wrong = 0;
      for (size_t p = 0; p < rows.size(); ++p) {
        if (rows[p] == info.transparentIndex) continue;
        const BYTE* q = dib.data() + 40 + 4 * size_t(rows[p]);
        const bool inTable = rows[p] < h.biClrUsed;
        // The bytes are reordered from the table's blue, green, red to match. An index past the
        // table counts as black, and q is not read for it.
        const Bytes ours = inTable ? Bytes{q[2], q[1], q[0]} : Bytes{0, 0, 0};
        if (ours != Bytes(im.begin() + std::ptrdiff_t(3 * p), im.begin() + std::ptrdiff_t(3 * p + 3))) ++wrong;
      }
      EXPECT_EQ(wrong, 0) << "pixels whose colour differs";
    }
  }
}

}  // namespace
