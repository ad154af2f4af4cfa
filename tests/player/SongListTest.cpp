// The song list: list files in their formats, the published variables and display
// objects, and the song-list commands, in a headless player window whose drive C: is a
// folder of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "document/ListBoxItems.h"
#include "document/ObjectHelpers.h"
#include "document/ObjectKind.h"
#include "document/PageObject.h"
#include "platform/headless/Headless.h"
#include "platform/win32/Crt.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/PathView.h"
#include "player/PlayerApp.h"
#include "player/PlayerDlg.h"
#include "document/ListFile.h"
#include "support/PlayerTestSupport.h"
#include "support/ScriptText.h"
#include "support/TempDir.h"

using docwriter::ObjectRecord;
using Entries = std::vector<std::string>;
using testsupport::TempDir;

namespace {

// Loads a small document into a headless player window, sets the song list directly, runs a script
// and checks the list, the published variables, their display objects and the files. Scripts
// travel as objects: the text goes into script slot 1, Open puts the objects on the only page, and
// Run finds one by name and executes that slot. Drive C: must be mapped to the temporary folder
// before that, so that C:\lists in a script means files the test can write and read. A second
// fixture adds a list box with a fake window.
ObjectRecord Scripted(const std::string& name, const std::string& text) {
  ObjectRecord o;
  o.name = name;
  o.withFirstScripts = true;
  o.scripts[1] = testsupport::ScriptFromLines(text);
  return o;
}

ObjectRecord TextObject(const std::string& name, const std::string& text) {
  ObjectRecord o;
  o.kind = OBJ_TEXT;
  o.name = name;
  o.rect = {2, 2, 40, 4};
  o.text = text;
  o.faceName = "Arial";
  o.font[0] = -20;
  o.colors = {0x000000, 0xFFFFFF, 0xFFFFFF};
  return o;
}

class SongLists : public testing::Test {
 protected:
  void SetUp() override {
    m_drive.MakeDir("lists");
    ASSERT_TRUE(platform::SetDriveRoot('C', m_drive.path()));
    // The chosen file sits in the global application object and would carry over from one test to
    // the next.
    theApp.m_strChosenFile.clear();
  }
  // The window is a member of the fixture and goes away after this, so the global main-window
  // pointer must not keep its address. A pointer to some other window is left alone.
  void TearDown() override {
    platform::ResetDriveTable();
    theApp.m_strChosenFile.clear();
    if (theApp.m_pMainWnd == &m_dlg) theApp.m_pMainWnd = nullptr;
  }
  // A window whose object "Main" holds the script, with the four display objects.
  void Open(const std::string& script, std::vector<ObjectRecord> more = {}) {
    more.push_back(Scripted("Main", script));
    // The text "old" differs from every value that is published, so a refreshed object can be told
    // from an untouched one.
    for (const char* name : {"CBK_CurItemList", "CBK_NumInList", "CBK_TotalList", "CBK_TotalListSec"})
      more.push_back(TextObject(name, "old"));
    docwriter::PageManagerRecord m;
    docwriter::PageRecord p;
    p.name = "Intro";
    p.objects = std::move(more);
    m.pages = {p};
    docwriter::DocumentHeader h;
    h.pageWidth = 320;
    h.pageHeight = 200;
    ASSERT_TRUE(testsupport::LoadIntoPlayer(m_dlg, h, m));
    ASSERT_TRUE(m_dlg.Create(CPlayerDlg::IDD));
    // A page that is already current after Create stays; otherwise the first one is made current
    // by hand.
    if (m_dlg.m_pageManager.m_pCurrentPage == nullptr)
      m_dlg.m_pageManager.m_pCurrentPage = m_dlg.m_pageManager.m_pPages[0].get();
    theApp.m_pMainWnd = &m_dlg;
  }
  // A name that is not found fails the test and gives FALSE instead of following a null pointer.
  BOOL Run(const std::string& object = "Main") {
    CPageObject* o = m_dlg.FindObject(object, TRUE);
    EXPECT_NE(o, nullptr);
    return o != nullptr ? m_dlg.ExecuteScript(&o->m_scripts[1]) : FALSE;
  }
  // Starts from -999, which no test expects, so a variable left unwritten does not pass for 0.
  double Num(const std::string& name) {
    double v = -999;
    m_dlg.m_evaluator.GetNumericVar(name, v);
    return v;
  }
  // Publishing is expected to set CBK_TotalList to an empty text, so the start value must not be
  // empty itself.
  std::string Str(const std::string& name) {
    std::string s = "(unset)";
    m_dlg.m_evaluator.GetStringVar(name, s);
    return s;
  }
  std::string Shown(const std::string& object) {
    CPageObject* o = m_dlg.FindObject(object, TRUE);
    return o != nullptr ? o->m_strText : "(none)";
  }

  // Members are destroyed in reverse order: the window goes first, while the drive's folder and
  // the profile still exist.
  testsupport::ScopedPlayerProfile m_profile;
  TempDir m_drive;
  CPlayerDlg m_dlg;
};

struct FormatCase {
  const char* file;   // under C:\lists
  // Empty leaves the format to the file's extension. Otherwise the type decides: named.txt with
  // "Pls" is read as a playlist, and File1=z.ogg gives C:\lists\z.ogg.
  const char* type;
  // A std::string, because nul.txt holds a zero byte, which the s suffix keeps. A plain literal
  // would be cut there, and the row would pass without testing anything.
  std::string bytes;
  Entries entries;
};

TEST_F(SongLists, ListFilesInTheirFormats) {
  using namespace std::string_literals;
  // A line break at the end leaves an empty last line. The text rows keep it as an entry "", the
  // M3L rows drop it. In ext.m3u the last #EXTINF line is followed by that empty line alone, which
  // still counts as a bare name and gives the folder, C:\lists\.
  const FormatCase cases[] = {
      // Section header, titles, lengths and the count give nothing; a bare name is
      // taken from the list's folder, a drive path as it is.
      {"a.pls", "",
       "[playlist]\r\nFile1=song.mp3\r\nTitle1=Song\r\nLength1=100\r\nFile2=D:\\music\\b.mp3\r\n"
       "NumberOfEntries=2\r\nVersion=2\r\n",
       {"C:\\lists\\song.mp3", "D:\\music\\b.mp3"}},
      // Only the first "=" after "File" counts.
      {"eq.PLS", "", "xFile3=a=b\r\n=File\r\n", {"C:\\lists\\a=b"}},
      {"ext.m3u", "",
       "#EXTM3U\r\n#EXTINF:100,Song\r\nsong.mp3\r\n#EXTINF:5,X\r\nC:\\x.mp3\r\n#EXTINF:1,last\r\n",
       {"C:\\lists\\song.mp3", "C:\\x.mp3", "C:\\lists\\"}},
      // Without "#EXTINF:" every non-empty line, comments too.
      {"plain.M3U", "", "# comment\r\na.mp3\r\n\r\nb.mp3", {"C:\\lists\\# comment", "C:\\lists\\a.mp3", "C:\\lists\\b.mp3"}},
      {"t.txt", "", "a\r\n\r\nb\r\n", {"a", "", "b", ""}},
      {"t.m3l", "", "a\r\n\r\nb\r\n", {"C:\\lists\\a", "C:\\lists\\b"}},
      // The type in small letters: an M3U file line by line, unchanged.
      {"ext2.m3u", "txt", "#EXTINF:1,x\r\ny.mp3", {"#EXTINF:1,x", "y.mp3"}},
      {"named.txt", "Pls", "File1=z.ogg", {"C:\\lists\\z.ogg"}},
      {"other.lst", "", "a.mp3\r\nb.mp3\r\n", {"a.mp3", "b.mp3", ""}},
      {"other.lst", "XYZ", "a.mp3", {"a.mp3"}},
      // Lines ending with LF alone, and a CR that ends nothing.
      {"unix.m3l", "", "a\nb\n\nc", {"C:\\lists\\a", "C:\\lists\\b", "C:\\lists\\c"}},
      {"cr.txt", "", "a\rb\r\n", {"a\rb", ""}},
      {"unix.m3u", "", "#EXTINF:1,x\n/home/me/x.mp3\n", {"/home/me/x.mp3"}},
      {"slash.m3l", "", "/srv/a.mp3\r\nrel.mp3\r\nE:rel.mp3", {"/srv/a.mp3", "C:\\lists\\rel.mp3", "E:rel.mp3"}},
      // A zero byte ends the text.
      {"nul.txt", "", "a\r\nb\0c\r\nd"s, {"a", "b"}},
      {"empty.txt", "", "", {""}},
      {"empty.m3l", "", "", {}},
  };
  Open("");
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " type " + c.type);
    m_drive.WriteFile(std::string("lists/") + c.file, c.bytes);
    // The entry from before must be gone after each load, also where the file gives no entries at
    // all.
    m_dlg.m_songList = {"old"};
    m_dlg.LoadSongList(std::string("C:\\lists\\") + c.file, c.type);
    EXPECT_EQ(m_dlg.m_songList, c.entries);
    EXPECT_EQ(Num("CBK_NumInList"), static_cast<double>(c.entries.size()));
  }
}

TEST_F(SongLists, TheSizeLimitAndAFailedLoadEmptyTheListAndPublish) {
  Open("");
  // The letters and the line break together make exactly kMaxListFileSize bytes, the largest file
  // that still loads.
  m_drive.WriteFile("lists/max.m3l", std::string(listfile::kMaxListFileSize - 1, 'x') + "\n");
  m_dlg.LoadSongList("C:\\lists\\max.m3l", "");
  EXPECT_EQ(m_dlg.m_songList.size(), 1u);
  EXPECT_TRUE(platform::headless::ShownMessageBoxes().empty());

  const struct {
    const char* path;
    bool tooBig;
  } failures[] = {{"C:\\lists\\big.m3l", true}, {"C:\\lists\\missing.m3l", false}, {"C:\\lists", false}};
  m_drive.WriteFile("lists/big.m3l", std::string(listfile::kMaxListFileSize + 1, 'x'));
  for (const auto& f : failures) {
    SCOPED_TRACE(f.path);
    m_dlg.m_songList = {"a", "b", "c"};
    // Publishing three entries first makes the display object show 3, so the 0 checked below has
    // to come from the failed load.
    m_dlg.PublishSongListState();
    ASSERT_EQ(Shown("CBK_NumInList"), "3");
    // Only the file over the limit brings a box; the missing file and the folder fail without one.
    // The answer must be queued first, because the box comes up inside LoadSongList.
    if (f.tooBig) platform::headless::ExpectMessageBox(IDOK, listfile::kListFileTooBig);
    m_dlg.LoadSongList(f.path, "");
    EXPECT_TRUE(m_dlg.m_songList.empty());
    EXPECT_EQ(Num("CBK_NumInList"), 0);
    EXPECT_EQ(Shown("CBK_NumInList"), "0");
    // An answer still pending would mean that the expected box never came.
    EXPECT_EQ(platform::headless::PendingMessageBoxAnswers(), 0u);
  }
}

TEST_F(SongLists, PublishingSetsTheVariablesAndTheirDisplayObjects) {
  Open("");
  // Publishing has to overwrite these two with "" and 0, not merely leave them alone, so they
  // start with other values.
  m_dlg.m_evaluator.SetStringVar("CBK_TotalList", "stale");
  m_dlg.m_evaluator.SetNumericVar("CBK_TotalListSec", 77);
  m_dlg.m_songList = {"a", "b", "c"};
  m_dlg.m_nSongIndex = 1;
  m_dlg.PublishSongListState();
  EXPECT_EQ(Num("CBK_CurItemList"), 1);
  EXPECT_EQ(Num("CBK_NumInList"), 3);
  EXPECT_EQ(Str("CBK_TotalList"), "");
  EXPECT_EQ(Num("CBK_TotalListSec"), 0);
  EXPECT_EQ(Shown("CBK_CurItemList"), "1");
  EXPECT_EQ(Shown("CBK_NumInList"), "3");
  EXPECT_EQ(Shown("CBK_TotalList"), "");
  // The variable is 0 but its object shows an empty text, unlike CBK_NumInList, whose 0 is shown
  // as "0".
  EXPECT_EQ(Shown("CBK_TotalListSec"), "");
}

struct CommandCase {
  const char* name;
  const char* script;
  Entries before;
  int indexBefore;
  Entries after;
  int indexAfter;
  double published;  // CBK_NumInList after the run; -1: not published
};

// Only SongListReset puts the index back to 0. The other commands leave it, even where it then
// lies past the end: deleting from three entries at index 3 leaves two entries and index 3.
TEST_F(SongLists, CommandsChangeTheListAndPublish) {
  // Cases that leave the list as it was publish nothing. SongListDel evaluates its text and counts
  // from 1, so "1+1" removes b from a, b, c; numbers outside the list, even 1e300, which no int
  // can hold, change nothing. SongListAdd stores <SrcDir> unexpanded but replaces <File> with the
  // chosen file.
  const CommandCase cases[] = {
      {"reset", "SongListReset()", {"a", "b"}, 4, {}, 0, 0},
      {"add a variable's text", "e$ = 'C:\\x.mp3'\nSongListAdd(\"e$\")", {"a"}, 2, {"a", "C:\\x.mp3"}, 2, 2},
      {"add keeps macros", "SongListAdd(\"<SrcDir>\\y.mp3\")", {}, 0, {"<SrcDir>\\y.mp3"}, 0, 1},
      {"add the chosen file", "SongListAdd(\"<File>\")", {}, 0, {"C:\\chosen.mp3"}, 0, 1},
      {"add nothing", "SongListAdd(\"\")", {"a"}, 0, {"a"}, 0, -1},
      {"delete the second", "SongListDel(\"1+1\")", {"a", "b", "c"}, 3, {"a", "c"}, 3, 2},
      {"delete 0", "SongListDel(\"0\")", {"a", "b"}, 1, {"a", "b"}, 1, -1},
      {"delete past the end", "SongListDel(\"3\")", {"a", "b"}, 1, {"a", "b"}, 1, -1},
      {"delete a huge number", "SongListDel(\"1e300\")", {"a", "b"}, 1, {"a", "b"}, 1, -1},
      {"delete a negative number", "SongListDel(\"-1e300\")", {"a", "b"}, 1, {"a", "b"}, 1, -1},
      {"shuffle one", "SongListRND()", {"only"}, 1, {"only"}, 1, -1},
      {"shuffle none", "SongListRND()", {}, 0, {}, 0, -1},
      {"load", "f$ = 'C:\\lists\\two.m3l'\nSongListLoad(\"f$\", \"\")", {"x"}, 3, {"C:\\lists\\a", "b:c"}, 3, 2},
      {"load nothing", "SongListLoad(\"\", \"M3L\")", {"x"}, 3, {"x"}, 3, -1},
  };
  // The name b:c has a colon in second place like a drive path and is kept as it is, while a gets
  // the list's folder.
  m_drive.WriteFile("lists/two.m3l", "a\r\nb:c\r\n");
  // One object per case, each with its script.
  std::vector<ObjectRecord> objects;
  // The number in the object's name ties it to its row; the loop below runs the script by that
  // name.
  for (size_t k = 0; k < std::size(cases); ++k) objects.push_back(Scripted("Case" + std::to_string(k), cases[k].script));
  Open("", objects);
  for (size_t k = 0; k < std::size(cases); ++k) {
    const CommandCase& c = cases[k];
    SCOPED_TRACE(c.name);
    theApp.m_strChosenFile = "C:\\chosen.mp3";
    m_dlg.m_songList = c.before;
    m_dlg.m_nSongIndex = c.indexBefore;
    // No real count is -1, so finding it after the run proves that nothing was published.
    m_dlg.m_evaluator.SetNumericVar("CBK_NumInList", -1);
    EXPECT_TRUE(Run("Case" + std::to_string(k)));
    EXPECT_EQ(m_dlg.m_songList, c.after);
    EXPECT_EQ(m_dlg.m_nSongIndex, c.indexAfter);
    EXPECT_EQ(Num("CBK_NumInList"), c.published);
  }
}

// The run-time's generator, as scripts and documents see it.
struct Lcg {
  // Must match the seed given to CrtSrand in the shuffle test, or the two sequences differ from
  // the first draw.
  unsigned state = 1;
  int Next() {
    // The multiplication is meant to wrap, which unsigned arithmetic allows. From state 1 the next
    // state is 214013 + 2531011 = 2745024, and shifted right by 16 it gives 41 as the first
    // number. The mask keeps results within 0 to 32767.
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
  }
};

TEST_F(SongLists, ShuffleSwapsTwiceTheCountOfRandomPairsWithoutPublishing) {
  Open("SongListRND()");
  const Entries original = {"a", "b", "c", "d", "e"};
  Entries expected = original;
  Lcg lcg;
  // Ten rounds are twice the five entries. Each round draws i before j, and that order matters,
  // since swapping the draws between rounds or adding one would shift all later pairs.
  for (int k = 0; k < 10; ++k) {
    // Scales a draw to an index: 41 / 32767.0 * 5 is about 0.006 and becomes 0. The largest draw,
    // 32767, gives exactly 5, one past the last entry, which is why both indexes are capped at 4
    // below.
    const int i = static_cast<int>(lcg.Next() / 32767.0 * 5), j = static_cast<int>(lcg.Next() / 32767.0 * 5);
    std::swap(expected[static_cast<size_t>(std::min(i, 4))], expected[static_cast<size_t>(std::min(j, 4))]);
  }
  // Checks the test itself: if the swaps happened to cancel out, a command that did nothing would
  // pass.
  ASSERT_NE(expected, original);
  m_dlg.m_songList = original;
  m_dlg.m_evaluator.SetNumericVar("CBK_NumInList", -1);
  // Seeded only now, after the window is open, so that no earlier draw can shift the sequence.
  platform::CrtSrand(1);
  EXPECT_TRUE(Run());
  EXPECT_EQ(m_dlg.m_songList, expected);
  EXPECT_EQ(Num("CBK_NumInList"), -1);
}

struct SaveCase {
  const char* name;
  const char* script;
  std::optional<std::string> answer;  // the save dialog's, when one is asked
  const char* file;                   // under the drive; empty: none is written
  std::string bytes;
};

TEST_F(SongLists, SaveWritesTheSongListWithBreaksBetweenEntries) {
  ObjectRecord box;
  box.kind = OBJ_LIST_BOX;
  box.name = "Box";
  box.rect = {10, 10, 100, 80};
  // Naming this hidden box as the source is expected to save the song list, whereas CBK_NumInList,
  // an object of another kind, writes no file.
  box.hidden = 1;
  const SaveCase cases[] = {
      {"named", "SongListSave(\"\", \"C:\\lists\\out.m3l\")", std::nullopt, "lists/out.m3l", "a\r\nC:\\b.mp3\r\n"},
      {"list target", "f$ = 'C:\\lists\\v.m3l'\nSongListSave(\"<List>\", \"f$\")", std::nullopt, "lists/v.m3l",
       "a\r\nC:\\b.mp3\r\n"},
      {"a hidden list box", "SongListSave(\"Box\", \"C:\\lists\\box.m3l\")", std::nullopt, "lists/box.m3l",
       "a\r\nC:\\b.mp3\r\n"},
      {"another object", "SongListSave(\"CBK_NumInList\", \"C:\\lists\\no.m3l\")", std::nullopt, "", ""},
      {"asked", "SongListSave(\"\", \"\")", "C:\\lists\\asked.tch", "lists/asked.tch", "a\r\nC:\\b.mp3\r\n"},
      {"cancelled", "SongListSave(\"\", \"\")", std::optional<std::string>(), "", ""},
      {"folder missing", "SongListSave(\"\", \"C:\\nowhere\\x.m3l\")", std::nullopt, "", ""},
  };
  std::vector<ObjectRecord> objects = {box};
  for (size_t k = 0; k < std::size(cases); ++k) objects.push_back(Scripted("Case" + std::to_string(k), cases[k].script));
  Open("", objects);
  for (size_t k = 0; k < std::size(cases); ++k) {
    const SaveCase& c = cases[k];
    SCOPED_TRACE(c.name);
    // Read from the script, where an empty file name ends the call. The answer column cannot tell,
    // as an empty optional stands both for no dialog and for a cancelled one.
    const bool asks = std::string(c.script).find("\"\")") != std::string::npos;
    if (asks) platform::headless::ExpectFileDialog(c.answer);
    // The record of shown dialogs grows over the cases, so each one is checked against the count
    // before its run.
    const size_t dialogs = platform::headless::ShownDialogs().size();
    // The empty last entry shows that breaks stand between entries only: three entries give two
    // breaks, and the file ends with the second.
    m_dlg.m_songList = {"a", "C:\\b.mp3", ""};
    EXPECT_TRUE(Run("Case" + std::to_string(k)));
    EXPECT_EQ(platform::headless::PendingDialogAnswers(), 0u);
    if (asks) {
      ASSERT_EQ(platform::headless::ShownDialogs().size(), dialogs + 1);
      const auto& d = platform::headless::ShownDialogs().back();
      EXPECT_EQ(d.kind, platform::headless::DialogKind::Save);
      EXPECT_EQ(d.defaultExtension, "tch");
      ASSERT_EQ(d.filters.size(), 2u);
      EXPECT_EQ(d.filters[0].patterns, Entries{"*.m3l"});
    }
    if (*c.file) {
      EXPECT_EQ(TempDir::ReadFile(m_drive / c.file), c.bytes);
      // Removed so that the folder is empty again and the check below finds a stray file from any
      // case, including those that should write none.
      std::filesystem::remove(m_drive / c.file);
    }
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(m_drive / "lists")) left.push_back(e.path().string());
    // The message is evaluated only when the check fails, and then the vector has a first element.
    EXPECT_TRUE(left.empty()) << left.front();
  }
}

TEST_F(SongLists, ASavedListComesBackWithItsFolderAsM3lAndUnchangedAsText) {
  Open("SongListSave(\"\", \"C:\\lists\\l.m3l\")\nSongListSave(\"\", \"C:\\lists\\l.tch\")\n"
       "SongListLoad(\"C:\\lists\\l.tch\", \"\")\nt$ = <List>3\nSongListLoad(\"C:\\lists\\l.m3l\", \"\")");
  m_dlg.m_songList = {"x.mp3", "D:\\y.mp3", "z.mp3"};
  EXPECT_TRUE(Run());
  EXPECT_EQ(Str("t$"), "z.mp3");
  EXPECT_EQ(m_dlg.m_songList, (Entries{"C:\\lists\\x.mp3", "D:\\y.mp3", "C:\\lists\\z.mp3"}));
}

// A list box window that only holds its items and counts what it was asked to do.
class FakeListBox : public IListBoxWindow {
 public:
  BOOL HasWindow() const override { return TRUE; }
  void SetVisibleRegion(HRGN, int, int) override {}
  CListBoxItems* GetItemStore() override { return &m_items; }
  void LayoutColumns() override { ++m_nLayouts; }
  void ApplyColors() override { ++m_nColorChanges; }
  void UpdateDropAcceptance() override { ++m_nDropChanges; }
  CListBoxItems m_items;
  int m_nLayouts = 0, m_nColorChanges = 0, m_nDropChanges = 0;
};

// Builds on SongLists with a list box whose window is a fake, so the commands work on real
// CListBoxItems while the test reads the rows and the counters directly.
class ListBoxCommands : public SongLists {
 protected:
  // Opens the window with one script object per case and the list box "Box", which
  // counts its selection script's runs in sel.
  void OpenCases(const std::vector<std::string>& scripts) {
    ObjectRecord box;
    box.kind = OBJ_LIST_BOX;
    box.name = "Box";
    box.rect = {10, 10, 100, 80};
    box.withFirstScripts = true;
    box.scripts[5] = testsupport::ScriptFromLines("sel = sel + 1");
    std::vector<ObjectRecord> objects = {box};
    for (size_t k = 0; k < scripts.size(); ++k) objects.push_back(Scripted("Case" + std::to_string(k), scripts[k]));
    Open("", objects);
    CPageObject* o = m_dlg.FindObject("Box", TRUE);
    ASSERT_NE(o, nullptr);
    auto window = std::make_unique<FakeListBox>();
    // The page object takes over the window in the next line. This pointer only borrows it and
    // must not be used once the object is gone.
    m_box = window.get();
    o->m_pListBox = std::move(window);
  }
  // Joins text, value and time so that one comparison covers all three: text b with value vb and
  // time 1:00 reads b=vb@1:00.
  Entries Rows() const {
    Entries t;
    for (int r = 0; r < m_box->m_items.RowCount(); ++r) {
      const ListItem* i = m_box->m_items.RowItem(r);
      t.push_back(i->text + "=" + i->value + "@" + i->time);
    }
    return t;
  }
  FakeListBox* m_box = nullptr;
};

TEST_F(ListBoxCommands, AddItemFillsTheListFromEachKindOfSource) {
  // The list box takes this file's lines as they stand, #EXTM3U included and with an empty time,
  // where loading it as a song list would pick out the entries. The missing file's name is added
  // as an item instead.
  m_drive.WriteFile("lists/x.m3u", "#EXTM3U\r\n#EXTINF:1,a\r\na.mp3\r\n");
  const struct {
    const char* name;
    const char* script;
    Entries rows;
  } cases[] = {
      {"the song list", "ListBoxAddItem(\"Box\", \"<List>\")",
       {"song=C:\\m\\song.mp3@unkn.", "bare=C:\\m.d\\bare@unkn.", "x.y=x.y@unkn.",
        "C:\\m\\.mp3=C:\\m\\.mp3@unkn."}},
      {"its second entry", "ListBoxAddItem(\"Box\", \"<List>2\")", {"bare=C:\\m.d\\bare@unkn."}},
      {"past its end", "ListBoxAddItem(\"Box\", \"<List>9\")", {}},
      {"an array", "n$[1] = 'a'\nn$[2] = ''\nn$[3] = 'c'\nListBoxAddItem(\"Box\", \"n$[]\")", {"a=@unkn.", "c=@unkn."}},
      {"a variable split", "l$ = 'p;q;r'\nListBoxAddItem(\"Box\", \"l$,;\")", {"p=@unkn.", "q=@unkn."}},
      {"a list file", "ListBoxAddItem(\"Box\", \"C:\\lists\\x.m3u\")",
       {"#EXTM3U=@", "#EXTINF:1,a=@", "a.mp3=@"}},
      {"a missing file", "ListBoxAddItem(\"Box\", \"C:\\lists\\none.m3u\")", {"C:\\lists\\none.m3u=@unkn."}},
      {"a string", "s$ = 'shown'\nListBoxAddItem(\"Box\", \"STRING:s$\")", {"shown=@unkn."}},
      {"reset", "ListBoxAddItem(\"Box\", \"STRING:x\")\nListBoxAddItem(\"Box\", \"RESET\")", {}},
      {"randomize adds nothing", "ListBoxAddItem(\"Box\", \"RANDOMIZE\")", {}},
      {"only commas", "ListBoxAddItem(\"Box\", \",,\")", {}},
  };
  std::vector<std::string> scripts;
  for (const auto& c : cases) scripts.push_back(c.script);
  OpenCases(scripts);
  for (size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(cases[k].name);
    // The shown text is the file name without folder and extension. The other entries are its edge
    // cases: the dot in the folder m.d is no extension, x.y has no folder and stays whole, and
    // .mp3 would leave no name, so the full path is shown.
    m_dlg.m_songList = {"C:\\m\\song.mp3", "C:\\m.d\\bare", "x.y", "C:\\m\\.mp3"};
    m_box->m_items.DeleteAll();
    EXPECT_TRUE(Run("Case" + std::to_string(k)));
    EXPECT_EQ(Rows(), cases[k].rows);
  }
}

// Row numbers count from 1, and deleting -1 empties the box while 0 and -2 do nothing. Sort keys
// are compared in their exact case, so "name" leaves the order alone. Moving exchanges two rows:
// with row 1 selected, moving to 3 turns b, a, c into c, a, b, not a, c, b.
TEST_F(ListBoxCommands, ItemCommandsSortingReadingAndParameters) {
  const struct {
    const char* name;
    const char* script;
    Entries rows;
    // Selecting and deselecting count one run each. Selecting a row that is already selected, or
    // one past the end, adds none, and neither does moving.
    int selectionRuns;
  } cases[] = {
      {"delete 0 and -2", "ListBoxDeleteItem(\"Box\", \"0\")\nListBoxDeleteItem(\"Box\", \"-2\")",
       {"b=vb@1:00", "a=va@2:00", "c=vc@0:30"}, 0},
      {"delete the second", "ListBoxDeleteItem(\"Box\", \"1+1\")", {"b=vb@1:00", "c=vc@0:30"}, 0},
      {"delete all", "ListBoxDeleteItem(\"Box\", \"-1\")", {}, 0},
      {"sort by name", "ListBoxSortItems(\"Box\", \"NAME\")", {"a=va@2:00", "b=vb@1:00", "c=vc@0:30"}, 0},
      {"sort name in small letters", "ListBoxSortItems(\"Box\", \"name\")", {"b=vb@1:00", "a=va@2:00", "c=vc@0:30"}, 0},
      {"sort by time", "ListBoxSortItems(\"Box\", \"TIME\")", {"c=vc@0:30", "b=vb@1:00", "a=va@2:00"}, 0},
      {"reverse", "ListBoxSortItems(\"Box\", \"REVERSE\")", {"c=vc@0:30", "a=va@2:00", "b=vb@1:00"}, 0},
      {"select and deselect", "ListBoxSelectItem(\"Box\", \"2\")\nListBoxDeselectItem(\"Box\", \"2\")",
       {"b=vb@1:00", "a=va@2:00", "c=vc@0:30"}, 2},
      {"select twice, out of range", "ListBoxSelectItem(\"Box\", \"1\")\nListBoxSelectItem(\"Box\", \"1\")\n"
       "ListBoxSelectItem(\"Box\", \"4\")", {"b=vb@1:00", "a=va@2:00", "c=vc@0:30"}, 1},
      {"move", "ListBoxSelectItem(\"Box\", \"1\")\nListBoxMoveItem(\"Box\", \"3\")",
       {"c=vc@0:30", "a=va@2:00", "b=vb@1:00"}, 1},
      {"move with none selected", "ListBoxMoveItem(\"Box\", \"3\")", {"b=vb@1:00", "a=va@2:00", "c=vc@0:30"}, 0},
  };
  std::vector<std::string> scripts;
  for (const auto& c : cases) scripts.push_back(c.script);
  OpenCases(scripts);
  for (size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(cases[k].name);
    m_box->m_items.DeleteAll();
    // The start order b, a, c follows neither name nor time, so each sort has to change it.
    m_box->m_items.AddItem("b", "vb", "1:00");
    m_box->m_items.AddItem("a", "va", "2:00");
    m_box->m_items.AddItem("c", "vc", "0:30");
    // The selection script adds to sel on every run, so the count must start from 0 in each case.
    m_dlg.m_evaluator.SetNumericVar("sel", 0);
    EXPECT_TRUE(Run("Case" + std::to_string(k)));
    EXPECT_EQ(Rows(), cases[k].rows);
    EXPECT_EQ(Num("sel"), cases[k].selectionRuns);
  }
}

TEST_F(ListBoxCommands, GetItemsWritesVariablesOrAppendsToTheSongList) {
  // The parameter lists the target for the values, the target for the row numbers, the separator
  // and the count. The song-list target in the second script takes no such extras.
  OpenCases({"t$ = 'keep'\nListBoxGetItems(\"Box\", \"t,i$,;,n\")\nListBoxGetItems(\"Box\", \"t$,i$,;,n\")\n"
             "ListBoxSelectItem(\"Box\", \"2\")\nListBoxGetSelectedItems(\"Box\", \"s$,j$,/,m\")",
             "ListBoxGetItems(\"Box\", \"<List>\")",
             "SongListSave(\"Box\", \"C:\\lists\\box.m3l\")"});
  m_box->m_items.AddItem("one", "C:\\a#b.mp3", "");
  m_box->m_items.AddText("two");
  m_box->m_items.AddItem("three", "<SrcDir>x", "");
  EXPECT_TRUE(Run("Case0"));
  // The separator follows every item, the last one too, and the earlier text "keep" is replaced.
  // The macro arrives in the variable unexpanded.
  EXPECT_EQ(Str("t$"), "C:\\a#b.mp3;two;<SrcDir>x;");
  EXPECT_EQ(Str("i$"), "1;2;3;");
  EXPECT_EQ(Num("n"), 3);
  EXPECT_EQ(Str("s$"), "two/");
  EXPECT_EQ(Str("j$"), "2/");
  EXPECT_EQ(Num("m"), 1);

  m_dlg.m_songList = {"first"};
  EXPECT_TRUE(Run("Case1"));
  const std::string src = m_dlg.ExpandPathMacros("<SrcDir>");
  // The items go behind the entry already there, and here <SrcDir> is expanded, unlike in the
  // variables above.
  EXPECT_EQ(m_dlg.m_songList, (Entries{"first", "C:\\a#b.mp3", "two", src + "x"}));
  EXPECT_EQ(Num("CBK_NumInList"), 4);

  EXPECT_TRUE(Run("Case2"));
  // With its window in place the box saves its own items: "first", which is only in the song list,
  // is missing from the file. No break follows the last item.
  EXPECT_EQ(TempDir::ReadFile(m_drive / "lists/box.m3l"), "C:\\a#b.mp3\r\ntwo\r\n" + src + "x");
}

TEST_F(ListBoxCommands, ParametersSetFlagsColoursAndColumns) {
  OpenCases({"ListBoxParam(\"Box\", \"numbers=off\")", "ListBoxParam(\"Box\", \"Numbers=on\")",
             "ListBoxParam(\"Box\", \"times=off\")", "ListBoxParam(\"Box\", \"drag&drop\")",
             "ListBoxParam(\"Box\", \"drag&drop=off\")", "ListBoxParam(\"Box\", \"background=255,0,0\")",
             "ListBoxParam(\"Box\", \"text=CBK_SelColor\")",
             "ListBoxParam(\"Box\", \"text=300,256\")", "ListBoxParam(\"Box\", \"idtags=on\")",
             "ListBoxParam(\"Box\", \"background\")"});
  // The scripts run in order on the same items, so flags, colours and the three counters carry
  // over from one to the next.
  CListBoxItems& items = m_box->m_items;
  EXPECT_TRUE(Run("Case0"));
  // The flag is the reverse of the key: numbers=off sets it and Numbers=on clears it. The key's
  // first letter may be a capital.
  EXPECT_TRUE(items.m_bHideNumbers);
  EXPECT_EQ(m_box->m_nLayouts, 1);
  EXPECT_TRUE(Run("Case1"));
  EXPECT_FALSE(items.m_bHideNumbers);
  EXPECT_TRUE(Run("Case2"));
  EXPECT_TRUE(items.m_bHideTimes);
  EXPECT_TRUE(Run("Case3"));
  EXPECT_TRUE(items.m_bAcceptDrops);
  EXPECT_TRUE(Run("Case4"));
  EXPECT_FALSE(items.m_bAcceptDrops);
  // Once for switching on and once for off. The key without "=" switches dropping on, unlike a
  // colour key, which needs a value.
  EXPECT_EQ(m_box->m_nDropChanges, 2);
  EXPECT_TRUE(Run("Case5"));
  // The red part lies in the lowest byte, so 255,0,0 is stored as 0x0000FF.
  EXPECT_EQ(items.m_crBack, 0x0000FFu);
  m_dlg.m_evaluator.SetStringVar("CBK_SelColor", "1,2,3");
  EXPECT_TRUE(Run("Case6"));
  // The value may name a variable: its text 1,2,3 is read as the colour, with 3 in the highest of
  // the three bytes.
  EXPECT_EQ(items.m_crText, 0x030201u);
  EXPECT_TRUE(Run("Case7"));
  // Each part keeps only its low 8 bits: 300 - 256 = 44, which is 0x2C, and 256 becomes 0. The
  // absent third part counts as 0.
  EXPECT_EQ(items.m_crText, 0x00002Cu);
  EXPECT_EQ(m_box->m_nColorChanges, 3);
  EXPECT_TRUE(Run("Case8"));
  EXPECT_TRUE(items.m_bShowProgress);
  // A colour key without "=" is nothing.
  EXPECT_TRUE(Run("Case9"));
  EXPECT_EQ(items.m_crBack, 0x0000FFu);
  EXPECT_EQ(m_box->m_nColorChanges, 3);
}

}  // namespace
