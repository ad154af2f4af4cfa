#include "script/Script.h"

#include <cstdint>
#include <new>

#include "platform/framework/Archive.h"
#include "script/Limits.h"

namespace {

// The smallest line record: the kind, four empty strings and five ints.
constexpr uint64_t kMinLineBytes = 28;

}  // namespace

void CScriptLine::Serialize(CArchive& ar) {
  if (!ar.IsLoading()) return;
  ar >> m_nType >> m_strTarget >> m_strArgument >> m_strLimit >> m_strAux >> m_nAux1 >> m_nArgCount >>
      m_nAux2 >> m_nAux3;
  (void)ar.ReadInt();  // a number the authoring tool writes; it has no meaning here
}

CScriptLine* CScriptLine::CopyFrom(const CScriptLine& other) {
  m_nType = other.m_nType;
  m_strTarget = other.m_strTarget;
  m_strArgument = other.m_strArgument;
  m_strLimit = other.m_strLimit;
  m_strAux = other.m_strAux;
  m_nAux1 = other.m_nAux1;
  m_nArgCount = other.m_nArgCount;
  m_nAux2 = other.m_nAux2;
  m_nAux3 = other.m_nAux3;
  return this;
}

void CScript::Serialize(CArchive& ar) {
  if (!ar.IsLoading()) return;
  RemoveAll();
  const int n = ar.ReadInt();
  // A count that the data can hold but no script reaches is refused as memory that
  // cannot be had, before the first line is made.
  if (n > scriptlimits::kMaxScriptLines && static_cast<uint64_t>(n) <= ar.BytesLeft() / kMinLineBytes) throw std::bad_alloc();
  for (int i = 0; i < n; ++i) {
    // A count beyond the data ends at the end of the data instead of growing the
    // list first.
    if (ar.BytesLeft() < kMinLineBytes) {
      RemoveAll();
      throw CArchiveException(CArchiveException::endOfFile, ar.GetFile() ? ar.GetFile()->GetFilePath() : "");
    }
    auto line = std::make_unique<CScriptLine>();
    line->Serialize(ar);
    m_pLines.push_back(std::move(line));
  }
  (void)ar.ReadInt();  // the closing number
}

CScript* CScript::CopyFrom(const CScript& other) {
  RemoveAll();
  for (const auto& l : other.m_pLines) {
    auto copy = std::make_unique<CScriptLine>();
    copy->CopyFrom(*l);
    m_pLines.push_back(std::move(copy));
  }
  return this;
}

void CScript::AddLine(CScriptLine* line) {
  if (line) m_pLines.emplace_back(line);
}
