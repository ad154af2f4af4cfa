// The MCI commands of scripts in a headless player: MCIObject hands its verb to the
// object's own device, MCICommand sends its string and keeps the answer in MCIResult.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "document/ObjectKind.h"
#include "document/PageObject.h"
#include "platform/services/HeadlessMci.h"
#include "platform/win32/PathView.h"
#include "player/PlayerDlg.h"
#include "support/MciRecorder.h"
#include "support/PlayerTestSupport.h"
#include "support/TempDir.h"

using docwriter::ObjectRecord;
using Strings = std::vector<std::string>;

namespace {

class MediaCommands : public testing::Test {
 protected:
  void SetUp() override {
    m_dir.WriteFile("bell.wav", "RIFF");
    platform::DefaultMci().m_lengths[m_dir / "bell.wav"] = 1500;
    m_wav = platform::UnixToWindows(m_dir / "bell.wav");
    ObjectRecord tune;
    tune.kind = OBJ_MCI;
    tune.name = "tune2";
    tune.rect = {10, 20, 50, 60};
    tune.params[0] = 1;  // not played when the page starts
    tune.text = m_wav;
    ObjectRecord main;
    main.name = "Main";
    main.withFirstScripts = true;
    docwriter::PageRecord page;
    page.name = "Intro";
    page.objects = {tune, main};
    docwriter::PageManagerRecord pages;
    pages.pages = {page};
    docwriter::DocumentHeader h;
    h.pageWidth = 200;
    h.pageHeight = 100;
    ASSERT_TRUE(testsupport::LoadIntoPlayer(m_dlg, h, pages));
    ASSERT_TRUE(m_dlg.Create(CPlayerDlg::IDD));
    m_mci.Clear();
  }
  // Runs the script text as the main script of "Main".
  void Run(const std::string& text) {
    CPageObject* main = m_dlg.FindObject("Main", TRUE);
    ASSERT_NE(main, nullptr);
    main->m_scripts[1].RemoveAll();
    ASSERT_TRUE(main->m_scripts[1].Compile(text)) << text;
    m_dlg.ExecuteScript(&main->m_scripts[1]);
  }
  double Result() {
    double v = -999;
    m_dlg.m_evaluator.GetNumericVar("MCIResult", v);
    return v;
  }

  testsupport::MciRecorder m_mci;
  testsupport::TempDir m_dir;
  std::string m_wav;
  testsupport::ScopedPlayerProfile m_profile;
  CPlayerDlg m_dlg;
};

TEST_F(MediaCommands, MciObjectSendsItsVerbToTheObjectsDevice) {
  struct Case {
    const char* script;
    Strings sent;
  };
  const std::string open = "open " + m_wav + " alias tune2";
  const Case cases[] = {
      {"MCIObject(\"tune2\", \"PLAY\")", {open, "play tune2"}},
      {"v$ = 'pause'\nMCIObject(\"tune2\", \"v$\")", {"pause tune2"}},  // the variable's text
      {"i = 2\nMCIObject(\"tune[i]\", \"stop\")", {"stop tune2"}},      // an indexed name
      {"MCIObject(\"tune2\", \"\")", {}},                                // no verb
      {"MCIObject(\"nothing\", \"play\")", {}},                          // no object
      {"MCIObject(\"tune2\", \"close\")", {"stop tune2", "close tune2"}},
      {"MCIObject(\"tune2\", \"close\")", {}},  // closed already
  };
  for (const Case& c : cases) {
    m_mci.Clear();
    Run(c.script);
    EXPECT_EQ(m_mci.Sent(), c.sent) << c.script;
  }
}

TEST_F(MediaCommands, MciCommandKeepsTheDecodedAnswerInMCIResult) {
  m_dlg.m_evaluator.SetStringVar("c$", "status s length");
  struct Step {
    std::string script;
    double result;
  };
  const Step steps[] = {
      {"MCICommand(\"open " + m_wav + " alias s\")", 1},
      {"MCICommand(\"status s mode\")", -1},  // stopped
      {"MCICommand(\"c$\")", 1500},           // a string variable's text is the command
      {"MCICommand(\"play s\")", 0},
      {"MCICommand(\"status s mode\")", -2},  // playing
      {"MCICommand(\"status nobody mode\")", 0},
  };
  for (const Step& s : steps) {
    Run(s.script);
    EXPECT_EQ(Result(), s.result) << s.script;
  }
  // An empty command sends nothing and leaves MCIResult as it was.
  m_mci.Clear();
  Run("MCICommand(\"\")");
  EXPECT_EQ(m_mci.Sent(), Strings{});
  EXPECT_EQ(Result(), 0);
  // "<This>" is the player window's handle.
  Run("MCICommand(\"window s handle <This>\")");
  const std::string handle = std::to_string(reinterpret_cast<uintptr_t>(m_dlg.m_hWnd));
  EXPECT_EQ(m_mci.Sent().back(), "window s handle " + handle);
}

}  // namespace
