// The cursor-file reader against gdk-pixbuf's loaders: cursor files that ImageMagick's
// convert writes (their directory made a cursor's, with a hot spot) and animated
// cursors this test assembles from them decode to the same pixels, hot spots and rates.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imaging/CursorFile.h"
#include "support/TempDir.h"

using testsupport::TempDir;

namespace {

using Bytes = std::vector<uint8_t>;

// Gives empty bytes, with no error, for a file that cannot be opened; the tests assert that
// Convert succeeded before they read what it wrote.
Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Overwrites two bytes low byte first, so 39 becomes 27 00 in hex. The vector must already reach
// past at + 1, since nothing is appended or checked.
void Put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Appends low byte first, the order of both the cursor and the RIFF formats: 40 becomes 28 00 00
// 00 in hex.
void Append32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Append16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
// The tag must have at least four characters. The size field counts the body alone; the zero byte
// that brings an odd body to an even length is not in it. A 3-byte body thus takes 4 + 4 + 3 + 1 =
// 12 bytes and says 3.
void AppendChunk(Bytes& b, const char* tag, const Bytes& body) {
  b.insert(b.end(), tag, tag + 4);
  Append32(b, static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() % 2 != 0) b.push_back(0);
}

// convert writes an icon directory; a cursor's has type 2 and the hot spot where an
// icon keeps its planes and bit count.
Bytes AsCursor(Bytes file, int xHot, int yHot) {
  // The type is the second word of the 6-byte directory header. The first entry starts at byte 6
  // and its hot spot 4 bytes further, hence 10 and 12. Only that entry is changed, and file is a
  // copy, so the caller's bytes stay as they were.
  Put16(file, 2, 2);
  Put16(file, 10, static_cast<uint16_t>(xHot));
  Put16(file, 12, static_cast<uint16_t>(yHot));
  return file;
}

// Makes the top-left 8 x 8 pixels of the first entry transparent through its AND mask.
void MaskCorner(Bytes& file) {
  // The entry's last field, 12 bytes into it, is where its bitmap header starts: 6 + 12 = 18, low
  // byte first. The top byte is widened to unsigned before its shift, as a shift by 24 could
  // otherwise reach the sign bit of an int.
  const uint32_t offset = file[18] | (file[19] << 8) | (file[20] << 16) | (static_cast<uint32_t>(file[21]) << 24);
  // Only the low 16 bits of width and height are read, enough for these small fixtures.
  const int w = file[offset + 4] | (file[offset + 5] << 8);
  // The height in a cursor's bitmap header covers the colour rows and the mask rows together, so
  // 80 stands for a 40-row picture.
  const int h = (file[offset + 8] | (file[offset + 9] << 8)) / 2;
  const int bits = file[offset + 14] | (file[offset + 15] << 8);
  // A full table of four-byte colours is assumed: 8 bytes at 1 bit, 64 at 4 bits, 1024 at 8 bits,
  // and none at greater depths.
  const size_t palette = bits <= 8 ? (size_t{4} << bits) : 0;
  // Rows are padded to whole 32-bit units: 40 pixels at 1 bit need 5 bytes and take 8.
  const size_t stride = (static_cast<size_t>(w) * bits + 31) / 32 * 4;
  const size_t maskStride = (static_cast<size_t>(w) + 31) / 32 * 4;
  // The AND mask comes last, after the 40-byte header, the palette and the colour rows.
  const size_t mask = offset + 40 + palette + stride * h;
  // Rows are stored bottom-up, so the last eight are the top of the picture, 32 to 39 of 40. The
  // first byte of each holds its leftmost eight pixels, and a set bit means transparent. The
  // picture must be at least eight rows high.
  for (int row = h - 8; row < h; ++row) file[mask + maskStride * row] = 0xFF;
  // gdk-pixbuf takes a 1-bit entry as black and white whatever its palette says: the
  // fixture's palette is made so.
  if (bits == 1) {
    // Entry 0 becomes black and entry 1 white; the fourth byte of both stays 0.
    for (int i = 0; i < 4; ++i) {
      file[offset + 40 + i] = 0;
      file[offset + 44 + i] = i < 3 ? 0xFF : 0;
    }
  }
}

// Takes the depth from the bitmap header, because in a cursor's directory the hot spot stands
// where an icon has its bit count.
int EntryBitCount(const Bytes& file) {
  const uint32_t offset = file[18] | (file[19] << 8) | (file[20] << 16) | (static_cast<uint32_t>(file[21]) << 24);
  return file[offset + 14] | (file[offset + 15] << 8);
}

// A cursor of one 24-bit entry made from a 24-bit BMP that convert wrote: its rows, then
// an AND mask that makes the pixels of the top-left 8 x 8 corner transparent.
Bytes CursorFromBmp24(const Bytes& bmp, int xHot, int yHot) {
  // A BMP file gives the start of its pixel rows at byte 10, its width at 18 and its height at 22.
  // The rows need not follow the headers directly, so the stored offset is used.
  const uint32_t pixels = bmp[10] | (bmp[11] << 8) | (bmp[12] << 16) | (static_cast<uint32_t>(bmp[13]) << 24);
  const int w = bmp[18] | (bmp[19] << 8);
  const int h = bmp[22] | (bmp[23] << 8);
  // At 40 pixels a colour row is 120 bytes, already a multiple of four, and a mask row is 8.
  const size_t stride = (static_cast<size_t>(w) * 3 + 3) / 4 * 4;
  const size_t maskStride = (static_cast<size_t>(w) + 31) / 32 * 4;
  Bytes image;
  Append32(image, 40);
  Append32(image, static_cast<uint32_t>(w));
  // The height is doubled to count the mask rows too: 80 for a 40-row picture.
  Append32(image, static_cast<uint32_t>(2 * h));
  Append16(image, 1);
  Append16(image, 24);
  // Six zero fields fill the header up to the 40 bytes it declares: 16 are written above and 24
  // here. Zero in the first of them means uncompressed pixels.
  for (int i = 0; i < 6; ++i) Append32(image, 0);
  // BMP and cursor rows share the bottom-up order, the blue-first bytes and the padding, so they
  // are copied as one block.
  image.insert(image.end(), bmp.begin() + pixels, bmp.begin() + pixels + stride * h);
  for (int row = 0; row < h; ++row) {  // bottom-up: the last rows are the top ones
    Bytes mask(maskStride, 0);
    if (row >= h - 8) mask[0] = 0xFF;
    image.insert(image.end(), mask.begin(), mask.end());
  }
  Bytes file;
  Append16(file, 0);
  Append16(file, 2);
  Append16(file, 1);
  // The directory has one byte for each dimension, so this works for sizes below 256.
  file.push_back(static_cast<uint8_t>(w));
  file.push_back(static_cast<uint8_t>(h));
  file.push_back(0);
  file.push_back(0);
  Append16(file, static_cast<uint16_t>(xHot));
  Append16(file, static_cast<uint16_t>(yHot));
  Append32(file, static_cast<uint32_t>(image.size()));
  // The image starts right behind the 6-byte directory header and its single 16-byte entry.
  Append32(file, 22);
  file.insert(file.end(), image.begin(), image.end());
  return file;
}

// An animated cursor of the frames, shown in `sequence` order at `rates` (1/60 s).
Bytes Animated(const std::vector<Bytes>& frames, const std::vector<uint32_t>& sequence,
               const std::vector<uint32_t>& rates, uint32_t defaultRate) {
  // The header chunk is nine 32-bit fields, 36 bytes: its own size, frame count, step count, four
  // zeros, the default rate and the flags.
  Bytes anih;
  Append32(anih, 36);
  Append32(anih, static_cast<uint32_t>(frames.size()));
  Append32(anih, static_cast<uint32_t>(sequence.empty() ? frames.size() : sequence.size()));
  for (int i = 0; i < 4; ++i) Append32(anih, 0);
  Append32(anih, defaultRate);
  // Bit 0 says that the frames are whole cursor files rather than raw bitmaps; bit 1 says that a
  // sequence chunk is present.
  Append32(anih, sequence.empty() ? 1 : 3);
  Bytes body = {'A', 'C', 'O', 'N'};
  AppendChunk(body, "anih", anih);
  // Rates belong to steps, not to frames, so a caller passes as many rates as there are steps.
  // Without them the default rate holds for the whole animation.
  if (!rates.empty()) {
    Bytes r;
    for (uint32_t v : rates) Append32(r, v);
    AppendChunk(body, "rate", r);
  }
  if (!sequence.empty()) {
    Bytes s;
    for (uint32_t v : sequence) Append32(s, v);
    AppendChunk(body, "seq ", s);
  }
  Bytes list = {'f', 'r', 'a', 'm'};
  for (const Bytes& f : frames) AppendChunk(list, "icon", f);
  AppendChunk(body, "LIST", list);
  Bytes file = {'R', 'I', 'F', 'F'};
  // The RIFF size counts the ACON tag and the chunks, but not the 8 bytes of the RIFF tag and this
  // field.
  Append32(file, static_cast<uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// The pixels agree where gdk-pixbuf's are not fully transparent; transparent ones are
// transparent in both (their colour means nothing).
void ExpectSamePixels(const CursorPicture& ours, GdkPixbuf* theirs, const std::string& what) {
  // A failed ASSERT leaves only this function and the calling test goes on, which is why
  // DecodeAsGdkPixbufDoes still tests for null before its unref.
  ASSERT_NE(theirs, nullptr) << what;
  ASSERT_EQ(ours.width, gdk_pixbuf_get_width(theirs)) << what;
  ASSERT_EQ(ours.height, gdk_pixbuf_get_height(theirs)) << what;
  // With alpha a gdk-pixbuf pixel has four bytes; the x * 4 below relies on it.
  ASSERT_TRUE(gdk_pixbuf_get_has_alpha(theirs)) << what;
  const guchar* pixels = gdk_pixbuf_get_pixels(theirs);
  const int stride = gdk_pixbuf_get_rowstride(theirs);
  int differences = 0, opaque = 0, clear = 0;
  for (int y = 0; y < ours.height; ++y) {
    for (int x = 0; x < ours.width; ++x) {
      const guchar* p = pixels + static_cast<ptrdiff_t>(y) * stride + x * 4;
      // gdk-pixbuf stores the bytes as red, green, blue, alpha; they are packed here with alpha on
      // top to match the argb values.
      const uint32_t theirArgb = (static_cast<uint32_t>(p[3]) << 24) | (p[0] << 16) | (p[1] << 8) | p[2];
      const uint32_t ourArgb = ours.argb[static_cast<size_t>(y) * ours.width + x];
      // Where theirs has alpha 0, ours needs only alpha 0 as well, so 0x00FF0000 agrees with 0.
      // Any other alpha, half-transparent ones included, must match in all 32 bits.
      const bool same = p[3] == 0 ? (ourArgb >> 24) == 0 : ourArgb == theirArgb;
      // All differences are counted but only the first three are printed, so a wholly wrong
      // picture does not flood the log.
      if (!same && differences++ < 3)
        ADD_FAILURE() << what << " at " << x << "," << y << ": ours " << std::hex << ourArgb << " theirs " << theirArgb;
      (p[3] == 0 ? clear : opaque)++;
    }
  }
  EXPECT_EQ(differences, 0) << what;
  // The fixture has both kinds of pixel, so the mask counts.
  EXPECT_GT(opaque, 0) << what;
  EXPECT_GT(clear, 0) << what;
}

// gdk-pixbuf hands out the hot spot as text options. They are asserted non-null first, because
// atoi must not be given a null pointer.
void ExpectSameHotSpot(const CursorPicture& ours, GdkPixbuf* theirs, const std::string& what) {
  const char* x = gdk_pixbuf_get_option(theirs, "x_hot");
  const char* y = gdk_pixbuf_get_option(theirs, "y_hot");
  ASSERT_NE(x, nullptr) << what;
  ASSERT_NE(y, nullptr) << what;
  EXPECT_EQ(ours.xHotSpot, std::atoi(x)) << what;
  EXPECT_EQ(ours.yHotSpot, std::atoi(y)) << what;
}

// SetUp runs again for each test, so each one starts from its own directory with the three source
// pictures. If a conversion fails there, the fatal assertion keeps the test body from running.
class CursorFiles : public testing::Test {
 protected:
  // A 40 x 40 gradient from red to blue whose top-left 8 x 8 corner is transparent.
  void SetUp() override {
    ASSERT_EQ(Convert("-size 40x40 gradient:red-blue -alpha set -region 8x8+0+0 -alpha transparent +region", "g.png"), 0);
    // Two colours for the 1-bit entry (convert writes a grey picture with 32 bits).
    ASSERT_EQ(Convert("-size 40x40 xc:red -fill blue -draw 'rectangle 10,10 30,25' -draw 'line 0,39 39,0'", "two.png"), 0);
    // Half-transparent pixels for the 32-bit entry.
    ASSERT_EQ(Convert("-size 32x32 xc:none -fill red -draw 'rectangle 4,4 20,20' "
                      "-fill 'rgba(0,0,255,0.5)' -draw 'rectangle 10,10 30,30'",
                      "half.png"),
              0);
  }
  // Runs in the test's directory, so args can name pictures without a path. args is not quoted and
  // may carry several options; out is quoted and may start with a format prefix such as BMP3:. The
  // result is nonzero if cd or convert fails.
  int Convert(const std::string& args, const std::string& out) {
    const std::string command = "cd '" + m_dir.path() + "' && convert " + args + " '" + out + "' 2>/dev/null";
    return std::system(command.c_str());
  }
  std::string Path(const std::string& name) const { return m_dir / name; }

  TempDir m_dir;
};

// One depth to check: the source picture, the convert options that should lead to bitCount, and
// the hot spot to write. The options are not used at 24 bits, where the cursor is assembled by
// CursorFromBmp24.
struct DepthCase {
  const char* name;
  const char* source;
  const char* options;
  int bitCount;
  int xHot, yHot;
};

class CursorDepths : public CursorFiles, public testing::WithParamInterface<DepthCase> {};

TEST_P(CursorDepths, DecodeAsGdkPixbufDoes) {
  const DepthCase& c = GetParam();
  Bytes file;
  if (c.bitCount == 24) {
    // Alpha is dropped so that the BMP comes out with 24 bits; CursorFromBmp24 makes the corner
    // transparent again through its mask.
    ASSERT_EQ(Convert(std::string(c.source) + " -alpha off -type TrueColor", "BMP3:g24.bmp"), 0);
    file = CursorFromBmp24(ReadAll(Path("g24.bmp")), c.xHot, c.yHot);
  } else {
    ASSERT_EQ(Convert(std::string(c.source) + " " + c.options, "made.cur"), 0);
    file = AsCursor(ReadAll(Path("made.cur")), c.xHot, c.yHot);
    // two.png has no transparent pixel, so without this ExpectSamePixels would fail its check for
    // clear ones.
    if (c.bitCount == 1) MaskCorner(file);
  }
  ASSERT_EQ(EntryBitCount(file), c.bitCount) << "the fixture has the depth it is meant to";
  // gdk-pixbuf reads from disk the same bytes that ReadCursorFile gets from memory.
  WriteAll(Path("it.cur"), file);

  const std::optional<CursorFileImage> ours = ReadCursorFile(file.data(), file.size());
  ASSERT_TRUE(ours);
  ASSERT_EQ(ours->frames.size(), 1u);
  // A still cursor has a frame but no animation steps.
  EXPECT_TRUE(ours->steps.empty());
  GdkPixbuf* theirs = gdk_pixbuf_new_from_file(Path("it.cur").c_str(), nullptr);
  ExpectSamePixels(ours->frames[0], theirs, c.name);
  ExpectSameHotSpot(ours->frames[0], theirs, c.name);
  // Also held against the value asked for, so that two readers agreeing on a wrong hot spot do not
  // pass.
  EXPECT_EQ(ours->frames[0].xHotSpot, c.xHot);
  if (theirs != nullptr) g_object_unref(theirs);
}

// The hot spots include both extremes of a 40 x 40 picture, 0,0 and 39,39.
INSTANTIATE_TEST_SUITE_P(Cases, CursorDepths,
                         testing::Values(DepthCase{"OneBit", "two.png", "-colors 2", 1, 3, 4},
                                         DepthCase{"FourBits", "g.png", "-colors 16", 4, 0, 0},
                                         DepthCase{"EightBits", "g.png", "-colors 200", 8, 39, 39},
                                         DepthCase{"TwentyFourBits", "g.png", "", 24, 20, 10},
                                         DepthCase{"ThirtyTwoBits", "half.png", "", 32, 16, 2}),
                         [](const testing::TestParamInfo<DepthCase>& info) { return info.param.name; });

// The frames differ in size and colour, and the last one is mirrored, so a step that shows the
// wrong frame is noticed.
TEST_F(CursorFiles, AnimatedCursorStepsAsGdkPixbufShowsThem) {
  ASSERT_EQ(Convert("g.png -colors 16", "a.cur"), 0);
  ASSERT_EQ(Convert("half.png", "b.cur"), 0);
  ASSERT_EQ(Convert("g.png -flop -colors 200", "c.cur"), 0);
  const std::vector<Bytes> frames = {AsCursor(ReadAll(Path("a.cur")), 1, 2), AsCursor(ReadAll(Path("b.cur")), 3, 4),
                                     AsCursor(ReadAll(Path("c.cur")), 5, 6)};
  // Rates are in 1/60 s: the default 6 is 100 ms, and 3, 12, 6, 30 are 50, 200, 100 and 500 ms.
  // The second row has more steps than frames and shows frame 0 twice running.
  const struct {
    const char* name;
    std::vector<uint32_t> sequence, rates;
    uint32_t defaultRate;
  } rows[] = {
      {"InStoredOrderAtTheDefaultRate", {}, {}, 6},
      {"ByItsSequenceAndRates", {2, 0, 0, 1}, {3, 12, 6, 30}, 6},
  };
  for (const auto& row : rows) {
    const Bytes file = Animated(frames, row.sequence, row.rates, row.defaultRate);
    WriteAll(Path("it.ani"), file);
    const std::optional<CursorFileImage> ours = ReadCursorFile(file.data(), file.size());
    ASSERT_TRUE(ours) << row.name;
    const size_t steps = row.sequence.empty() ? frames.size() : row.sequence.size();
    ASSERT_EQ(ours->steps.size(), steps) << row.name;

    GdkPixbufAnimation* animation = gdk_pixbuf_animation_new_from_file(Path("it.ani").c_str(), nullptr);
    ASSERT_NE(animation, nullptr) << row.name;
    // gdk-pixbuf's animation clock takes only the older time type.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GTimeVal time{1000, 0};
    // The iterator goes by the times it is given, not by the real clock, so the test steps through
    // the animation without waiting.
    GdkPixbufAnimationIter* iter = gdk_pixbuf_animation_get_iter(animation, &time);
    G_GNUC_END_IGNORE_DEPRECATIONS
    for (size_t i = 0; i < steps; ++i) {
      const CursorAnimationStep& step = ours->steps[i];
      const std::string what = std::string(row.name) + " step " + std::to_string(i);
      EXPECT_EQ(step.frame, row.sequence.empty() ? i : row.sequence[i]) << what;
      EXPECT_EQ(static_cast<int>(step.ms), gdk_pixbuf_animation_iter_get_delay_time(iter)) << what;
      ExpectSamePixels(ours->frames[step.frame], gdk_pixbuf_animation_iter_get_pixbuf(iter), what);
      // The time moves on by the step's own length, in microseconds (50 ms is 50000), and only
      // after the comparisons, so that the iterator stands at step i throughout pass i.
      G_GNUC_BEGIN_IGNORE_DEPRECATIONS
      g_time_val_add(&time, static_cast<glong>(step.ms) * 1000);
      gdk_pixbuf_animation_iter_advance(iter, &time);
      G_GNUC_END_IGNORE_DEPRECATIONS
    }
    // Each frame keeps its own hot spot.
    EXPECT_EQ(ours->frames[1].xHotSpot, 3);
    EXPECT_EQ(ours->frames[2].yHotSpot, 6);
    // Only the iterator and the animation are released; the pixbufs got from the iterator are
    // borrowed.
    g_object_unref(iter);
    g_object_unref(animation);
  }
}

// What is not read: no cursor, never a crash.
TEST_F(CursorFiles, RefusedFiles) {
  ASSERT_EQ(Convert("g.png -colors 16", "a.cur"), 0);
  const Bytes good = AsCursor(ReadAll(Path("a.cur")), 1, 1);
  // The unchanged file must be readable, or the refusals of its altered copies below would prove
  // nothing.
  ASSERT_TRUE(ReadCursorFile(good.data(), good.size()));

  // An entry stored as PNG is left out.
  ASSERT_EQ(Convert("-size 16x16 xc:red", "png.png"), 0);
  Bytes png = ReadAll(Path("png.png"));
  Bytes pngCursor;
  // A directory for one cursor: reserved word 0, type 2, count 1. The entry is 16 x 16 with hot
  // spot 0,0, and its data starts at 22.
  for (uint16_t v : {0, 2, 1}) Append16(pngCursor, v);
  pngCursor.insert(pngCursor.end(), {16, 16, 0, 0});
  Append16(pngCursor, 0);
  Append16(pngCursor, 0);
  Append32(pngCursor, static_cast<uint32_t>(png.size()));
  Append32(pngCursor, 22);
  pngCursor.insert(pngCursor.end(), png.begin(), png.end());

  Bytes cut = good;
  // The directory still claims the full size, which now runs past the end.
  cut.resize(good.size() - 10);
  Bytes wide = good;  // the bitmap says 300 pixels wide
  const size_t bmp = good[18] | (good[19] << 8);
  // Low byte first, 2C 01 is 0x012C, or 300.
  wide[bmp + 4] = 0x2C;
  wide[bmp + 5] = 0x01;
  Bytes badOffset = good;
  // Moves the image to offset 65535 or beyond, far past the end of this small file.
  badOffset[18] = 0xFF;
  badOffset[19] = 0xFF;
  // Each step shows frame 0, which exists, so only the number of steps is out of bounds.
  const Bytes tooManySteps = Animated({good}, std::vector<uint32_t>(1025, 0), {}, 6);
  // With a single frame the only valid index is 0, so the second step points past the frames.
  const Bytes sequencePastTheFrames = Animated({good}, {0, 1}, {}, 6);
  Bytes rawFrames = Animated({good}, {}, {}, 6);
  // The flags are the last of the nine anih fields, 32 bytes into the body: 12 for RIFF, size and
  // ACON, then 8 for the chunk's tag and size.
  rawFrames[12 + 8 + 32] = 0;  // anih flags: raw bitmaps

  const struct {
    const char* name;
    Bytes bytes;
  } rows[] = {
      {"Empty", {}},
      {"PngEntryOnly", pngCursor},
      {"CutShort", cut},
      {"WiderThan256", wide},
      {"EntryPastTheEnd", badOffset},
      {"MoreThan1024Steps", tooManySteps},
      {"SequencePastTheFrames", sequencePastTheFrames},
      {"RawBitmapFrames", rawFrames},
      {"RiffOfAnotherKind", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}},
  };
  // The empty row may pass a null pointer together with size 0.
  for (const auto& row : rows) EXPECT_FALSE(ReadCursorFile(row.bytes.data(), row.bytes.size())) << row.name;

  // The name says nothing: an animated cursor in a file named .cur is read as one.
  const Bytes animated = Animated({good, good}, {}, {}, 6);
  const std::optional<CursorFileImage> image = ReadCursorFile(animated.data(), animated.size());
  ASSERT_TRUE(image);
  // Without a sequence there is one step for each frame, even when the frames are identical.
  EXPECT_EQ(image->steps.size(), 2u);
}

}  // namespace
