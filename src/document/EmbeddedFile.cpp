/*
 * Reads one embedded file record: kind, data block, then name. Serialize picks the layout of the
 * block by GetDocVersion, so the version must be set before an item is read, and ReadCompressed
 * handles the newer layout. The size of a block is checked and charged to CLoadBudget before
 * m_pData takes memory for it.
 */
#include "document/EmbeddedFile.h"

#include "document/DocumentHost.h"
#include "document/Limits.h"
#include "document/LoadBudget.h"
#include "document/RecordReader.h"
#include "platform/framework/Archive.h"
#include "platform/win32/PathView.h"

void CEmbeddedFile::Serialize(CArchive& ar) {
  if (!ar.IsLoading()) return;
  FreeData();
  // The item and its entry in the store's list.
  CLoadBudget::ChargeBlock(sizeof(CEmbeddedFile));
  CLoadBudget::Charge(CLoadBudget::kListSlotBytes);
  m_nKind = ar.ReadInt();
  if (GetDocVersion() < 11) {
    const int32_t size = ar.ReadInt();
    if (size > 0) {
      docread::CheckBytes(ar, size);
      CLoadBudget::ChargeBlock(static_cast<uint64_t>(size));
      m_pData = docread::ReadBytes(ar, size);
      m_nSize = size;
    }
  } else {
    ReadCompressed(ar);
  }
  ar >> m_strName;
  CLoadBudget::Charge(docread::HeapBytes(m_strName));
}

void CEmbeddedFile::ReadCompressed(CArchive& ar) {
  const int32_t size = ar.ReadInt();
  // An empty file ends here: no packed size follows in the record.
  if (size == 0) return;
  const int32_t packed = ar.ReadInt();
  if (size < 0 || size > doclimits::kMaxEmbeddedFileSize || packed < 0) docread::ThrowCorrupt(ar);
  // Packed size 0 marks bytes stored as they are.
  if (packed == 0) {
    docread::CheckBytes(ar, size);
    CLoadBudget::ChargeBlock(static_cast<uint64_t>(size));
    m_pData = docread::ReadBytes(ar, size);
    m_nSize = size;
    return;
  }
  docread::CheckBytes(ar, packed);
  if (!docread::InflatedSizePlausible(static_cast<uint64_t>(size), static_cast<uint64_t>(packed)))
    docread::ThrowCorrupt(ar);
  const std::vector<BYTE> src = docread::ReadBytes(ar, packed);
  CLoadBudget::ChargeBlock(static_cast<uint64_t>(size));
  m_pData.assign(static_cast<size_t>(size), 0);
  m_nSize = size;
  // A failed inflate is only reported: the packed bytes are already consumed, so the name can
  // still be read and the load goes on.
  if (!docread::Inflate(src, m_pData)) docread::Report("Uncompression failed (Embedded Sound)");
}

void CEmbeddedFile::FreeData() {
  // Bytes freed while the document loads (a file written out) leave its budget.
  CLoadBudget::Release(docread::HeapBytes(m_pData));
  m_pData.clear();
  m_pData.shrink_to_fit();
  m_nSize = 0;
}

const char* CEmbeddedFile::SoundPrefix(int kind) {
  static const char* const kPrefixes[] = {"_vxt_wav_", "_vxt_mod_", "_vxt_mid_", "_vxt_s3m_",
                                          "_vxt_xm_",  "_vxt_it_",  "_vxt_rmi_"};
  // Kinds start at 1 and the table at 0: kind 3 gives entry 2, "_vxt_mid_".
  return kind >= EMB_WAV && kind <= EMB_RMI ? kPrefixes[kind - EMB_WAV] : nullptr;
}

bool CEmbeddedFile::IsPlainFileName(const std::string& name) {
  // A NUL would cut the name short where it meets the file system.
  return platform::IsPlainFileName(name) && name.find('\0') == std::string::npos;
}
