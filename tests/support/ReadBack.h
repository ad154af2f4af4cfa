// Reading a record back from the document writer's bytes with a sentinel after it,
// so that a field read under the wrong version gate shows as a wrong sentinel.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "docwriter/ArchiveWriter.h"
#include "platform/framework/Archive.h"

namespace testsupport {

inline constexpr int32_t kSentinel = 0x5E471E17;

// Reads one record with rec.Serialize and checks that the sentinel follows it.
template <class Record>
void ReadBack(const docwriter::ArchiveWriter& w, Record& rec) {
  docwriter::ArchiveWriter all = w;
  all.Int(kSentinel);
  CMemFile file(all.bytes().data(), all.size());
  CArchive ar(&file, CArchive::load);
  rec.Serialize(ar);
  EXPECT_EQ(ar.ReadInt(), kSentinel) << "the record read too much or too little";
  EXPECT_EQ(ar.BytesLeft(), 0u);
}

// Reads without a sentinel, for bad input that must stop the reader.
template <class Record>
void ReadRaw(const docwriter::ArchiveWriter& w, Record& rec) {
  CMemFile file(w.bytes().data(), w.size());
  CArchive ar(&file, CArchive::load);
  rec.Serialize(ar);
}

}  // namespace testsupport
