/*
 * Tests the page manager from its stored record up to running pages: reading and refusing data,
 * moving between pages, activating them, and finding pages and objects by name. Many tests start
 * from ThreePages, which ReadBack turns into a CPageManager. Page changes are judged by the return
 * value, the current page, the remembered last page and the exit scripts the player ran.
 * Activation is judged by what the helper fakes logged and what the player was given to display.
 * The fakes log through a pointer, so a log has to outlive the manager whose objects write to it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "docwriter/RecordWriter.h"
#include "document/DocumentHost.h"
#include "document/PageManager.h"
#include "document/HelperFakes.h"
#include "support/DocumentTest.h"

using namespace testsupport;
using namespace docwriter;

namespace {

// The exit script carries the page's name, so a test can tell from the text the player collects
// which page was left.
PageRecord NamedPage(const std::string& name, std::vector<std::string> objects = {}) {
  PageRecord p;
  p.name = name;
  p.exitScript = MarkedScript("exit " + name);
  for (const auto& o : objects) {
    ObjectRecord spec;
    spec.name = o;
    p.objects.push_back(spec);
  }
  return p;
}

// Each object name occurs once in the whole document, so a lookup that finds one also shows which
// page was searched. Page C has no objects, and the Activation tests add their own to this record
// before reading it.
PageManagerRecord ThreePages() {
  PageManagerRecord m;
  m.pages = {NamedPage("A", {"Button"}), NamedPage("B", {"Logo"}), NamedPage("C")};
  m.masterPage.objects.resize(1);
  m.masterPage.objects[0].name = "Clock";
  m.masterLayer.objects.resize(1);
  m.masterLayer.objects[0].name = "Menu";
  return m;
}

// The page manager's record and the page changes and names over it, each test with a
// document host of its own.
class ManagerRecord : public DocumentTest {};
class PageChange : public DocumentTest {};
class Names : public DocumentTest {};
class Manager : public DocumentTest {};

// ---- the record ----

class ManagerVersionGates : public DocumentVersionTest {};

// The same full record is used for every version. Up to version 2 the master page keeps the name
// "Page 1" and the master layer stays empty; up to version 6 no embedded files arrive. The pages
// and the shape polygon are expected in all the versions tested.
TEST_P(ManagerVersionGates, ReadsExactlyTheFieldsOfItsVersion) {
  const int v = GetParam();
  PageManagerRecord spec = ThreePages();
  spec.polygon = {{0, 0}, {100, 0}, {50, 80}};
  spec.masterPage.name = "stored master page";
  spec.files = {EmbeddedFileRecord{2, "tune.mod", {1, 2, 3}, true}};
  CPageManager pm;
  ReadBack(spec, pm);
  ASSERT_EQ(pm.m_nPageCount, 3);
  ASSERT_EQ(pm.m_pPages.size(), 3u);
  EXPECT_EQ(pm.GetCurrentPage(), pm.m_pPages[0].get());
  EXPECT_EQ(pm.m_shapePolygon.size(), 3u);
  EXPECT_EQ(pm.m_shapePolygon[2].y, 80);
  EXPECT_EQ(pm.m_pMasterPage->m_strName, v > 2 ? "stored master page" : "Page 1");
  EXPECT_EQ(pm.m_pMasterLayer->m_objects.size(), v > 2 ? 1u : 0u);
  EXPECT_EQ(pm.m_embeddedFiles.GetCount(), v > 6 ? 1u : 0u);
}

// 2 and 3 lie on either side of the master pages' gate, 6 and 7 on either side of the embedded
// files' gate. From 7 up the expectations are the same.
INSTANTIATE_TEST_SUITE_P(AroundEveryGate, ManagerVersionGates, testing::Values(1, 2, 3, 6, 7, 10, 11, 27));

TEST_F(ManagerRecord, NoPagesMeansNoCurrentPage) {
  for (int32_t count : {0, -4}) {
    PageManagerRecord spec;
    // Puts a count into the record that does not come from its page list; a negative count has to
    // read like 0.
    spec.pageCountOverride = count;
    CPageManager pm;
    ReadBack(spec, pm);
    EXPECT_TRUE(pm.m_pPages.empty());
    EXPECT_EQ(pm.GetCurrentPage(), nullptr);
  }
}

TEST_F(ManagerRecord, ReadingAgainReplacesEverything) {
  CPageManager pm;
  ReadBack(ThreePages(), pm);
  PageManagerRecord second;
  second.pages = {NamedPage("Only")};
  ReadBack(second, pm);
  ASSERT_EQ(pm.m_pPages.size(), 1u);
  EXPECT_EQ(pm.GetCurrentPage()->m_strName, "Only");
  // The first record had "Menu" in the master layer and the second has nothing there, so an object
  // left over would show up here.
  EXPECT_TRUE(pm.m_pMasterLayer->m_objects.empty());
}

// A mask is kept only if its byte count equals width x height and the sides are not negative. The
// last case needs the sign check of its own: -3 x -2 is 6, which matches its six bytes.
TEST_F(ManagerRecord, ShapeMask) {
  struct Case {
    const char* name;
    ShapeMaskRecord mask;
    bool kept;
  } cases[] = {
      {"exact", {3, 2, {255, 0, 255, 0, 255, 0}}, true},
      {"shorter than width x height", {3, 2, {255, 0, 255}}, false},
      {"longer than width x height", {1, 1, {255, 0}}, false},
      {"negative size", {-3, -2, {1, 2, 3, 4, 5, 6}}, false},
  };
  for (const Case& c : cases) {
    PageManagerRecord spec;
    spec.shapeMask = c.mask;
    spec.files = {EmbeddedFileRecord{1, "after.wav", {9}, true}};  // read after the mask
    CPageManager pm;
    ReadBack(spec, pm);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pm.m_pShapeMask.empty(), !c.kept);
    EXPECT_EQ(pm.m_nShapeMaskWidth, c.kept ? c.mask.width : 0);
    EXPECT_EQ(pm.m_nShapeMaskHeight, c.kept ? c.mask.height : 0);
    // A refused mask must still be read past; otherwise the embedded file behind it would be read
    // from the wrong position.
    EXPECT_EQ(pm.m_embeddedFiles.GetCount(), 1u);
  }
}

TEST_F(ManagerRecord, CountsBeyondTheDataStopBeforeAllocating) {
  ArchiveWriter pages;
  pages.Int(0x7FFFFFFF);
  ArchiveWriter points;
  // No pages, then a count of 0x40000000 points with data for just one. At 8 bytes a point the
  // size is 2^33, which wraps to 0 in 32 bits, so a check on the multiplied size could miss it.
  points.Int(0).Int(0x40000000).Int(1).Int(2);
  ArchiveWriter mask = Write(PageManagerRecord{});
  // Replace the mask flag and what follows by a mask whose length runs past the data.
  mask.bytes().resize(mask.size() - 4 * 6 - 4);
  // The length 10000 agrees with 100 x 100, so only the comparison with the data that is left can
  // refuse this mask.
  mask.Int(1).Int(100).Int(100).Int(10000).Int(1);
  for (ArchiveWriter* w : {&pages, &points, &mask}) {
    CPageManager pm;
    // The exception type matters: a failed allocation would throw something else, after the huge
    // count had already been used.
    EXPECT_THROW(ReadRaw(*w, pm), CArchiveException);
  }
}

// ---- page changes ----

struct ChangeCase {
  const char* name;
  std::string start;  // the current page before the call
  int move;           // GotoPage argument, or -1 for GotoPageByName
  std::string target; // GotoPageByName
  bool ignoreCase;
  // 1 if the page change took place, otherwise 0.
  int result;
  std::string current;
  std::vector<std::string> exitScripts;
  // The test sets the last page to "before", which names no page, so that text here means the call
  // left it alone.
  std::string lastPage;
};

// GoogleTest finds this through the parameter's namespace and prints the case name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class PageChanges : public DocumentTestWithParam<ChangeCase> {};

// The page a change starts from, with a background bitmap, an effect and a video.
CPage* PreparedStart(CPageManager& pm, const std::string& name, helperfakes::Log& log) {
  // The trailing "::" is needed: FindPage answers a name without it with the current page,
  // whatever the name is.
  CPage* page = pm.FindPage(name + "::");
  // Set directly instead of through GotoPage, so that no exit script runs and no last page is
  // stored before the call under test.
  pm.m_pCurrentPage = page;
  page->m_bHasBackgroundPicture = 1;
  // One pixel of three bytes, matching the 1 x 1 size on the next line.
  page->m_pBackgroundPixels.assign(3, 0x80);
  page->m_nBackgroundWidth = page->m_nBackgroundHeight = 1;
  page->CreateBackgroundBitmap();
  EXPECT_NE(page->m_hBackgroundBitmap, nullptr);
  auto effect = std::make_unique<CPageObject>();
  effect->m_nKind = OBJ_EFFECT;
  effect->m_pEffect = std::make_unique<helperfakes::FakeEffect>(&log, "E");
  auto video = std::make_unique<CPageObject>();
  video->m_nKind = OBJ_VIDEO;
  video->m_pVideoWnd = std::make_unique<helperfakes::FakeVideo>(&log, 2, FALSE);
  page->m_objects.push_back(std::move(effect));
  // The video goes in last because the test reaches it through m_objects.back().
  page->m_objects.push_back(std::move(video));
  return page;
}

TEST_P(PageChanges, ResultCurrentPageExitScriptAndLastPage) {
  const ChangeCase& c = GetParam();
  // Declared before the manager and so destroyed after it, since the fakes owned by the pages keep
  // a pointer to this log.
  helperfakes::Log log;
  CPageManager pm;
  ReadBack(ThreePages(), pm);
  TestPlayerWindow player;
  pm.SetPlayer(&player);
  CPage* start = PreparedStart(pm, c.start, log);
  pm.m_strLastPage = "before";
  // Any move from 0 up goes to GotoPage, including the unknown move 4; only a negative one selects
  // the lookup by name.
  const int result = c.move >= 0 ? pm.GotoPage(c.move) : pm.GotoPageByName(c.target, c.ignoreCase);
  EXPECT_EQ(result, c.result);
  ASSERT_NE(pm.GetCurrentPage(), nullptr);
  EXPECT_EQ(pm.GetCurrentPage()->m_strName, c.current);
  EXPECT_EQ(player.m_ran, c.exitScripts);
  EXPECT_EQ(pm.m_strLastPage, c.lastPage);
  // Whatever the outcome the page is stopped and its videos closed; the bitmap of a
  // page left for another goes.
  EXPECT_EQ(log, (helperfakes::Log{"delete effect E", "video close", "show video 0", "destroy video"}));
  EXPECT_EQ(start->m_objects.back()->m_bHidden, 1);
  // Going by name to the page already shown counts as a change but keeps the bitmap, so this
  // compares the pages and not the result.
  EXPECT_EQ(start->m_hBackgroundBitmap == nullptr, c.current != c.start);
}

// Asking for the first page while on it returns 0 and runs no script, yet stores "A" as the last
// page; the other refused moves leave "before" in place. LASTPAGE fails here because "before" is
// looked up as a page name and no page has it.
INSTANTIATE_TEST_SUITE_P(
    Table, PageChanges,
    testing::Values(
        ChangeCase{"FirstFromSecond", "B", PAGE_FIRST, "", false, 1, "A", {"exit B"}, "B"},
        ChangeCase{"FirstWhileOnIt", "A", PAGE_FIRST, "", false, 0, "A", {}, "A"},
        ChangeCase{"LastFromFirst", "A", PAGE_LAST, "", false, 1, "C", {"exit A"}, "A"},
        ChangeCase{"PreviousFromSecond", "B", PAGE_PREVIOUS, "", false, 1, "A", {"exit B"}, "B"},
        ChangeCase{"PreviousFromFirst", "A", PAGE_PREVIOUS, "", false, 0, "A", {}, "before"},
        ChangeCase{"NextFromFirst", "A", PAGE_NEXT, "", false, 1, "B", {"exit A"}, "A"},
        ChangeCase{"NextFromLast", "C", PAGE_NEXT, "", false, 0, "C", {}, "before"},
        ChangeCase{"UnknownMove", "B", 4, "", false, 0, "B", {}, "before"},
        ChangeCase{"ByNameExact", "A", -1, "C", false, 1, "C", {"exit A"}, "A"},
        ChangeCase{"ByNameWrongCase", "A", -1, "c", false, 0, "A", {}, "before"},
        ChangeCase{"ByNameIgnoringCase", "A", -1, "c", true, 1, "C", {"exit A"}, "A"},
        ChangeCase{"ByNameOwnPageCountsAsAChange", "B", -1, "B", false, 1, "B", {"exit B"}, "B"},
        ChangeCase{"LastPage", "A", -1, "LASTPAGE", false, 0, "A", {}, "before"},
        ChangeCase{"UnknownName", "B", -1, "Z", true, 0, "B", {}, "before"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageChange, LastPageGoesBackToThePageShownBefore) {
  CPageManager pm;
  ReadBack(ThreePages(), pm);
  // Before any change the last page is empty and names no page.
  EXPECT_EQ(pm.GotoPageByName("LASTPAGE", FALSE), 0);
  ASSERT_EQ(pm.GotoPage(PAGE_LAST), 1);
  // Going back is a page change too: it stores "C" as the last page, so a further LASTPAGE would
  // return there.
  ASSERT_EQ(pm.GotoPageByName("LASTPAGE", FALSE), 1);
  EXPECT_EQ(pm.GetCurrentPage()->m_strName, "A");
  EXPECT_EQ(pm.m_strLastPage, "C");
  // "lastpage" is an ordinary name.
  EXPECT_EQ(pm.GotoPageByName("lastpage", TRUE), 0);
}

TEST_F(PageChange, WithoutPlayerNoScriptRunsButThePageChanges) {
  CPageManager pm;
  ReadBack(ThreePages(), pm);
  EXPECT_EQ(pm.GotoPage(PAGE_NEXT), 1);
  EXPECT_EQ(pm.GetCurrentPage()->m_strName, "B");
}

TEST_F(PageChange, EmptyDocument) {
  CPageManager pm;
  ReadBack(PageManagerRecord{}, pm);
  for (int move : {PAGE_FIRST, PAGE_LAST, PAGE_PREVIOUS, PAGE_NEXT}) EXPECT_EQ(pm.GotoPage(move), 0);
  // An empty name must not match the empty last page or anything else in a document without pages.
  EXPECT_EQ(pm.GotoPageByName("", TRUE), 0);
  EXPECT_EQ(pm.GetCurrentPage(), nullptr);
}

TEST_F(PageChange, DuplicateNamesFindTheFirst) {
  PageManagerRecord spec;
  spec.pages = {NamedPage("Start"), NamedPage("Twin", {"first"}), NamedPage("Twin", {"second"})};
  CPageManager pm;
  ReadBack(spec, pm);
  ASSERT_EQ(pm.GotoPageByName("Twin", FALSE), 1);
  EXPECT_EQ(pm.GetCurrentPage(), pm.m_pPages[1].get());
  // Without "::" this is the current page, which the change above made the first "Twin".
  EXPECT_EQ(pm.FindPage("Twin"), pm.m_pPages[1].get());
  EXPECT_NE(pm.FindObject("twin::first"), nullptr);
  // The qualified search stops at the first page of that name, so objects on a later twin cannot
  // be reached this way.
  EXPECT_EQ(pm.FindObject("twin::second"), nullptr);
}

TEST_F(PageChange, ExitScriptThatReplacesThePagesLeavesNoDanglingPage) {
  CPageManager pm;
  ReadBack(ThreePages(), pm);
  TestPlayerWindow player;
  // The exit script runs in the middle of GotoPage, after the move was asked for. Deleting the
  // pages there destroys both the page being left and its target, so GotoPage may use neither
  // pointer afterwards and has to report 0.
  player.m_onScript = [&] { pm.DeleteAllPages(); };
  pm.SetPlayer(&player);
  EXPECT_EQ(pm.GotoPage(PAGE_NEXT), 0);
  EXPECT_EQ(pm.GetCurrentPage(), nullptr);
}

// ---- activation ----

class Activation : public DocumentTest {
 protected:
  // Puts a windowed object on each master page and an object that starts hidden on page B, so the
  // log shows which windows were made and the hidden flag shows whether a page was started.
  void SetUp() override {
    PageManagerRecord spec = ThreePages();
    ObjectRecord web;
    web.kind = OBJ_BROWSER;
    web.name = "Web";
    spec.masterPage.objects.push_back(web);
    ObjectRecord list;
    list.kind = OBJ_LIST_BOX;
    list.name = "List";
    spec.masterLayer.objects.push_back(list);
    ObjectRecord hidden;
    hidden.name = "StartsHidden";
    hidden.hiddenInitially = 1;
    spec.pages[1].objects.push_back(hidden);
    ReadBack(spec, pm);
    player.pm = &pm;
  }
  helperfakes::Player player;
  helperfakes::FakeFactory factory{&player.log};
  // Declared last and so destroyed first, while the player and the log its objects may write to
  // still exist.
  CPageManager pm;
};

TEST_F(Activation, MasterWindowsOnceThenThePageAndItsDisplayObjects) {
  // The code is cut toward zero for display: 2.7 shows as "2" and -3.9 as "-3", where rounding
  // down would give "-4".
  player.m_numbers.push_back({"CBK_Error", 2.7});
  pm.ActivatePage(&player);
  helperfakes::Log log = player.Take();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "create browser Web");
  EXPECT_EQ(log[1], "create list List");
  ASSERT_EQ(pm.GotoPage(PAGE_NEXT), 1);
  player.m_numbers.push_back({"CBK_Error", -3.9});
  pm.ActivatePage(&player);
  log = player.Take();
  // The master windows were made by the first activation and must not be made again for the second
  // page.
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("create", 0) == 0; }), 0);
  EXPECT_EQ(pm.FindObject("B::StartsHidden")->m_bHidden, 1);
  using Pair = std::pair<std::string, std::string>;
  // The page name is both stored as a variable and displayed, while the error code is only
  // displayed, after the name.
  EXPECT_EQ(player.m_strings, (std::vector<Pair>{{"CBK_PageName", "A"}, {"CBK_PageName", "B"}}));
  EXPECT_EQ(player.m_displayed, (std::vector<Pair>{{"CBK_PageName", "A"}, {"CBK_Error", "2"}, {"CBK_PageName", "B"},
                                                   {"CBK_Error", "-3"}}));
}

TEST_F(Activation, TheErrorCodeSaturatesIntoAWholeNumber) {
  // Far outside the range of int, where a plain cast is undefined in C++; the value has to be
  // clamped to the nearest limit first.
  for (double value : {1e300, -1e300}) {
    player.m_numbers.push_back({"CBK_Error", value});
    pm.ActivatePage(&player);
  }
  // Each activation displays the page name and then the error code, so the codes are at indexes 1
  // and 3.
  ASSERT_EQ(player.m_displayed.size(), 4u);
  EXPECT_EQ(player.m_displayed[1].second, "2147483647");
  EXPECT_EQ(player.m_displayed[3].second, "-2147483648");
}

TEST_F(Activation, WithoutPlayerWindowThePageStartsButNothingIsPublished) {
  ASSERT_EQ(pm.GotoPage(PAGE_NEXT), 1);
  // Clears the flag so that the check below can only pass if ActivatePage puts the object back
  // into its initial state.
  pm.FindObject("B::StartsHidden")->m_bHidden = 0;
  pm.ActivatePage(nullptr);
  EXPECT_EQ(pm.FindObject("B::StartsHidden")->m_bHidden, 1);
  // The flag is set even without a player window, so the master windows count as done from then
  // on.
  EXPECT_EQ(pm.m_bMasterWindowsCreated, 1);
  EXPECT_TRUE(player.m_strings.empty());
  EXPECT_TRUE(player.m_displayed.empty());
}

TEST_F(Activation, WithoutCurrentPageOnlyTheMasterWindowsAreMade) {
  // The master pages survive DeleteAllPages, which is why their windows are still created below.
  pm.DeleteAllPages();
  pm.ActivatePage(&player);
  EXPECT_EQ(player.Take(), (helperfakes::Log{"create browser Web", "create list List"}));
  EXPECT_TRUE(player.m_displayed.empty());
}

TEST_F(Activation, PluginsOfThePagesAreSetUpNotThoseOfTheMasters) {
  for (CPage* page : {pm.m_pPages[0].get(), pm.m_pPages[2].get(), pm.m_pMasterPage.get()}) {
    auto plugin = std::make_unique<CPageObject>();
    plugin->m_nKind = OBJ_PLUGIN;
    plugin->m_strName = "Plug" + page->m_strName;
    // The master page gets a plugin as well; its absence from the log below shows that
    // SetupPlugins passes over the masters.
    plugin->m_strText = page == pm.m_pPages[0].get() ? "good.dll" : "bad.dll";
    page->m_objects.push_back(std::move(plugin));
  }
  pm.SetPlayer(&player);
  pm.SetupPlugins();
  EXPECT_EQ(player.Take(), (helperfakes::Log{"plugin PlugA", "plugin PlugC"}));
  EXPECT_TRUE(pm.FindObject("A::PlugA")->m_pPlugin->IsLoaded());
  // A DLL that did not load keeps its host, which draws what is missing.
  ASSERT_NE(pm.FindObject("C::PlugC")->m_pPlugin, nullptr);
  EXPECT_FALSE(pm.FindObject("C::PlugC")->m_pPlugin->IsLoaded());
}

// ---- names ----

TEST_F(Names, FindObjectAndFindPage) {
  CPageManager pm;
  ReadBack(ThreePages(), pm);
  pm.m_pMasterPage->m_strName = "renamed";  // the lookups name the master pages again
  // FindObject ignores case, and a plain name searches only the current page, so "Logo" on page B
  // is not found from A. FindPage looks at the part before "::" and compares it exactly: "b::logo"
  // finds the object but no page. The master pages answer to their names with and without the "
  // 000".
  struct Case {
    const char* name;
    const char* object;  // name of the object found, or null
    const char* page;    // name of the page found, or null
  } cases[] = {
      {"Button", "Button", "A"},  // the current page
      {"button", "Button", "A"},
      {"Logo", nullptr, "A"},
      {"b::logo", "Logo", nullptr},
      {"B::Logo", "Logo", "B"},
      {"Master Layer::Menu", "Menu", "Master Layer 000"},
      {"master layer::menu", "Menu", nullptr},
      {"Master Layer 000::Menu", "Menu", "Master Layer 000"},
      {"MASTER PAGE::clock", "Clock", nullptr},
      {"Master Page::Clock", "Clock", "Master Page 000"},
      {"Nowhere::Logo", nullptr, nullptr},
      {"B::", nullptr, "B"},
  };
  for (const Case& c : cases) {
    CPageObject* o = pm.FindObject(c.name);
    if (c.object) {
      ASSERT_NE(o, nullptr) << c.name;
      EXPECT_EQ(o->m_strName, c.object) << c.name;
    } else {
      EXPECT_EQ(o, nullptr) << c.name;
    }
    CPage* p = pm.FindPage(c.name);
    if (c.page) {
      ASSERT_NE(p, nullptr) << c.name;
      EXPECT_EQ(p->m_strName, c.page) << c.name;
    } else {
      EXPECT_EQ(p, nullptr) << c.name;
    }
  }
  EXPECT_EQ(pm.m_pMasterPage->m_strName, "Master Page 000");
}

TEST_F(Names, PlainNameWithoutCurrentPageFindsNothing) {
  CPageManager pm;
  EXPECT_EQ(pm.FindObject("Button"), nullptr);
  EXPECT_EQ(pm.FindPage("Button"), nullptr);
  // The master layer exists before any record is read, and the object part after "::" need not
  // name anything.
  EXPECT_EQ(pm.FindPage("Master Layer::x"), pm.m_pMasterLayer.get());
}

// These values are in place before any record is read. The folder has no trailing backslash, so
// whoever appends a file name must add one, and the drive keeps its colon.
TEST_F(Manager, PlayerFolderFromTheModulePath) {
  CPageManager pm;
  EXPECT_EQ(pm.m_strPlayerDir, "Z:\\home\\ana\\show");
  EXPECT_EQ(pm.m_strPlayerDrive, "Z:");
  EXPECT_EQ(pm.m_strImageFolder, "Images");
  EXPECT_EQ(pm.m_nShapeTolerance, 5);
  EXPECT_EQ(pm.m_pMasterLayer->m_strName, "Master Layer 000");
}

}  // namespace
