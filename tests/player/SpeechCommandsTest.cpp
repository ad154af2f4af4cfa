// The speech commands over the recording engine: the engine made once behind its wait
// window, the missing engine's message once, the text limit, the attribute ranges and
// the release order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/Page.h"
#include "document/PageObject.h"
#include "platform/headless/Headless.h"
#include "platform/services/Speech.h"
#include "platform/win32/MessageBox.h"
#include "player/PlayerDlg.h"
#include "support/PlayerTestSupport.h"

namespace hl = platform::headless;
using docwriter::ObjectRecord;
using Log = std::vector<std::string>;

namespace {

// Each test runs script text through a CPlayerDlg whose speech goes to a HeadlessSpeech, then
// compares the calls recorded there, in order, with an expected list. The dialog is loaded and
// created by the first script run and kept, so later runs in one test share its engine and its
// variables. Tests that look at one step alone clear the log once InitTTS has filled it.
constexpr const char* kNoEngine = "You don't have Text-to-Speech engine Installed.\nThe TTS features will be disabled.";

class SpeechCommands : public testing::Test {
 protected:
  void SetUp() override {
    m_speech.m_canCreate = true;
    platform::SetSpeech(&m_speech);
  }
  void TearDown() override {
    // The dialog goes first because its destruction still calls the engine, which records two
    // releases; the service must be in place until then.
    m_dlg.reset();
    platform::SetSpeech(nullptr);
  }

  // Compiles the text and returns what ExecuteScript returns. The document is loaded only while
  // there is no window, so a test can call this repeatedly on one dialog. A text that does not
  // compile fails the test but does not stop the run.
  BOOL Run(const std::string& text) {
    if (m_dlg->m_hWnd == nullptr) {
      docwriter::PageManagerRecord m;
      docwriter::PageRecord p;
      p.name = "Intro";
      ObjectRecord note;
      note.name = "Note";
      note.rect = {0, 20, 50, 40};
      note.text = "from the object";
      p.objects = {note};
      m.pages = {p};
      docwriter::DocumentHeader h;
      h.pageWidth = 200;
      h.pageHeight = 100;
      EXPECT_TRUE(testsupport::LoadIntoPlayer(*m_dlg, h, m));
      EXPECT_TRUE(m_dlg->Create(CPlayerDlg::IDD));
      // Creation may leave no current page. The pointer set here is borrowed: the page manager
      // still owns the page.
      if (m_dlg->m_pageManager.m_pCurrentPage == nullptr)
        m_dlg->m_pageManager.m_pCurrentPage = m_dlg->m_pageManager.m_pPages[0].get();
    }
    EXPECT_TRUE(m_script.Compile(text)) << text;
    return m_dlg->ExecuteScript(&m_script);
  }
  const Log& log() { return *m_speech.m_log; }

  testsupport::ScopedPlayerProfile m_profile;
  platform::HeadlessSpeech m_speech;
  std::unique_ptr<CPlayerDlg> m_dlg = std::make_unique<CPlayerDlg>();
  CScript m_script;
};

TEST_F(SpeechCommands, InitTtsMakesTheEngineOnceBehindItsWaitWindow) {
  // The first Say comes before the engine exists and leaves no entry; the second InitTTS adds
  // neither a wait window nor a create.
  EXPECT_TRUE(Run("Say(\"early\")\nInitTTS()\nInitTTS()\nSay(\"hello\")\nSpeakText(\"Note\")"));
  EXPECT_EQ(log(), (Log{"wait shown", "create", "wait destroyed", "speak hello", "speak from the object"}));
  EXPECT_EQ(m_speech.m_waitLines, (std::vector<std::string>{"Starting Text-To-Speech Engine.", "Please Wait..."}));
  EXPECT_TRUE(m_dlg->m_bTtsEnabled);
  EXPECT_TRUE(m_dlg->m_bTtsComInit);
}

TEST_F(SpeechCommands, AnEngineThatCannotBeMadeIsReportedOnceAndSpeechStaysOff) {
  m_speech.m_canCreate = false;
  hl::ExpectMessageBox(IDOK, kNoEngine);
  EXPECT_TRUE(Run("InitTTS()\nInitTTS()\nSay(\"hello\")\nStopTTS()\nPauseTTS()\nResumeTTS()\nPitchTTS(\"100\")"));
  // The failed attempt is logged as a create too. A single one shows that the second InitTTS does
  // not try again.
  EXPECT_EQ(log(), (Log{"wait shown", "create", "wait destroyed"}));
  EXPECT_EQ(hl::ShownMessageBoxes().size(), 1u);
  EXPECT_FALSE(m_dlg->m_bTtsEnabled);
}

TEST_F(SpeechCommands, AudioOperationsReachTheEngine) {
  EXPECT_TRUE(Run("InitTTS()\nPauseTTS()\nResumeTTS()\nStopTTS()\nSay(\"\")"));
  // StopTTS arrives as a reset, and the empty text of Say adds no entry.
  EXPECT_EQ(log(), (Log{"wait shown", "create", "wait destroyed", "pause", "resume", "reset"}));
}

TEST_F(SpeechCommands, PitchAndSpeedOnlyWithinTheirRanges) {
  // Pitch takes 47 to 200 and speed 30 to 449. The fraction is dropped before the limit is
  // checked: 200.9 becomes 200 and passes, while 201 is refused. The values of 1e300 are far
  // beyond an int and must be refused as well.
  struct Case {
    const char* line;
    const char* applied;  // null: nothing reaches the engine
  } cases[] = {
      {"PitchTTS(\"46\")", nullptr},       {"PitchTTS(\"47\")", "pitch 47"},   {"PitchTTS(\"200.9\")", "pitch 200"},
      {"PitchTTS(\"201\")", nullptr},      {"PitchTTS(\"\")", nullptr},        {"SpeedTTS(\"29\")", nullptr},
      {"SpeedTTS(\"30\")", "speed 30"},    {"SpeedTTS(\"449\")", "speed 449"}, {"SpeedTTS(\"450\")", nullptr},
      {"SpeedTTS(\"-1e300\")", nullptr},   {"SpeedTTS(\"1e300\")", nullptr},
  };
  ASSERT_TRUE(Run("InitTTS()"));
  for (const Case& c : cases) {
    m_speech.m_log->clear();
    EXPECT_TRUE(Run(c.line));
    EXPECT_EQ(log(), c.applied != nullptr ? Log{c.applied} : Log{}) << c.line;
  }
}

TEST_F(SpeechCommands, WithoutAttributesPitchAndSpeedDoNothing) {
  m_speech.m_hasAttributes = false;
  EXPECT_TRUE(Run("InitTTS()\nPitchTTS(\"100\")\nSpeedTTS(\"p = 100\")"));
  EXPECT_EQ(log(), (Log{"wait shown", "create", "wait destroyed"}));
  // Zero differs from the expected 100, so a variable that was not set fails the comparison.
  double p = 0;
  m_dlg->m_evaluator.GetNumericVar("p", p);
  EXPECT_EQ(p, 100) << "the value's expression is still evaluated";
}

TEST_F(SpeechCommands, TextsOf32000CharactersOrMoreAreNotSpoken) {
  ASSERT_TRUE(Run("InitTTS()"));
  m_speech.m_log->clear();
  for (size_t length : {31999u, 32000u, 40000u}) {
    m_dlg->Speak(std::string(length, 'a'));
  }
  ASSERT_EQ(log().size(), 1u);
  // Only the 31999-character text gets through, giving an entry of 6 + 31999 = 32005 characters.
  EXPECT_EQ(log()[0].size(), std::string("speak ").size() + 31999);
}

TEST_F(SpeechCommands, TheWindowReleasesTheEngineBeforeItsAttributes) {
  ASSERT_TRUE(Run("InitTTS()"));
  m_speech.m_log->clear();
  // Destroyed here so that the log can be read afterwards; the reset in TearDown then finds an
  // empty pointer.
  m_dlg.reset();
  EXPECT_EQ(log(), (Log{"release engine", "release attributes"}));
}

}  // namespace
