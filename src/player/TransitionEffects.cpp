// The transition effects. Buffers are W x H pixels of 4 bytes, row 0 the bottom row; a
// byte position counts from the start of a buffer. The output starts as the old picture
// and keeps what earlier steps copied. Tables are made before the first tick, so that
// no step allocates.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <numbers>

#include "platform/win32/Crt.h"
#include "player/Transition.h"

namespace {

// The scripts' generator, centred: -16383 .. 16384.
int CentredRand() { return platform::CrtRand() - 16383; }

uint32_t* Pixels(CDIBSection& dib) { return reinterpret_cast<uint32_t*>(dib.GetBits()); }

}  // namespace

// The renderers test the table sizes first, so with emptied tables they return and leave the
// output as it was.
void CTransitionWnd::FreeBuffers() {
  m_noise = {};
  m_table2 = {};
  m_curlX = {};
  m_curlY = {};
  m_shade = {};
  m_shadeBytes = {};
  m_grid = {};
}

// Builds just the tables the current type reads; the stepped types need none. A table over the
// limit or a failed allocation gives FALSE.
BOOL CTransitionWnd::PrepareEffect() {
  FreeBuffers();
  const uint64_t pixels = static_cast<uint64_t>(std::max(m_nWidth, 0)) * static_cast<uint64_t>(std::max(m_nHeight, 0));
  try {
    switch (m_nType) {
      case TRANSITION_BURN: {
        if (pixels * sizeof(int) > kMaxTableBytes) return FALSE;
        BurnNoise();
        break;
      }
      case TRANSITION_SCATTER:
      case TRANSITION_SCATTER_TURNED: {
        if (pixels * 2 * sizeof(int) > kMaxTableBytes) return FALSE;
        m_table2.resize(pixels);
        m_noise.resize(pixels);
        const int columns = 2 * m_nWidth;
        const int half = m_nHeight / 2;
        // Target rows lie above the picture: for 600 rows half is 300 and beyond 1500, which gives
        // 1201 to 1799. At progress 1 a pixel stands on its target, so the old picture has left
        // entirely. Target columns may be negative, as % keeps the sign of the dividend.
        const int beyond = 5 * m_nHeight / 2;
        for (uint64_t i = 0; i < pixels; ++i) {
          m_table2[i] = CentredRand() % columns;
          const int r = CentredRand();
          // A picture one row high has no half to scatter over.
          m_noise[i] = half > 0 ? r % half + beyond : beyond;
        }
        break;
      }
      case TRANSITION_CURL:
      case TRANSITION_CURL_BACK: {
        m_curlX.resize(kCurlSamples);
        m_curlY.resize(kCurlSamples);
        m_shade.resize(kCurlSamples);
        m_shadeBytes.resize(kCurlSamples * 256);
        for (int s = 0; s < kCurlSamples; ++s) {
          // A quarter circle of radius 125, from 3 pi / 2 almost to 2 pi: both offsets grow from 0
          // to 124, and sample 125 gives 88 and 36.
          const double a = s * std::numbers::pi / 500 + 3 * std::numbers::pi / 2;
          m_curlX[s] = static_cast<int>(125 * std::cos(a));
          m_curlY[s] = static_cast<int>(125 * (std::sin(a) + 1));
          const double f = s < 125 ? (255 - 2 * s * 255.0 / 250) / 255 : s * (255.0 / 250) / 255;
          m_shade[s] = static_cast<float>(std::min(f, 1.0));
          for (int v = 0; v < 256; ++v)
            m_shadeBytes[s * 256 + v] = static_cast<BYTE>(static_cast<float>(v) * m_shade[s]);
        }
        // RenderCurl draws with the position the call before left and computes the next one last,
        // so the first frame needs this start, equal to its formula at progress 0.
        m_nCurlPos = m_nType == TRANSITION_CURL ? m_nHeight : -2 * m_nHeight;
        break;
      }
      case TRANSITION_PLUGIN:
        // Without a plug-in there is no "Next" to call and the frames keep the old picture.
        LoadPlugin(m_strPluginFile, m_strPluginFolder);
        break;
      default:
        break;
    }
  } catch (const std::bad_alloc&) {
    FreeBuffers();
    return FALSE;
  }
  return TRUE;
}

// Fills a square grid by midpoint displacement: from a single zero, each pass halves the spacing
// and sets new points to the mean of their neighbours plus a shrinking random offset. The picture
// takes the first m_nWidth x m_nHeight cells, whose range sets the pace of RenderBurn.
void CTransitionWnd::BurnNoise() {
  const int side = std::max(m_nWidth, m_nHeight);
  int c = 1;
  while (c < side) c <<= 1;
  const uint64_t cells = static_cast<uint64_t>(c) * static_cast<uint64_t>(c);
  // Rounding up to a power of two can make the grid far larger than the picture: 20000 x 100
  // passes the caller's test but needs 32768 x 32768 cells, 4 GiB. PrepareEffect catches the throw
  // and returns FALSE.
  if (cells * sizeof(int) > kMaxTableBytes) throw std::bad_alloc();
  m_grid.assign(cells, 0);
  // Masking wraps a coordinate because c is a power of two: column c becomes column 0, so no extra
  // row or column is needed.
  const int wrap = c - 1;
  auto at = [&](int x, int y) -> int& {
    return m_grid[static_cast<size_t>(y & wrap) * static_cast<size_t>(c) + static_cast<size_t>(x & wrap)];
  };
  for (int d = c; d >= 2; d /= 2) {
    const int half = d / 2;
    // The spread shrinks with the spacing: d = 1024 gives t = 517 and offsets from -774 to 258, d
    // = 2 gives t = 6 and offsets from -8 to 2.
    const int t = static_cast<int>(5 + 0.5 * d);
    auto offset = [t]() { return CentredRand() % t - t / 2; };
    for (int y = 0; y < c; y += d) {
      for (int x = 0; x < c; x += d) {
        const int a = at(x, y), b = at(x + d, y), e = at(x, y + d), f = at(x + d, y + d);
        // The other two edge midpoints belong to the neighbouring squares. The cells written lie
        // between corners, so no corner still to be read in this pass changes.
        at(x + half, y + half) = (a + b + e + f) / 4 + offset();
        at(x + half, y) = (a + b) / 2 + offset();
        at(x, y + half) = (a + e) / 2 + offset();
      }
    }
  }
  m_noise.resize(static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight));
  m_nNoiseMin = 4096;
  m_nNoiseMax = -4096;
  for (int y = 0; y < m_nHeight; ++y) {
    for (int x = 0; x < m_nWidth; ++x) {
      const int v = m_grid[static_cast<size_t>(y) * static_cast<size_t>(c) + static_cast<size_t>(x)];
      m_noise[static_cast<size_t>(y) * static_cast<size_t>(m_nWidth) + static_cast<size_t>(x)] = v;
      m_nNoiseMin = std::min(m_nNoiseMin, v);
      m_nNoiseMax = std::max(m_nNoiseMax, v);
    }
  }
  m_grid = {};
}

// Types 2 to 5 uncover the new picture in place, 6 to 9 slide it in, 10 and 11 work in bands. The
// size test up front keeps the raw copies inside the buffers.
void CTransitionWnd::StepEffect() {
  const int64_t W = m_nWidth, H = m_nHeight, S = std::max(m_nSteps, 1);
  const int64_t k = S - m_nStepsLeft;
  const int64_t size = W * H * 4;
  if (W <= 0 || H <= 0 || m_dibOutput.GetWidth() != W || m_dibOutput.GetHeight() != H ||
      m_dibBefore.GetWidth() != W || m_dibBefore.GetHeight() != H || m_dibAfter.GetWidth() != W ||
      m_dibAfter.GetHeight() != H)
    return;
  BYTE* out = m_dibOutput.GetBits();
  const BYTE* after = m_dibAfter.GetBits();
  const int64_t rowBytes = W * 4;
  // With H = 600 and S = 20 a step is 30 rows: k = 0 already shows 60 and k = 18 all 600, after
  // which the cap holds.
  const int64_t n = std::min(size, (H / S) * (k + 2) * W * 4);
  const int64_t h = std::min(rowBytes, (W / S) * (k + 1) * 4);
  switch (m_nType) {
    case 1:
      StepWipe(static_cast<int>(255.0 / static_cast<double>(S) * m_nStepsLeft));
      break;
    case 2:
      if (n > 0) std::memcpy(out + size - n, after + size - n, static_cast<size_t>(n));
      break;
    case 3:
      if (n > 0) std::memcpy(out, after, static_cast<size_t>(n));
      break;
    case 6:
      if (n > 0) std::memcpy(out + size - n, after, static_cast<size_t>(n));
      break;
    case 7:
      if (n > 0) std::memcpy(out, after + size - n, static_cast<size_t>(n));
      break;
    case 4:
    case 5:
    case 8:
    case 9:
      if (h <= 0) break;
      for (int64_t row = 0; row < size; row += rowBytes) {
        const int64_t first = row, last = row + rowBytes - h;
        // 4 uncovers from the left and 5 from the right; 8 slides in from the left with its right
        // edge leading, 9 from the right with its left edge leading.
        const int64_t to = m_nType == 4 || m_nType == 8 ? first : last;
        const int64_t from = m_nType == 4 || m_nType == 9 ? first : last;
        std::memcpy(out + to, after + from, static_cast<size_t>(h));
      }
      break;
    case 10:
    case 11:
      if (k <= 0) break;
      // Bands are S rows high and close at k = S. Type 10 uncovers them in place; type 11 puts the
      // band's upper k rows at its bottom, so the picture slides up within the band.
      for (int64_t i = 0; i <= H / S; ++i) {
        const int64_t band = i * S;
        const int64_t from = m_nType == 10 ? band : band + S - k;
        // A copy that would pass the end of the buffer is skipped.
        if (from + k > H) continue;
        std::memcpy(out + band * rowBytes, after + from * rowBytes, static_cast<size_t>(k * rowBytes));
      }
      break;
    case TRANSITION_CROSS_FADE:
      m_dibOutput.CrossFade(m_dibBefore, m_dibAfter,
                            std::min(255, static_cast<int>(255.0 / static_cast<double>(S) * static_cast<double>(k))));
      break;
    default:
      break;
  }
}

void CTransitionWnd::StepWipe(int threshold) {
  if (m_mask.empty() || m_nMaskWidth <= 0 || m_nMaskHeight <= 0) return;
  const int W = m_nWidth, H = m_nHeight, mw = m_nMaskWidth, mh = m_nMaskHeight;
  // Which mask bytes show the new picture at this threshold.
  bool showsNew[256];
  const int limit = m_bMaskInvert ? 255 - threshold : threshold;
  // At threshold 127 an inverted mask has the limit 128 and shows the new picture for bytes 0 to
  // 127, a plain one for bytes 128 to 255.
  for (int m = 0; m < 256; ++m) showsNew[m] = m_bMaskInvert ? m < limit : m > limit;
  BYTE* out = m_dibOutput.GetBits();
  const BYTE* before = m_dibBefore.GetBits();
  const BYTE* after = m_dibAfter.GetBits();
  const BYTE* mask = m_mask.data();
  if (m_nMaskStretch == 0) {
    // Tiled: blue, green and red of each pixel from its mask byte.
    for (int y = 0; y < H; ++y) {
      const BYTE* maskRow = mask + static_cast<size_t>(y % mh) * static_cast<size_t>(mw);
      const size_t row = static_cast<size_t>(y) * static_cast<size_t>(W) * 4;
      for (int x = 0, mx = 0; x < W; ++x) {
        const size_t at = row + static_cast<size_t>(x) * 4;
        const BYTE* src = showsNew[maskRow[mx]] ? after : before;
        out[at] = src[at];
        out[at + 1] = src[at + 1];
        out[at + 2] = src[at + 2];
        if (++mx == mw) mx = 0;
      }
    }
    return;
  }
  // Stretched: each mask column covers a run of bytes, not aligned to pixels.
  const double fx = static_cast<double>(W) / mw;
  // One pixel wider than the column's share, so that neighbouring runs overlap without gaps: 800
  // pixels over 300 mask columns give runs of 14 bytes starting at 0, 10, 21.
  const int64_t run = std::max<int64_t>(4, static_cast<int64_t>((fx + 1) * 4));
  const int64_t size = static_cast<int64_t>(W) * H * 4;
  const int64_t rowBytes = static_cast<int64_t>(W) * 4;
  for (int y = 0; y < H; ++y) {
    const int64_t maskRowIndex = y == 0 ? 0 : std::min<int64_t>(static_cast<int64_t>(y - 1) * mh / H, mh - 1);
    const BYTE* maskRow = mask + maskRowIndex * mw;
    for (int j = 0; j < mw; ++j) {
      const int64_t start = y * rowBytes + static_cast<int64_t>(j * fx * 4);
      // A run may spill into the next row, which is drawn later and covers it; after the last row
      // the buffer ends, so there the run is left out.
      if (start + run > size) continue;
      const BYTE* src = showsNew[maskRow[j]] ? after : before;
      std::memcpy(out + start, src + start, static_cast<size_t>(run));
    }
  }
}

// A plug-in gets only the progress and draws by itself. The built-in effects need all three
// pictures at the current size. Without a window the frame is still drawn, but no repaint is asked
// for.
void CTransitionWnd::RenderFrame(double progress) {
  if (m_nType == TRANSITION_PLUGIN) {
    if (m_pfnNext != nullptr) m_pfnNext(static_cast<float>(progress));
  } else if (m_dibOutput.GetWidth() == m_nWidth && m_dibOutput.GetHeight() == m_nHeight &&
             m_dibBefore.GetWidth() == m_nWidth && m_dibBefore.GetHeight() == m_nHeight &&
             m_dibAfter.GetWidth() == m_nWidth && m_dibAfter.GetHeight() == m_nHeight && m_nWidth > 0 &&
             m_nHeight > 0) {
    switch (m_nType) {
      case TRANSITION_BURN: RenderBurn(progress); break;
      case TRANSITION_SCATTER:
      case TRANSITION_SCATTER_TURNED: RenderScatter(progress); break;
      case TRANSITION_CURL:
      case TRANSITION_CURL_BACK: RenderCurl(progress); break;
      default: break;
    }
  }
  if (m_hWnd != nullptr) Invalidate(FALSE);
}

void CTransitionWnd::RenderBurn(double progress) {
  const size_t count = static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight);
  if (m_noise.size() != count) return;
  // The front climbs from the lowest noise value to 30 above the highest, 30 being the width of
  // the three coloured bands. With noise from -200 to 100, progress 0 gives -200, all old picture,
  // and 0.5 gives -35.
  const int D = static_cast<int>((m_nNoiseMax - m_nNoiseMin + 30) * progress) + m_nNoiseMin;
  uint32_t* out = Pixels(m_dibOutput);
  const uint32_t* before = Pixels(m_dibBefore);
  const uint32_t* after = Pixels(m_dibAfter);
  // Red 128; yellow; orange (as B, G, R bytes in a little-endian word).
  constexpr uint32_t kEmber = 0x00800000u, kFlame = 0x00FFFF00u, kGlow = 0x00FF6000u;
  for (size_t i = 0; i < count; ++i) {
    const int v = m_noise[i];
    if (v < D - 30) {
      out[i] = after[i];
    } else if (v < D - 20) {
      out[i] = kEmber;
    } else if (v < D - 10) {
      out[i] = kFlame;
    } else if (v < D) {
      out[i] = kGlow;
    } else {
      out[i] = before[i];
    }
  }
}

void CTransitionWnd::RenderScatter(double progress) {
  const int64_t W = m_nWidth, H = m_nHeight;
  const size_t count = static_cast<size_t>(W * H);
  if (m_noise.size() != count || m_table2.size() != count) return;
  uint32_t* out = Pixels(m_dibOutput);
  const uint32_t* before = Pixels(m_dibBefore);
  std::memcpy(out, Pixels(m_dibAfter), count * 4);
  // Squared progress in fixed point, 1048576 standing for 1: at 0.5 it is 262144, a quarter.
  // Pixels thus start slowly; one bound from column 100 to 500 is then at 200.
  int64_t e = static_cast<int64_t>(progress * 1024);
  e *= e;
  constexpr int64_t kScale = int64_t{1} << 20;
  const bool turned = m_nType == TRANSITION_SCATTER_TURNED;
  for (int64_t y = 0, i = 0; y < H; ++y) {
    for (int64_t x = 0; x < W; ++x, ++i) {
      const int64_t x2 = x + (m_table2[i] - x) * e / kScale;
      const int64_t y2 = y + e * (m_noise[i] - y) / kScale;
      if (x2 < 0 || x2 >= W || y2 < 0 || y2 >= H) continue;
      // Reversing both indexes turns the motion by half a turn: pixels that would leave over the
      // top leave at the bottom.
      if (turned) {
        out[(H - 1 - y2) * W + (W - 1 - x2)] = before[W * H - 1 - i];
      } else {
        out[y2 * W + x2] = before[i];
      }
    }
  }
}

void CTransitionWnd::RenderCurl(double progress) {
  if (m_shadeBytes.size() != static_cast<size_t>(kCurlSamples) * 256) return;
  const int64_t W = m_nWidth, H = m_nHeight, A = m_nCurlPos;
  const bool forward = m_nType == TRANSITION_CURL;
  // F curls away over G.
  const uint32_t* F = forward ? Pixels(m_dibBefore) : Pixels(m_dibAfter);
  const uint32_t* G = forward ? Pixels(m_dibAfter) : Pixels(m_dibBefore);
  uint32_t* out = Pixels(m_dibOutput);
  std::memcpy(out, G, static_cast<size_t>(W * H) * 4);
  // The top row goes first: curled pixels land on row y or above, where no flat part copied later
  // can cover them.
  for (int64_t y = H - 1; y >= 0; --y) {
    const uint32_t* src = F + y * W;
    // t = x - y - A: up to the line the page lies flat.
    const int64_t flatEnd = std::clamp<int64_t>(y + A + 1, 0, W);
    if (flatEnd > 0) std::memcpy(out + y * W, src, static_cast<size_t>(flatEnd) * 4);
    const int64_t curlEnd = std::clamp<int64_t>(y + A + kCurlSamples, 0, W);
    // These limits keep t from 1 to 249, inside the tables. With y = 100, A = 50 and x = 275, t is
    // 125 and its offsets 88 and 36 move the pixel to column 238, row 136.
    for (int64_t x = flatEnd; x < curlEnd; ++x) {
      const int64_t t = x - y - A;
      const int64_t tx = A + m_curlX[t] + y;
      const int64_t ty = m_curlY[t] + y;
      if (tx < 0 || tx >= W || ty < 0 || ty >= H) continue;
      const BYTE* shade = m_shadeBytes.data() + t * 256;
      const uint32_t p = src[x];
      out[ty * W + tx] = (p & 0xFF000000u) | (static_cast<uint32_t>(shade[(p >> 16) & 0xFF]) << 16) |
                         (static_cast<uint32_t>(shade[(p >> 8) & 0xFF]) << 8) | shade[p & 0xFF];
    }
    // Folded back across the line: one column of the picture.
    const int64_t tx = A + 125 + y;
    if (tx < 0 || tx >= W) continue;
    const int64_t foldStart = std::max<int64_t>(y + A + kCurlSamples + 1, 0);
    // The start keeps the target row from going below 0. With y = 100 and A = 50, pixels from x =
    // 401 on go to column 275, rows 226 upwards.
    for (int64_t x = std::max<int64_t>(foldStart, A + 125); x < W && x - A - 125 < H; ++x)
      out[(x - A - 125) * W + tx] = src[x];
  }
  const double h = static_cast<double>(H);
  // With H = 600 type 16 moves the line from 600 to -1200 and type 17 the other way; both pass
  // -300 at progress 0.5.
  m_nCurlPos = forward ? static_cast<int>(-3 * h * progress + h) : static_cast<int>(3 * h * progress - 2 * h);
}
