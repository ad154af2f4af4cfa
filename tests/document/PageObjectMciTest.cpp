// An MCI object's command strings: the device opens with its first command, a wave file
// without a window, anything else in a hidden child of the player window; close only
// closes an open device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/ObjectKind.h"
#include "document/PageObject.h"
#include "platform/win32/Mci.h"
#include "platform/win32/PathView.h"
#include "support/MciRecorder.h"
#include "support/TempDir.h"
#include "support/TestDocumentHost.h"

using testsupport::MciRecorder;
using Strings = std::vector<std::string>;

namespace {

// Each test drives one object named tune and compares the command strings collected by the
// recorder, which the fixture builds before the first command is sent.
class MciObject : public testing::Test {
 protected:
  void SetUp() override {
    m_object.m_nKind = OBJ_MCI;
    m_object.m_strName = "tune";
    m_object.m_rect = {10, 20, 330, 260};
    // The number comes back in decimal as the parent in kWindowOpen, so the two must change
    // together.
    m_window.m_hWnd = reinterpret_cast<HWND>(static_cast<intptr_t>(65540));
  }
  // Clears the recorder but leaves m_nParam2 alone, so a device opened by one Send is still open
  // for the next one in the same test.
  Strings Send(const std::string& file, const Strings& commands, IPlayerWindow* window) {
    m_object.m_strText = file;
    m_mci.Clear();
    for (const std::string& c : commands) m_object.MciCommand(window, c);
    return m_mci.Sent();
  }

  MciRecorder m_mci;
  CPageObject m_object;
  testsupport::TestPlayerWindow m_window;
};

// The put line takes a width and a height, not corners: the rectangle 10, 20, 330, 260 from SetUp
// gives 320 by 240.
const Strings kWindowOpen = {"open %s alias tune style child parent 65540", "put tune window at 10 20 320 240",
                             "window tune state hide"};

// Fills the first %s of a line with the file name; a line without one passes through unchanged.
Strings Expand(const Strings& lines, const std::string& path) {
  Strings out;
  for (std::string l : lines) {
    if (size_t at = l.find("%s"); at != std::string::npos) l.replace(at, 2, path);
    out.push_back(l);
  }
  return out;
}

TEST_F(MciObject, OnlyAWavFromTheThirdCharacterOnOpensWithoutAWindow) {
  struct Case {
    const char* file;
    bool wave;
  };
  // The dot of .wav must stand at index 2 or later, in either letter case, and need not begin the
  // last extension: xy.wave.mid counts as a wave file, x.wave.mid does not.
  const Case cases[] = {{".wav", false},         {"a.wav", false},       {"ab.wav", true},
                        {"C:\\Snd\\Bell.WAV", true}, {"movie.avi", false}, {"x.wave.mid", false}, {"xy.wave.mid", true},
                        {"song.mid", false}};
  for (const Case& c : cases) {
    // Marks the device as closed; the case before left 1 here, and with that no open command would
    // be sent.
    m_object.m_nParam2 = 0;
    Strings expected = c.wave ? Strings{std::string("open ") + c.file + " alias tune"} : Expand(kWindowOpen, c.file);
    expected.push_back("play tune");
    EXPECT_EQ(Send(c.file, {"PLAY"}, &m_window), expected) << c.file;
    EXPECT_EQ(m_object.m_nParam2, 1) << c.file;
  }
}

TEST_F(MciObject, VerbsAfterTheOpenAndCloseOnlyWhenOpen) {
  EXPECT_EQ(Send("clip.avi", {"close"}, &m_window), Strings{}) << "close when not open";
  Strings expected = Expand(kWindowOpen, "clip.avi");
  // Five commands give five strings because seek is sent as a stop.
  expected.insert(expected.end(), {"pause tune", "play tune", "stop tune", "stop tune", "close tune"});
  EXPECT_EQ(Send("clip.avi", {"Pause", "play", "seek", "stop", "close"}, &m_window), expected);
  EXPECT_EQ(m_object.m_nParam2, 0);
  EXPECT_EQ(Send("clip.avi", {"close"}, &m_window), Strings{});
  // Any other command opens the device and sends nothing more.
  EXPECT_EQ(Send("clip.avi", {"rewind"}, &m_window), Expand(kWindowOpen, "clip.avi"));
}

TEST_F(MciObject, WithoutAWindowTheHandleIsZeroAndWithoutAFileNothingIsSent) {
  Strings expected = {"open clip.mpg alias tune style child parent 0", "put tune window at 10 20 320 240",
                      "window tune state hide", "play tune"};
  EXPECT_EQ(Send("clip.mpg", {"play"}, nullptr), expected);
  // The play above left the device marked open; after this reset the second Send starts closed
  // again.
  m_object.m_nParam2 = 0;
  EXPECT_EQ(Send("", {"play", "close"}, &m_window), Strings{});
}

TEST_F(MciObject, TheDeviceOpensOnItsFileAndClosesWithTheObject) {
  testsupport::TempDir dir;
  dir.WriteFile("bell.wav", "RIFF");
  m_object.m_strText = platform::UnixToWindows(dir / "bell.wav");
  m_object.MciCommand(&m_window, "Play");
  EXPECT_EQ(platform::DefaultMci().OpenCount(), 1u);
  char mode[255] = "";
  // The query goes by the alias tune, the name the object gave the device when it opened the file.
  mciSendString("status tune mode", mode, sizeof mode, nullptr);
  EXPECT_STREQ(mode, "playing");
  m_object.MciCommand(&m_window, "CLOSE");
  EXPECT_EQ(platform::DefaultMci().OpenCount(), 0u);
}

}  // namespace
