/*
 * Simulates playing a video on the tick count, without decoding. Positions are in units of 100 ns:
 * while running, m_position is where the graph stood at m_nStartTick, and Now adds the ticks
 * since, scaled by the rate. Pictures are plain grey made from the frame number, and commands go
 * into the owner's m_calls before they are checked, so refused ones are there too. Reaching the
 * duration queues no event; Complete and Fail do that when called.
 */
#include "platform/services/HeadlessVideoGraph.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/win32/MessageLoop.h"

namespace platform {

namespace {

constexpr int64_t kUnitsPerMs = 10000;
constexpr double kUnitsPerSecond = 1e7;

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

}  // namespace

std::unique_ptr<VideoGraph> HeadlessVideoGraphs::Open(const std::string& unixPath, HRESULT* hr) {
  m_calls.push_back("open " + unixPath);
  auto found = m_media.find(unixPath);
  Media media = m_default;
  // An entry in m_media wins without a look at the disk, so its path need not exist; any other
  // path must be a regular file.
  if (found != m_media.end()) {
    media = found->second;
  } else {
    struct stat st;
    if (stat(unixPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      *hr = kE_FAIL;
      return nullptr;
    }
    if (st.st_size == 0) media.openResult = kVFW_E_UNKNOWN_FILE_TYPE;
  }
  *hr = media.openResult;
  if (media.openResult < 0) return nullptr;
  return std::make_unique<HeadlessVideoGraph>(*this, media);
}

void HeadlessVideoGraphs::Reset() {
  m_media.clear();
  m_default = Media();
  m_calls.clear();
}

HeadlessVideoGraph::HeadlessVideoGraph(HeadlessVideoGraphs& owner, const HeadlessVideoGraphs::Media& media)
    : m_owner(owner), m_media(media) {
  m_owner.m_pLast = this;
}

HeadlessVideoGraph::~HeadlessVideoGraph() {
  Record("close");
  // A graph opened later may have taken m_pLast over, and its pointer must stay.
  if (m_owner.m_pLast == this) m_owner.m_pLast = nullptr;
}

void HeadlessVideoGraph::Record(const std::string& call) { m_owner.m_calls.push_back(call); }

int64_t HeadlessVideoGraph::FrameCount() {
  if (!HasVideo()) return 0;
  return std::llround(static_cast<double>(m_media.duration) / kUnitsPerSecond * m_media.frameRate);
}

// At rate 1.5, 2000 ms after the start tick add 30000000 units, which is 3 s. The result stops at
// the duration, though m_bRunning stays set.
int64_t HeadlessVideoGraph::Now() const {
  if (!m_bRunning) return m_position;
  const int64_t elapsed = static_cast<int64_t>(static_cast<DWORD>(GetTickCount() - m_nStartTick));
  return std::min(m_media.duration, m_position + static_cast<int64_t>(elapsed * kUnitsPerMs * m_dRate));
}

void HeadlessVideoGraph::Hold() {
  // Now must be read while m_bRunning is still set; after that it would return the old m_position
  // and lose the time played.
  m_position = Now();
  m_bRunning = false;
}

void HeadlessVideoGraph::Show() {
  if (m_pOutput == nullptr || !HasVideo()) return;
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  GetCurrentImage(pixels, &w, &h);
  m_pOutput->Present(reinterpret_cast<const uint8_t*>(pixels.data()), w, h, w * 4);
}

HRESULT HeadlessVideoGraph::Run() {
  Record("run");
  // A Run while running keeps the start tick, since a new one would drop the time played so far.
  if (!m_bRunning) {
    m_nStartTick = GetTickCount();
    m_bRunning = true;
  }
  return kS_OK;
}

HRESULT HeadlessVideoGraph::Pause() {
  Record("pause");
  Hold();
  Show();
  return kS_OK;
}

HRESULT HeadlessVideoGraph::Stop() {
  Record("stop");
  Hold();
  return kS_OK;
}

HRESULT HeadlessVideoGraph::SetPosition(int64_t position) {
  Record("position " + std::to_string(position));
  const bool running = m_bRunning;
  m_position = std::clamp<int64_t>(position, 0, m_media.duration);
  m_nStartTick = GetTickCount();
  m_bRunning = running;
  Show();
  return kS_OK;
}

HRESULT HeadlessVideoGraph::GetPosition(int64_t* position) {
  *position = Now();
  return kS_OK;
}

HRESULT HeadlessVideoGraph::Step(int64_t frames) {
  Record("step " + std::to_string(frames));
  if (!HasVideo()) return kE_NOINTERFACE;
  Hold();
  const double perFrame = kUnitsPerSecond / m_media.frameRate;
  // Steps count from the nearest whole frame. At 25 frames a second a frame is 400000 units, so
  // position 900000 (2.25 frames) counts as frame 2, and one step leads to frame 3 at 1200000.
  const int64_t frame = std::llround(static_cast<double>(m_position) / perFrame) + frames;
  m_position = std::clamp<int64_t>(std::llround(std::max<int64_t>(frame, 0) * perFrame), 0, m_media.duration);
  Show();
  return kS_OK;
}

HRESULT HeadlessVideoGraph::SetRate(double rate) {
  Record("rate " + Number(rate));
  // Written as a negation so that NaN is refused too.
  if (!(rate > 0) || rate > 100) return kE_INVALIDARG;
  // The time so far is settled at the old rate; otherwise the new rate would apply to it as well.
  if (m_bRunning) {
    m_position = Now();
    m_nStartTick = GetTickCount();
  }
  m_dRate = rate;
  return kS_OK;
}

HRESULT HeadlessVideoGraph::GetRate(double* rate) {
  *rate = m_dRate;
  return kS_OK;
}

HRESULT HeadlessVideoGraph::SetVolume(long volume) {
  Record("volume " + std::to_string(volume));
  if (!m_media.audio) return kE_NOTIMPL;
  m_nVolume = std::clamp<long>(volume, -10000, 0);
  return kS_OK;
}

HRESULT HeadlessVideoGraph::GetVolume(long* volume) {
  if (!m_media.audio) return kE_NOTIMPL;
  *volume = m_nVolume;
  return kS_OK;
}

// The pointer is kept for later pictures, so the output must live until another one or null is
// set.
void HeadlessVideoGraph::SetOutput(VideoOutput* output) {
  m_pOutput = output;
  Show();
}

HRESULT HeadlessVideoGraph::GetCurrentImage(std::vector<uint32_t>& pixels, int* width, int* height) {
  if (!HasVideo()) return kE_NOINTERFACE;
  const int64_t frame = std::llround(static_cast<double>(Now()) / (kUnitsPerSecond / m_media.frameRate));
  // The low byte of the frame number is the shade: frame 300 gives 44, the pixel 0x2C2C2C, the
  // same as frame 44.
  const uint32_t grey = static_cast<uint32_t>(frame & 0xFF);
  pixels.assign(static_cast<size_t>(m_media.size.cx) * m_media.size.cy, grey | grey << 8 | grey << 16);
  *width = m_media.size.cx;
  *height = m_media.size.cy;
  return kS_OK;
}

void HeadlessVideoGraph::Complete() {
  m_position = m_media.duration;
  m_bRunning = false;
  QueueEvent(kEC_COMPLETE, 0);
}

// Unlike Complete, this leaves the position where playing had got to.
void HeadlessVideoGraph::Fail(HRESULT hr) {
  Hold();
  QueueEvent(kEC_ERRORABORT, hr);
}

HeadlessVideoGraphs& DefaultVideoGraphs() {
  static HeadlessVideoGraphs graphs;
  return graphs;
}

}  // namespace platform
