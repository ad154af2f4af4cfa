/*
 * Checks what CArchive reads from memory, disk and a source that gives one byte at a time, and how
 * the files beneath it open and seek. primitives() writes a run of values and readAll() reads and
 * compares them in the same order, so a change to one needs the same change in the other. Byte
 * lists written by hand cover the length forms of strings and data that stops too early, where
 * eofCause() turns the exception into a value to compare.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/framework/Archive.h"
#include "docwriter/ArchiveWriter.h"
#include "support/TempDir.h"

using docwriter::ArchiveWriter;
using testsupport::TempDir;

namespace {

// A file that hands out at most one byte per read, as a slow source may.
class TrickleFile : public CFile {
 public:
  // The buffer is set in the body because m_mem is declared, and so built, before m_bytes. It
  // points into m_bytes, which must not be resized afterwards.
  explicit TrickleFile(std::vector<uint8_t> bytes) : m_mem(nullptr, 0), m_bytes(std::move(bytes)) {
    m_mem.SetBuffer(m_bytes.data(), m_bytes.size());
  }
  // A short count here is not the end of the file, so the archive has to go on reading until a
  // value is complete.
  UINT Read(void* buf, UINT count) override { return m_mem.Read(buf, count ? 1 : 0); }
  uint64_t GetLength() const override { return m_mem.GetLength(); }
  uint64_t GetPosition() const override { return m_mem.GetPosition(); }
  uint64_t Seek(int64_t offset, UINT from) override { return m_mem.Seek(offset, from); }

 private:
  CMemFile m_mem;
  std::vector<uint8_t> m_bytes;
};

// Gives -1 when the read succeeds, so a missing error shows up as a wrong cause. Other exception
// types pass through and fail the test.
int eofCause(CArchive& ar, void (*read)(CArchive&)) {
  try {
    read(ar);
  } catch (const CArchiveException& e) {
    return e.m_cause;
  }
  return -1;
}

void readAll(CArchive& ar) {
  BYTE b;
  WORD w;
  SHORT s;
  LONG l;
  DWORD d;
  double x;
  float f;
  std::string str1, str2, str3, str4, str5, str6;
  ar >> b >> w >> s >> l >> d >> x >> f >> str1 >> str2 >> str3 >> str4 >> str5 >> str6;
  EXPECT_EQ(b, 0xAB);
  EXPECT_EQ(w, 0xBEEF);
  // Written as the word 0xFFFE, which is -2 when the same 16 bits are read as signed.
  EXPECT_EQ(s, -2);
  EXPECT_EQ(l, -123456789);
  EXPECT_EQ(d, 0xDEADBEEFu);
  EXPECT_EQ(x, -1.25e300);
  EXPECT_EQ(f, 3.5f);
  EXPECT_EQ(str1, "");
  EXPECT_EQ(str2, std::string(254, 'a'));      // the longest one-byte length
  EXPECT_EQ(str3, std::string(255, 'b'));      // the shortest 16-bit length
  EXPECT_EQ(str4, std::string(0xFFFE, 'c'));   // the longest 16-bit length
  EXPECT_EQ(str5, std::string(0xFFFF, 'd'));   // the shortest 32-bit length
  EXPECT_EQ(str6, std::string(70000, 'e'));
  EXPECT_EQ(ar.ReadInt(), -7);
  EXPECT_EQ(ar.ReadString(), "caf\xE9");
  // Nothing may be left over: a value read with too few bytes would show here even if its own
  // check passed.
  EXPECT_EQ(ar.BytesLeft(), 0u);
}

std::vector<uint8_t> primitives() {
  ArchiveWriter w;
  w.Byte(0xAB).Word(0xBEEF).Word(0xFFFE).Int(-123456789).Dword(0xDEADBEEF).Double(-1.25e300);
  float f = 3.5f;
  uint32_t fb;
  // The float is written as the dword with the same bits; memcpy takes them over without
  // converting the value.
  std::memcpy(&fb, &f, 4);
  w.Dword(fb);
  w.String("").String(std::string(254, 'a')).String(std::string(255, 'b')).String(std::string(0xFFFE, 'c'));
  w.String(std::string(0xFFFF, 'd')).String(std::string(70000, 'e')).Int(-7).String("caf\xE9");
  return w.bytes();
}

TEST(Archive, ReadsEveryPrimitiveFromMemoryDiskAndATrickle) {
  const auto bytes = primitives();
  {
    CMemFile mem(bytes.data(), bytes.size());
    CArchive ar(&mem, CArchive::load);
    readAll(ar);
  }
  {
    TrickleFile trickle(bytes);
    CArchive ar(&trickle, CArchive::load);
    readAll(ar);
  }
  {
    TempDir dir;
    dir.WriteFile("doc.zvd", std::string(bytes.begin(), bytes.end()));
    CDiskFile disk;
    ASSERT_TRUE(disk.Open(dir / "doc.zvd"));
    EXPECT_EQ(disk.GetLength(), bytes.size());
    EXPECT_EQ(disk.GetFilePath(), dir / "doc.zvd");
    CArchive ar(&disk, CArchive::load);
    readAll(ar);
  }
}

TEST(Archive, LengthFormsNeedNotBeTheShortest) {
  // 3 written in the 16-bit and the 32-bit form.
  const std::vector<uint8_t> bytes = {0xFF, 3, 0, 'a', 'b', 'c', 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 'x', 'y', 'z'};
  CMemFile mem(bytes.data(), bytes.size());
  CArchive ar(&mem, CArchive::load);
  EXPECT_EQ(ar.ReadString(), "abc");
  EXPECT_EQ(ar.ReadString(), "xyz");
}

TEST(Archive, ShortDataIsTheEndOfFileError) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    void (*read)(CArchive&);
  };
  auto readString = [](CArchive& ar) { (void)ar.ReadString(); };
  auto readInt = [](CArchive& ar) { (void)ar.ReadInt(); };
  auto readDouble = [](CArchive& ar) {
    double d;
    ar >> d;
  };
  auto readWord = [](CArchive& ar) {
    WORD w;
    ar >> w;
  };
  // The data run out at a different point in each case: before the length, inside it, or inside
  // the value. The bytes FF 00 01 declare 256 characters, and just one follows.
  const std::vector<Case> cases = {
      {"no byte at all", {}, readString},
      {"string cut short", {10, 'a', 'b', 'c'}, readString},
      {"16-bit length cut short", {0xFF, 5}, readString},
      {"32-bit length cut short", {0xFF, 0xFF, 0xFF, 1, 0}, readString},
      {"string one byte short", {0xFF, 0x00, 0x01, 0}, readString},
      {"int of three bytes", {1, 2, 3}, readInt},
      {"double of seven bytes", {1, 2, 3, 4, 5, 6, 7}, readDouble},
      {"word of one byte", {1}, readWord},
  };
  for (const auto& c : cases) {
    CMemFile mem(c.bytes.data(), c.bytes.size());
    CArchive ar(&mem, CArchive::load);
    EXPECT_EQ(eofCause(ar, c.read), CArchiveException::endOfFile) << c.what;
  }
}

TEST(Archive, AHugeDeclaredLengthFailsBeforeAnyMemoryIsTaken) {
  // 0xFFFFFFFF declared, four bytes present.
  const std::vector<uint8_t> bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c', 'd'};
  TempDir dir;
  dir.WriteFile("huge", std::string(bytes.begin(), bytes.end()));
  CMemFile mem(bytes.data(), bytes.size());
  CDiskFile disk;
  ASSERT_TRUE(disk.Open(dir / "huge"));
  // Both kinds of file have to refuse: the declared length must be compared with the bytes that
  // are left before the string grows.
  for (CFile* f : {static_cast<CFile*>(&mem), static_cast<CFile*>(&disk)}) {
    CArchive ar(f, CArchive::load);
    std::string s = "kept";
    try {
      ar >> s;
      ADD_FAILURE() << "no error";
    } catch (const CArchiveException& e) {
      EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
    // The string was never resized to the declared length.
    EXPECT_EQ(s, "kept");
  }
}

TEST(Archive, DiskFileOpensOnlyRegularFiles) {
  TempDir dir;
  dir.MakeDir("folder");
  // Mode 0600 lets the owner read and write, so the refusal below comes from the kind of file and
  // not from its permissions.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  CDiskFile f;
  EXPECT_FALSE(f.Open(dir / "missing"));
  // A folder would report an enormous length; a FIFO would wait for a writer.
  EXPECT_FALSE(f.Open(dir / "folder"));
  EXPECT_FALSE(f.Open(dir / "fifo"));
  dir.WriteFile("empty", "");
  // The same object opens a proper file after three refusals, so a failed Open leaves nothing in
  // the way.
  ASSERT_TRUE(f.Open(dir / "empty"));
  EXPECT_EQ(f.GetLength(), 0u);
  CArchive ar(&f, CArchive::load);
  EXPECT_EQ(eofCause(ar, [](CArchive& a) { (void)a.ReadInt(); }), CArchiveException::endOfFile);
}

TEST(Archive, SeekingMemoryAndDiskFiles) {
  const std::string text = "0123456789";
  TempDir dir;
  dir.WriteFile("ten", text);
  CMemFile mem(text.data(), text.size());
  CDiskFile disk;
  ASSERT_TRUE(disk.Open(dir / "ten"));
  for (CFile* f : {static_cast<CFile*>(&mem), static_cast<CFile*>(&disk)}) {
    // The positions run 4, then 3, then 10 - 2 = 8, where the '8' is read. From 9, going back 20
    // would end before the start, which throws instead of stopping at 0.
    EXPECT_EQ(f->Seek(4, CFile::begin), 4u);
    EXPECT_EQ(f->Seek(-1, CFile::current), 3u);
    EXPECT_EQ(f->Seek(-2, CFile::end), 8u);
    char c;
    EXPECT_EQ(f->Read(&c, 1), 1u);
    EXPECT_EQ(c, '8');
    EXPECT_THROW(f->Seek(-20, CFile::current), CFileException);
  }
  // Memory files stop at their end, whatever the offset.
  mem.Seek(1, CFile::begin);
  // From position 1 the sum would overflow a signed 64-bit number, so the limit has to be applied
  // without first forming it.
  EXPECT_EQ(mem.Seek(std::numeric_limits<int64_t>::max(), CFile::current), text.size());
  EXPECT_EQ(mem.Seek(std::numeric_limits<int64_t>::max(), CFile::end), text.size());
  EXPECT_THROW(mem.Seek(std::numeric_limits<int64_t>::min(), CFile::end), CFileException);
  char c;
  // The refused seek did not move the position: it is still at the end, and a read there gives 0
  // bytes rather than an error.
  EXPECT_EQ(mem.Read(&c, 1), 0u);

  // A memory file given its bytes owns them.
  CMemFile owned;
  // The vector is a temporary that is gone after this statement, so the reads below work only
  // because the file holds the bytes itself.
  owned.Attach(std::vector<BYTE>{'o', 'k'});
  CArchive ar(&owned, CArchive::load);
  BYTE a, b;
  ar >> a >> b;
  EXPECT_EQ(a, 'o');
  EXPECT_EQ(b, 'k');
}

}  // namespace
