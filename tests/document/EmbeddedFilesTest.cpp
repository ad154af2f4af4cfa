/*
 * Checks what becomes of the files embedded in a document: which stay in memory, which are written
 * to the temporary folder, and which are removed at the end. Records are serialised to bytes and
 * read back into a store, whose entries are then compared with the folder's contents. The store
 * writes while it reads, so a test that changes the host or the folder does so before loading.
 * Destroying the store deletes files too, so it must stay alive while written files are examined.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "docwriter/RecordWriter.h"
#include "document/DocumentHost.h"
#include "document/EmbeddedFileStore.h"
#include "platform/headless/Headless.h"
#include "platform/win32/MessageBox.h"
#include "support/DocumentTest.h"

using namespace testsupport;
using namespace docwriter;
using platform::headless::ExpectMessageBox;

namespace {

// A file that cannot be opened yields an empty vector, so a missing file shows up as a failed
// comparison.
std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, closed at the end of the statement, so the text is on disk before the
// next step. An existing file is replaced.
void Touch(const std::string& path, const std::string& text = "x") { std::ofstream(path) << text; }

// Writes the records in the layout of the given version and reads them into a new store. The
// caller owns the store, and letting it go triggers the deletion of its files.
std::unique_ptr<CEmbeddedFileStore> Load(const std::vector<EmbeddedFileRecord>& files, int version) {
  auto store = std::make_unique<CEmbeddedFileStore>();
  ArchiveWriter w;
  WriteEmbeddedFiles(w, files, version);
  ReadBack(w, *store);
  return store;
}

// Each test with a document host, and so a temporary folder, of its own.
class EmbeddedFiles : public DocumentTest {};

class EmbeddedVersions : public DocumentVersionTest {};

TEST_P(EmbeddedVersions, SoundsStayInMemoryOtherFilesAreWritten) {
  const int v = GetParam();
  const auto big = PatternBytes(5000, 3);
  // Kinds 0 and 9 are kept in memory along with the two sounds, while 10 and 12 go to disk, so the
  // cases lie on both sides of the step from 9 to 10.
  auto store = Load({{EMB_WAV, "click.wav", {1, 2, 3}, true},
                     {12, "setup.exe", big, true},
                     {EMB_RMI, "song.rmi", {4, 5}, false},
                     {0, "kept.bin", {6}, true},
                     {9, "nine.bin", {7}, true},
                     {10, "notes.txt", {'h', 'i'}, false}},
                    v);
  ASSERT_EQ(store->GetCount(), 6u);
  EXPECT_EQ(store->GetAt(0)->m_pData, (std::vector<BYTE>{1, 2, 3}));
  EXPECT_EQ(store->GetAt(0)->m_nSize, 3);
  EXPECT_EQ(store->GetAt(2)->m_pData, (std::vector<BYTE>{4, 5}));
  EXPECT_EQ(store->GetAt(3)->m_pData, (std::vector<BYTE>{6}));
  EXPECT_EQ(store->GetAt(4)->m_pData, (std::vector<BYTE>{7}));
  // Written files do not stay in memory.
  EXPECT_TRUE(store->GetAt(1)->m_pData.empty());
  EXPECT_EQ(store->GetAt(1)->m_nSize, 0);
  EXPECT_EQ(store->GetAt(1)->GetKind(), 12);
  EXPECT_EQ(host.TempFiles(), (std::vector<std::string>{"notes.txt", "setup.exe"}));
  EXPECT_EQ(FileBytes(host.TempPath("setup.exe")), big);
  EXPECT_EQ(FileBytes(host.TempPath("notes.txt")), (std::vector<uint8_t>{'h', 'i'}));
  struct stat st{};
  ASSERT_EQ(stat(host.TempPath("setup.exe").c_str(), &st), 0);
  // The mask 077 picks the permissions of group and others, all of which must be off: mode 0600
  // passes, 0644 leaves 044 and fails.
  EXPECT_EQ(st.st_mode & 077, 0u);
}

// Versions 10 and 11 are neighbours, so a difference in how the two are read would show as a
// failure of just one of them.
INSTANTIATE_TEST_SUITE_P(AroundTheGate, EmbeddedVersions, testing::Values(7, 10, 11, 27));

TEST_F(EmbeddedFiles, OnlyPlainNamesAreWritten) {
  // The explicit length 8 keeps the zero byte inside "cut\0.txt"; without it the string would end
  // at "cut" and be a plain name.
  auto store = Load({{10, "..\\escape.txt", {1}, true},
                     {10, "../escape.txt", {1}, true},
                     {10, "C:evil.txt", {1}, true},
                     {10, "..", {1}, true},
                     {10, "", {1}, true},
                     {10, std::string("cut\0.txt", 8), {1}, true},
                     {10, "fine.txt", {1}, true}},
                    27);
  // A refused name costs the entry only its file: all seven are still listed, and reading goes on
  // to the last one.
  EXPECT_EQ(store->GetCount(), 7u);
  EXPECT_EQ(host.TempFiles(), (std::vector<std::string>{"fine.txt"}));
  // "../escape.txt" would have landed in the parent of the temporary folder, where TempFiles does
  // not look.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(host.m_strTempFolder).parent_path() / "escape.txt"));
}

TEST_F(EmbeddedFiles, SameNameTwiceOverwritesAndFindsTheFirst) {
  auto store = Load({{10, "Data.bin", {1, 1}, true}, {11, "data.BIN", {2, 2, 2}, true}}, 27);
  // The second name differs only in case: on the player's file system it is the same file.
  EXPECT_EQ(host.TempFiles(), (std::vector<std::string>{"Data.bin"}));
  // The later record supplies the contents, while the file keeps the spelling of the earlier one.
  EXPECT_EQ(FileBytes(host.TempPath("Data.bin")), (std::vector<uint8_t>{2, 2, 2}));
  EXPECT_EQ(store->FindByName("DATA.bin"), store->GetAt(0));
  EXPECT_EQ(store->FindByName("other"), nullptr);
}

TEST_F(EmbeddedFiles, EmptyFileIsListedButNotWritten) {
  auto store = Load({{10, "empty.txt", {}, true}}, 27);
  ASSERT_EQ(store->GetCount(), 1u);
  EXPECT_TRUE(host.TempFiles().empty());
}

TEST_F(EmbeddedFiles, DeletedAtExitWithTheSoundPlayersFiles) {
  auto store = Load({{EMB_WAV, "beep", {1}, true},
                     {EMB_XM, "loop", {1}, true},
                     {10, "readme.txt", {1}, true},
                     {10, "empty.txt", {}, true},
                     {0, "zero", {1}, true}},
                    27);
  // The store kept its sounds in memory, so the test creates the files a sound player would leave,
  // named from the kind and the entry's name. Only readme.txt was written by the store itself.
  for (const char* name : {"_vxt_wav_beep.tmp", "_vxt_xm_loop.tmp", "empty.txt", "_vxt_mid_beep.tmp", "zero",
                           "unrelated.txt"})
    Touch(host.TempPath(name));
  // The destructor does the deleting. It goes by the listed names, so empty.txt disappears
  // although the store never wrote it, while "_vxt_mid_beep.tmp" stays because "beep" is listed as
  // EMB_WAV.
  store.reset();
  // Left: a sound file of another kind's prefix, a kind-0 name, and a file the store never knew.
  EXPECT_EQ(host.TempFiles(), (std::vector<std::string>{"_vxt_mid_beep.tmp", "unrelated.txt", "zero"}));
}

TEST_F(EmbeddedFiles, FilesOfAnEarlierDocumentAreDeletedAtExitToo) {
  CEmbeddedFileStore store;
  {
    ArchiveWriter first;
    WriteEmbeddedFiles(first, {{10, "first.txt", {1}, true}}, 27);
    ReadBack(first, store);
    ArchiveWriter second;
    WriteEmbeddedFiles(second, {{10, "second.txt", {2}, true}}, 27);
    ReadBack(second, store);
  }
  // Both stay while the presentation runs.
  EXPECT_EQ(host.TempFiles(), (std::vector<std::string>{"first.txt", "second.txt"}));
  // The second read replaced the entries, so the name first.txt has to be remembered apart from
  // the list for the deletion to find it.
  ASSERT_EQ(store.GetCount(), 1u);
  store.DeleteTempFiles();
  EXPECT_TRUE(host.TempFiles().empty());
}

TEST_F(EmbeddedFiles, LinkUnderTheNameIsNotWrittenThrough) {
  // Lies beside the temporary folder, not in it, so the test removes it itself at the end.
  const std::string target = host.m_strTempFolder + "-target";
  Touch(target, "precious");
  ASSERT_EQ(symlink(target.c_str(), host.TempPath("trap.txt").c_str()), 0);
  {
    // The inner scope ends the store here, so both the refused write and the deletion at exit have
    // happened before the checks.
    auto store = Load({{10, "trap.txt", {'b', 'a', 'd'}, true}}, 27);
  }
  EXPECT_EQ(FileBytes(target), (std::vector<uint8_t>{'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
  // Deleting at exit removed the link itself, not what it points to.
  EXPECT_FALSE(std::filesystem::is_symlink(host.TempPath("trap.txt")));
  EXPECT_TRUE(std::filesystem::exists(target));
  std::filesystem::remove(target);
}

TEST_F(EmbeddedFiles, FolderOthersMayEnterIsNotWrittenTo) {
  // Mode 0755 lets group and others list and enter the folder, which is enough for the store to
  // write nothing there; the entry itself is still listed.
  ASSERT_EQ(chmod(host.m_strTempFolder.c_str(), 0755), 0);
  auto store = Load({{10, "open.txt", {1}, true}}, 27);
  EXPECT_TRUE(host.TempFiles().empty());
  EXPECT_EQ(store->GetCount(), 1u);
}

TEST_F(EmbeddedFiles, WithoutTemporaryFolderNothingIsWritten) {
  const std::string real = host.m_strTempFolder;
  host.m_strTempFolder.clear();
  auto store = Load({{10, "nowhere.txt", {1}, true}}, 27);
  // Put back before the check, since TempFiles needs the real folder to look in, and before the
  // store is destroyed.
  host.m_strTempFolder = real;
  EXPECT_TRUE(host.TempFiles().empty());
}

TEST_F(EmbeddedFiles, DamagedDataShowsItsMessageForEveryKind) {
  for (int kind : {int(EMB_WAV), 10}) {
    ArchiveWriter w;
    // Written by hand: one entry, its kind, an unpacked size of 4, a packed size of 3, three bytes
    // that do not unpack, and the name.
    w.Int(1).Int(kind).Int(4).Int(3).Bytes(std::vector<uint8_t>{1, 2, 3}).String("broken.bin");
    CEmbeddedFileStore store;
    // The expected box has to be announced before reading, which is when it appears. Its text
    // speaks of a sound even for kind 10. Reading then continues, so the name after the bad data
    // is still found.
    ExpectMessageBox(IDOK, "Uncompression failed (Embedded Sound)");
    ReadBack(w, store);
    ASSERT_EQ(store.GetCount(), 1u);
    EXPECT_EQ(store.GetAt(0)->m_strName, "broken.bin");
  }
}

TEST_F(EmbeddedFiles, SizesAndCountsTheDataCannotHoldStop) {
  struct Case {
    const char* name;
    int version;
    ArchiveWriter bytes;
  };
  // Each case claims more than its bytes can back, or a negative size, and must end in an archive
  // exception, not in a huge allocation. In the last, deflate expands by roughly 1032 to 1 at
  // best, so 10 bytes could give about 10,000, far from 1,073,741,823.
  std::vector<Case> cases;
  cases.push_back({"count", 27, ArchiveWriter().Int(0x7FFFFFFF).Int(1)});
  cases.push_back({"old raw size", 10, ArchiveWriter().Int(1).Int(10).Int(0x7FFFFFF0).Int(1)});
  cases.push_back({"raw size", 27, ArchiveWriter().Int(1).Int(10).Int(0x7FFFFFF0).Int(0).Int(1)});
  cases.push_back({"negative size", 27, ArchiveWriter().Int(1).Int(10).Int(-8).Int(4).Int(1)});
  cases.push_back({"packed size", 27, ArchiveWriter().Int(1).Int(10).Int(100).Int(0x7FFFFFF0).Int(1)});
  // 1 GiB from 10 packed bytes cannot be deflate data.
  cases.push_back({"implausible unpacked size", 27,
                   ArchiveWriter().Int(1).Int(10).Int(0x3FFFFFFF).Int(10).Bytes(PatternBytes(10, 1)).String("x")});
  for (Case& c : cases) {
    // The bytes do not state their version, so the host must hold it before the read for the right
    // layout to be used.
    host.m_nVersion = c.version;
    CEmbeddedFileStore store;
    EXPECT_THROW(ReadRaw(c.bytes, store), CArchiveException) << c.name;
  }
}

}  // namespace
