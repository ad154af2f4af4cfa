/*
 * Writes object, page and page manager records for the fixture's host and reads them back, each
 * ReadBack here passing the bytes of the matching Write to testsupport::ReadBack.
 */
#include "support/DocumentTest.h"

#include "document/Page.h"
#include "document/PageManager.h"
#include "document/PageObject.h"

namespace testsupport {

docwriter::ArchiveWriter DocumentTest::Write(const docwriter::ObjectRecord& record) const {
  docwriter::ArchiveWriter w;
  // The version is taken at the time of the call, so a test sets host.m_nVersion before writing.
  docwriter::WriteObject(w, record, host.m_nVersion);
  return w;
}

docwriter::ArchiveWriter DocumentTest::Write(const docwriter::PageRecord& record) const {
  docwriter::ArchiveWriter w;
  docwriter::WritePage(w, record, host.m_nVersion);
  return w;
}

docwriter::ArchiveWriter DocumentTest::Write(const docwriter::PageManagerRecord& record) const {
  docwriter::ArchiveWriter w;
  docwriter::WritePageManager(w, record, host.m_nVersion);
  return w;
}

void DocumentTest::ReadBack(const docwriter::ObjectRecord& record, CPageObject& object) const {
  // Qualified because a plain ReadBack inside the class finds just the member overloads.
  testsupport::ReadBack(Write(record), object);
}

void DocumentTest::ReadBack(const docwriter::PageRecord& record, CPage& page) const {
  testsupport::ReadBack(Write(record), page);
}

void DocumentTest::ReadBack(const docwriter::PageManagerRecord& record, CPageManager& manager) const {
  testsupport::ReadBack(Write(record), manager);
}

}  // namespace testsupport
