/*
 * Exercises reading a script from archive bytes and copying one script into another. The reading
 * tests lay out the bytes by hand (a line count, then line records, then whatever follows) and run
 * Serialize over them through a CArchive on a CMemFile. They look at the fields that arrive and at
 * how the read ends. The copying test needs no archive: it fills a line's fields directly and
 * compares the copy with them.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/framework/Archive.h"
#include "script/Script.h"
#include "docwriter/ArchiveWriter.h"

namespace {

// The members stand in the order WriteLine writes them, so a braced initialiser reads like the
// record itself.
struct LineRecord {
  int type;
  const char* target;
  const char* argument;
  const char* limit;
  const char* aux;
  int aux1, argCount, aux2, aux3, skipped;
};

void WriteLine(docwriter::ArchiveWriter& w, const LineRecord& r) {
  w.Int(r.type).String(r.target).String(r.argument).String(r.limit).String(r.aux);
  w.Int(r.aux1).Int(r.argCount).Int(r.aux2).Int(r.aux3).Int(r.skipped);
}

TEST(ScriptRecord, ReadsEveryLineAndTheClosingNumber) {
  // 300 characters do not fit a length of one byte (at most 255), so the long form of the
  // archive's string length is read too.
  const std::string longLimit(300, 'n');
  docwriter::ArchiveWriter w;
  w.Int(2);
  WriteLine(w, {30, "Title", "Hello", "", "x", 7, 2, 8, 9, 1234});
  WriteLine(w, {STMT_FOR, "", "i=1", longLimit.c_str(), "", 0, 0, 0, 0, -5});
  w.Int(-1).Int(0x55AA);  // the closing number, then what follows the script

  CMemFile file(w.bytes().data(), w.size());
  CArchive ar(&file, CArchive::load);
  CScript script;
  script.AddLine(new CScriptLine);  // replaced by the read
  script.Serialize(ar);
  // Finding this number next shows that the read took the closing number and nothing after it.
  EXPECT_EQ(ar.ReadInt(), 0x55AA);

  ASSERT_EQ(script.GetCount(), 2u);
  const CScriptLine& a = *script.GetLine(0);
  EXPECT_EQ(a.m_nType, 30);
  EXPECT_EQ(a.m_strTarget, "Title");
  EXPECT_EQ(a.m_strArgument, "Hello");
  EXPECT_EQ(a.m_strAux, "x");
  EXPECT_EQ(a.m_nAux1, 7);
  EXPECT_EQ(a.m_nArgCount, 2);
  EXPECT_EQ(a.m_nAux2, 8);
  EXPECT_EQ(a.m_nAux3, 9);
  const CScriptLine& b = *script.GetLine(1);
  EXPECT_EQ(b.m_nType, STMT_FOR);
  EXPECT_EQ(b.m_strArgument, "i=1");
  EXPECT_EQ(b.m_strLimit, longLimit);
}

TEST(ScriptRecord, ACountBeyondTheDataIsTheEndOfTheFile) {
  docwriter::ArchiveWriter w;
  // The count promises a million lines but one follows, so the data ends where the second should
  // start.
  w.Int(1000000);
  WriteLine(w, {0, "a", "", "", "", 0, 1, 0, 0, 0});
  CMemFile file(w.bytes().data(), w.size());
  CArchive ar(&file, CArchive::load);
  CScript script;
  EXPECT_THROW(script.Serialize(ar), CArchiveException);
}

TEST(ScriptRecord, CopiesAreDeepAndLeaveTheErrorText) {
  CScript source;
  auto* line = new CScriptLine;
  line->m_nType = 30;
  line->m_strTarget = "t";
  line->m_strArgument = "a";
  line->m_strLimit = "l";
  line->m_strAux = "x";
  line->m_nAux1 = 1;
  line->m_nArgCount = 2;
  line->m_nAux2 = 3;
  line->m_nAux3 = 4;
  line->m_strError = "e";
  source.AddLine(line);
  // A null line is not stored: the count below stays at 1.
  source.AddLine(nullptr);
  // Set to a nonzero value so that the 0 expected in the copy shows it is not carried over.
  source.m_nIfBalance = 5;
  ASSERT_EQ(source.GetCount(), 1u);

  CScript copy;
  copy.AddLine(new CScriptLine);
  copy.AddLine(new CScriptLine);
  copy.CopyFrom(source);
  ASSERT_EQ(copy.GetCount(), 1u);
  const CScriptLine& c = *copy.GetLine(0);
  EXPECT_NE(&c, line);
  EXPECT_EQ(c.m_nType, 30);
  EXPECT_EQ(c.m_strTarget, "t");
  EXPECT_EQ(c.m_strArgument, "a");
  EXPECT_EQ(c.m_strLimit, "l");
  EXPECT_EQ(c.m_strAux, "x");
  EXPECT_EQ(c.m_nAux1, 1);
  EXPECT_EQ(c.m_nArgCount, 2);
  EXPECT_EQ(c.m_nAux2, 3);
  EXPECT_EQ(c.m_nAux3, 4);
  EXPECT_EQ(c.m_strError, "");
  EXPECT_EQ(copy.m_nIfBalance, 0);

  // Emptying the copy must leave the source's line in place, which shared lines would not allow.
  copy.RemoveAll();
  EXPECT_EQ(copy.GetCount(), 0u);
  EXPECT_EQ(source.GetCount(), 1u);
}

}  // namespace
