// The file, folder, colour and font commands and the services under them, in a headless
// player window: dialogs answered from the queue, folders of the test's own seen through
// a mapped drive, and a font no system has.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "document/PageObject.h"
#include "platform/framework/Archive.h"
#include "platform/framework/CommonDialogs.h"
#include "platform/gdi/FontEngine.h"
#include "platform/headless/Headless.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Messages.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/PathView.h"
#include "player/FileServices.h"
#include "player/PlayerApp.h"
#include "player/PlayerDlg.h"
#include "script/PathMacros.h"
#include "script/Script.h"
#include "support/GdiCanvas.h"
#include "support/PlayerTestSupport.h"
#include "support/RenamedFont.h"
#include "support/ScriptText.h"
#include "support/TempDir.h"

using docwriter::ObjectRecord;
using docwriter::PageManagerRecord;
using docwriter::PageRecord;
using platform::headless::DialogKind;
using platform::headless::DialogRecord;
using testsupport::TempDir;

namespace {

ObjectRecord Scripted(const std::string& name, const std::string& text) {
  ObjectRecord o;
  o.name = name;
  o.withFirstScripts = true;
  o.scripts[1] = testsupport::ScriptFromLines(text);
  return o;
}

// A text object (auto-sized) that shows a variable or a sample text.
ObjectRecord TextObject(const std::string& name, const std::string& text, const std::string& face = "Arial") {
  ObjectRecord o;
  o.kind = OBJ_TEXT;
  o.name = name;
  o.rect = {2, 2, 40, 4};
  o.text = text;
  o.faceName = face;
  o.font[0] = -20;
  o.colors = {0x000000, 0xFFFFFF, 0xFFFFFF};
  return o;
}

// The drive C: is a folder of the test's own while the fixture lives.
class FileCommands : public testing::Test {
 protected:
  void SetUp() override {
    m_drive.MakeDir("Music");
    m_drive.WriteFile("Music/a.mp3", "ID3");
    ASSERT_TRUE(platform::SetDriveRoot('C', m_drive.path()));
    theApp.m_strChosenFile.clear();
    theApp.m_nWaitCursorCount = 0;
  }
  void TearDown() override {
    m_dlg.RemoveInstalledFonts();
    platform::ResetDriveTable();
    theApp.m_strChosenFile.clear();
    if (theApp.m_pMainWnd == &m_dlg) theApp.m_pMainWnd = nullptr;
  }

  void Open(std::vector<ObjectRecord> objects) {
    PageManagerRecord m;
    PageRecord p;
    p.name = "Intro";
    p.objects = std::move(objects);
    m.pages = {p};
    docwriter::DocumentHeader h;
    h.pageWidth = 320;
    h.pageHeight = 200;
    ASSERT_TRUE(testsupport::LoadIntoPlayer(m_dlg, h, m));
    ASSERT_TRUE(m_dlg.Create(CPlayerDlg::IDD));
    if (m_dlg.m_pageManager.m_pCurrentPage == nullptr)
      m_dlg.m_pageManager.m_pCurrentPage = m_dlg.m_pageManager.m_pPages[0].get();
  }
  // Opens a window whose object "Main" has the script, with the two display objects of
  // the file dialogs and the colour object, and runs it.
  BOOL Run(const std::string& text, std::vector<ObjectRecord> more = {}) {
    OpenWithScript(text, std::move(more));
    return RunAgain("Main");
  }
  void OpenWithScript(const std::string& text, std::vector<ObjectRecord> more = {}) {
    more.push_back(Scripted("Main", text));
    more.push_back(TextObject("CBK_OpenFile", "old file"));
    more.push_back(TextObject("CBK_OpenDir", "old dir"));
    more.push_back(TextObject("CBK_SelColor", "old colour"));
    Open(std::move(more));
    theApp.m_pMainWnd = &m_dlg;
  }
  // The variables of the file dialogs hold "keep" before a run.
  void KeepVariables() {
    for (const char* name : {"OpenFile$", "CBK_OpenFile", "CBK_OpenDir"}) m_dlg.m_evaluator.SetStringVar(name, "keep");
  }
  BOOL RunAgain(const std::string& object) {
    CPageObject* o = m_dlg.FindObject(object, TRUE);
    EXPECT_NE(o, nullptr);
    return o != nullptr ? m_dlg.ExecuteScript(&o->m_scripts[1]) : FALSE;
  }
  std::string Str(const std::string& name) {
    std::string s;
    m_dlg.m_evaluator.GetStringVar(name, s);
    return s;
  }
  double Num(const std::string& name) {
    double v = -999;
    m_dlg.m_evaluator.GetNumericVar(name, v);
    return v;
  }
  std::string Shown(const std::string& object) {
    CPageObject* o = m_dlg.FindObject(object, TRUE);
    return o != nullptr ? o->m_strText : "(none)";
  }
  // The Windows view of a file in the test's folders.
  std::string Win(const TempDir& dir, const std::string& rel = {}) {
    return platform::UnixToWindows(rel.empty() ? dir.path() : dir / rel);
  }

  testsupport::ScopedPlayerProfile m_profile;
  TempDir m_drive;
  CPlayerDlg m_dlg;
};

// ---- the file dialogs

struct FileDialogCase {
  const char* name;
  const char* script;
  std::vector<std::optional<std::string>> answers;  // queued in order
  // Expected afterwards; "keep" stands for the value set before the dialog.
  const char* openFile;
  const char* fileVar;
  const char* dirVar;
  double found;  // FileString("MUSIC", "f")
  DialogKind kind;
  size_t refused;
};

class FileDialogs : public FileCommands, public testing::WithParamInterface<FileDialogCase> {};

TEST_P(FileDialogs, SetTheVariablesTheChosenFileAndTheDisplayObjects) {
  const FileDialogCase& c = GetParam();
  for (const auto& a : c.answers) platform::headless::ExpectFileDialog(a);
  OpenWithScript(std::string(c.script) + "\nFileString(\"MUSIC\", \"f\")");
  KeepVariables();
  EXPECT_TRUE(RunAgain("Main"));
  EXPECT_EQ(Str("OpenFile$"), c.openFile);
  EXPECT_EQ(Str("CBK_OpenFile"), c.fileVar);
  EXPECT_EQ(Str("CBK_OpenDir"), c.dirVar);
  const bool chosen = std::string(c.openFile) != "keep";
  EXPECT_EQ(theApp.m_strChosenFile, chosen ? c.openFile : "");
  EXPECT_EQ(Num("f"), c.found);
  // The display objects show the parts, emptied by a cancel.
  EXPECT_EQ(Shown("CBK_OpenFile"), chosen ? c.fileVar : "");
  EXPECT_EQ(Shown("CBK_OpenDir"), chosen ? c.dirVar : "");
  // The wait cursor raised after a choice is lowered again.
  EXPECT_EQ(theApp.m_nWaitCursorCount, 0);

  const std::vector<DialogRecord>& shown = platform::headless::ShownDialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, c.kind);
  EXPECT_EQ(shown[0].mustExist, c.kind == DialogKind::Open);
  EXPECT_EQ(shown[0].refused.size(), c.refused);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileDialogs,
    testing::Values(
        FileDialogCase{"OpenOnAMappedDrive", R"(OpenFile("Music|*.mp3;*.MP2|All|*.*||", "mp3"))",
                       {std::string("C:\\Music\\a.mp3")}, "C:\\Music\\a.mp3", "a.mp3", "C:\\Music\\", 1,
                       DialogKind::Open, 0},
        // The user is told the file is missing and chooses again.
        FileDialogCase{"OpenRefusesAMissingFile", R"(OpenFile("All|*.*||", ""))",
                       {std::string("C:\\Music\\b.mp3"), std::string("C:\\Music\\a.mp3")}, "C:\\Music\\a.mp3",
                       "a.mp3", "C:\\Music\\", 1, DialogKind::Open, 1},
        FileDialogCase{"OpenMissingThenCancelled", R"(OpenFile("All|*.*||", ""))",
                       {std::string("C:\\Music\\b.mp3"), std::nullopt}, "keep", "keep", "keep", -1,
                       DialogKind::Open, 1},
        FileDialogCase{"OpenCancelled", R"(OpenFile("All|*.*||", "mp3"))", {std::nullopt}, "keep", "keep", "keep",
                       -1, DialogKind::Open, 0},
        // A new name typed without an extension gets the default one.
        FileDialogCase{"SaveNewNameGetsTheExtension", R"(SaveFile("Text|*.txt||", "txt"))",
                       {std::string("C:\\Notes\\new")}, "C:\\Notes\\new.txt", "new.txt", "C:\\Notes\\", 0,
                       DialogKind::Save, 0},
        FileDialogCase{"SaveKeepsATypedExtension", R"(SaveFile("Text|*.txt||", "txt"))",
                       {std::string("C:\\music\\list.m3u")}, "C:\\music\\list.m3u", "list.m3u", "C:\\music\\", 1,
                       DialogKind::Save, 0},
        // A backslash only at the first character splits nothing.
        FileDialogCase{"SaveAtTheRootOfTheDrive", R"(SaveFile("", ""))", {std::string("\\x.txt")}, "\\x.txt", "",
                       "", 0, DialogKind::Save, 0}),
    [](const testing::TestParamInfo<FileDialogCase>& info) { return std::string(info.param.name); });

TEST_F(FileCommands, FileDialogGetsTheFilterTheNameAndTheDefaultExtension) {
  platform::headless::ExpectFileDialog(std::nullopt);
  platform::headless::ExpectFileDialog(std::nullopt);
  EXPECT_TRUE(Run("n$ = 'C:\\Music\\a.mp3'\nOpenFile(\"Music files|*.mp3;*.WAV|All|*.*||\", \"n$\")\n"
                  "SaveFile(\"Lists|*.m3u\", \"*.m3u\")"));
  const std::vector<DialogRecord>& shown = platform::headless::ShownDialogs();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].kind, DialogKind::Open);
  ASSERT_EQ(shown[0].filters.size(), 2u);
  EXPECT_EQ(shown[0].filters[0].description, "Music files");
  EXPECT_EQ(shown[0].filters[0].patterns, (std::vector<std::string>{"*.mp3", "*.WAV"}));
  EXPECT_EQ(shown[0].filters[1].patterns, (std::vector<std::string>{"*.*"}));
  // The second text, a string variable's name here, is the name and the extension.
  EXPECT_EQ(shown[0].initialName, "C:\\Music\\a.mp3");
  EXPECT_EQ(shown[0].defaultExtension, "mp3");
  EXPECT_EQ(shown[0].owner, m_dlg.m_hWnd);
  EXPECT_EQ(shown[1].kind, DialogKind::Save);
  EXPECT_EQ(shown[1].defaultExtension, "m3u");
  ASSERT_EQ(shown[1].filters.size(), 1u);
}

TEST_F(FileCommands, TheInitialNameIsCutToTheDialogsBuffer) {
  platform::headless::ExpectFileDialog(std::nullopt);
  EXPECT_TRUE(Run("n$ = 'x'\nFor i=1 To 15\nn$ = n$ + n$\nNext i\nSaveFile(\"\", \"n$\")"));
  ASSERT_EQ(platform::headless::ShownDialogs().size(), 1u);
  EXPECT_EQ(platform::headless::ShownDialogs()[0].initialName.size(), CFileDialog::kMaxFileName - 1);
}

struct FolderCase {
  const char* name;
  std::optional<std::string> answer;
  const char* dir;
};

class FolderDialogs : public FileCommands, public testing::WithParamInterface<FolderCase> {};

TEST_P(FolderDialogs, SetOnlyTheFolder) {
  const FolderCase& c = GetParam();
  platform::headless::ExpectFolderDialog(c.answer);
  OpenWithScript("BrowseForFolder(\"Pick a folder\", \"C:\\Music\")\nFileString(\"keep\", \"f\")");
  KeepVariables();
  EXPECT_TRUE(RunAgain("Main"));
  EXPECT_EQ(Str("CBK_OpenDir"), c.dir);
  EXPECT_EQ(Str("OpenFile$"), "keep");
  EXPECT_EQ(Str("CBK_OpenFile"), "keep");
  EXPECT_EQ(Shown("CBK_OpenDir"), c.dir);
  EXPECT_EQ(Shown("CBK_OpenFile"), "");
  // No file was chosen: a folder is no choice of a file.
  EXPECT_EQ(Num("f"), -1);
  EXPECT_EQ(theApp.m_strChosenFile, "");
  const std::vector<DialogRecord>& shown = platform::headless::ShownDialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, DialogKind::Folder);
  EXPECT_EQ(shown[0].title, "Pick a folder");
  EXPECT_EQ(shown[0].root, "C:\\Music");
  EXPECT_EQ(shown[0].owner, m_dlg.m_hWnd);
}

INSTANTIATE_TEST_SUITE_P(Cases, FolderDialogs,
                         testing::Values(FolderCase{"Chosen", std::string("C:\\Music\\Old"), "C:\\Music\\Old"},
                                         FolderCase{"Cancelled", std::nullopt, ""}),
                         [](const testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

TEST_F(FileCommands, ColorPickerStartsAtBlackAndGivesTheColourOrNothing) {
  platform::headless::ExpectColorDialog(RGB(10, 200, 30));
  EXPECT_TRUE(Run("ColorPicker()\na$ = CBK_SelColor"));
  EXPECT_EQ(Str("CBK_SelColor"), "10,200,30");
  EXPECT_EQ(Str("a$"), "10,200,30");
  EXPECT_EQ(Shown("CBK_SelColor"), "10,200,30");
  platform::headless::ExpectColorDialog(std::nullopt);
  EXPECT_TRUE(RunAgain("Main"));
  EXPECT_EQ(Str("CBK_SelColor"), "");
  EXPECT_EQ(Shown("CBK_SelColor"), "");
  const std::vector<DialogRecord>& shown = platform::headless::ShownDialogs();
  ASSERT_EQ(shown.size(), 2u);
  for (const DialogRecord& r : shown) {
    EXPECT_EQ(r.kind, DialogKind::Color);
    EXPECT_EQ(r.initialColor, RGB(0, 0, 0));
  }
}

// ---- files and folders

TEST_F(FileCommands, FileExistsCountsTheCharactersOfTheWindowsPath) {
  // A name with letters outside ASCII: its Windows-1252 text is shorter than its UTF-8
  // name, and the limit counts the former.
  const std::string folderWin = Win(m_drive);
  const std::string prefix = folderWin + "\\\xE9t\xE9-";
  ASSERT_LT(prefix.size() + 10, 250u);
  for (size_t length : {size_t(249), size_t(250), size_t(251)}) {
    SCOPED_TRACE(length);
    const std::string nameWin = prefix.substr(folderWin.size() + 1) + std::string(length - prefix.size(), 'n');
    const std::string path = folderWin + "\\" + nameWin;
    ASSERT_EQ(path.size(), length);
    m_drive.WriteFile(platform::Cp1252ToUtf8(nameWin), "x");
    EXPECT_EQ(FileExists(path), length <= 250 ? TRUE : FALSE);
  }
  EXPECT_TRUE(FileExists("C:\\MUSIC\\A.MP3"));  // names in any case
  EXPECT_TRUE(FileExists("C:\\Music"));         // a folder is there too
  EXPECT_FALSE(FileExists("Q:\\Music\\a.mp3")); // an unmapped drive holds nothing
  EXPECT_FALSE(FileExists(""));
  EXPECT_TRUE(DirectoryExists("C:\\music"));
  EXPECT_FALSE(DirectoryExists("C:\\Music\\a.mp3"));
}

TEST_F(FileCommands, FileExistCommandSetsItsVariable) {
  EXPECT_TRUE(Run("p$ = 'C:\\Music\\a.mp3'\nFileExist(\"p$\", \"yes\")\nFileExist(\"C:\\Music\\b.mp3\", \"no\")\n"
                  "no2 = 7\nFileExist(\"\", \"no2\")"));
  EXPECT_EQ(Num("yes"), 1);
  EXPECT_EQ(Num("no"), 0);
  EXPECT_EQ(Num("no2"), 7);  // an empty path does nothing
}

TEST_F(FileCommands, ParentFolderAndCreateDirectoryTree) {
  const std::pair<const char*, const char*> parents[] = {
      {"C:\\a\\b.txt", "C:\\a"}, {"C:\\a\\", "C:\\a"}, {"C:x", "C"}, {"plain", "plain"}, {"", ""}};
  for (const auto& [path, parent] : parents) EXPECT_EQ(ParentFolder(path), parent) << path;

  m_drive.MakeDir("a");
  EXPECT_TRUE(CreateDirectoryTree("C:\\a\\b\\c"));
  EXPECT_TRUE(std::filesystem::is_directory(m_drive / "a/b/c"));
  // Nothing to make: true without making anything.
  for (const char* path : {"", "C:", "C:\\a\\b", "plain"}) EXPECT_TRUE(CreateDirectoryTree(path)) << path;
  EXPECT_FALSE(std::filesystem::exists("plain"));
  // A drive that names no folder: nothing can be made.
  EXPECT_FALSE(CreateDirectoryTree("Q:\\x\\y"));
  // Under a file: the folder cannot be made.
  EXPECT_FALSE(CreateDirectoryTree("C:\\Music\\a.mp3\\sub"));
  // Paths of many parts, as a script may give: longer than a folder path can be, they
  // are refused at once.
  for (int parts : {129, 1000000}) {
    std::string deep = "C:\\a";
    for (int i = 0; i < parts; ++i) deep += "\\d";
    EXPECT_FALSE(CreateDirectoryTree(deep)) << parts;
  }
  std::string longest = "C:\\a";
  while (longest.size() + 2 <= 260) longest += "\\e";
  EXPECT_TRUE(CreateDirectoryTree(longest));
}

// ---- reading a text file

// A file whose length says more than it gives: one that shrank while it was read.
class ShrunkFile : public CMemFile {
 public:
  ShrunkFile(std::string bytes, uint64_t claimed) : m_bytes(std::move(bytes)), m_claimed(claimed) {
    SetBuffer(m_bytes.data(), m_bytes.size());
  }
  uint64_t GetLength() const override { return m_claimed; }

 private:
  std::string m_bytes;
  uint64_t m_claimed;
};

TEST_F(FileCommands, LoadTextFileReadsUpToOneByteBelowAMebibyteAndToTheFirstZero) {
  Open({});
  std::string big(1048575, 'a');
  big.back() = 'z';
  m_drive.WriteFile("big.txt", big);
  EXPECT_EQ(m_dlg.LoadTextFile("C:\\big.txt"), big);
  m_drive.WriteFile("zero.txt", std::string("ab\0cd", 5));
  EXPECT_EQ(m_dlg.LoadTextFile("C:\\ZERO.TXT"), "ab");
  EXPECT_EQ(m_dlg.LoadTextFile("C:\\missing.txt"), "");
  EXPECT_EQ(m_dlg.LoadTextFile("C:\\Music"), "");  // a folder is not a file that opens
  EXPECT_TRUE(platform::headless::ShownMessageBoxes().empty());

  m_drive.WriteFile("huge.txt", std::string(1048576, 'a'));
  platform::headless::ExpectMessageBox(IDOK, "The file is too large to open.");
  EXPECT_EQ(m_dlg.LoadTextFile("C:\\huge.txt"), "");
  ASSERT_EQ(platform::headless::ShownMessageBoxes().size(), 1u);
  const platform::headless::MessageBoxRecord& box = platform::headless::ShownMessageBoxes()[0];
  EXPECT_EQ(box.caption, "Warning");
  EXPECT_EQ(box.type & MB_ICONMASK, MB_ICONWARNING);
  EXPECT_EQ(box.owner, m_dlg.m_hWnd);

  // A file that shrinks while it is read gives the empty text.
  ShrunkFile shrunk("abc", 10);
  CArchive ar(&shrunk, CArchive::load, 4096);
  EXPECT_EQ(m_dlg.SerializeText(ar), "");
}

// ---- the file search

class FileSearch : public FileCommands {
 protected:
  void SetUp() override {
    FileCommands::SetUp();
    m_drive.WriteFile("tree/x.MP3", "1");
    m_drive.WriteFile("tree/readme", "2");
    m_drive.WriteFile("tree/odd.p3", "6");
    m_drive.WriteFile("tree/sub/y.mp3", "3");
    m_drive.WriteFile("tree/sub/z.wav", "4");
    m_drive.WriteFile("tree/sub/deeper/w.Mp2", "5");
    // A link back up to the tree's top, and a link to a file.
    std::filesystem::create_directory_symlink(m_drive / "tree", m_drive / "tree/sub/loop");
    std::filesystem::create_symlink(m_drive / "tree/sub/y.mp3", m_drive / "tree/link.mp3");
  }
  std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
};

TEST_F(FileSearch, TakesTheListedExtensionsInAnyCaseAndFollowsNoFolderLink) {
  Open({});
  struct Case {
    const char* folder;
    const char* extensions;
    std::vector<std::string> found;
  };
  const Case cases[] = {
      // The list is searched as a plain text: the extension "p3" is in "mp3".
      {"C:\\tree", "mp3",
       {"C:\\tree\\link.mp3", "C:\\tree\\odd.p3", "C:\\tree\\sub\\y.mp3", "C:\\tree\\x.MP3"}},
      {"C:\\tree\\", "wav,mp3",
       {"C:\\tree\\link.mp3", "C:\\tree\\odd.p3", "C:\\tree\\sub\\y.mp3", "C:\\tree\\sub\\z.wav",
        "C:\\tree\\x.MP3"}},
      {"C:\\TREE\\SUB", "mp2,wav", {"C:\\TREE\\SUB\\deeper\\w.Mp2", "C:\\TREE\\SUB\\z.wav"}},
      {"C:\\tree",
       "*",
       {"C:\\tree\\link.mp3", "C:\\tree\\odd.p3", "C:\\tree\\readme", "C:\\tree\\sub\\deeper\\w.Mp2",
        "C:\\tree\\sub\\y.mp3", "C:\\tree\\sub\\z.wav", "C:\\tree\\x.MP3"}},
      {"C:\\tree\\sub", "*.*",
       {"C:\\tree\\sub\\deeper\\w.Mp2", "C:\\tree\\sub\\y.mp3", "C:\\tree\\sub\\z.wav"}},
      // The list is compared as written: an upper-case list finds nothing.
      {"C:\\tree", "MP3", {}},
      {"C:\\missing", "*", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " " + c.extensions);
    m_dlg.m_songList.clear();
    m_dlg.SearchForFiles(c.folder, c.extensions);
    EXPECT_EQ(Sorted(m_dlg.m_songList), c.found);
  }
}

TEST_F(FileSearch, CommandEmptiesTheListFirstAndSetsTheCurrentEntry) {
  EXPECT_TRUE(Run("d$ = ' C:\\tree\\sub '\nSearchForFiles(\"d$\", \"wav\")"));
  m_dlg.m_songList = {"old entry"};
  m_dlg.m_nSongIndex = 5;
  EXPECT_TRUE(RunAgain("Main"));
  EXPECT_EQ(m_dlg.m_songList, (std::vector<std::string>{"C:\\tree\\sub\\z.wav"}));
  EXPECT_EQ(m_dlg.m_nSongIndex, 1);
  EXPECT_EQ(theApp.m_nWaitCursorCount, 0);
}

TEST_F(FileSearch, WithoutArgumentsSearchesThePresentationsFolderForMediaFiles) {
  // The presentation runs from the folder that holds "tree".
  theApp.SetModuleFileName(m_drive / "show.exe");
  RefreshPathMacros();
  m_drive.WriteFile("clip.MPG", "7");
  m_drive.WriteFile("tree/sub/tune.ogg", "8");
  m_drive.WriteFile("tree/sub/tune.flac", "9");
  const bool ran = Run("SearchForFiles(\"\", \"\")");
  theApp.SetModuleFileName("");
  RefreshPathMacros();
  EXPECT_TRUE(ran);
  const std::string top = Win(m_drive);
  EXPECT_EQ(Sorted(m_dlg.m_songList),
            Sorted({top + "\\Music\\a.mp3", top + "\\clip.MPG", top + "\\tree\\link.mp3", top + "\\tree\\odd.p3",
                    top + "\\tree\\sub\\deeper\\w.Mp2", top + "\\tree\\sub\\tune.ogg",
                    top + "\\tree\\sub\\y.mp3", top + "\\tree\\x.MP3"}));
  EXPECT_EQ(m_dlg.m_nSongIndex, 1);
}

TEST_F(FileSearch, DispatchesWaitingMessagesAfterEveryFileItTakes) {
  Open({});
  MSG msg;
  // A search that takes nothing leaves the queue alone; one that takes a file empties it.
  ::PostMessage(m_dlg.m_hWnd, WM_NULL, 0, 0);
  m_dlg.SearchForFiles("C:\\tree", "flac");
  EXPECT_TRUE(::PeekMessage(&msg, m_dlg.m_hWnd, WM_NULL, WM_NULL, PM_NOREMOVE));
  m_dlg.SearchForFiles("C:\\tree", "mp3");
  EXPECT_FALSE(::PeekMessage(&msg, m_dlg.m_hWnd, WM_NULL, WM_NULL, PM_NOREMOVE));
}

// ---- fonts

class Fonts : public FileCommands {
 protected:
  static constexpr const char* kFamily = "Zvrtest Quillwort Mono";
  void SetUp() override {
    FileCommands::SetUp();
    m_drive.MakeDir("fonts");
    ASSERT_TRUE(testsupport::MakeRenamedFont(testsupport::kLiberationMonoFile, m_drive / "fonts/quill.ttf", kFamily))
        << "python3-fonttools is needed";
    m_drive.WriteFile("fonts/notafont.ttf", "this is no font at all\n");
  }
  // The pixels the object draws on its own canvas.
  std::vector<COLORREF> Draw(const std::string& name) {
    CPageObject* o = m_dlg.FindObject(name, TRUE);
    EXPECT_NE(o, nullptr);
    zvrtest::GdiCanvas canvas(300, 60);
    std::vector<COLORREF> pixels;
    if (o == nullptr) return pixels;
    o->Draw(canvas.dc(), nullptr, 0, 1);
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 300; ++x) pixels.push_back(canvas.At(x, y));
    return pixels;
  }
  std::string FaceFound() {
    LOGFONT lf{};
    lf.lfHeight = -20;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", kFamily);
    return platform::gdi::FontEngine::Instance().FindFace(lf).family;
  }
};

TEST_F(Fonts, ATextObjectDrawsInAnInstalledFontUntilThePresentationCloses) {
  Open({TextObject("Sample", "Wilma 1.1", kFamily), TextObject("Reference", "Wilma 1.1", "Liberation Mono"),
        Scripted("Install", "f$ = 'C:\\fonts\\QUILL.ttf'\nInstallFont(\"f$\")")});
  const std::vector<COLORREF> before = Draw("Sample");
  const std::vector<COLORREF> mono = Draw("Reference");
  ASSERT_NE(before, mono) << "the family is not to be found before it is installed";
  EXPECT_NE(FaceFound(), kFamily);

  EXPECT_TRUE(RunAgain("Install"));
  EXPECT_EQ(m_dlg.m_installedFonts, (std::vector<std::string>{"C:\\fonts\\QUILL.ttf"}));
  EXPECT_EQ(FaceFound(), kFamily);
  EXPECT_EQ(Draw("Sample"), mono);

  // Closing the presentation removes it.
  m_dlg.OnOK();
  EXPECT_TRUE(m_dlg.m_installedFonts.empty());
  EXPECT_NE(FaceFound(), kFamily);
  EXPECT_EQ(Draw("Sample"), before);
}

TEST_F(Fonts, InstalledTwiceListedTwiceAndRemovedWithTheDocument) {
  Open({Scripted("Install", "InstallFont(\"C:\\fonts\\quill.ttf\")\nInstallFont(\"C:\\fonts\\quill.ttf\")")});
  EXPECT_TRUE(RunAgain("Install"));
  EXPECT_EQ(m_dlg.m_installedFonts.size(), 2u);
  EXPECT_EQ(FaceFound(), kFamily);
  // One removal of the file leaves the other installation in place.
  EXPECT_TRUE(RemoveFontResourceA("C:\\fonts\\quill.ttf"));
  EXPECT_EQ(FaceFound(), kFamily);
  EXPECT_TRUE(AddFontResourceA("C:\\fonts\\quill.ttf") > 0);

  // Another document replaces this one: its fonts go, and the list is emptied, so a
  // later removal does not act on them again.
  docwriter::DocumentHeader h;
  const docwriter::Bytes doc = docwriter::WriteDocument(h, PageManagerRecord{});
  m_drive.WriteFile("next.zvd", std::string(doc.begin(), doc.end()));
  m_dlg.OpenDocumentFile("C:\\next.zvd");
  EXPECT_TRUE(m_dlg.m_installedFonts.empty());
  EXPECT_NE(FaceFound(), kFamily);
  EXPECT_FALSE(RemoveFontResourceA("C:\\fonts\\quill.ttf"));
}

TEST_F(Fonts, AFileWithoutAFaceIsRefused) {
  Open({});
  for (const char* path : {"C:\\fonts\\notafont.ttf", "C:\\fonts\\missing.ttf", "Q:\\quill.ttf"}) {
    SCOPED_TRACE(path);
    platform::headless::ExpectMessageBox(IDOK, std::string("Error, Cannot create Font resource \n") + path);
    EXPECT_FALSE(m_dlg.InstallFontFile(path));
    EXPECT_TRUE(m_dlg.m_installedFonts.empty());
  }
}

}  // namespace
