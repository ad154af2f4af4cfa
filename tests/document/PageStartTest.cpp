/*
 * Checks what starting and stopping a page does to its objects, mostly by comparing text logs. The
 * tests build object records, let Build or Load turn them into a page, then call Start and, in
 * many cases, Stop. The player and the fakes write into one log, so an expected list also fixes
 * the order of calls across timers, MCI commands and windows, and Take empties that log between
 * steps. The picture tests start pages without a player: they read real files from a temporary
 * folder and compare the decoded pixels with reference images.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "document/HelperFakes.h"
#include "document/RenderTestUtil.h"
#include "platform/win32/PathView.h"
#include "support/Ppm.h"
#include "support/TempDir.h"

using namespace rendertest;
using namespace helperfakes;
using docwriter::ObjectRecord;

namespace {

// The player window and every helper write to the player's log.
class PageStart : public OnePageTest {
 protected:
  FakeFactory factory{&player.log};
};

// The current hidden flag is set to the opposite of the start flag, so a test sees the right state
// only if Start copies the start flag over it.
ObjectRecord Gif(const std::string& name, int id, bool hidden, int playAtStart) {
  ObjectRecord o = Object(OBJ_ANIMATED_GIF, {0, 0, 5, 5}, name);
  o.gifTimerId = id;
  o.hidden = 1 - int(hidden);
  o.hiddenInitially = int(hidden);
  o.flags[1] = playAtStart;
  o.options[3] = 100;
  return o;
}

TEST_F(PageStart, ObjectsTakeTheirStartStateAndTimedKindsTheirTimers) {
  ObjectRecord effect = Object(OBJ_EFFECT, {0, 0, 5, 5}, "Effect");
  effect.params[1] = 30;
  ObjectRecord hiddenEffect = effect;
  hiddenEffect.name = "HiddenEffect";
  hiddenEffect.hiddenInitially = 1;
  ObjectRecord timer = Object(OBJ_TIMER, {0, 0, 5, 5}, "Timer");
  timer.params[1] = 40;
  timer.params[3] = 5;
  // Id 150 is not accepted as a GIF timer id, so this object causes neither a kill nor a set
  // entry, although it is shown and plays at the start.
  ObjectRecord outside = Gif("Outside", 150, false, 1);
  Build({Gif("Plays", 20, false, 1), Gif("Waits", 21, false, 0), Gif("Hidden", 22, true, 1), outside, effect,
         hiddenEffect, timer});
  for (const char* name : {"Plays", "Waits", "Hidden", "Outside"}) {
    Obj(name).m_pGif = std::make_unique<FakeGif>(std::vector<int>{10});
    // Start has to leave the frame alone, unlike ShowObject, which rewinds a GIF to frame 0.
    Obj(name).m_nParam2 = 3;
  }
  // Mouse state left over from earlier use of the page. Start has to clear both the object's part
  // and the page's pointers and button flag.
  Obj("Timer").m_nMouseState = 2;
  page->m_pHovered = page->m_pPressed = &Obj("Timer");
  page->m_bButtonDown = 1;
  page->Start(&player, pm.get());
  // All kills come before the first set. The last three, 100, 200 and 502, belong to no single
  // object; the later tests cut them off the front of their logs. Plays gets 100 ms from a delay
  // of 10 hundredths of a second at speed 100. Waits lacks the play flag, and Hidden and
  // HiddenEffect start hidden, so none of them sets a timer.
  EXPECT_EQ(player.Take(), (Log{"kill 20", "kill 21", "kill 22", "kill own:5", "kill 100", "kill 200", "kill 502",
                                "set 20 100", "set 100 30"}))
      << "a timer object is set only when it is shown";
  EXPECT_EQ(Obj("Plays").m_nParam2, 3) << "a GIF goes on from the frame it shows";
  EXPECT_EQ(Obj("Hidden").m_bHidden, 1);
  EXPECT_EQ(Obj("Plays").m_bHidden, 0);
  EXPECT_EQ(Obj("Timer").m_nMouseState, 0);
  EXPECT_EQ(page->m_pHovered, nullptr);
  EXPECT_EQ(page->m_pPressed, nullptr);
  EXPECT_EQ(page->m_bButtonDown, 0);
}

TEST_F(PageStart, StopLeavesTheTimersAndDeletesTheEffects) {
  Build({Gif("G", 20, false, 1), Object(OBJ_EFFECT, {0, 0, 5, 5}, "E")});
  Obj("E").m_pEffect = std::make_unique<FakeEffect>(&player.log, "E");
  // No kill entry is expected here: clearing old timers is the work of the next Start.
  page->Stop();
  EXPECT_EQ(player.Take(), (Log{"delete effect E"}));
  EXPECT_EQ(Obj("E").m_pEffect, nullptr);
}

TEST_F(PageStart, MciObjectsOpenAndPlayAtTheStartAndCloseAtTheStop) {
  ObjectRecord sound = Object(OBJ_MCI, {0, 0, 5, 5}, "Snd");
  // The extension is matched without regard to case, so this opens as plain sound, with no window
  // commands.
  sound.text = "Music.WAV";
  ObjectRecord clip = Object(OBJ_MCI, {10, 20, 50, 40}, "Clip");
  clip.text = "clip.avi";
  // ".wav" that begins before the third character opens as a windowed device.
  ObjectRecord early = Object(OBJ_MCI, {1, 2, 4, 6}, "Early");
  early.text = "a.wav";
  ObjectRecord later = Object(OBJ_MCI, {0, 0, 5, 5}, "Later");
  later.text = "later.mid";
  // A 1 here keeps Start from opening the device.
  later.params[0] = 1;
  // Without a text there is no file to open, so Start sends nothing for this object.
  ObjectRecord empty = Object(OBJ_MCI, {0, 0, 5, 5}, "Empty");
  Build({sound, clip, early, later, empty});
  page->Start(&player, pm.get());
  Log log = player.Take();
  log.erase(log.begin(), log.begin() + 3);  // the timers killed first
  // The put command takes a width and a height, not a right and bottom edge: the rectangle
  // 10,20,50,40 becomes 10 20 40 20. A windowed device is placed and hidden before it plays.
  EXPECT_EQ(log, (Log{"mci open Music.WAV alias Snd", "mci play Snd",
                      "mci open clip.avi alias Clip style child parent 0", "mci put Clip window at 10 20 40 20",
                      "mci window Clip state hide", "mci play Clip", "mci open a.wav alias Early style child parent 0",
                      "mci put Early window at 1 2 3 4", "mci window Early state hide", "mci play Early"}));
  Obj("Clip").MciCommand(&player, "PAUSE");
  Obj("Later").MciCommand(&player, "close");
  EXPECT_EQ(player.Take(), (Log{"mci pause Clip"})) << "closing a device that is not open sends nothing";
  page->Stop();
  // A device is stopped before it is closed, even the paused Clip. Later and Empty were not
  // opened, so they are left out.
  EXPECT_EQ(player.Take(), (Log{"mci stop Snd", "mci close Snd", "mci stop Clip", "mci close Clip", "mci stop Early",
                                "mci close Early"}));
}

TEST_F(PageStart, WindowKindsAreBroughtUpToDateAtTheStartAndDestroyedAtTheStop) {
  ObjectRecord keep = Object(OBJ_EMBEDDED_APP, {0, 0, 5, 5}, "Keep");
  keep.text = "prog.exe";
  ObjectRecord end = keep;
  end.name = "End";
  // With both options set the program is closed and its window destroyed at the stop. Keep has
  // neither, so its window is only hidden.
  end.options[3] = 1;
  end.options[4] = 1;
  ObjectRecord list = Object(OBJ_LIST_BOX, {0, 0, 5, 5}, "List");
  list.hiddenInitially = 1;
  Build({Object(OBJ_BROWSER, {3, 4, 20, 20}, "Web"), keep, end, list});
  page->Start(&player, pm.get());
  Log log = player.Take();
  log.erase(log.begin(), log.begin() + 3);
  // List starts hidden and so gets no window yet. The region entries carry the top left corner of
  // each object.
  EXPECT_EQ(log, (Log{"create browser Web", "region browser 3,4", "create app Keep", "region app 0,0", "create app End",
                      "region app 0,0"}));
  page->Stop();
  EXPECT_EQ(player.Take(),
            (Log{"show browser 0", "destroy browser", "show app 0", "show app 0", "close program", "destroy app"}));
  EXPECT_NE(Obj("Keep").m_pAppWnd, nullptr) << "its program runs on, hidden";
}

TEST_F(PageStart, ThePanoramaIsMadeOnceAndShowsAndHidesWithItsObject) {
  ObjectRecord pano = Object(OBJ_PANORAMA, {10, 10, 50, 40}, "P");
  pano.text = "pano.jpg";
  pano.hoverTarget = "door";
  pano.options[2] = 3;
  pano.options[3] = 4;
  pano.params = {80, 65, 0, 9, 0};
  // Starting hidden does not put off the making of a panorama, as it does for a list box: it is
  // created and loaded, then hidden.
  pano.hiddenInitially = 1;
  // A second panorama object adds no entries to the log, because the page manager holds a single
  // panorama.
  ObjectRecord second = pano;
  second.name = "Second";
  Build({pano, second});
  // The prefix turns up before the file name in the load entry, which shows that the name passes
  // through the player first.
  player.macroPrefix = "<x>";
  page->Start(&player, pm.get());
  Log log = player.Take();
  log.erase(log.begin(), log.begin() + 3);
  EXPECT_EQ(log, (Log{"new panorama", "hotspot door 3 4", "create panorama 10,10,50,40", "focus",
                      "load <x>pano.jpg 80 65 9", "show panorama 0"}));
  page->ShowObject(&player, &Obj("P"), FALSE, FALSE, pm.get());
  EXPECT_EQ(player.Take(), (Log{"show panorama 1"}));
  pm->ActivatePage(&player);
  log = player.Take();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "destroy panorama");
}

TEST_F(PageStart, APanoramaThatCannotBeCreatedStaysWithoutAPicture) {
  factory.m_bPanoramaCreates = FALSE;
  Build({Object(OBJ_PANORAMA, {0, 0, 5, 5}, "P")});
  page->Start(&player, pm.get());
  Log log = player.Take();
  log.erase(log.begin(), log.begin() + 3);
  // The log ends at the failed creation, with no focus, load or show after it. The two spaces
  // after "hotspot" surround an empty target name.
  EXPECT_EQ(log, (Log{"new panorama", "hotspot  0 0", "create panorama 0,0,5,5"}));
  EXPECT_NE(pm->m_pPanorama, nullptr);
}

// ---- pictures from the image folder ----

class ExternalPictures : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.path().empty());
    // The image folder is looked up beside the player's module, so the module path has to lie in
    // the temporary folder and be in Windows form.
    host.m_strModule = platform::UnixToWindows(dir.path()) + "\\player.exe";
    // The folder's name and the files' names differ in case from the document's.
    dir.MakeDir("images");
    Copy("bmpsuite/g/pal8.bmp", "images/pic.bmp");
    Copy("jpeg/flower_420.jpg", "images/Photo.JPG");
    Copy("bmpsuite/g/rgb24.bmp", "images/bitmap.jpg");
  }
  void Copy(const std::string& data, const std::string& to) {
    std::filesystem::copy_file(std::string(ZVR_TEST_DATA) + "/" + data, dir / to);
  }
  // The two params mark a picture that is read from the file named in the text. The rectangle is 2
  // by 2, so a load shows as a moved right and bottom edge.
  static ObjectRecord External(const std::string& name, const std::string& file) {
    ObjectRecord o = Object(OBJ_PICTURE, {5, 6, 7, 8}, name);
    o.text = file;
    o.params[0] = 1;
    o.params[1] = 1;
    return o;
  }
  // The left and top edges stay and the size comes from the picture. A failed ASSERT leaves only
  // this helper, so the calling test goes on.
  static void ExpectPicture(const CPageObject& o, const std::string& reference) {
    const testsupport::Ppm ref = testsupport::ReadPpm(std::string(ZVR_TEST_DATA) + "/" + reference);
    ASSERT_GT(ref.width, 0) << reference;
    EXPECT_EQ(o.m_images[0].m_nWidth, ref.width);
    EXPECT_EQ(o.m_images[0].m_nHeight, ref.height);
    EXPECT_EQ(o.m_images[0].m_bits, ref.rgb);
    EXPECT_EQ(o.m_rect.left, 5);
    EXPECT_EQ(o.m_rect.right, 5 + ref.width);
    EXPECT_EQ(o.m_rect.bottom, 6 + ref.height);
    EXPECT_EQ(o.m_nParam1, 0);
  }

  testsupport::TempDir dir;
  testsupport::TestDocumentHost host;
};

TEST_F(ExternalPictures, LoadedByTheStartFromTheImageFolderAndFreedByTheStop) {
  // A picture of the document's own is kept; a file is read only into an empty slot.
  ObjectRecord inside = Object(OBJ_PICTURE, {0, 0, 2, 1}, "Inside");
  inside.slots[0] = Solid(2, 1, kRed);
  // Marked as external but already holding a picture: the first Start keeps it, Stop frees it, and
  // the second Start then reads the file.
  ObjectRecord filled = External("Filled", "pic.bmp");
  filled.slots[0] = Solid(2, 1, kRed);
  auto pm = Load(OnePage({External("Bmp", "Pic.BMP"), External("Jpeg", "photo.jpg"),
                          External("BmpNamedJpg", "bitmap.jpg"), External("Missing", "none.bmp"), inside, filled}));
  CPage* page = pm->GetCurrentPage();
  auto obj = [&](const char* name) -> CPageObject& { return *page->FindObject(name, FALSE); };
  page->Start(nullptr, pm.get());
  ExpectPicture(obj("Bmp"), "bmpsuite/ref/pal8.ppm");
  ExpectPicture(obj("Jpeg"), "jpeg/flower_420.ppm");
  EXPECT_EQ(obj("Filled").m_images[0].m_nWidth, 2);
  // The reader is chosen by the name: a BMP file under a JPEG name is no picture.
  for (const char* name : {"BmpNamedJpg", "Missing"}) {
    EXPECT_FALSE(obj(name).m_images[0].HasBuffer()) << name;
    EXPECT_EQ(obj(name).m_rect.right, 7) << name;
  }
  page->Stop();
  // Stop goes by the external mark, not by where the pixels came from, so Filled loses the picture
  // it was loaded with while Inside keeps its own.
  for (const char* name : {"Bmp", "Jpeg", "Filled"}) EXPECT_FALSE(obj(name).m_images[0].HasBuffer()) << name;
  EXPECT_TRUE(obj("Inside").m_images[0].HasBuffer());
  page->Start(nullptr, pm.get());
  ExpectPicture(obj("Bmp"), "bmpsuite/ref/pal8.ppm");
  ExpectPicture(obj("Filled"), "bmpsuite/ref/pal8.ppm");
}

TEST_F(ExternalPictures, TheImageFolderIsThePageManagers) {
  dir.MakeDir("Other");
  Copy("bmpsuite/g/pal8.bmp", "Other/pic.bmp");
  auto pm = Load(OnePage({External("Bmp", "pic.bmp")}));
  // Has to be set before Start, since the files are read there and not by Load.
  pm->m_strImageFolder = "other";
  pm->GetCurrentPage()->Start(nullptr, pm.get());
  ExpectPicture(*pm->GetCurrentPage()->FindObject("Bmp", FALSE), "bmpsuite/ref/pal8.ppm");
}

}  // namespace
