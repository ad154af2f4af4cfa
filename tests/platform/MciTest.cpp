// The MCI string interpreter against the headless devices, which play on the virtual
// clock: what each string does and answers, in order, as a script would send them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/Headless.h"
#include "platform/services/HeadlessMci.h"
#include "platform/win32/Mci.h"
#include "platform/win32/PathView.h"
#include "support/TempDir.h"
#include "TestWindows.h"

using namespace platform;
using testsupport::TempDir;

namespace {

// Run compares this by pointer, so it differs from "", which demands an empty answer. It suits
// opens, whose answer is left open where a test does not care about it.
constexpr const char* kAny = nullptr;

// One string to send and what must come of it. The answer is a bare pointer, so its text has to
// live until Run returns; literals do, and so does a temporary made in the same call expression.
struct Step {
  std::string command;  // "{dir}" stands for the files' folder, "{hwnd}" for the parent window
  MCIERROR error;
  const char* answer;  // kAny: not checked
  // The time passes after this step's own checks, so its effect shows in the next step: "play"
  // with 500 here makes the following "status position" answer 500.
  DWORD advance = 0;   // virtual milliseconds that pass after the command
};

class MciTest : public ::testing::Test {
 protected:
  // The files are mere stubs, so playing times come from m_lengths, keyed by the file's Unix path.
  // "b c.wav" gets no entry, and the tests expect 10000 for it. "empty.wav" and the folder named
  // like a sound are there for opens that must fail, and "song.MID" is opened in lower case, so
  // the lookup has to ignore case.
  void SetUp() override {
    m_dir.WriteFile("a.wav", "RIFF");
    m_dir.WriteFile("empty.wav", "");
    m_dir.WriteFile("my show/b c.wav", "RIFF");
    m_dir.WriteFile("song.MID", "MThd");
    m_dir.WriteFile("clip.avi", "RIFF");
    m_dir.WriteFile("tune.mp3", "ID3");
    m_dir.MakeDir("folder.wav");
    DefaultMci().m_lengths[m_dir / "a.wav"] = 1500;
    DefaultMci().m_lengths[m_dir / "clip.avi"] = 2000;
    m_parent = testwindows::Make(nullptr, {WS_POPUP | WS_VISIBLE, 0, {0, 0, 640, 480}});
  }

  // Turns a step's placeholders into what a script would write: the folder as a Windows path and
  // the window as a decimal number. The tests that call mciSendString themselves use it too.
  std::string Expand(std::string s) const {
    const std::string dir = UnixToWindows(m_dir.path());
    const std::string hwnd = std::to_string(reinterpret_cast<intptr_t>(m_parent));
    for (auto [key, value] : {std::pair<std::string, std::string>{"{dir}", dir}, {"{hwnd}", hwnd}})
      for (size_t at = s.find(key); at != std::string::npos; at = s.find(key, at + value.size()))
        s.replace(at, key.size(), value);
    return s;
  }

  // Plays the steps in order against the one shared interpreter, so each step sees the devices,
  // positions and formats left by those before it. Expectations are non-fatal: after a mismatch
  // the later steps still run and may fail as a consequence.
  void Run(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      const std::string command = Expand(step.command);
      // Left unset on purpose of the checks below: an error that did not write the buffer would
      // leave stray bytes here instead of an empty string.
      char answer[255];
      MCIERROR error = mciSendString(command.c_str(), answer, sizeof answer, nullptr);
      EXPECT_EQ(error, step.error) << command;
      if (step.answer != kAny) {
        EXPECT_EQ(std::string(answer), step.answer) << command;
      }
      // Holds for kAny steps too, so a failing command has to give an empty answer even where the
      // step does not ask for one.
      if (error != 0) {
        EXPECT_EQ(std::string(answer), "") << command;
      }
      if (step.advance != 0) headless::AdvanceClock(step.advance);
    }
  }

  TempDir m_dir;
  HWND m_parent = nullptr;
};

// The sound is 1500 ms long. Paused time does not count: 500 ms played, 300 paused, then 2000
// after the resume run into the end and stop at 1500. With "repeat" from 0 to 1000, 2300 ms are
// two full rounds and 300 more. "play snd wait" has no advance of its own, yet the next status
// finds the device stopped at 1500, so the waiting itself takes the virtual clock to the end.
TEST_F(MciTest, WaveDevicePlaysOnTheClock) {
  Run({
      {"open {dir}\\a.wav alias snd", 0, "1"},
      {"status snd mode", 0, "stopped"},
      {"status SND length", 0, "1500"},
      {"status snd ready", 0, "true"},
      {"status snd time format", 0, "milliseconds"},
      {"Play snd", 0, "", 500},
      {"status snd mode", 0, "playing"},
      {"status snd position", 0, "500"},
      {"pause snd", 0, "", 300},
      {"status snd mode", 0, "paused"},
      {"status snd position", 0, "500"},
      {"resume snd", 0, "", 2000},
      {"status snd mode", 0, "stopped"},
      {"status snd position", 0, "1500"},
      // At the end, a play without "from" starts again.
      {"play snd", 0, "", 100},
      {"status snd position", 0, "100"},
      {"play snd from 200 to 400 notify", 0, "", 100},
      {"status snd position", 0, "300", 500},
      {"status snd mode", 0, "stopped"},
      {"status snd position", 0, "400"},
      {"play snd from 0 to 1000 repeat", 0, "", 2300},
      {"status snd mode", 0, "playing"},
      {"status snd position", 0, "300"},
      {"stop snd", 0, "", 500},
      {"status snd mode", 0, "stopped"},
      {"status snd position", 0, "300"},
      {"seek snd to 700", 0, ""},
      {"status snd position", 0, "700"},
      {"seek snd to end", 0, ""},
      {"status snd position", 0, "1500"},
      {"seek snd to start wait", 0, ""},
      {"status snd position", 0, "0"},
      {"play snd wait", 0, ""},
      {"status snd mode", 0, "stopped"},
      {"status snd position", 0, "1500"},
      {"setaudio snd volume to 500", 0, ""},
      {"status snd volume", 0, "500"},
      {"set snd audio all off", 0, ""},
      {"close snd", 0, ""},
  });
}

// The order matters: "snd" does not exist before its open in the middle, and from there on it is
// the device the bad strings are aimed at. Limits are probed one step beyond: 1501 for a sound of
// 1500 ms, 1001 for the volume. "all" is refused as an alias and for pause but taken by stop and
// close, and "close all" succeeds again with nothing left open.
TEST_F(MciTest, WrongStringsFailWithAnEmptyAnswer) {
  Run({
      {"", MCIERR_MISSING_COMMAND_STRING, ""},
      {"   ", MCIERR_MISSING_COMMAND_STRING, ""},
      {"play", MCIERR_MISSING_DEVICE_NAME, ""},
      {"status nosuch mode", MCIERR_INVALID_DEVICE_NAME, ""},
      {"play nosuch", MCIERR_INVALID_DEVICE_NAME, ""},
      {"close nosuch", MCIERR_INVALID_DEVICE_NAME, ""},
      {"open {dir}\\missing.wav alias m", MCIERR_FILE_NOT_FOUND, ""},
      {"open {dir}\\folder.wav alias m", MCIERR_FILE_NOT_FOUND, ""},
      {"open {dir}\\empty.wav alias m", MCIERR_INVALID_FILE, ""},
      {"open {dir}\\a.wav type cdaudio alias m", MCIERR_INVALID_DEVICE_NAME, ""},
      {"open {dir}\\a.wav alias snd", 0, "1"},
      {"open {dir}\\a.wav alias SND", MCIERR_DUPLICATE_ALIAS, ""},
      {"open {dir}\\a.wav alias all", MCIERR_CANNOT_USE_ALL, ""},
      {"open {dir}\\a.wav alias", MCIERR_MISSING_STRING_ARGUMENT, ""},
      {"open {dir}\\a.wav alias x shape round", MCIERR_UNRECOGNIZED_KEYWORD, ""},
      {"cue snd", MCIERR_UNRECOGNIZED_COMMAND, ""},
      {"status snd", MCIERR_MISSING_PARAMETER, ""},
      {"status snd bogus", MCIERR_UNRECOGNIZED_KEYWORD, ""},
      {"play snd from 1501", MCIERR_OUTOFRANGE, ""},
      {"play snd from 400 to 200", MCIERR_OUTOFRANGE, ""},
      {"play snd from ten", MCIERR_BAD_INTEGER, ""},
      {"play snd from 99999999999", MCIERR_BAD_INTEGER, ""},
      {"play snd backwards", MCIERR_UNRECOGNIZED_KEYWORD, ""},
      {"seek snd", MCIERR_MISSING_PARAMETER, ""},
      {"seek snd to 2000", MCIERR_OUTOFRANGE, ""},
      {"set snd time format frames", MCIERR_BAD_TIME_FORMAT, ""},
      {"set snd time format tmsf", MCIERR_BAD_TIME_FORMAT, ""},
      {"setaudio snd volume to 1001", MCIERR_OUTOFRANGE, ""},
      {"put snd window at 0 0 10 10", MCIERR_UNSUPPORTED_FUNCTION, ""},
      {"window snd state show", MCIERR_UNSUPPORTED_FUNCTION, ""},
      {"pause all", MCIERR_CANNOT_USE_ALL, ""},
      {"stop all", 0, ""},
      {"status snd mode", 0, "stopped"},
      {"close all", 0, ""},
      {"close all", 0, ""},
      {"status snd mode", MCIERR_INVALID_DEVICE_NAME, ""},
  });
}

// The same file is open here both as "bang" and under its own path, which is allowed because only
// names must differ. The video's 2000 ms count as 50 frames, so one frame lasts 40 ms: playing
// from 25 for 120 ms adds 3 frames and gives 28, short of the end at 30.
TEST_F(MciTest, ElementsTypesAndAliases) {
  Run({
      // An unquoted element runs up to the first keyword, blanks included.
      {"open {dir}\\my show\\b c.wav alias spaced", 0, kAny},
      {"status spaced length", 0, "10000"},
      {"open \"{dir}\\my show\\b c.wav\" type waveaudio alias quoted wait", 0, kAny},
      {"open waveaudio!{dir}\\a.wav alias bang", 0, kAny},
      {"status bang length", 0, "1500"},
      // Without an alias the element is the device's name.
      {"open {dir}\\a.wav", 0, kAny},
      {"status {dir}\\A.WAV mode", 0, "stopped"},
      // The extension chooses the type: MIDI is a sequencer, frames are for pictures.
      {"open {dir}\\song.mid alias seq", 0, kAny},
      {"set seq time format frames", MCIERR_BAD_TIME_FORMAT, ""},
      {"open {dir}\\clip.avi alias vid", 0, kAny},
      {"status vid time format", 0, "frames"},
      {"status vid length", 0, "50"},
      {"set vid time format milliseconds", 0, ""},
      {"status vid length", 0, "2000"},
      {"set vid time format frames", 0, ""},
      {"play vid from 25 to 30", 0, "", 120},
      {"status vid position", 0, "28"},
      // A file named in a play command opens under its name.
      {"play {dir}\\tune.mp3", 0, "", 10},
      {"status {dir}\\tune.mp3 mode", 0, "playing"},
      {"close all", 0, ""},
  });
  // Zero shows that "close all" also reached the device that the play command had opened by
  // itself.
  EXPECT_EQ(DefaultMci().OpenCount(), 0u);
}

// Follows the window from open to close, looking it up by the device's alias. The window starts
// out placed and hidden, so that the later play and "put" have something to change.
TEST_F(MciTest, VideoDrawsInAChildWindowOfItsParent) {
  Run({
      {"open {dir}\\clip.avi alias v style child parent {hwnd}", 0, kAny},
      {"put v window at 10 20 160 120", 0, ""},
      {"window v state hide", 0, ""},
  });
  HWND video = DefaultMci().VideoWindow("v");
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(GetParent(video), m_parent);
  EXPECT_TRUE(GetWindowLongPtr(video, GWL_STYLE) & WS_CHILD);
  RECT r;
  GetWindowRect(video, &r);
  // The string gives left, top, width and height, the RECT gives edges: 10 + 160 = 170 and 20 +
  // 120 = 140. GetWindowRect answers in screen coordinates, which match the string's because the
  // parent is a popup at 0, 0.
  EXPECT_EQ(r, (RECT{10, 20, 170, 140}));
  EXPECT_FALSE(IsWindowVisible(video));
  // Playing brings a hidden window back, as the check below shows. The handle is answered in
  // decimal; the temporary string behind c_str() lives to the end of this statement, and so
  // through Run.
  Run({{"play v", 0, ""}, {"status v window handle", 0, std::to_string(reinterpret_cast<intptr_t>(video)).c_str()}});
  EXPECT_TRUE(IsWindowVisible(video));
  // "put ... window" without a rectangle gives the picture's own size back.
  Run({{"put v window", 0, ""}});
  GetClientRect(video, &r);
  EXPECT_EQ(r, (RECT{0, 0, 320, 240}));
  Run({{"close v", 0, ""}});
  // Closing the device destroys its window, so the handle kept in `video` is dead from here on.
  EXPECT_FALSE(IsWindow(video));

  // A popup without a parent; sound has no window; a parent that is no window is none.
  Run({
      {"open {dir}\\clip.avi type mpegvideo alias p style popup parent 999999", 0, kAny},
      {"open {dir}\\tune.mp3 alias m style child parent {hwnd}", 0, kAny},
      {"put m window at 0 0 10 10", 0, ""},
  });
  HWND popup = DefaultMci().VideoWindow("p");
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(GetParent(popup), nullptr);
  EXPECT_TRUE(GetWindowLongPtr(popup, GWL_STYLE) & WS_POPUP);
  // The "put" above succeeded although this device has no window, unlike the wave device in
  // WrongStringsFailWithAnEmptyAnswer, which refuses it.
  EXPECT_EQ(DefaultMci().VideoWindow("m"), nullptr);
  // A parent destroyed first takes the child along; closing still works.
  Run({{"open {dir}\\clip.avi alias c style child parent {hwnd}", 0, kAny}});
  // DestroyWindow takes child windows with it, so the device stays open without a window. It must
  // no longer hand out the dead handle, and play and close must cope without one.
  DestroyWindow(m_parent);
  EXPECT_EQ(DefaultMci().VideoWindow("c"), nullptr);
  Run({{"play c", 0, ""}, {"close all", 0, ""}});
}

// A short buffer cuts what the caller gets, not what is recorded.
TEST_F(MciTest, AnswersAreCutToTheBufferAndEveryStringIsRecorded) {
  const std::string open = Expand("open {dir}\\a.wav alias snd");
  ASSERT_EQ(mciSendString(open.c_str(), nullptr, 0, nullptr), 0u);
  // Four bytes hold three characters and the terminator, so "stopped" arrives as "sto" together
  // with the overflow error.
  char small[4] = "xyz";
  EXPECT_EQ(mciSendString("status snd mode", small, sizeof small, nullptr), MCIERR_PARAM_OVERFLOW);
  EXPECT_EQ(std::string(small), "sto");
  // Room for the terminator alone: it has to be written, and nothing beyond it.
  char one[1] = {'x'};
  EXPECT_EQ(mciSendString("status snd length", one, sizeof one, nullptr), MCIERR_PARAM_OVERFLOW);
  EXPECT_EQ(one[0], '\0');
  // No buffer at all means that no answer is wanted, so this is no overflow.
  EXPECT_EQ(mciSendString("status snd mode", nullptr, 0, nullptr), 0u);
  const std::vector<HeadlessMci::Record>& sent = DefaultMci().m_sent;
  // The open and three status strings. The count also relies on the record being empty when the
  // test begins.
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].command, open);
  EXPECT_EQ(sent[1].command, "status snd mode");
  EXPECT_EQ(sent[1].answer, "stopped");
  EXPECT_EQ(sent[3].error, 0u);
}

// Fills the table with one file under many aliases, since an alias in use would be refused. One
// more open fails, and closing a single device makes room for it at once. Closing "d7" needs a
// limit of at least eight.
TEST_F(MciTest, ManyDevicesUpToTheLimit) {
  const std::string path = Expand("{dir}\\a.wav");
  for (size_t i = 0; i < MciService::kMaxOpenDevices; ++i) {
    std::string open = "open " + path + " alias d" + std::to_string(i);
    ASSERT_EQ(mciSendString(open.c_str(), nullptr, 0, nullptr), 0u) << i;
  }
  EXPECT_EQ(mciSendString(("open " + path + " alias more").c_str(), nullptr, 0, nullptr), MCIERR_OUT_OF_MEMORY);
  EXPECT_EQ(mciSendString("close d7", nullptr, 0, nullptr), 0u);
  EXPECT_EQ(mciSendString(("open " + path + " alias more").c_str(), nullptr, 0, nullptr), 0u);
  EXPECT_EQ(mciSendString("close all", nullptr, 0, nullptr), 0u);
  EXPECT_EQ(DefaultMci().OpenCount(), 0u);
}

// Feeds the parser extremes: a name of 100000 characters, once as a device and once as a file, and
// then every byte value a C string can carry.
TEST_F(MciTest, CommandsOfAnyLengthAndBytes) {
  std::string longName(100000, 'x');
  char answer[255];
  EXPECT_EQ(mciSendString(("status " + longName + " mode").c_str(), answer, sizeof answer, nullptr),
            MCIERR_INVALID_DEVICE_NAME);
  EXPECT_EQ(mciSendString(("open " + longName).c_str(), answer, sizeof answer, nullptr), MCIERR_FILE_NOT_FOUND);
  std::string bytes;
  // Starts at 1 because a zero byte would end the string. The run includes blanks and a double
  // quote, so the quoted element below ends early, with the remaining bytes behind it.
  for (int c = 1; c < 256; ++c) bytes += static_cast<char>(c);
  // Which error comes back is left open; what counts is that the string is refused.
  EXPECT_NE(mciSendString(("open \"" + bytes).c_str(), answer, sizeof answer, nullptr), 0u);
  EXPECT_NE(mciSendString(bytes.c_str(), answer, sizeof answer, nullptr), 0u);
  EXPECT_STREQ(answer, "");
}

}  // namespace
