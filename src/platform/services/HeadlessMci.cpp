/*
 * Simulates media devices by arithmetic on the tick count, with no decoding and no thread.
 * OpenDevice checks the file on disk and hands its length and picture settings to a FakeDevice,
 * which notes an anchor (position and tick) when playing starts. The device moves when it is
 * asked: GetMode, Position, Play and the calls that hold it first work out the position from that
 * anchor, and that is also where the end of a range is noticed.
 */
#include "platform/services/HeadlessMci.h"

#include <sys/stat.h>

#include "platform/win32/MessageLoop.h"
#include "platform/win32/Window.h"

namespace platform {

namespace {

bool HasAudioExtension(const std::string& path) {
  // Looking for the last dot or slash together keeps a dot in a folder name from counting:
  // "/a.mp3/clip" stops at the slash and has no extension.
  size_t dot = path.find_last_of("./");
  if (dot == std::string::npos || path[dot] != '.') return false;
  std::string ext = path.substr(dot + 1);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const char* audio : {"wav", "mp3", "wma", "mid", "midi", "rmi", "ogg", "aif", "aiff", "au", "snd", "m4a"})
    if (ext == audio) return true;
  return false;
}

// Plays on the clock of GetTickCount.
class FakeDevice : public MciDevice {
 public:
  FakeDevice(uint64_t length, bool video, SIZE size, double rate)
      : m_length(length), m_bVideo(video), m_size(size), m_rate(rate) {}

  Mode GetMode() override {
    Update();
    return m_mode;
  }
  uint64_t Length() override { return m_length; }
  uint64_t Position() override {
    Update();
    return m_position;
  }
  double FrameRate() override { return m_bVideo ? m_rate : 0.0; }
  bool HasVideo() override { return m_bVideo; }
  SIZE VideoSize() override { return m_bVideo ? m_size : SIZE{0, 0}; }

  // Without `from`, playing goes on from the current position, and a repeat then loops back to
  // that point, not to the start of the file.
  bool Play(std::optional<uint64_t> from, std::optional<uint64_t> to, bool repeat) override {
    Update();
    if (from) m_position = *from;
    m_from = from ? *from : m_position;
    m_to = to ? *to : m_length;
    m_bRepeat = repeat;
    Start(Mode::Playing);
    return true;
  }
  void WaitForEnd() override {
    Update();
    // A repeating range has no end to jump to, so it is left playing.
    if (m_mode == Mode::Playing && !m_bRepeat) {
      m_position = m_to;
      m_mode = Mode::Stopped;
    }
  }
  bool Pause() override { return Hold(Mode::Paused); }
  bool Resume() override {
    Start(Mode::Playing);
    return true;
  }
  bool Stop() override { return Hold(Mode::Stopped); }
  bool Seek(uint64_t position) override {
    Hold(Mode::Stopped);
    m_position = position;
    return true;
  }
  void SetVolume(int) override {}
  void SetMute(bool) override {}
  void SetVideoWindow(MciVideoWindow*) override {}

 private:
  void Start(Mode mode) {
    m_mode = mode;
    m_anchorPosition = m_position;
    m_anchorTick = GetTickCount();
  }
  bool Hold(Mode mode) {
    Update();
    m_mode = mode;
    return true;
  }
  void Update() {
    if (m_mode != Mode::Playing) return;
    // The tick difference is taken in 32 bits, so it stays right when GetTickCount wraps to zero
    // after the anchor.
    uint64_t now = m_anchorPosition + static_cast<DWORD>(GetTickCount() - m_anchorTick);
    if (now < m_to) {
      m_position = now;
    } else if (m_bRepeat && m_to > m_from) {
      // With a range of 1000 to 3000 and `now` at 5500, the position is 1000 + 4500 % 2000 = 1500.
      // An empty range would divide by zero here; the test above sends it to the stop below.
      m_position = m_from + (now - m_from) % (m_to - m_from);
    } else {
      m_position = m_to;
      m_mode = Mode::Stopped;
    }
  }

  uint64_t m_length;
  bool m_bVideo;
  SIZE m_size;
  double m_rate;
  Mode m_mode = Mode::Stopped;
  uint64_t m_position = 0;
  uint64_t m_from = 0;
  uint64_t m_to = 0;
  bool m_bRepeat = false;
  uint64_t m_anchorPosition = 0;
  DWORD m_anchorTick = 0;
};

}  // namespace

HeadlessMci::~HeadlessMci() { CloseAll(); }

void HeadlessMci::Reset() {
  // Closing comes first, so that whatever it may record is cleared as well.
  CloseAll();
  m_sent.clear();
  m_lengths.clear();
  m_nDefaultLength = 10000;
  m_videoSize = SIZE{320, 240};
  m_dFrameRate = 25.0;
}

std::unique_ptr<MciDevice> HeadlessMci::OpenDevice(const MciOpenRequest& request, MCIERROR* error) {
  struct stat st;
  if (stat(request.unixPath.c_str(), &st) != 0 || st.st_size == 0) {
    *error = MCIERR_INVALID_FILE;
    return nullptr;
  }
  auto length = m_lengths.find(request.unixPath);
  bool video = (request.type == MciDeviceType::MpegVideo || request.type == MciDeviceType::AviVideo) &&
               !HasAudioExtension(request.unixPath);
  return std::make_unique<FakeDevice>(length != m_lengths.end() ? length->second : m_nDefaultLength, video,
                                      m_videoSize, m_dFrameRate);
}

void HeadlessMci::Sent(const std::string& command, MCIERROR error, const std::string& answer) {
  m_sent.push_back({command, error, answer});
}

HeadlessMci& DefaultMci() {
  // The window table is made first, so that it is still there when the service closes
  // its devices' windows at exit.
  IsWindow(nullptr);
  static HeadlessMci fallback;
  return fallback;
}

}  // namespace platform
