// An animated GIF in a real document on the headless player: the record reader makes
// the decoder, the frame timer steps it at the object's speed, and what the page draws
// is the frame composed.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/ObjectKind.h"
#include "document/Page.h"
#include "docwriter/DocumentWriter.h"
#include "docwriter/RecordWriter.h"
#include "media/GifDecoder.h"
#include "media/MediaFactory.h"
#include "platform/headless/Headless.h"
#include "platform/win32/Window.h"
#include "player/PlayerDlg.h"
#include "support/GdiCanvas.h"
#include "support/PlayerDlgTest.h"
#include "support/PlayerTestSupport.h"

namespace hl = platform::headless;
using docwriter::ObjectRecord;
using docwriter::PageManagerRecord;
using docwriter::PageRecord;

namespace {

// The tests' numbers rest on this file: it must hold 8 frames, which the test asserts, each
// waiting 10 hundredths of a second.
const char* const kThrobber = "/usr/share/doc/wx3.2-examples/examples/samples/animate/throbber.gif";

// Puts four zero bytes before the file. The object record and the reference decoder's Load are
// both given this same layout.
std::vector<uint8_t> ObjectBytes(const std::vector<uint8_t>& gif) {
  std::vector<uint8_t> b{0, 0, 0, 0};
  b.insert(b.end(), gif.begin(), gif.end());
  return b;
}

// A file that cannot be opened gives an empty vector, so callers must check for that.
std::vector<uint8_t> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Pump() {
  platform::PumpPending([](MSG& msg) { return CWnd::WalkPreTranslateTree(nullptr, &msg) != FALSE; });
}

// Open must come before anything that uses m_gif. Each test then sets the playback options and
// starts timer 42 itself, so no play command is involved.
class GifPlayback : public testing::Test {
 protected:
  // The factory has to be in place before Open, because reading the object record is what makes
  // the decoder.
  void SetUp() override { InstallMediaFactory(); }
  void Open(const std::vector<uint8_t>& gifFile, int frames) {
    ObjectRecord gif;
    gif.kind = OBJ_ANIMATED_GIF;
    gif.name = "Gif";
    gif.rect = {20, 10, 52, 42};
    // The tests start their timer under this same id, which ties its ticks to this object.
    gif.gifTimerId = 42;
    gif.gif = ObjectBytes(gifFile);
    gif.withFirstScripts = true;
    gif.scripts[1] = docwriter::MarkedScript("Gif main");
    PageRecord page;
    page.name = "One";
    page.objects = {gif};
    PageManagerRecord pages;
    pages.pages = {page};
    docwriter::DocumentHeader header;
    header.pageWidth = 100;
    header.pageHeight = 60;
    testsupport::LoadIntoPlayer(m_dlg, header, pages);
    ASSERT_TRUE(m_dlg.Create(CPlayerDlg::IDD));
    Pump();
    m_gif = m_dlg.m_pageManager.GetCurrentPage()->FindObject("Gif", FALSE);
    ASSERT_NE(m_gif, nullptr);
    m_gif->m_nParam1 = frames;
  }
  // Set m_period first: while it is 0 the clock does not move. The clock is advanced before
  // pumping so that the timer is due when messages are delivered.
  void Tick() {
    hl::AdvanceClock(m_period);
    Pump();
  }
  testsupport::RecordingPlayerDlg m_dlg;
  CPageObject* m_gif = nullptr;
  DWORD m_period = 0;
};

TEST_F(GifPlayback, DrawnObjectIsTheFrameComposedAfterEachTick) {
  const std::vector<uint8_t> file = ReadFile(kThrobber);
  ASSERT_FALSE(file.empty()) << "missing: run scripts/install-deps";
  Open(file, 8);
  ASSERT_NE(m_gif->m_pGif, nullptr);
  ASSERT_EQ(m_gif->m_pGif->GetFrameCount(), 8);
  m_gif->m_nOption1 = 1;  // loops
  m_gif->m_nOption2 = 1;  // the GIF's own transparency
  m_gif->m_nOption4 = 100;
  m_gif->m_nParam2 = 0;
  m_period = 100;  // 10 hundredths at full speed
  // The qualified call bypasses the player's own SetTimer override and sets the window's timer
  // directly.
  m_dlg.CWnd::SetTimer(42, m_period);

  CGifDecoder reference;
  ASSERT_TRUE(reference.Load(ObjectBytes(file)));
  // Ten ticks over 8 frames also cover the wrap: tick 8 shows frame 0 and tick 10 shows frame 2.
  for (int k = 1; k <= 10; ++k) {
    Tick();
    ASSERT_EQ(m_gif->m_nParam2, k % 8);
    // The page under the object, then the frame composed over it.
    zvrtest::GdiCanvas drawn(100, 60), expected(100, 60), under(100, 60);
    // Hiding the object leaves just the page in both canvases. It must be shown again before the
    // third rendering, or drawn would lack the frame.
    m_gif->m_bHidden = TRUE;
    m_dlg.RenderPresentation(expected.dc());
    m_dlg.RenderPresentation(under.dc());
    m_gif->m_bHidden = FALSE;
    m_dlg.RenderPresentation(drawn.dc());
    // 20, 10 is the top left corner of the object's rectangle in Open.
    reference.ComposeFrame(expected.dc(), 20, 10, k % 8, FALSE, 0);
    int differ = 0, shown = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 100; ++x) {
        differ += drawn.At(x, y) != expected.At(x, y);
        // Counts pixels the frame changed. Without it, two decoders that both drew nothing would
        // still match.
        shown += drawn.At(x, y) != under.At(x, y);
      }
    EXPECT_EQ(differ, 0) << "after tick " << k;
    EXPECT_GT(shown, 50) << "the frame is drawn at all";
  }
}

TEST_F(GifPlayback, DelayAtSpeedAndTheEndIgnoreTheFilesLoopCount) {
  // Two frames of 20 hundredths, the file asking for 3 loops; speed 50: 100 ms a frame.
  std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
  const uint8_t loops[] = {'!', 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 3, 0, 0};
  gif.insert(gif.end(), std::begin(loops), std::end(loops));
  for (int f = 0; f < 2; ++f) {
    // The delay is the little-endian pair 20, 0.
    const uint8_t frame[] = {'!', 0xF9, 4, 0, 20, 0, 0, 0, ',', 0, 0, 0, 0, 2, 0, 1, 0, 0, 2, 2, 0x0C, 0x05, 0};
    gif.insert(gif.end(), std::begin(frame), std::end(frame));
  }
  gif.push_back(';');
  Open(gif, 2);
  ASSERT_EQ(m_gif->GetGifFrameDelay(0), 20);
  m_gif->m_nOption4 = 50;
  // The speed scales the delay, so a lower value plays faster: 20 hundredths are 200 ms, and 50 %
  // of that is 100 ms.
  EXPECT_EQ(m_gif->GetGifFramePeriod(0), 100u);
  m_gif->m_nOption1 = 0;
  m_gif->m_nFlag3 = 1;     // hide at the end
  m_gif->m_bUseMask = 1;   // and run the main script
  m_gif->m_nParam2 = 0;
  m_gif->m_bHidden = FALSE;
  m_dlg.CWnd::SetTimer(42, 100);
  // One millisecond short of the period must not step the frame; the next one must.
  hl::AdvanceClock(99);
  Pump();
  EXPECT_EQ(m_gif->m_nParam2, 0);
  hl::AdvanceClock(1);
  Pump();
  EXPECT_EQ(m_gif->m_nParam2, 1);
  hl::AdvanceClock(100);
  Pump();
  EXPECT_EQ(m_gif->m_nParam2, 1);  // stays on the last frame
  EXPECT_TRUE(m_gif->m_bHidden);
  EXPECT_EQ(m_dlg.m_ran, (std::vector<std::string>{"Gif main"}));
  // Emptied so that a second run of the script would show up below.
  m_dlg.m_ran.clear();
  hl::AdvanceClock(1000);
  Pump();
  EXPECT_EQ(m_dlg.m_ran, std::vector<std::string>{});  // the timer is gone; 3 loops asked nothing
}

}  // namespace
