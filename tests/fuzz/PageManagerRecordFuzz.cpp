// Reads arbitrary bytes as a page manager's record under the version of the
// first byte: the reader may refuse, but never crash, hang or take huge memory.
#include <cstddef>
#include <cstdint>

#include "document/DocumentHost.h"
#include "document/PageManager.h"
#include "platform/framework/Archive.h"
#include "support/TestDocumentHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static testsupport::TestDocumentHost host;
  host.m_nVersion = 1 + data[0] % 27;
  CMemFile file(data + 1, size - 1);
  CArchive ar(&file, CArchive::load);
  try {
    CPageManager pm;
    pm.Serialize(ar);
  } catch (const CArchiveException&) {
  } catch (const CLoadAbortedException&) {
  }
  return 0;
}
