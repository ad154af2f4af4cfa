#include "document/MetaFile.h"

#include "document/RecordReader.h"
#include "platform/framework/Archive.h"

void CMMetaFile::Serialize(CArchive& ar) {
  if (!ar.IsLoading()) return;
  ar.ReadExact(m_header, kHeaderSize);
  const int32_t n = ar.ReadInt();
  // The byte count must be one the data can hold; a negative one cannot be stepped over.
  m_emfBits = docread::ReadBytes(ar, n);
}
