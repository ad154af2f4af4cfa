// The object, picture and text commands run by the executor in a headless player window
// on documents of the test's own: what they change in the objects and variables, the
// area each run repaints, the part counts and gates of the picture commands, and the
// files ReplaceImage and LoadText read.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "document/Page.h"
#include "document/PageObject.h"
#include "document/RectMath.h"
#include "media/ImagePopup.h"
#include "platform/headless/Headless.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/PathView.h"
#include "platform/win32/Window.h"
#include "player/PlayerDlg.h"
#include "support/PlayerTestSupport.h"
#include "support/ScriptText.h"
#include "support/TempDir.h"

using docwriter::ObjectRecord;
using docwriter::PageManagerRecord;
using docwriter::PageRecord;

namespace {

ObjectRecord Obj(const std::string& name, int kind, std::array<int32_t, 4> rect) {
  ObjectRecord o;
  o.name = name;
  o.kind = kind;
  o.rect = rect;
  return o;
}

// A picture of w x h at (x, y), stretched to its rectangle unless told.
ObjectRecord Pic(const std::string& name, int x, int y, int w, int h, uint8_t stretched = 1) {
  ObjectRecord o = Obj(name, OBJ_PICTURE, {x, y, x + w, y + h});
  o.slots[0] = docwriter::Pixels(docwriter::PixelEncoding::Raw, w, h);
  o.stretched = stretched;
  return o;
}

// A text field that notes what the window asks of it.
class NotingField : public ITextField {
 public:
  explicit NotingField(std::string* log) : m_log(log) {}
  void SetColors(COLORREF, COLORREF) override {}
  void SetFlags(int, int) override {}
  void SetInputKind(int) override {}
  std::string GetText() const override { return {}; }
  void SetRect(const RECT&) override {}
  void Draw(HDC) override {}
  int GetWidth() const override { return 0; }
  BOOL HasFocus() const override { return FALSE; }
  void KillFocus() override {}
  void OnMouseMove(int, int) override {}
  void OnLButtonDown(int, int) override {}
  void OnLButtonUp(int, int) override {}
  void SetFocus() override { *m_log += "focus;"; }
  void SelectAll() override { *m_log += "select;"; }

 private:
  std::string* m_log;
};

// A GIF whose every frame waits the same.
class SteadyGif : public IGifDecoder {
 public:
  explicit SteadyGif(int delay) : m_delay(delay) {}
  void SetOption(int) override {}
  void DrawFrame(HDC, int, int, int, COLORREF, BOOL) override {}
  int GetFrameDelay(int) const override { return m_delay; }

 private:
  int m_delay;
};

// The window with its timers noted.
class TimerNotingDlg : public CPlayerDlg {
 public:
  void SetTimer(UINT id, UINT ms) override {
    m_timers.push_back(std::to_string(id) + "=" + std::to_string(ms));
    CPlayerDlg::SetTimer(id, ms);
  }
  void KillTimer(UINT id) override {
    m_timers.push_back("kill " + std::to_string(id));
    CPlayerDlg::KillTimer(id);
  }
  std::vector<std::string> m_timers;
};

class ObjectCommands : public testing::Test {
 protected:
  // A window on the page "Intro" with the objects, and the page "Other" after it.
  void Open(std::vector<ObjectRecord> objects, std::vector<ObjectRecord> other = {}) {
    PageManagerRecord m;
    PageRecord p;
    p.name = "Intro";
    p.objects = std::move(objects);
    PageRecord q;
    q.name = "Other";
    q.objects = std::move(other);
    m.pages = {p, q};
    docwriter::DocumentHeader h;
    h.pageWidth = 400;
    h.pageHeight = 300;
    ASSERT_TRUE(testsupport::LoadIntoPlayer(m_dlg, h, m));
    ASSERT_TRUE(m_dlg.Create(CPlayerDlg::IDD));
    if (m_dlg.m_pageManager.m_pCurrentPage == nullptr)
      m_dlg.m_pageManager.m_pCurrentPage = m_dlg.m_pageManager.m_pPages[0].get();
  }
  // Runs the script text on the open window; the window's invalid area is cleared first.
  BOOL Run(const std::string& text) {
    m_script.RemoveAll();
    for (const docwriter::ScriptLineRecord& r : testsupport::ScriptFromLines(text)) {
      auto* line = new CScriptLine;
      line->m_nType = r.type;
      line->m_strTarget = r.target;
      line->m_strArgument = r.argument;
      line->m_strLimit = r.limit;
      m_script.AddLine(line);
    }
    ::ValidateRect(m_dlg.m_hWnd, nullptr);
    return m_dlg.ExecuteScript(&m_script);
  }
  CPageObject& O(const std::string& name) {
    CPageObject* o = m_dlg.FindObject(name, TRUE);
    EXPECT_NE(o, nullptr) << name;
    static CPageObject none;
    return o ? *o : none;
  }
  RECT Invalid() {
    RECT r{0, 0, 0, 0};
    ::GetUpdateRect(m_dlg.m_hWnd, &r, FALSE);
    return r;
  }
  double Num(const std::string& name) {
    double v = -999;
    m_dlg.m_evaluator.GetNumericVar(name, v);
    return v;
  }
  std::string Str(const std::string& name) {
    std::string s;
    m_dlg.m_evaluator.GetStringVar(name, s);
    return s;
  }

  testsupport::ScopedPlayerProfile m_profile;
  TimerNotingDlg m_dlg;
  CScript m_script;
};

std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// ---- Hide, Show, Invert

TEST_F(ObjectCommands, VisibilityAndTheAreaEachRunRepaints) {
  struct Case {
    const char* script;
    int boxHidden, offHidden;  // afterwards
    const char* invalid;       // the run's area, inflated once more at its end
  };
  const Case cases[] = {
      {"Hide(\"Box\")", 1, 1, "17,17,43,43"},                 // 2 pixels, then 1
      {"Show(\"Off\")", 0, 0, "49,19,71,41"},                 // the plain rectangle
      {"Invert(\"Box\")", 1, 1, "17,17,43,43"},
      {"Invert(\"Off\")", 0, 0, "47,17,73,43"},
      {"Invert(\"Box\")\nInvert(\"Box\")", 0, 1, "17,17,43,43"},  // back as it was
      // Both states' areas once, at the end.
      {"Hide(\"Box\")\nShow(\"Off\")", 1, 0, "17,17,71,43"},
      {"Hide(\"Nobody\")", 0, 1, "0,0,0,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ObjectRecord off = Obj("Off", OBJ_RECTANGLE, {50, 20, 70, 40});
    off.hiddenInitially = off.hidden = 1;
    Open({Obj("Box", OBJ_RECTANGLE, {20, 20, 40, 40}), off});
    m_dlg.m_pageManager.GetCurrentPage()->Start(&m_dlg, &m_dlg.m_pageManager);
    EXPECT_TRUE(Run(c.script));
    EXPECT_EQ(O("Box").m_bHidden, c.boxHidden);
    EXPECT_EQ(O("Off").m_bHidden, c.offHidden);
    EXPECT_EQ(Text(Invalid()), c.invalid);
    m_dlg.DestroyWindow();
  }
}

TEST_F(ObjectCommands, APageNamedBeforeTheObjectIsTheOneChanged) {
  Open({Obj("Box", OBJ_RECTANGLE, {20, 20, 40, 40})}, {Obj("Box", OBJ_RECTANGLE, {0, 0, 5, 5})});
  EXPECT_TRUE(Run("Hide(\"other::Box\")"));
  CPage* other = m_dlg.m_pageManager.FindPage("Other::Box");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->FindObject("Box", FALSE)->m_bHidden, 1);
  EXPECT_EQ(O("Box").m_bHidden, 0);
}

TEST_F(ObjectCommands, ShowOfAShownInputBoxSelectsItsText) {
  ObjectRecord hidden = Obj("Hidden", OBJ_INPUT_BOX, {0, 50, 50, 70});
  hidden.hidden = hidden.hiddenInitially = 1;
  Open({Obj("Name", OBJ_INPUT_BOX, {0, 0, 50, 20}), hidden});
  std::string shownLog, hiddenLog;
  O("Name").m_pTextField = std::make_unique<NotingField>(&shownLog);
  O("Hidden").m_pTextField = std::make_unique<NotingField>(&hiddenLog);
  EXPECT_TRUE(Run("Show(\"Name\")\nShow(\"Hidden\")"));
  EXPECT_EQ(shownLog, "focus;select;");
  // A hidden box is only shown.
  EXPECT_EQ(hiddenLog, "");
  EXPECT_EQ(O("Hidden").m_bHidden, 0);
}

// ---- MoveObject

TEST_F(ObjectCommands, MoveObjectTakesTwoOrFourParts) {
  struct Case {
    const char* argument;
    const char* rect;
  };
  const Case cases[] = {
      {"50,60", "50,60,70,90"},         // the size stays
      {"50,60,5,6", "50,60,55,66"},
      {"50,60,20,30", "50,60,70,90"},   // the same size: only moved
      {"50,60,30", "10,10,30,40"},      // three parts: nothing
      {"50", "10,10,30,40"},
      {",,50,,60,", "50,60,70,90"},     // empty pieces dropped
      {"x + 1, x * 2", "8,14,28,44"},   // expressions, with x = 7
      {"1e12,-1e12", "1073741823,-1073741823,1073741823,-1073741823"},  // saturated
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    Open({Obj("Box", OBJ_RECTANGLE, {10, 10, 30, 40})});
    m_dlg.m_evaluator.SetNumericVar("x", 7);
    EXPECT_TRUE(Run(std::string("MoveObject(\"Box\",\"") + c.argument + "\")"));
    EXPECT_EQ(Text(O("Box").m_rect), c.rect);
    m_dlg.DestroyWindow();
  }
}

TEST_F(ObjectCommands, MoveObjectRepaintsBothPlacesAndMovesGroupsWithTheirMembers) {
  ObjectRecord group = Obj("G", OBJ_GROUP, {10, 10, 60, 40});
  group.members = {"A", "B"};
  Open({Obj("A", OBJ_RECTANGLE, {10, 10, 20, 20}), Obj("B", OBJ_RECTANGLE, {40, 30, 60, 40}), group,
        Obj("Box", OBJ_RECTANGLE, {100, 100, 110, 110})});
  EXPECT_TRUE(Run("MoveObject(\"Box\",\"150,120\")"));
  // Before and after, each inflated by 1 in turn, then 1 more at the end.
  EXPECT_EQ(Text(Invalid()), "97,97,162,132");

  // A group keeps its size, also when four parts are given; its members move by its
  // displacement.
  EXPECT_TRUE(Run("MoveObject(\"G\",\"110,60,5,5\")"));
  EXPECT_EQ(Text(O("G").m_rect), "110,60,160,90");
  EXPECT_EQ(Text(O("A").m_rect), "110,60,120,70");
  EXPECT_EQ(Text(O("B").m_rect), "140,80,160,90");
}

// ---- DisplayValue

TEST_F(ObjectCommands, DisplayValueWritesWholeNumbersPlainly) {
  struct Case {
    const char* argument;
    const char* text;
  };
  const Case cases[] = {{"2.5", "2.5"}, {"3.0", "3"}, {"1e20", "1e+020"}, {"-7 / 2", "-3.5"},
                        {"name$", "Ada"}, {"1/3", "0.333333333333333"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    Open({Obj("Out", OBJ_TEXT, {10, 10, 40, 30})});
    m_dlg.m_evaluator.SetStringVar("name$", "Ada");
    EXPECT_TRUE(Run(std::string("DisplayValue(\"Out\",\"") + c.argument + "\")"));
    EXPECT_EQ(O("Out").m_strText, c.text);
    // Repainted at once, 200 pixels further to the right.
    EXPECT_EQ(Text(Invalid()), "10,10,240,30");
    m_dlg.DestroyWindow();
  }
}

TEST_F(ObjectCommands, DisplayValueSetsTheVariablesOfADrawnInputBox) {
  ObjectRecord box = Obj("Age", OBJ_INPUT_BOX, {0, 0, 50, 20});
  box.actionParams[0] = "age$";
  box.actionParams[1] = "age";
  box.options[2] = 1;  // whole numbers
  ObjectRecord undrawn = box;
  undrawn.name = "Later";
  undrawn.actionParams[0] = "later$";
  Open({box, undrawn});
  std::string log;
  O("Age").m_pTextField = std::make_unique<NotingField>(&log);
  EXPECT_TRUE(Run("DisplayValue(\"Age\",\"41.9\")\nDisplayValue(\"Later\",\"5\")"));
  EXPECT_EQ(Str("age$"), "41.9");
  EXPECT_EQ(Num("age"), 41);
  EXPECT_EQ(O("Age").m_strText, "41.9");
  // A box without its field takes the text only.
  EXPECT_EQ(Str("later$"), "");
  EXPECT_EQ(O("Later").m_strText, "5");
}

// ---- LoadText

TEST_F(ObjectCommands, LoadTextSources) {
  testsupport::TempDir dir;
  dir.WriteFile("notes.txt", "first line\r\nsecond");
  dir.WriteFile("nul.txt", std::string("before\0after", 12));
  platform::SetDriveRoot('C', dir.path());
  const std::string notes = platform::UnixToWindows(dir / "notes.txt");
  struct Case {
    std::string target, argument, expected;
  };
  const Case cases[] = {
      {"t$", "plain words", "plain words"},
      {"t$", "FILE:" + notes, "first line\r\nsecond"},
      {"t$", "C:\\NOTES.TXT", "first line\r\nsecond"},  // a drive path is a file
      {"t$", "STRING:C:\\notes.txt", "C:\\notes.txt"},  // a literal is never read
      {"t$", "C:\\missing.txt", "C:\\missing.txt"},     // a missing file leaves its path
      {"t$", "FILE:C:\\nul.txt", "before"},              // up to the first NUL
      {"t$", "src$", "from a variable"},
      {"t$", "<List>1", "one.mp3"},
      {"t$", "<List>n", "two.mp3"},
      {"t$", "<List>0", ""},
      {"t$", "<List>4", ""},
      {"t$", "<list>1", "<list>1"},  // only in the case shown
      {"a$[i]", "indexed", "indexed"},
      {"a[i]$", "indexed", "indexed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target + " <- " + c.argument);
    Open({});
    m_dlg.m_songList = {"one.mp3", "two.mp3", "three.mp3"};
    m_dlg.m_evaluator.SetStringVar("src$", "from a variable");
    m_dlg.m_evaluator.SetNumericVar("n", 2);
    m_dlg.m_evaluator.SetNumericVar("i", 3);
    EXPECT_TRUE(Run("LoadText(\"" + c.target + "\",\"" + c.argument + "\")"));
    const std::string var = c.target == "t$" ? "t$" : "a$[3]";
    EXPECT_EQ(Str(var), c.expected);
    m_dlg.DestroyWindow();
  }
  platform::ResetDriveTable();
}

TEST_F(ObjectCommands, LoadTextIntoObjects) {
  ObjectRecord box = Obj("Box", OBJ_INPUT_BOX, {0, 0, 50, 20});
  box.actionParams = {"box$", "box", "", "", ""};
  box.options[2] = 2;
  ObjectRecord list = Obj("List", OBJ_TEXT, {0, 40, 80, 60});
  list.text = "Songs:";
  list.params[3] = 1;  // keeps its width
  Open({box, list});
  m_dlg.m_songList = {"a.mp3", "b.mp3"};
  std::string log;
  O("Box").m_pTextField = std::make_unique<NotingField>(&log);
  EXPECT_TRUE(Run("LoadText(\"Box\",\"2.75 kg\")\nLoadText(\"List\",\"<List+>2\")\nLoadText(\"List\",\"<List+>1\")"));
  EXPECT_EQ(O("Box").m_strText, "2.75 kg");
  EXPECT_EQ(O("Box").m_pTextField, nullptr);  // made again from the new text
  EXPECT_EQ(Str("box$"), "2.75 kg");
  EXPECT_EQ(Num("box"), 2.75);
  EXPECT_EQ(O("List").m_strText, "Songs:\r\nb.mp3\r\na.mp3");
  // Without an object or a target, or with an empty source: nothing.
  EXPECT_TRUE(Run("LoadText(\"\",\"x\")\nLoadText(\"u$\",\"\")"));
  EXPECT_EQ(Str("u$"), "");
}

// ---- grids

TEST_F(ObjectCommands, MatrixSetAndGetIndexes) {
  struct Case {
    const char* script;
    const char* var;
    double value;
  };
  const Case cases[] = {
      {"MatrixSet(\"Grid[2,3]\",\"7.9\")\nMatrixGet(\"Grid[2,3]\",\"v\")", "v", 7},
      {"MatrixSet(\"Grid[0,0]\",\"5\")\nMatrixGet(\"Grid[3,3]\",\"v\")", "v", 5},  // the whole grid
      {"MatrixSet(\"Grid[]\",\"5\")\nMatrixGet(\"Grid[1,2]\",\"v\")", "v", 5},    // no index: 0, 0
      // A grid named without brackets is no object to the name resolver: nothing is set.
      {"MatrixSet(\"Grid\",\"5\")\nMatrixGet(\"Grid[1,1]\",\"w\")", "w", 0},
      {"c = 1\nr = 2\nMatrixSet(\"Grid[c + 1, r]\",\"3\")\nMatrixGet(\"Grid[ 2 , 2 ]\",\"v\")", "v", 3},
      {"MatrixSet(\"Grid[0,2]\",\"2\")\nMatrixGet(\"Grid[3,2]\",\"v\")", "v", 2},  // the whole row
      {"MatrixSet(\"Grid[0,2]\",\"2\")\nMatrixGet(\"Grid[3,1]\",\"v\")", "v", 0},
      {"MatrixSet(\"Grid[1]\",\"4\")\nMatrixGet(\"Grid[1,3]\",\"v\")", "v", 4},   // column 1, every row
      {"MatrixGet(\"Grid[4,1]\",\"v\")", "v", -1},                                // outside
      {"MatrixGet(\"Grid[]\",\"v\")", "v", -1},
      // The index after the last "[", cut at the last "]".
      {"MatrixSet(\"Grid[[2,3]\",\"6\")\nMatrixGet(\"Grid[2,3]\",\"v\")", "v", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ObjectRecord grid = Obj("Grid", OBJ_GRID, {0, 0, 30, 30});
    grid.params = {3, 3, 0, 0, 0};
    Open({grid});
    Run(c.script);
    EXPECT_EQ(Num(c.var), c.value);
    m_dlg.DestroyWindow();
  }
}

// ---- animated GIFs

TEST_F(ObjectCommands, GifFrameTimerFollowsTheSpeed) {
  ObjectRecord gif = Obj("Gif", OBJ_ANIMATED_GIF, {0, 0, 20, 20});
  gif.gifTimerId = 12;
  gif.options[3] = 50;  // speed in percent
  gif.params[1] = 3;
  Open({gif, Obj("Plain", OBJ_ANIMATED_GIF, {0, 0, 5, 5})});
  O("Gif").m_pGif = std::make_unique<SteadyGif>(10);
  m_dlg.m_timers.clear();
  EXPECT_TRUE(Run("AGifPlay(\"Gif\")\nAGifPlay(\"Plain\")\nAGifStop(\"Gif\")\nAGifReset(\"Gif\")"));
  // 50 % of 10 hundredths; a GIF without its decoder gets none.
  EXPECT_EQ(m_dlg.m_timers, (std::vector<std::string>{"12=50", "kill 12"}));
  EXPECT_EQ(O("Gif").m_nParam2, 0);
  // The rectangle inflated by 1, within the window.
  EXPECT_EQ(Text(Invalid()), "0,0,21,21");
}

// ---- the picture commands of the common path

TEST_F(ObjectCommands, PictureCommandsTheirPartCountsAndGates) {
  struct Case {
    const char* script;
    std::function<std::string(CPageObject&)> look;
    std::string expected;
  };
  auto width = [](CPageObject& o) { return std::to_string(o.m_rect.right - o.m_rect.left); };
  auto angle = [](CPageObject& o) { return std::to_string(int(o.m_dAngle)); };
  auto view = [](CPageObject& o) { return std::to_string(o.m_ptView.x) + "," + std::to_string(o.m_ptView.y); };
  auto shown = [](CPageObject& o) {
    const ImageSlot& s = o.GetDisplayedImage();
    return std::to_string(s.m_nWidth) + "x" + std::to_string(s.m_nHeight);
  };
  auto colour = [](CPageObject& o) { return std::to_string(o.m_clrBackground); };
  auto opaque = [](CPageObject& o) { return std::to_string(o.m_bOpaque); };
  auto origin = [](CPageObject& o) { return std::to_string(o.m_ptOrigin.x) + "," + std::to_string(o.m_ptOrigin.y); };
  const Case cases[] = {
      {"ResizeImage(\"Pic\",\"40,20\")", width, "40"},
      {"ResizeImage(\"Pic\",\"40\")", width, "20"},
      {"ResizeImage(\"Pic\",\"40,20,1\")", width, "20"},
      {"RotateImageTo(\"Pic\",\"-90\")", angle, "270"},
      {"RotateImageTo(\"Flat\",\"90\")", angle, "0"},  // only stretched pictures turn
      {"RotateImageTo(\"Pic\",\"90,1\")", angle, "0"},
      {"RotateImageRel(\"Pic\",\"30\")\nRotateImageRel(\"Pic\",\"a\")", angle, "75"},
      {"RotateImageRel(\"Flat\",\"30\")", angle, "0"},
      {"RotateImageTo(\"Pic\",\"33\")\nRestoreImage(\"Pic\")", angle, "0"},
      {"ScrollImageView(\"Flat\",\"-3,-2\")", view, "-3,-2"},
      {"ScrollImageView(\"Pic\",\"-3,-2\")", view, "0,0"},  // a stretched picture does not scroll
      {"ScrollImageView(\"Flat\",\"-3\")", view, "0,0"},
      {"ZoomImageView(\"Flat\",\"200\")", shown, "40x20"},
      {"ZoomImageView(\"Flat\",\"200,1\")", shown, "20x10"},
      {"UseImageBkgColor(\"Pic\",\"2\")", opaque, "1"},
      {"UseImageBkgColor(\"Pic\",\"2\")\nUseImageBkgColor(\"Pic\",\"0\")", opaque, "0"},
      {"SetImageBkgColor(\"Pic\",\"257,2,3\")", colour, std::to_string(RGB(1, 2, 3))},
      {"SetImageBkgColor(\"Pic\",\"1,2\")", colour, std::to_string(0xC0C0C0)},
      {"SetImageBkgColor(\"Pic\",\"CBK_SelColor\")", colour, std::to_string(RGB(10, 20, 30))},
      {"SetImageOrigin(\"Pic\",\"3,4\")", origin, "3,4"},
      {"SetImageOrigin(\"Pic\",\"3\")", origin, "0,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // The unstretched picture is larger than its object, so that its view can scroll.
    ObjectRecord flat = Pic("Flat", 50, 10, 20, 10, 0);
    flat.rect = {50, 10, 60, 15};
    Open({Pic("Pic", 10, 10, 20, 10), flat});
    m_dlg.m_evaluator.SetNumericVar("a", 45);
    m_dlg.m_evaluator.SetStringVar("CBK_SelColor", "10,20,30");
    EXPECT_TRUE(Run(c.script));
    const std::string target = std::string(c.script).find("Flat") != std::string::npos ? "Flat" : "Pic";
    EXPECT_EQ(c.look(O(target)), c.expected);
    m_dlg.DestroyWindow();
  }
}

TEST_F(ObjectCommands, AnEmptyChosenColourChangesNothing) {
  Open({Pic("Pic", 10, 10, 20, 10)});
  m_dlg.m_evaluator.SetStringVar("CBK_SelColor", "");
  EXPECT_TRUE(Run("SetImageBkgColor(\"Pic\",\"CBK_SelColor\")"));
  EXPECT_EQ(O("Pic").m_clrBackground, 0xC0C0C0u);
  EXPECT_EQ(Text(Invalid()), "0,0,0,0");
}

// ---- ReplaceImage

TEST_F(ObjectCommands, ReplaceImageReadsBmpByItsNameInAnyCaseElseJpeg) {
  const std::string bmpsuite = platform::UnixToWindows(std::string(ZVR_TEST_DATA) + "/bmpsuite/g");
  const std::string jpeg = platform::UnixToWindows(std::string(ZVR_TEST_DATA) + "/jpeg/flower_444.jpg");
  testsupport::TempDir dir;
  {
    std::ifstream in(std::string(ZVR_TEST_DATA) + "/bmpsuite/g/rgb24.bmp", std::ios::binary);
    dir.WriteFile("rgb24.jpg", std::string(std::istreambuf_iterator<char>(in), {}));
  }
  struct Case {
    std::string file;
    int width, height;  // of the stored picture; 0: not read
  };
  const Case cases[] = {
      {bmpsuite + "\\pal8.bmp", 127, 64},
      {bmpsuite + "\\RGB24.BMP", 127, 64},
      {bmpsuite + "\\rgb32.Bmp", 127, 64},
      {jpeg, 128, 96},
      {platform::UnixToWindows(dir / "rgb24.jpg"), 0, 0},  // a BMP under another name is read as JPEG
      {bmpsuite + "\\nothing.bmp", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Open({Pic("Pic", 10, 10, 20, 10), Obj("Spot", OBJ_HOTSPOT, {100, 100, 150, 130})});
    CPageObject& pic = O("Pic");
    const std::vector<BYTE> before = pic.m_images[0].m_bits;
    if (c.width == 0)
      for (int i = 0; i < 2; ++i) platform::headless::ExpectMessageBox(IDOK, "Cannot load image:\n" + c.file);
    EXPECT_TRUE(Run("ReplaceImage(\"Pic\",\"" + c.file + "\")\nReplaceImage(\"Spot\",\"" + c.file + "\")"));
    if (c.width == 0) {
      // The old picture and kind stay; the run goes on.
      EXPECT_EQ(pic.m_images[0].m_bits, before);
      EXPECT_EQ(O("Spot").m_nKind, OBJ_HOTSPOT);
    } else {
      EXPECT_EQ(pic.m_images[0].m_nWidth, c.width);
      EXPECT_EQ(pic.m_images[0].m_nHeight, c.height);
      // Stretched: fitted to the rectangle it had.
      EXPECT_EQ(Text(pic.m_rect), "10,10,30,20");
      EXPECT_EQ(pic.GetDisplayedImage().m_nWidth, 20);
      // A hotspot becomes a picture.
      EXPECT_EQ(O("Spot").m_nKind, OBJ_PICTURE);
    }
    m_dlg.DestroyWindow();
  }
  // Only the missing and misnamed files were reported, each once per object.
  EXPECT_EQ(platform::headless::ShownMessageBoxes().size(), 4u);
}

TEST_F(ObjectCommands, ReplaceImageWithoutAFileMakesAHotspot) {
  ObjectRecord shaped = Pic("Shaped", 50, 10, 20, 10);
  shaped.basePolygon = {{0, 0}, {20, 0}, {0, 10}};
  shaped.baseSize = {20, 10};
  Open({Pic("Pic", 10, 10, 20, 10), shaped});
  EXPECT_TRUE(Run("ReplaceImage(\"Pic\",\"\")\nReplaceImage(\"Shaped\",\"\")"));
  EXPECT_EQ(O("Pic").m_nKind, OBJ_HOTSPOT);
  EXPECT_EQ(O("Shaped").m_nKind, OBJ_POLYGON_HOTSPOT);
  for (const ImageSlot& s : O("Pic").m_images) EXPECT_FALSE(s.HasBuffer());
  EXPECT_EQ(O("Pic").m_images[0].m_nWidth, 0);
}

// ---- ViewImage

TEST_F(ObjectCommands, ViewImageMakesOnePopupAndCentresItOnlyWhenAskedInCapitals) {
  const std::string pal8 = platform::UnixToWindows(std::string(ZVR_TEST_DATA) + "/bmpsuite/g/pal8.bmp");
  Open({});
  ::MoveWindow(m_dlg.m_hWnd, 300, 200, 400, 300, FALSE);
  EXPECT_TRUE(Run("ViewImage(\"" + pal8 + "\",\"center\")"));
  ASSERT_TRUE(m_dlg.m_pImagePopup);
  CImagePopup* const popup = m_dlg.m_pImagePopup.get();
  EXPECT_TRUE(IsWindowVisible(popup->m_hWnd));
  EXPECT_EQ(popup->Width(), 127u);
  RECT first;
  popup->GetWindowRect(&first);
  ::ShowWindow(popup->m_hWnd, SW_HIDE);

  // The same pop-up again, now centred over the player window.
  EXPECT_TRUE(Run("ViewImage(\"" + pal8 + "\",\"CENTER\")"));
  EXPECT_EQ(m_dlg.m_pImagePopup.get(), popup);
  EXPECT_TRUE(IsWindowVisible(popup->m_hWnd));
  RECT centred, player;
  popup->GetWindowRect(&centred);
  ::GetWindowRect(m_dlg.m_hWnd, &player);
  EXPECT_FALSE(docrect::Equal(first, centred));
  EXPECT_LE(std::abs((centred.left + centred.right) / 2 - (player.left + player.right) / 2), 1);
  EXPECT_LE(std::abs((centred.top + centred.bottom) / 2 - (player.top + player.bottom) / 2), 1);

  // A file it cannot show leaves it as it was.
  ::ShowWindow(popup->m_hWnd, SW_HIDE);
  platform::headless::ExpectMessageBox(IDOK, "Cannot open image C:\\x.png");
  EXPECT_TRUE(Run("ViewImage(\"C:\\x.png\",\"CENTER\")\nViewImage(\"\",\"CENTER\")"));
  EXPECT_FALSE(IsWindowVisible(popup->m_hWnd));
  EXPECT_EQ(popup->Width(), 127u);
}

}  // namespace
