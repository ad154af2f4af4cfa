// The player window's resolver of object names over a document of its own: the forms
// of names and where each is looked for, index expressions and string variables that
// name objects, the object queries, and the display objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/Page.h"
#include "docwriter/DocumentWriter.h"
#include "docwriter/RecordWriter.h"
#include "platform/win32/Window.h"
#include "player/PlayerDlg.h"
#include "support/PlayerTestSupport.h"

using docwriter::DocumentHeader;
using docwriter::ObjectRecord;
using docwriter::PageManagerRecord;
using docwriter::PageRecord;

namespace {

// An object whose text tells where it was found.
ObjectRecord Object(const std::string& name, const std::string& tag, std::array<int32_t, 4> rect = {0, 0, 10, 10}) {
  ObjectRecord o;
  o.name = name;
  o.text = tag;
  o.rect = rect;
  return o;
}

PageRecord Page(const std::string& name, std::vector<ObjectRecord> objects) {
  PageRecord p;
  p.name = name;
  p.objects = std::move(objects);
  return p;
}

// The pages of the tests: the current page "Intro", two pages that differ only in the
// case of their names, and the master page and master layer.
PageManagerRecord Document() {
  PageManagerRecord m;
  std::vector<ObjectRecord> intro = {
      Object("CBK_Time", "intro time"), Object("CBK_OnlyHere", "intro cbk"), Object("x", "intro x"),
      Object("Ball0", "Ball0"), Object("Ball2", "Ball2"), Object("Ball3", "Ball3", {5, 6, 25, 36}),
      Object("Ball-1", "Ball-1"), Object("Ball]0", "Ball]0"), Object("Ball2147483647", "Ball max"),
      Object("Ball-2147483648", "Ball min"), Object("Grid", "Grid"), Object("Grid3", "Grid3"),
      Object("Lamp", "Lamp"), Object("$item", "$item"), Object("::x", "::x"), Object("dup", "dup first"),
      Object("dup", "dup second"), Object("Hidden", "Hidden"), Object("Hello", "Hello"),
      Object("", "unnamed")};
  intro[17].hidden = 1;
  m.pages = {Page("Intro", intro), Page("MENU", {Object("start", "MENU start"), Object("x", "MENU x")}),
             Page("Menu", {Object("Start", "Menu Start"), Object("Other", "Menu Other")})};
  m.masterPage.objects = {Object("CBK_Time", "master time"), Object("CBK_MasterOnly", "master cbk"),
                          Object("x", "master x")};
  m.masterLayer.objects = {Object("CBK_Time", "layer time"), Object("x", "layer x")};
  return m;
}

void Load(CPlayerDlg& dlg, const PageManagerRecord& pages) {
  DocumentHeader h;
  h.pageWidth = 200;
  h.pageHeight = 100;
  ASSERT_TRUE(testsupport::LoadIntoPlayer(dlg, h, pages));
}

// A name, whether index expressions are resolved, the text of the object found.
struct NameCase {
  const char* name;
  BOOL resolve;
  const char* found;
};

class ObjectNames : public testing::Test {
 protected:
  void SetUp() override {
    Load(m_dlg, Document());
    CEvaluator& ev = m_dlg.m_evaluator;
    ev.SetNumericVar("i", 2);
    ev.SetNumericVar("big", 1e12);
    ev.SetNumericVar("small", -1e12);
    ev.SetNumericVar("a[1]", 3);
    ev.SetStringVar("s$", "text");
    ev.SetStringVar("item$", "Lamp");
    ev.SetStringVar("where$", "Menu::start");
    ev.SetStringVar("sys$", "CBK_Time");
    ev.SetStringVar("t$[2]", "Lamp");
  }

  // The text of the object found, or "none".
  std::string Found(const std::string& name, BOOL bResolve = TRUE) {
    const CPageObject* o = m_dlg.FindObject(name, bResolve);
    return o != nullptr ? o->m_strText : "none";
  }
  void ExpectFound(std::initializer_list<NameCase> cases) {
    for (const NameCase& c : cases) EXPECT_EQ(Found(c.name, c.resolve), c.found) << c.name << " " << c.resolve;
  }

  CPlayerDlg m_dlg;
};

TEST_F(ObjectNames, FormsAreTestedInOrder) {
  ExpectFound({
      // CBK_ names: master layer, master page, current page, whatever the current page has.
      {"CBK_Time", TRUE, "layer time"},
      {"CBK_MasterOnly", TRUE, "master cbk"},
      {"CBK_OnlyHere", TRUE, "intro cbk"},
      {"cbk_time", TRUE, "none"},
      // The master prefixes compare the object's name exactly.
      {"Master Layer::x", TRUE, "layer x"},
      {"Master Layer::X", TRUE, "none"},
      {"Master Page::x", TRUE, "master x"},
      {"xMaster Page::x", TRUE, "master x"},
      {"Master Layer::CBK_Time", TRUE, "layer time"},
      // The master page and layer are not in the page list.
      {"master layer::x", TRUE, "none"},
      {"Master Layer 000::x", TRUE, "none"},
      // page::object in any case; the first page so named decides.
      {"Menu::Start", TRUE, "MENU start"},
      {"menu::START", TRUE, "MENU start"},
      {"Menu::Other", TRUE, "none"},
      {"intro::ball2", TRUE, "Ball2"},
      {"Nowhere::x", TRUE, "none"},
      // "::" at the start is part of a name on the current page.
      {"::x", TRUE, "::x"},
      {"x", TRUE, "intro x"},
      {"X", TRUE, "none"},
      {"dup", TRUE, "dup first"},
      // An object without a name is found by none.
      {"", TRUE, "none"},
      {"", FALSE, "none"},
      {"Intro::", TRUE, "none"},
  });
}

TEST_F(ObjectNames, IndexExpressions) {
  ExpectFound({
      {"Ball[3]", TRUE, "Ball3"},
      {"Ball[i]", TRUE, "Ball2"},
      {"Ball[ 2 ]", TRUE, "Ball2"},
      {"Ball[2.9]", TRUE, "Ball2"},
      {"Ball[-1.5]", TRUE, "Ball-1"},
      {"Ball[nothing]", TRUE, "Ball0"},
      {"Ball[s$]", TRUE, "Ball0"},
      {"Ball[a[1]]", TRUE, "Ball3"},
      // Values beyond the int range saturate.
      {"Ball[big]", TRUE, "Ball max"},
      {"Ball[small]", TRUE, "Ball min"},
      {"Ball[1e300]", TRUE, "Ball max"},
      // A last "]" before the first "[" leaves an empty index: 0.
      {"Ball][", TRUE, "Ball]0"},
      {"Ball[3", TRUE, "none"},
      // Without resolving, the name stops at its "[" (a MatrixSet target names the grid).
      {"Grid[2,3]", FALSE, "Grid"},
      {"Grid", FALSE, "none"},
      {"Ball[3]", FALSE, "none"},
      // Two "]" are resolved all the same.
      {"Grid[a[1]]", FALSE, "Grid3"},
  });
}

TEST_F(ObjectNames, StringVariablesNameObjects) {
  ExpectFound({
      {"item$", TRUE, "Lamp"},
      {"  item$ ", TRUE, "Lamp"},
      {"$item", TRUE, "$item"},
      {"where$", TRUE, "MENU start"},
      {"sys$", TRUE, "layer time"},
      {"missing$", TRUE, "none"},
      {"item$", FALSE, "none"},
  });

  EXPECT_EQ(m_dlg.ResolveIndirectName("t$[i]"), "Lamp");
  EXPECT_EQ(m_dlg.ResolveIndirectName(" item$\t"), "Lamp");
  EXPECT_EQ(m_dlg.ResolveIndirectName("$item"), "$item");
  EXPECT_EQ(m_dlg.ResolveIndirectName(" nope$ "), " nope$ ");
  EXPECT_EQ(m_dlg.ResolveIndirectName("   "), "   ");
}

TEST_F(ObjectNames, NamesFollowThePageChange) {
  EXPECT_EQ(Found("x"), "intro x");
  ASSERT_EQ(m_dlg.m_pageManager.GotoPage(PAGE_NEXT), 1);
  EXPECT_EQ(Found("x"), "MENU x");
  EXPECT_EQ(Found("Ball3"), "none");
  EXPECT_EQ(Found("Intro::Ball3"), "Ball3");
}

TEST_F(ObjectNames, Queries) {
  const RECT r = m_dlg.GetObjectRect("Ball[3]");
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.top, 6);
  EXPECT_EQ(r.right, 25);
  EXPECT_EQ(r.bottom, 36);
  const RECT none = m_dlg.GetObjectRect("Ball[9]");
  EXPECT_EQ(none.left | none.top | none.right | none.bottom, 0);

  EXPECT_EQ(m_dlg.GetObjectVisibility("Ball3"), 1);
  EXPECT_EQ(m_dlg.GetObjectVisibility("Hidden"), 0);
  EXPECT_EQ(m_dlg.GetObjectVisibility("Ball9"), -1);

  const SIZE extent = m_dlg.GetObjectExtent("item$");
  EXPECT_GT(extent.cx, 0);
  EXPECT_GT(extent.cy, 0);
  const SIZE noExtent = m_dlg.GetObjectExtent("Ball9");
  EXPECT_EQ(noExtent.cx, 0);
  EXPECT_EQ(noExtent.cy, 0);
}

// ---- display objects, in a window

class DisplayObjects : public testing::Test {
 protected:
  testsupport::ScopedPlayerProfile m_profile;
};

TEST_F(DisplayObjects, TheTextIsSetAndOldAndNewRectanglesRepainted) {
  PageManagerRecord m = Document();
  // An auto-sized text on the master layer, and one of fixed width on the page.
  m.masterLayer.objects.push_back(Object("CBK_PageName", "", {10, 10, 12, 12}));
  ObjectRecord fixed = Object("CBK_Error", "", {100, 50, 140, 80});
  fixed.params[3] = 1;
  m.pages[0].objects.push_back(fixed);
  CPlayerDlg dlg;
  Load(dlg, m);
  ASSERT_TRUE(dlg.Create(CPlayerDlg::IDD));

  ValidateRect(dlg.m_hWnd, nullptr);
  CPageObject* shown = dlg.UpdateDisplayObject("CBK_PageName", "A page name");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown, dlg.m_pageManager.m_pMasterLayer->FindObject("CBK_PageName", FALSE));
  EXPECT_EQ(shown->m_strText, "A page name");
  EXPECT_GT(shown->m_rect.right, 40) << "measured again";
  RECT update{};
  ASSERT_TRUE(GetUpdateRect(dlg.m_hWnd, &update, FALSE));
  EXPECT_EQ(update.left, 10);
  EXPECT_EQ(update.top, 10);
  EXPECT_EQ(update.right, shown->m_rect.right);
  EXPECT_EQ(update.bottom, std::max<LONG>(12, shown->m_rect.bottom));

  // A text of fixed width keeps it; its rectangle is repainted all the same.
  ValidateRect(dlg.m_hWnd, nullptr);
  CPageObject* error = dlg.UpdateDisplayObject("CBK_Error", "12");
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->m_strText, "12");
  EXPECT_EQ(error->m_rect.left, 100);
  EXPECT_EQ(error->m_rect.right, 140);
  ASSERT_TRUE(GetUpdateRect(dlg.m_hWnd, &update, FALSE));
  EXPECT_EQ(update.left, 100);
  EXPECT_EQ(update.top, 50);
  EXPECT_EQ(update.right, 140);

  // No object of the name: nothing is repainted.
  ValidateRect(dlg.m_hWnd, nullptr);
  EXPECT_EQ(dlg.UpdateDisplayObject("CBK_Hour", "7"), nullptr);
  EXPECT_FALSE(GetUpdateRect(dlg.m_hWnd, &update, FALSE));
}

}  // namespace
