/*
 * Runs one of seven animated effects chosen by m_nKind. InitEffect drops the old tables, fills the
 * shared wave tables and calls the kind's Init method, which builds its tables and sets m_bBuilt.
 * Until that flag is set StepEffect and DrawEffect do nothing. Each step computes a frame from
 * m_nPhase (the running position) and m_nParam (mostly speeds and strengths), then advances the
 * phases. The meaning of both arrays, and of the red, green and blue vectors, changes with the
 * kind. Size, colours, palette and picture must be set before InitEffect.
 */
#include "media/EffectGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Brings v into 0 to m - 1 for table indexes. The C++ remainder keeps the sign of v, so negative
// speeds need the correction: Wrap(-3, 256) is 253.
int Wrap(int v, int m) {
  const int r = v % m;
  return r < 0 ? r + m : r;
}

// A double made an int, saturating where it does not fit.
int Saturate(double v) {
  // NaN is the one value that differs from itself. It would pass both range tests below, and
  // converting it or an out-of-range double to int is undefined.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// Truncates, so 0.5 gives 127. The clamp lets callers pass sums above 1 or below 0.
BYTE ToByte(double v) { return static_cast<BYTE>(std::clamp(Saturate(255 * v), 0, 255)); }

// h, s and l run from 0 to 1. v is the strongest channel, m the weakest, and a and b are the
// rising and falling values between them within sixth k of the hue circle. For h = 2/3, s = 2/3, l
// = 0.5: v = 0.833 and m = 0.167, which gives the bytes 42, 42, 212.
void HslToRgb(double h, double s, double l, BYTE rgb[3]) {
  const double v = l <= 0.5 ? l * (1 + s) : l + s - l * s;
  // Black leaves early because v is a divisor below.
  if (v <= 0) {
    rgb[0] = rgb[1] = rgb[2] = 0;
    return;
  }
  const double m = 2 * l - v;
  const int k = static_cast<int>(6 * h);
  const double f = 6 * h - k;
  const double d = v * ((v - m) / v) * f;
  const double a = m + d, b = v - d;
  double r = v, g = a, bl = m;
  switch (k) {
    case 0: r = v; g = a; bl = m; break;
    case 1: r = b; g = v; bl = m; break;
    case 2: r = m; g = v; bl = a; break;
    case 3: r = m; g = b; bl = v; break;
    case 4: r = a; g = m; bl = v; break;
    default: r = v; g = m; bl = b; break;
  }
  rgb[0] = ToByte(r);
  rgb[1] = ToByte(g);
  rgb[2] = ToByte(bl);
}

// A bell curve: 1 at t = 0 and about 0.37 at t = 1 or -1. A larger n flattens the top and steepens
// the sides; the absolute value keeps it symmetric for odd n.
double E(double t, int n) { return std::exp(-std::abs(std::pow(t, n))); }

}  // namespace

// The upper end is included, so a caller that scales by n can get n itself and has to allow for
// it.
double CEffectGenerator::RandomUnit() { return (std::rand() & 0x7FFF) / 32767.0; }

// Moves v by a random amount centred on 0 and about m wide: v = 100 with m = 20 gives 90 to 110.
int CEffectGenerator::RandomOffsetClamped(int v, int m) {
  return std::clamp(v + static_cast<int>(m * RandomUnit()) - m / 2, 0, 255);
}

// RandomUnit can return exactly 1, and 256 would lie outside the 256-entry wave tables.
static int RandomPhase() { return std::min(255, static_cast<int>(256 * CEffectGenerator::RandomUnit())); }

// Null or an empty size removes the picture. Call InitEffect after a change: kinds 3 and 5 index
// the picture with the size they stored at their Init.
void CEffectGenerator::SetPicture(const BYTE* rgb, int width, int height) {
  if (!rgb || width <= 0 || height <= 0) {
    m_picture.Free();
    m_bHasPicture = false;
    return;
  }
  m_picture.SetFromRgb(rgb, width, height);
  m_bHasPicture = true;
}

// Leaves the picture, palette, phases and parameters as they are. Clearing m_bBuilt stops stepping
// and drawing until an Init method succeeds again.
void CEffectGenerator::FreeTables() {
  m_pTable.clear();
  m_pTable2.clear();
  m_pRed.clear();
  m_pGreen.clear();
  m_pBlue.clear();
  m_pSamples.clear();
  m_pCos.clear();
  m_pSin.clear();
  m_frame.Free();
  m_bBuilt = false;
}

// Fills m_pal, whose rows are red, green and blue. It starts from zeros, so a kind without a case
// leaves all entries black.
void CEffectGenerator::BuildPalette(int kind) {
  std::memset(m_pal, 0, sizeof m_pal);
  BYTE rgb[3];
  const BYTE c1[3] = {GetRValue(m_clr1), GetGValue(m_clr1), GetBValue(m_clr1)};
  const BYTE c2[3] = {GetRValue(m_clr2), GetGValue(m_clr2), GetBValue(m_clr2)};
  double acc[3] = {double(c1[0]), double(c1[1]), double(c1[2])};
  double step[3];
  // Divided by 255, not 256, so that entry 0 is m_clr1 and entry 255 arrives at m_clr2, apart from
  // rounding.
  for (int c = 0; c < 3; ++c) step[c] = (double(c2[c]) - double(c1[c])) / 255;
  for (int i = 0; i < 256; ++i) {
    const double x = i / 255.0;
    switch (kind) {
      case 0:
        // The hue runs from 5/6 down to 0 and red and blue are then exchanged, so the palette
        // starts near magenta and ends in pure blue.
        HslToRgb((1 - x) * 5 / 6, 1, 0.5, rgb);
        std::swap(rgb[0], rgb[2]);
        break;
      case 1: {
        // Blue peaks at x = 0.2, red at 0.5 and green at 0.8. Near the top w adds red and blue to
        // the full green, so entry 255 is white; ToByte cuts sums above 1.
        const double w = E((1 - x) * 9.523809523809524, 3);
        double r = E((x - 0.5) * 10 / 3, 4);
        if (x > 0.8) r += w;
        const double g = x > 0.9 ? 1 : E((x - 0.8) * 10 / 3, 4);
        double b = x < 0.2 ? E((0.2 - x) * 20 / 3, 4) : E((x - 0.2) * 10 / 3, 4);
        if (x > 0.8) b += w;
        rgb[0] = ToByte(r);
        rgb[1] = ToByte(g);
        rgb[2] = ToByte(b);
        break;
      }
      // The lightness is the index, so this runs from black through blue to white; the next case
      // does the same with green.
      case 2: HslToRgb(2.0 / 3, 2.0 / 3, x, rgb); break;
      case 3: HslToRgb(1.0 / 3, 2.0 / 3, x, rgb); break;
      case 4:
        for (int c = 0; c < 3; ++c) {
          rgb[c] = static_cast<BYTE>(std::clamp(Saturate(acc[c]), 0, 255));
          acc[c] += step[c];
        }
        break;
      case 5:
        // The first colour fades to black at entry 128, then the second rises. It stops just short
        // of full: a channel of 255 ends at 255 * 127 / 128 = 253.
        for (int c = 0; c < 3; ++c) rgb[c] = static_cast<BYTE>(i < 128 ? c1[c] * (128 - i) / 128 : c2[c] * (i - 128) / 128);
        break;
      case 6:
        // The reverse of kind 5: black rises to the first colour, entry 128 jumps to the full
        // second colour, and that fades to nearly black at 255.
        for (int c = 0; c < 3; ++c) rgb[c] = static_cast<BYTE>(i < 128 ? c1[c] * i / 128 : c2[c] * (256 - i) / 128);
        break;
      default: return;
    }
    for (int c = 0; c < 3; ++c) m_pal[c][i] = rgb[c];
  }
}

// Three ramps in turn, each three per entry: red is full at 85, green at 170 and blue at 255, so
// heat runs black, red, yellow, white.
void CEffectGenerator::BuildFixedFire() {
  for (int i = 0; i < 256; ++i) {
    m_pal[0][i] = static_cast<BYTE>(std::min(3 * i, 255));
    m_pal[1][i] = static_cast<BYTE>(i <= 85 ? 0 : i <= 169 ? 3 * (i - 85) : 255);
    m_pal[2][i] = static_cast<BYTE>(i <= 170 ? 0 : 3 * (i - 170));
  }
}

// Entries 0 to 32 are black and those from 128 up are white, with four ramps between them that
// meet closely. Entry 80 has n = 16 and becomes 191, 144, 128.
void CEffectGenerator::BuildBanded() {
  for (int i = 0; i < 256; ++i) {
    int r = 0, g = 0, b = 0;
    if (i >= 128) {
      r = g = b = 255;
    } else if (i >= 96) {
      const int n = i - 96;
      r = 255, g = 208 + 47 * n / 32, b = 176 + 79 * n / 32;
    } else if (i >= 64) {
      const int n = i - 64;
      r = 128 + 127 * n / 32, g = 80 + 4 * n, b = 80 + 3 * n;
    } else if (i >= 48) {
      const int n = i - 48;
      r = 32 + 6 * n, g = 32 + 3 * n, b = 64 + n;
    } else if (i >= 33) {
      const int n = i - 32;
      r = 2 * n, g = 2 * n, b = 4 * n;
    }
    m_pal[0][i] = static_cast<BYTE>(r);
    m_pal[1][i] = static_cast<BYTE>(g);
    m_pal[2][i] = static_cast<BYTE>(b);
  }
}

// Stores blue, green, red and leaves the fourth byte alone. Nothing is range-checked, so callers
// must keep the row, column and palette index inside their tables.
void CEffectGenerator::Put(int row, int column, int paletteIndex) {
  BYTE* p = m_frame.GetBits() + (size_t(row) * size_t(m_frame.GetWidth()) + size_t(column)) * 4;
  p[0] = m_pal[2][paletteIndex];
  p[1] = m_pal[1][paletteIndex];
  p[2] = m_pal[0][paletteIndex];
}

// Packs each entry so that one 32-bit store gives the byte order Put writes: red 0x12, green 0x34,
// blue 0x56 become 0x00123456.
void CEffectGenerator::PaletteWords(uint32_t out[256]) const {
  for (int i = 0; i < 256; ++i) out[i] = m_pal[2][i] | (uint32_t(m_pal[1][i]) << 8) | (uint32_t(m_pal[0][i]) << 16);
}

// The picture kinds, 3 to 6, return without building when no picture is set, and an unknown kind
// builds nothing; IsBuilt tells.
void CEffectGenerator::InitEffect(int kind) {
  FreeTables();
  m_nKind = kind;
  for (int i = 0; i < 256; ++i) {
    // Values run from 1 to 127, so half the sum of four is at most 254 and still a palette index.
    m_wave[i] = static_cast<int>(63 * std::cos(kTwoPi * i / 256)) + 64;
    // These two tables run from 1 to 255, so a value of one can index the other, as StepRotateZoom
    // does.
    m_cosT[i] = static_cast<int>(127 * std::cos(kTwoPi * i / 256) + 128);
    m_sinT[i] = static_cast<int>(127 * std::sin(kTwoPi * i / 256) + 128);
  }
  switch (kind) {
    case 0: InitPlasma(); break;
    case 1: InitClouds(); break;
    case 2: InitFire(); break;
    case 3: InitDistortion(); break;
    case 4: InitHeightField(); break;
    case 5: InitBump(); break;
    case 6: InitRotateZoom(); break;
    default: break;
  }
}

void CEffectGenerator::StepEffect() {
  if (!m_bBuilt) return;
  switch (m_nKind) {
    case 0: StepPlasma(); break;
    case 1: StepClouds(); break;
    case 2: StepFire(); break;
    case 3: StepDistortion(); break;
    case 4: StepHeightField(); break;
    case 5: StepBump(); break;
    case 6: StepRotateZoom(); break;
    default: break;
  }
}

void CEffectGenerator::DrawEffect(HDC hdc, int x, int y, int width, int height) {
  if (!m_bBuilt) return;
  // The height field with palettes 0 to 2 has no frame buffer; its points are plotted over what
  // the device already shows.
  if (m_nKind == 4 && m_nPalette < 3) {
    DrawHeightField(hdc, x, y, width, height);
    return;
  }
  if (m_frame.IsEmpty()) return;
  // Kinds 3 and 5 take the picture's size for their frame, so it often differs from the rectangle
  // and is stretched.
  if (width == m_frame.GetWidth() && height == m_frame.GetHeight())
    m_frame.Draw(hdc, x, y);
  else
    m_frame.StretchDraw(hdc, x, y, width, height);
}

// ---- kind 0, plasma -----------------------------------------------------------------

void CEffectGenerator::InitPlasma() {
  m_frame.Create(m_nWidth, m_nHeight);
  // Random starting phases make each Init begin at another place in the pattern.
  for (int& p : m_nPhase) p = RandomPhase();
  BuildPalette(m_nPalette);
  m_bBuilt = true;
}

void CEffectGenerator::StepPlasma() {
  const int* T = m_wave;
  const int* S = m_nParam;
  // The colour bytes of each entry as one word; the fourth byte of the frame stays 0.
  uint32_t words[256];
  PaletteWords(words);
  uint32_t* bits = reinterpret_cast<uint32_t*>(m_frame.GetBits());
  int a = m_nPhase[2], b = m_nPhase[3];
  for (int y = 0; y < m_nHeight; ++y) {
    int d = m_nPhase[0], c = m_nPhase[1];
    // Two of the four waves depend on the row alone, so their sum is taken once per row.
    const int rowPart = T[b] + T[a];
    uint32_t* out = bits + size_t(y) * size_t(m_nWidth);
    for (int x = 0; x < m_nWidth; ++x) {
      // The sum lies between 4 and 508, so the index lies between 2 and 254.
      out[x] = words[(T[c] + T[d] + rowPart) / 2];
      // Masking with 255 also wraps negative speeds correctly, since a negative int keeps its low
      // bits in two's complement.
      d = (d + S[6]) & 255;
      c = (c - S[7]) & 255;
    }
    a = (a + S[4]) & 255;
    b = (b + S[5]) & 255;
  }
  // S[4] to S[7] shape the pattern within a frame, while S[0] to S[3] move it between frames. The
  // phases must stay in 0 to 255 because the next step uses them as indexes unmasked.
  m_nPhase[0] = Wrap(m_nPhase[0] + S[2], 256);
  m_nPhase[1] = Wrap(m_nPhase[1] + S[3], 256);
  m_nPhase[2] = Wrap(m_nPhase[2] + S[1], 256);
  m_nPhase[3] = Wrap(m_nPhase[3] + S[0], 256);
}

// ---- kind 1, fractal clouds ---------------------------------------------------------

void CEffectGenerator::FractalLayer(BYTE* L, int a, int b) {
  // Midpoint displacement on a 256 by 256 layer. Both coordinates wrap, so the layer joins at its
  // edges and the step can scroll it endlessly.
  auto at = [L](int row, int column) -> BYTE& { return L[(row & 255) * 256 + (column & 255)]; };
  for (int c = 256; c >= 2; c /= 2) {
    const int h = c / 2;
    // The random range shrinks with the cell size c, giving large shapes with fine detail: a = 1
    // and b = 2 give 258 for the first cell and 4 for the smallest.
    const int m = b + a * c;
    auto R = [m](int v) { return static_cast<BYTE>(RandomOffsetClamped(v, m)); };
    for (int d = 0; d < 256; d += c) {
      for (int p = 0; p < 256; p += c) {
        const int tl = at(d, p), tr = at(d, p + c), bl = at(d + c, p), br = at(d + c, p + c);
        at(d + h, p + h) = R((tl + tr + bl + br) / 4);
        // Each cell sets its far edges, which are its neighbour's near edges. Only the first row
        // and column of cells set near edges themselves.
        if (d == 0) at(d + h, p) = R((tl + bl) / 2);
        if (p == 0) at(d, p + h) = R((tl + tr) / 2);
        at(d + c, p + h) = R((bl + br) / 2);
        at(d + h, p + c) = R((tr + br) / 2);
      }
    }
  }
}

void CEffectGenerator::InitClouds() {
  m_frame.Create(m_nWidth, m_nHeight);
  m_nPhase[0] = 255;
  m_nPhase[1] = 1;
  m_pRed.assign(65536, 0);
  m_pGreen.assign(65536, 0);
  m_pBlue.assign(65536, 0);
  // The three colour vectors serve as separate height layers here. A gets a larger constant range
  // and B a range that grows faster with the cell size, so they differ in roughness.
  FractalLayer(m_pRed.data(), m_nParam[2], m_nParam[3] + 2);    // A
  FractalLayer(m_pGreen.data(), m_nParam[2] + 1, m_nParam[3]);  // B
  FractalLayer(m_pBlue.data(), m_nParam[2], m_nParam[3]);       // C
  m_bBuilt = true;
}

void CEffectGenerator::StepClouds() {
  const BYTE* A = m_pRed.data();
  const BYTE* B = m_pGreen.data();
  const BYTE* C = m_pBlue.data();
  const int p0 = m_nPhase[0], p1 = m_nPhase[1];
  const int r1 = GetRValue(m_clr1), g1 = GetGValue(m_clr1), b1 = GetBValue(m_clr1);
  const int dr = int(GetRValue(m_clr2)) - r1, dg = int(GetGValue(m_clr2)) - g1, db = int(GetBValue(m_clr2)) - b1;
  BYTE* bits = m_frame.GetBits();
  for (int y = 0; y < m_nHeight; ++y) {
    for (int x = 0; x < m_nWidth; ++x) {
      // C stands still, A moves in both directions and B moves sideways, so the clouds change
      // shape instead of just sliding.
      const int c1 = C[(y & 255) * 256 + (x & 255)];
      const int c2 = A[((y + p1) & 255) * 256 + ((x + p0) & 255)];
      const int c3 = B[(y & 255) * 256 + ((x + p1) & 255)];
      int r, g, b;
      // Palette 1 shades the first colour by the mean, 2 blends the two colours by it, 3 blends
      // each channel by its own layer, and others show the layers as channels. With palette 2, red
      // 200 to 100 at grey 51 gives 200 - 20 = 180.
      const int grey = (c1 + c2 + c3) / 3;
      switch (m_nPalette) {
        case 1: r = r1 * grey / 255, g = g1 * grey / 255, b = b1 * grey / 255; break;
        case 2: r = r1 + grey * dr / 255, g = g1 + grey * dg / 255, b = b1 + grey * db / 255; break;
        case 3: r = r1 + c3 * dr / 255, g = g1 + c2 * dg / 255, b = b1 + c1 * db / 255; break;
        default: r = c3, g = c2, b = c1; break;
      }
      BYTE* px = bits + (size_t(y) * size_t(m_nWidth) + size_t(x)) * 4;
      px[0] = static_cast<BYTE>(b);
      px[1] = static_cast<BYTE>(g);
      px[2] = static_cast<BYTE>(r);
    }
  }
  // This can leave 256 in a phase. The lookups above mask with 255, so it acts as 0.
  auto wrap = [](int v) { return v > 256 ? v - 256 : v < 0 ? v + 256 : v; };
  m_nPhase[1] = wrap(m_nPhase[1] + m_nParam[0]);
  m_nPhase[0] = wrap(m_nPhase[0] + m_nParam[1]);
}

// ---- kind 2, fire -------------------------------------------------------------------

void CEffectGenerator::InitFire() {
  m_frame.Create(m_nWidth, m_nHeight);
  // Six rows more than the picture: the last two hold the random embers and the others let the
  // heat mix before it becomes visible.
  const size_t n = size_t(m_nWidth) * (size_t(m_nHeight) + 6);
  m_pTable.assign(n, 0);   // current
  m_pTable2.assign(n, 0);  // previous
  if (m_nPalette == 0)
    BuildFixedFire();
  else if (m_nPalette == 1)
    BuildPalette(4);
  else
    BuildBanded();
  // Replaces the caller's value, so another cooling rate has to be set after InitEffect.
  m_nParam[2] = 2;
  m_bBuilt = true;
}

void CEffectGenerator::StepFire() {
  const int W = m_nWidth, H = m_nHeight;
  BYTE* cur = m_pTable.data();
  const BYTE* prev = m_pTable2.data();
  const size_t n = m_pTable.size();
  for (int x = 0; x < W; ++x) {
    // The random number is 0 to 16, so a parameter of 3 lights about a quarter of the cells and 16
    // lights all. These embers go into cur and reach the flames one step later, through prev.
    cur[size_t(H + 4) * W + x] = static_cast<int>(16 * RandomUnit()) <= m_nParam[0] ? 255 : 0;
    cur[size_t(H + 5) * W + x] = static_cast<int>(16 * RandomUnit()) <= m_nParam[1] ? 255 : 0;
  }
  // At the last column of the last row the right neighbour is index n, one past the buffer, and
  // counts as cold.
  auto p = [&](size_t i) -> int { return i < n ? prev[i] : 0; };
  const int cooling = m_nParam[2];
  for (int b = H + 4; b >= 1; --b) {
    const int e = b - 1;
    const size_t rb = size_t(b) * W, re = size_t(e) * W, rb1 = size_t(b + 1) * W;
    for (int x = 1; x <= W - 1; ++x) {
      // Averages the cell's old value with four cells from the next two rows, so heat moves
      // towards row 0, the top of the picture. Two neighbours of 255 and three of 0 give 102, and
      // 100 after a cooling of 2.
      int v = (p(re + x) + p(rb + x - 1) + p(rb + x + 1) + p(rb1 + x - 1) + p(rb1 + x + 1)) / 5;
      if (v > cooling) v -= cooling;
      cur[re + x] = static_cast<BYTE>(v);
      if (e < H) Put(H - 1 - e, x, v);
    }
  }
  // The side columns are blackened in the frame only; the heat buffers keep their values.
  for (int e = 0; e < H; ++e) {
    Put(e, 0, 0);
    Put(e, W - 1, 0);
  }
  // The result becomes the input of the next step; within a step only the old buffer is read.
  std::memcpy(m_pTable2.data(), cur, n);
}

// ---- kind 3, distortion -------------------------------------------------------------

void CEffectGenerator::InitDistortion() {
  if (!m_bHasPicture || m_picture.IsEmpty()) return;
  // Frame and picture must be the same size, because the step uses one width and height to index
  // both.
  m_nWidth = m_picture.GetWidth();
  m_nHeight = m_picture.GetHeight();
  m_frame.Create(m_nWidth, m_nHeight);
  for (int& p : m_nPhase) p = RandomPhase();
  m_bBuilt = true;
}

void CEffectGenerator::StepDistortion() {
  const int W = m_nWidth, H = m_nHeight;
  const int* T = m_wave;
  int* S = m_nParam;
  const uint32_t* src = reinterpret_cast<const uint32_t*>(m_picture.GetBits());
  uint32_t* dst = reinterpret_cast<uint32_t*>(m_frame.GetBits());
  int r2 = m_nPhase[2], r3 = m_nPhase[3];
  for (int y = 0; y < H; ++y) {
    int q0 = m_nPhase[0], q1 = m_nPhase[1];
    // The low bit is cleared so that 128 * s is a whole multiple of 256 and does not disturb the
    // column part of e.
    const int s = (T[r3] + T[r2]) & ~1;
    for (int x = 0; x < W; ++x) {
      // e carries the source row in its high byte and the column in its low byte, both in 256ths
      // of the picture. With s = 128 and the four waves at 64, e = 32832: row 128 and column 64,
      // which in a 100 by 100 picture is row 50, column 25. e stays between 387 and 65277, so the
      // source lies inside the picture.
      const int e = 128 * (s + 2 * T[x & 255]) + T[q1] + T[q0] + T[y & 255] - 128;
      const int row = (e / 256) * H / 256;
      const int column = (e % 256) * W / 256;
      dst[size_t(y) * W + x] = src[size_t(row) * W + column];
      q0 = (q0 + S[6]) & 255;
      q1 = (q1 - S[7]) & 255;
    }
    r2 = Wrap(r2 + S[4], 256);
    r3 = Wrap(r3 + S[5], 256);
  }
  // In about one step of fifty the drift reverses. The sign is changed in m_nParam itself and so
  // lasts.
  if (100 * RandomUnit() > 98) S[3] = -S[3];
  m_nPhase[0] = Wrap(m_nPhase[0] + S[2], 256);
  m_nPhase[1] = Wrap(m_nPhase[1] + S[3], 256);
  if (100 * RandomUnit() > 98) S[1] = -S[1];
  m_nPhase[3] = Wrap(m_nPhase[3] + S[1], 256);
  m_nPhase[2] = Wrap(m_nPhase[2] + S[0], 256);
}

// ---- kind 4, height field -----------------------------------------------------------

void CEffectGenerator::InitHeightField() {
  if (!m_bHasPicture || m_picture.IsEmpty() || m_nPalette == 6) return;
  // One full turn in 1024 parts; the three angles in m_nPhase index these tables directly.
  m_pCos.resize(1024);
  m_pSin.resize(1024);
  for (int i = 0; i < 1024; ++i) {
    m_pCos[size_t(i)] = std::cos(i * kTwoPi / 1024);
    m_pSin[size_t(i)] = std::sin(i * kTwoPi / 1024);
  }
  const int W = m_nWidth, H = m_nHeight, pw = m_picture.GetWidth(), ph = m_picture.GetHeight();
  m_pSamples.resize(size_t(W) * size_t(H));
  const BYTE* bits = m_picture.GetBits();
  for (int i = 0; i < H; ++i) {
    // Rows and columns are sampled in reverse, because the projection mirrors both axes and so
    // turns the picture upright again. The colours are copied because DrawHeightField uses
    // m_picture as its canvas; set the picture again before another InitEffect.
    const int row = std::clamp(Saturate(ph - double(i) * ph / H - 1), 0, ph - 1);
    for (int j = 0; j < W; ++j) {
      const int column = std::clamp(Saturate(pw - double(j) * pw / W - 1), 0, pw - 1);
      const BYTE* p = bits + (size_t(row) * pw + column) * 4;
      m_pSamples[size_t(i) * W + j] = p[0] + 256u * p[1] + 65536u * p[2];
    }
  }
  // Palettes 1 and 2 keep the picture's own colours and need no table.
  switch (m_nPalette) {
    case 0: BuildPalette(4); break;
    case 3: BuildFixedFire(); break;
    case 4: BuildPalette(4); break;
    case 5: BuildPalette(1); break;
    default: break;
  }
  // From palette 3 on, the points leave glowing trails, which need a brightness buffer and a
  // frame.
  if (m_nPalette >= 3) {
    m_pTable.assign(size_t(W) * size_t(H), 0);
    m_frame.Create(W, H);
  }
  m_nPhase[0] = m_nPhase[1] = m_nPhase[2] = 0;
  m_nParam[3] = std::max(m_nParam[3], 1);
  m_bBuilt = true;
}

// Turns the point by the three angles and projects it for a viewer 1024 units away. The height
// comes from brightness L, with 128 as the zero level. On FALSE, row and column are not set.
BOOL CEffectGenerator::Project(int X, int Y, int L, int k, int cx, int cy, int* row, int* column) const {
  const double s0 = m_pSin[size_t(m_nPhase[0])], c0 = m_pCos[size_t(m_nPhase[0])];
  const double s1 = m_pSin[size_t(m_nPhase[1])], c1 = m_pCos[size_t(m_nPhase[1])];
  const double s2 = m_pSin[size_t(m_nPhase[2])], c2 = m_pCos[size_t(m_nPhase[2])];
  const float Z = static_cast<float>((L - 128) * k);
  const float o = static_cast<float>(X * s2 + Y * c2);
  const double g = X * c2 - Y * s2;
  const float B = static_cast<float>(Z * c1 + g * s1);
  const double D = o * s0 + B * c0 - 1024.0f;
  // Written as a negation so that NaN is refused along with points level with or behind the
  // viewer; D is then nonzero for the division.
  if (!(D < 0)) return FALSE;
  // D is negative, so q is too, and the image is mirrored about (cx, cy). With all angles 0 and L
  // = 128, q = -0.125 and X = 80 lands 10 pixels left of the centre.
  const double q = 128.0f / D;
  const float colTerm = static_cast<float>(g * c1 - Z * s1);
  *column = Saturate(cx + q * colTerm);
  *row = Saturate(cy + q * (o * c0 - B * s0));
  return TRUE;
}

void CEffectGenerator::DrawHeightField(HDC hdc, int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  const int W = m_nWidth, H = m_nHeight;
  // The present contents of the rectangle become the canvas, so the points appear over the
  // background.
  m_picture.CaptureFromDC(hdc, x, y, w, h);
  if (m_picture.IsEmpty()) return;
  // 1275 is 5 * 255, so the grid is five times as wide as the rectangle, and the projection
  // shrinks it to about 5/8. For w = 200 and W = 100, column 0 gives X = -500, about 62 pixels
  // from the centre.
  const int gx = Saturate(1275.0 * w / W), gy = Saturate(1275.0 * h / H);
  const int k = 75 * m_nParam[3] / 255;
  BYTE* canvas = m_picture.GetBits();
  for (int i = 0; i < H; ++i) {
    const int Y = static_cast<int>((int64_t(i) * gy - int64_t(H / 2) * gy) / 255);
    for (int j = 0; j < W; ++j) {
      const uint32_t sample = m_pSamples[size_t(i) * W + j];
      const int L = int((sample & 255) + ((sample >> 8) & 255) + ((sample >> 16) & 255)) / 3;
      // Palette 2 leaves out nearly white samples and the others nearly black ones, so the
      // picture's background stays clear.
      if (m_nPalette == 2 ? !(L < 254) : !(L > 3)) continue;
      const int X = static_cast<int>((int64_t(j) * gx - int64_t(W / 2) * gx) / 255);
      int row, column;
      if (!Project(X, Y, L, k, w / 2, h / 2, &row, &column)) continue;
      if (row < 0 || row >= h || column < 0 || column >= w) continue;
      BYTE* p = canvas + (size_t(row) * w + column) * 4;
      if (m_nPalette == 0) {
        p[0] = m_pal[2][L], p[1] = m_pal[1][L], p[2] = m_pal[0][L];
      } else {
        p[0] = static_cast<BYTE>(sample), p[1] = static_cast<BYTE>(sample >> 8), p[2] = static_cast<BYTE>(sample >> 16);
      }
    }
  }
  m_picture.Draw(hdc, x, y);
}

void CEffectGenerator::StepHeightField() {
  const int W = m_nWidth, H = m_nHeight;
  // With the lower palettes a step only advances the angles; the points are computed when drawing.
  if (m_nPalette >= 3) {
    BYTE* hb = m_pTable.data();
    const int k = (m_nParam[3] * W / 2) / 255;
    for (int i = 0; i < H; ++i) {
      for (int j = 0; j < W; ++j) {
        const uint32_t sample = m_pSamples[size_t(i) * W + j];
        const int L = int((sample & 255) + ((sample >> 8) & 255) + ((sample >> 16) & 255)) / 3;
        if (L <= 3) continue;
        int row, column;
        if (!Project(6 * j - 6 * (W / 2), 6 * i - 6 * (H / 2), L, k, W / 2, H / 2, &row, &column)) continue;
        if (row < 0 || row >= H || column < 0 || column >= W) continue;
        // Points are added to what remains of earlier steps, and the blur below makes the old ones
        // fade.
        hb[size_t(row) * W + column] = static_cast<BYTE>(L);
      }
    }
    const size_t n = m_pTable.size();
    const int s4 = m_nParam[4];
    for (int i = 1; i <= H - 2; ++i) {
      for (int j = 1; j <= W - 1; ++j) {
        const size_t c = size_t(i) * W + j;
        const int right = c + 1 < n ? hb[c + 1] : 0;
        // The blur works in place, so the neighbours at c - W and c - 1 already have their new
        // values. A lone 250 becomes 50, less the fade in m_nParam[4].
        int v = (hb[c - W] + hb[c + W] + hb[c - 1] + right + hb[c]) / 5;
        v = v < s4 ? 0 : v - s4;
        hb[c] = static_cast<BYTE>(v);
        Put(i, j, v);
      }
    }
    // Points can land on the border but the blur does not write all of it, so it is cleared or
    // they would stay lit.
    for (int j = 0; j < W; ++j) {
      hb[j] = hb[size_t(H - 1) * W + j] = 0;
      Put(0, j, 0);
      Put(H - 1, j, 0);
    }
    for (int i = 0; i < H; ++i) {
      hb[size_t(i) * W] = hb[size_t(i) * W + W - 1] = 0;
      Put(i, 0, 0);
      Put(i, W - 1, 0);
    }
  }
  m_nPhase[0] = Wrap(m_nPhase[0] + m_nParam[0], 1024);
  m_nPhase[1] = Wrap(m_nPhase[1] + m_nParam[1], 1024);
  m_nPhase[2] = Wrap(m_nPhase[2] + m_nParam[2], 1024);
}

// ---- kind 5, bump-mapped light ------------------------------------------------------

void CEffectGenerator::InitBump() {
  if (!m_bHasPicture || m_picture.IsEmpty()) return;
  m_nWidth = m_picture.GetWidth();
  m_nHeight = m_picture.GetHeight();
  m_frame.Create(m_nWidth, m_nHeight);
  const size_t n = size_t(m_nWidth) * size_t(m_nHeight);
  m_pRed.resize(n);  // the height map
  const BYTE* bits = m_picture.GetBits();
  // One colour byte, the blue one, serves as height. A quarter of it keeps slopes within -63 to
  // 63.
  for (size_t i = 0; i < n; ++i) m_pRed[i] = bits[4 * i] / 4;
  m_pGreen.resize(65536);  // the light
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const double dx = (x - 128) / 128.0, dy = (y - 128) / 128.0;
      // A cone of light: 255 at (128, 128), 127 halfway out, and 0 from 128 cells on, including
      // all of row 0 and column 0.
      m_pGreen[size_t(y) * 256 + x] = static_cast<BYTE>(255 * std::max(0.0, 1 - std::sqrt(dx * dx + dy * dy)));
    }
  m_nPhase[0] = m_nPhase[1] = 0;
  m_bBuilt = true;
}

void CEffectGenerator::StepBump() {
  const int W = m_nWidth, H = m_nHeight;
  const BYTE* h = m_pRed.data();
  const BYTE* light = m_pGreen.data();
  const BYTE* src = m_picture.GetBits();
  BYTE* dst = m_frame.GetBits();
  const int lx = m_cosT[m_nPhase[0]], ly = m_cosT[m_nPhase[1]];
  for (int y = 0; y < H; ++y) {
    const BYTE* row = h + size_t(y) * W;
    // Edge pixels stand in for their missing neighbours, so the borders read no pixel outside the
    // map.
    const BYTE* up = y + 1 < H ? row + W : row;
    const BYTE* down = y > 0 ? row - W : row;
    for (int x = 0; x < W; ++x) {
      const int left = x > 0 ? row[x - 1] : row[x], right = x + 1 < W ? row[x + 1] : row[x];
      // The pixel's place in the light map is its distance from the light, shifted by the slope.
      // With lx = 128 the middle of the light lies at x = W / 2 - 1 on flat ground; a slope of 10
      // reads 10 cells off it.
      int u = right - left + lx + W / 2 - x - 1;
      int v = up[x] - down[x] + ly + H / 2 - y - 1;
      // Index 0 is a dark edge of the light map, so pixels beyond the light's reach turn black.
      if (u < 0 || u > 255) u = 0;
      if (v < 0 || v > 255) v = 0;
      const int l = light[v * 256 + u];
      const size_t p = (size_t(y) * W + x) * 4;
      for (int c = 0; c < 3; ++c) dst[p + c] = static_cast<BYTE>(src[p + c] * l / 256);
    }
  }
  m_nPhase[0] += m_nParam[0];
  m_nPhase[1] += m_nParam[1];
  // Unlike the other kinds, a phase that leaves the range restarts at 0: 250 + 10 gives 0, not 4.
  for (int i = 0; i < 2; ++i)
    if (m_nPhase[i] >= 256 || m_nPhase[i] < 0) m_nPhase[i] = 0;
}

// ---- kind 6, rotate and zoom --------------------------------------------------------

void CEffectGenerator::InitRotateZoom() {
  if (!m_bHasPicture || m_picture.IsEmpty()) return;
  m_frame.Create(m_nWidth, m_nHeight);
  m_nPhase[0] = 0;
  m_bBuilt = true;
}

void CEffectGenerator::StepRotateZoom() {
  const int W = m_nWidth, H = m_nHeight, pw = m_picture.GetWidth(), ph = m_picture.GetHeight();
  const int s = m_sinT[m_nPhase[0]], c = m_cosT[m_nPhase[0]];
  // The zoom itself varies: A adds a second cosine taken at the sine's value, which is at least 1
  // and at most 255 and so a valid index.
  const int64_t A = c + m_cosT[s], Q = m_sinT[s];
  const int64_t bx = 2 * c - 256, by = 2 * s - 256;
  const uint32_t* src = reinterpret_cast<const uint32_t*>(m_picture.GetBits());
  uint32_t* dst = reinterpret_cast<uint32_t*>(m_frame.GetBits());
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      // Turns the pixel about the frame's centre, scales by the picture size and repeats the
      // picture as tiles. The remainder can be negative, hence the corrections: -56 in a picture
      // 100 wide becomes 44.
      int64_t u = (bx + (x * A + Q * (H / 2) - A * (W / 2) - y * Q) / pw) % pw;
      int64_t v = (by + (y * A + x * Q - A * (H / 2) - Q * (W / 2)) / ph) % ph;
      if (u < 0) u += pw;
      if (v < 0) v += ph;
      dst[size_t(y) * W + x] = src[size_t(v) * pw + size_t(u)];
    }
  }
  m_nPhase[0] = (m_nPhase[0] + 1) & 255;
}
