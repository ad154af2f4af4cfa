// Fixtures for the tests of the document model's records: a document host of the
// test's own (the current version unless the test sets host.m_nVersion), and records
// written with the document writer for the host's version and read back.
#pragma once

#include <gtest/gtest.h>

#include "docwriter/ArchiveWriter.h"
#include "docwriter/RecordWriter.h"
#include "support/ReadBack.h"
#include "support/TestDocumentHost.h"

class CPage;
class CPageManager;
class CPageObject;

namespace testsupport {

class DocumentTest : public testing::Test {
 protected:
  // The record as the writer writes it for the host's version, for a test that
  // changes or adds bytes before reading.
  docwriter::ArchiveWriter Write(const docwriter::ObjectRecord& record) const;
  docwriter::ArchiveWriter Write(const docwriter::PageRecord& record) const;
  docwriter::ArchiveWriter Write(const docwriter::PageManagerRecord& record) const;

  // The record written for the host's version and read back; fails the test unless
  // the reader stops exactly at the record's end.
  void ReadBack(const docwriter::ObjectRecord& record, CPageObject& object) const;
  void ReadBack(const docwriter::PageRecord& record, CPage& page) const;
  void ReadBack(const docwriter::PageManagerRecord& record, CPageManager& manager) const;
  // Bytes the test has written or changed itself (testsupport::ReadBack, which the
  // overloads above would hide in a test's body).
  template <class Record>
  static void ReadBack(const docwriter::ArchiveWriter& w, Record& record) {
    testsupport::ReadBack(w, record);
  }

  TestDocumentHost host;
};

// A suite run once for each document version of its parameter: the host has it.
class DocumentVersionTest : public DocumentTest, public testing::WithParamInterface<int> {
 protected:
  DocumentVersionTest() { host.m_nVersion = GetParam(); }
};

// A suite of cases of another kind, with the host at the current version.
template <class Param>
class DocumentTestWithParam : public DocumentTest, public testing::WithParamInterface<Param> {};

}  // namespace testsupport
