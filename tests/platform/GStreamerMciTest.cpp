// The MCI devices on GStreamer with real files: ALSA's sample sound, an MP3 made of it,
// MIDI from abc2midi, and video files that GStreamer's own encoders make here. Sound goes
// to WAV files (read back) or nowhere in real time.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/gdi/WindowFrames.h"
#include "platform/services/GStreamerMci.h"
#include "platform/services/MciVideoWindow.h"
#include "platform/win32/Mci.h"
#include "platform/win32/PathView.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "TestWindows.h"

using namespace platform;
using testsupport::TempDir;

namespace {

using Clock = std::chrono::steady_clock;

// The tests that use this file fail where it is missing, since nothing here makes a substitute.
const char kFrontCenter[] = "/usr/share/sounds/alsa/Front_Center.wav";

// Runs a tool to its end; its first line of output, or nullopt when it failed.
std::optional<std::string> Tool(const std::string& program, const std::vector<std::string>& args) {
  testsupport::Child child(program, args, {});
  std::optional<std::string> line = child.ReadLine();
  std::optional<int> code = child.Wait();
  if (!code || *code != 0) return std::nullopt;
  // A tool that succeeds without printing gives an empty string, not nullopt, so
  // ASSERT_TRUE(Tool(...)) checks the exit code and not the output.
  return line ? *line : std::string();
}

// A WAV file's samples (PCM 16-bit or float 32-bit), as the loudest channel of each frame.
struct Sound {
  // Frames per second from the "fmt " chunk. It stays 0 when none was read, and the durations
  // below then come out as 0 instead of dividing by it.
  int rate = 0;
  // Absolute values, so 16-bit samples lie between 0 and 1: -32768 becomes 1.0.
  std::vector<float> frames;
  double Seconds() const { return rate > 0 ? static_cast<double>(frames.size()) / rate : 0; }
  float Peak() const {
    float peak = 0;
    for (float f : frames) peak = std::max(peak, f);
    return peak;
  }
  // Where the sound last rises above a whisper, in seconds.
  double AudibleSeconds() const {
    // The threshold is relative to the file's own peak: a peak of 0.5 makes 0.005 the limit. In a
    // silent file it is 0, and as the comparison is strict no frame passes and the result is 0.
    const float threshold = Peak() * 0.01f;
    size_t last = 0;
    for (size_t i = 0; i < frames.size(); ++i)
      if (frames[i] > threshold) last = i;
    return rate > 0 ? static_cast<double>(last) / rate : 0;
  }
};

// Little-endian: the bytes 44 AC 00 00 give 44100. Each char goes through uint8_t so that a
// negative one does not spread its sign bit, and the top byte is widened before its shift because
// it could reach the sign bit of an int. The caller must make sure that four bytes exist at `at`.
uint32_t Le32(const std::string& s, size_t at) {
  return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8 | static_cast<uint8_t>(s[at + 2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}
uint16_t Le16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}

// Walks the RIFF chunks and collects the frames of "data". The "fmt " chunk has to come first,
// because it sets the layout by which the samples are read; data met before it is passed over. A
// file that is no RIFF/WAVE gives a Sound with rate 0 and no frames.
Sound ReadWav(const std::string& path) {
  Sound sound;
  const std::string bytes = TempDir::ReadFile(path);
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return sound;
  int format = 0, channels = 0, bits = 0;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    size_t size = Le32(bytes, at + 4);
    const size_t body = at + 8;
    // A chunk that claims more than the file holds is cut to the bytes present. The subtraction
    // cannot wrap, since the loop condition guarantees body <= bytes.size().
    size = std::min(size, bytes.size() - body);
    if (id == "fmt " && size >= 16) {
      format = Le16(bytes, body);
      channels = Le16(bytes, body + 2);
      sound.rate = static_cast<int>(Le32(bytes, body + 4));
      bits = Le16(bytes, body + 14);
      // 0xFFFE is WAVE_FORMAT_EXTENSIBLE: the real format code is the first two bytes of the
      // sub-format GUID at offset 24, hence the need for 26 bytes.
      if (format == 0xFFFE && size >= 26) format = Le16(bytes, body + 24);
    } else if (id == "data" && channels > 0) {
      // Bytes in one frame: 16 bits in stereo make 4. With fewer than 8 bits it is 0, and the loop
      // must not start because it would never advance. An incomplete frame at the end is dropped.
      const size_t step = static_cast<size_t>(bits / 8) * channels;
      for (size_t f = body; step > 0 && f + step <= body + size; f += step) {
        float loudest = 0;
        for (int c = 0; c < channels; ++c) {
          // Samples of a format other than the two below stay 0: their frames still count towards
          // the length but read as silence.
          float v = 0;
          if (format == 1 && bits == 16) v = static_cast<int16_t>(Le16(bytes, f + c * 2)) / 32768.0f;
          if (format == 3 && bits == 32) {
            uint32_t u = Le32(bytes, f + c * 4);
            std::memcpy(&v, &u, 4);
          }
          loudest = std::max(loudest, std::fabs(v));
        }
        sound.frames.push_back(loudest);
      }
    }
    // Chunks are padded to an even length, and the pad byte is not in the size: a body of 5 bytes
    // moves on by 6.
    at = body + size + (size & 1);
  }
  return sound;
}

// Runs a pipeline of GStreamer's encoders that ends in a filesink named "out" into `path`.
bool Encode(const std::string& description, const std::string& path) {
  GError* error = nullptr;
  // gst_parse_launch can set an error and still return a pipeline, so the error is merely freed
  // and a null pipeline is what counts as failure.
  GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
  if (error != nullptr) g_error_free(error);
  if (pipeline == nullptr) return false;
  GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
  if (out != nullptr) {
    // The location has to be set before the pipeline starts, because filesink opens its file then.
    g_object_set(out, "location", path.c_str(), nullptr);
    gst_object_unref(out);
  }
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  // Blocks until the stream ends, an element fails or 20 seconds pass; a timeout gives null and
  // counts as failure. Waiting for the end of stream matters because muxers complete their headers
  // and indexes at that point.
  GstMessage* msg = gst_bus_timed_pop_filtered(bus, 20 * GST_SECOND,
                                               static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  const bool ok = msg != nullptr && GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS;
  if (msg != nullptr) gst_message_unref(msg);
  gst_object_unref(bus);
  // An element must be back in the NULL state before its last reference goes; this also closes the
  // output file.
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  // A pipeline without an element named "out" may run to its end, but nothing has been told to
  // write to `path`.
  return ok && out != nullptr;
}

class GStreamerMciTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so without GStreamer each test
  // fails here and not somewhere in the middle.
  void SetUp() override { ASSERT_TRUE(GStreamerMci::Available()); }

  // Sends a string to `mci`; the answer, or "error N".
  static std::string Send(MciService& mci, const std::string& command) {
    // Folding the error into the text lets one EXPECT_EQ check both the result and the answer, and
    // a failure prints the MCI error number.
    std::string answer;
    MCIERROR error = mci.Send(command, &answer);
    return error == 0 ? answer : "error " + std::to_string(error);
  }
  std::string Win(const std::string& rel) const { return UnixToWindows(m_dir / rel); }
  // Text that does not start with a number, such as "error N", reads as 0.
  static long Number(const std::string& s) { return std::strtol(s.c_str(), nullptr, 10); }

  // GoogleTest builds a new fixture for each test, so each one starts with a directory of its own.
  TempDir m_dir;
};

TEST_F(GStreamerMciTest, WaveAndMp3LengthsAreThoseOfTheFiles) {
  std::optional<std::string> seconds = Tool("/usr/bin/sox", {"--i", "-D", kFrontCenter});
  ASSERT_TRUE(seconds);
  // sox prints seconds with decimals, while MCI answers in whole milliseconds: 1.4281 would become
  // 1428.
  const long expected = std::lround(std::atof(seconds->c_str()) * 1000);
  ASSERT_TRUE(Tool("/usr/bin/lame", {"--quiet", kFrontCenter, m_dir / "front.mp3"}));

  GStreamerMci mci(GStreamerMci::AudioOutput::Synchronised);
  // The answer to an open is the device's number, counted from 1 for each GStreamerMci object; the
  // next open below gets 2.
  EXPECT_EQ(Send(mci, "open " + UnixToWindows(kFrontCenter) + " alias wave"), "1");
  EXPECT_NEAR(Number(Send(mci, "status wave length")), expected, 2);
  EXPECT_EQ(Send(mci, "status wave mode"), "stopped");
  EXPECT_EQ(Send(mci, "open " + Win("front.mp3") + " alias mp3"), "2");
  // The encoder's padding makes the MP3 a little longer.
  const long mp3 = Number(Send(mci, "status mp3 length"));
  EXPECT_GE(mp3, expected - 5);
  EXPECT_LE(mp3, expected + 100);
  EXPECT_EQ(Send(mci, "close all"), "");
  EXPECT_EQ(mci.OpenCount(), 0u);
}

TEST_F(GStreamerMciTest, MidiSoundsAsLongAsFluidSynthsRendering) {
  // Sixteen quarter notes at 240 a minute last 0.25 s each, 4 s together, which is where the
  // bounds on the reference come from.
  m_dir.WriteFile("tune.abc", "X:1\nT:scale\nM:4/4\nL:1/4\nQ:1/4=240\nK:C\nCDEF|GABc|cBAG|FEDC|\n");
  ASSERT_TRUE(Tool("/usr/bin/abc2midi", {m_dir / "tune.abc", "-o", m_dir / "tune.mid"}));
  const std::string font = GStreamerMci::SoundFont();
  ASSERT_FALSE(font.empty());
  ASSERT_TRUE(Tool("/usr/bin/fluidsynth", {"-ni", "-q", "-F", m_dir / "fluid.wav", "-r", "44100", font, m_dir / "tune.mid"}));
  const Sound reference = ReadWav(m_dir / "fluid.wav");
  // FluidSynth lets the last note ring out a little longer.
  ASSERT_GT(reference.AudibleSeconds(), 3.9);
  ASSERT_LT(reference.AudibleSeconds(), 4.5);

  // The same song in the RIFF wrapper of .rmi files.
  const std::string smf = TempDir::ReadFile(m_dir / "tune.mid");
  std::string body = "RMIDdata";
  // The chunk size is written low byte first: 300 (0x12C) becomes 2C 01 00 00.
  for (int i = 0; i < 4; ++i) body += static_cast<char>((smf.size() >> (8 * i)) & 0xFF);
  body += smf;
  // The pad byte is left out of the data chunk's size but counted in the outer RIFF size, which is
  // taken from the finished body.
  if (smf.size() & 1) body += '\0';
  std::string rmi = "RIFF";
  for (int i = 0; i < 4; ++i) rmi += static_cast<char>((body.size() >> (8 * i)) & 0xFF);
  m_dir.WriteFile("tune.rmi", rmi + body);

  GStreamerMci mci(GStreamerMci::AudioOutput::WavFiles, m_dir.path());
  EXPECT_EQ(Send(mci, "open " + Win("tune.mid") + " alias song"), "1");
  EXPECT_EQ(Send(mci, "open " + Win("tune.rmi") + " type sequencer alias wrapped"), "2");
  const long length = Number(Send(mci, "status song length"));
  EXPECT_NEAR(length, reference.AudibleSeconds() * 1000, 400);
  EXPECT_EQ(Number(Send(mci, "status wrapped length")), length);
  EXPECT_EQ(Send(mci, "play song wait"), "");
  EXPECT_EQ(Send(mci, "status song mode"), "stopped");
  EXPECT_EQ(Send(mci, "play wrapped wait"), "");
  EXPECT_EQ(Send(mci, "close all"), "");

  for (const char* name : {"mci-1.wav", "mci-2.wav"}) {
    const Sound played = ReadWav(m_dir / name);
    // AudibleSeconds measures against the file's own peak, so a nearly silent recording could
    // still seem long enough; this check rules that out.
    EXPECT_GT(played.Peak(), 0.01f) << name;
    EXPECT_NEAR(played.AudibleSeconds(), reference.AudibleSeconds(), 0.4) << name;
  }
}

TEST_F(GStreamerMciTest, VideoFilesOpenWithTheirLengths) {
  // 20 pictures at 10 a second last 2 s. The sound below matches: 20 buffers of 4410 samples are
  // 88200, or 2 s at 44100 Hz.
  const std::string pictures = "videotestsrc num-buffers=20 ! video/x-raw,width=160,height=120,framerate=10/1 ! ";
  const std::string sound = "audiotestsrc num-buffers=20 samplesperbuffer=4410 ! audio/x-raw,rate=44100,channels=2 ! ";
  ASSERT_TRUE(Encode(pictures + "jpegenc ! avimux ! filesink name=out", m_dir / "clip.avi"));
  ASSERT_TRUE(Encode(pictures + "avenc_wmv2 ! asfmux ! filesink name=out", m_dir / "clip.asf"));
  // MPEG-1 pictures at a frame rate of its own table, MPEG-1 layer II sound.
  ASSERT_TRUE(Encode("videotestsrc num-buffers=50 ! video/x-raw,width=176,height=144,framerate=25/1 ! "
                     "mpeg2enc format=0 ! mpegvideoparse ! avmux_mpeg name=mux ! filesink name=out " +
                         sound + "avenc_mp2 ! mux.",
                     m_dir / "clip.mpg"));

  GStreamerMci mci(GStreamerMci::AudioOutput::Synchronised);
  EXPECT_EQ(Send(mci, "open " + Win("clip.avi") + " alias avi"), "1");
  // An AVI file counts in frames until it is told otherwise, so the same 2 s read as 20 here and
  // as 2000 once the time format is ms.
  EXPECT_EQ(Send(mci, "status avi length"), "20");
  EXPECT_EQ(Send(mci, "set avi time format ms"), "");
  EXPECT_EQ(Send(mci, "status avi length"), "2000");
  EXPECT_EQ(Send(mci, "open " + Win("clip.asf") + " alias asf"), "2");
  EXPECT_NEAR(Number(Send(mci, "status asf length")), 2000, 150);
  EXPECT_EQ(Send(mci, "open " + Win("clip.mpg") + " type mpegvideo alias mpg"), "3");
  EXPECT_NEAR(Number(Send(mci, "status mpg length")), 2000, 150);
  for (auto [alias, width, height] : {std::tuple{"avi", 160, 120}, {"asf", 160, 120}, {"mpg", 176, 144}}) {
    // The window exists, at the size of the pictures, before anything has been played.
    HWND window = mci.VideoWindow(alias);
    ASSERT_NE(window, nullptr) << alias;
    RECT r;
    GetClientRect(window, &r);
    EXPECT_EQ(r.right, width) << alias;
    EXPECT_EQ(r.bottom, height) << alias;
  }
}

TEST_F(GStreamerMciTest, ModesFollowThePlayInRealTime) {
  // 3 buffers of 4410 samples at 44100 Hz make 300 ms, the length that the positions below are
  // measured against.
  ASSERT_TRUE(Encode("audiotestsrc num-buffers=3 samplesperbuffer=4410 ! audio/x-raw,rate=44100 ! wavenc ! "
                     "filesink name=out",
                     m_dir / "beep.wav"));
  GStreamerMci mci(GStreamerMci::AudioOutput::Synchronised);
  ASSERT_EQ(Send(mci, "open " + Win("beep.wav") + " alias beep"), "1");
  EXPECT_EQ(Send(mci, "status beep length"), "300");
  EXPECT_EQ(Send(mci, "play beep"), "");
  EXPECT_EQ(Send(mci, "status beep mode"), "playing");
  // The deadline keeps a device that never stops from hanging the test; the mode check after the
  // loop then reports it.
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (Send(mci, "status beep mode") == "playing" && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(Send(mci, "status beep mode"), "stopped");
  EXPECT_EQ(Send(mci, "status beep position"), "300");

  // Again from the start, as a play at the end does; paused, it holds its place.
  EXPECT_EQ(Send(mci, "play beep"), "");
  EXPECT_LT(Number(Send(mci, "status beep position")), 300);
  const auto moving = Clock::now() + std::chrono::seconds(3);
  // Lets the sound get properly under way, so that the pause falls inside the clip and the held
  // position is neither the start nor the end.
  while (Number(Send(mci, "status beep position")) < 30 && Clock::now() < moving)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(Send(mci, "pause beep"), "");
  EXPECT_EQ(Send(mci, "status beep mode"), "paused");
  const long held = Number(Send(mci, "status beep position"));
  EXPECT_GE(held, 30);
  EXPECT_LT(held, 300);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(Number(Send(mci, "status beep position")), held);
  EXPECT_EQ(Send(mci, "resume beep"), "");
  EXPECT_EQ(Send(mci, "status beep mode"), "playing");
  // A seek during play leaves the device stopped at the new position; it does not play on from
  // there.
  EXPECT_EQ(Send(mci, "seek beep to 100"), "");
  EXPECT_EQ(Send(mci, "status beep mode"), "stopped");
  EXPECT_EQ(Send(mci, "status beep position"), "100");

  // A loop goes on past the end until it is stopped: its position goes back to the start,
  // and again, however late the polls come (only a new round moves it back).
  EXPECT_EQ(Send(mci, "play beep from 0 repeat"), "");
  long last = 0;
  int rounds = 0;
  for (const auto looping = Clock::now() + std::chrono::seconds(20); rounds < 2 && Clock::now() < looping;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const long now = Number(Send(mci, "status beep position"));
    // A drop in the position, say from 290 to 10, marks a new round. Several rounds between two
    // polls count as one at most, so a slow machine can delay the count but not inflate it.
    if (now < last) ++rounds;
    last = now;
  }
  EXPECT_EQ(rounds, 2);
  EXPECT_EQ(Send(mci, "status beep mode"), "playing");
  // Paused for longer than a round (the source runs ahead of the sound), it still goes round.
  EXPECT_EQ(Send(mci, "pause beep"), "");
  // 500 ms is longer than the 300 ms clip.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(Send(mci, "resume beep"), "");
  // Taken afresh after the resume, so that a position from before the pause is not compared with
  // one after it and mistaken for a round.
  last = Number(Send(mci, "status beep position"));
  rounds = 0;
  for (const auto looping = Clock::now() + std::chrono::seconds(20); rounds < 1 && Clock::now() < looping;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const long now = Number(Send(mci, "status beep position"));
    if (now < last) ++rounds;
    last = now;
  }
  EXPECT_EQ(rounds, 1);
  EXPECT_EQ(Send(mci, "status beep mode"), "playing");
  EXPECT_EQ(Send(mci, "stop beep"), "");
  EXPECT_EQ(Send(mci, "status beep mode"), "stopped");

  // A play that waits returns at the end of its range.
  const auto start = Clock::now();
  EXPECT_EQ(Send(mci, "play beep from 100 to 250 wait"), "");
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  // The range lasts 150 ms; the lower bound allows 30 ms of slack, and the wide upper one is for
  // slow machines.
  EXPECT_GE(took, 120);
  EXPECT_LT(took, 5000);
  EXPECT_EQ(Send(mci, "status beep mode"), "stopped");
  // The position rests at the end of the range played, not at the file's end of 300.
  EXPECT_EQ(Send(mci, "status beep position"), "250");
}

TEST_F(GStreamerMciTest, UndecodableFilesDoNotOpen) {
  std::string noise;
  // A fixed seed gives the same noise on each run. The top byte is used because the low bits of
  // such a generator repeat after short periods.
  uint32_t x = 12345;
  for (int i = 0; i < 20000; ++i) {
    x = x * 1103515245u + 12345u;
    noise += static_cast<char>(x >> 24);
  }
  // Starts like a RIFF file but continues with noise, so a look at the first four bytes is not
  // enough to refuse it.
  m_dir.WriteFile("noise.wav", "RIFF" + noise);
  m_dir.WriteFile("noise.avi", noise);
  m_dir.WriteFile("notes.mp3", "These are not sounds.\n");
  m_dir.WriteFile("empty.mid", "");
  GStreamerMci mci(GStreamerMci::AudioOutput::Synchronised);
  // The same alias serves for each file: a failed open must leave no device behind, as the count
  // after the loop confirms.
  for (const char* name : {"noise.wav", "noise.avi", "notes.mp3", "empty.mid"})
    EXPECT_EQ(Send(mci, "open " + Win(name) + " alias x"), "error " + std::to_string(MCIERR_INVALID_FILE)) << name;
  EXPECT_EQ(mci.OpenCount(), 0u);
  // Closing everything succeeds with nothing open, and does so repeatedly.
  EXPECT_EQ(Send(mci, "close all"), "");
  EXPECT_EQ(Send(mci, "close all"), "");
}

TEST_F(GStreamerMciTest, PicturesPaintTheChildWindow) {
  ASSERT_TRUE(Encode("videotestsrc num-buffers=10 pattern=white ! video/x-raw,width=64,height=48,framerate=10/1 ! "
                     "jpegenc ! avimux ! filesink name=out",
                     m_dir / "white.avi"));
  WindowFrames::Install();
  HWND parent = testwindows::Make(nullptr, {WS_POPUP | WS_VISIBLE, 0, {0, 0, 320, 240}});
  GStreamerMci mci(GStreamerMci::AudioOutput::Synchronised);
  // MCI commands are text, so the parent's handle is passed as a decimal number.
  const std::string handle = std::to_string(reinterpret_cast<intptr_t>(parent));
  ASSERT_EQ(Send(mci, "open " + Win("white.avi") + " alias v style child parent " + handle), "1");
  // The numbers are x, y, width and height: the 64x48 pictures are doubled to 128x96, which puts
  // the far corner checked below at 127,95.
  EXPECT_EQ(Send(mci, "put v window at 8 8 128 96"), "");
  EXPECT_EQ(Send(mci, "play v"), "");
  HWND video = mci.VideoWindow("v");
  ASSERT_NE(video, nullptr);
  EXPECT_TRUE(IsWindowVisible(video));
  const auto deadline = Clock::now() + std::chrono::seconds(3);
  while (Send(mci, "status v mode") == "playing" && Clock::now() < deadline) {
    // The window belongs to this thread, so its messages have to be pumped here while the clip of
    // 1 s plays.
    testwindows::Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Handles what was posted after the last poll, so that the final picture is painted before the
  // frame is read.
  testwindows::Drain();
  std::shared_ptr<Surface> frame = WindowFrames::Get(video);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->Width(), 128);
  // White, give or take the encoder's rounding, up to the window's far corner.
  for (POINT p : {POINT{0, 0}, POINT{64, 48}, POINT{127, 95}})
    for (int shift : {0, 8, 16}) EXPECT_GE((frame->Pixel(p.x, p.y) >> shift) & 0xFF, 0xE0u) << p.x << "," << p.y;
  EXPECT_EQ(Send(mci, "close v"), "");
  // Closing the device destroys its video window, while the parent stays the test's own to
  // destroy.
  EXPECT_FALSE(IsWindow(video));
  DestroyWindow(parent);
}

}  // namespace
