/*
 * Counts the bytes one load keeps, in figures held per thread. The outermost CLoadBudget opens the
 * count, nested ones leave it alone, and its destructor moves the figures to t_last, also when an
 * exception unwinds the load. Charge and Release work on whichever load is open.
 */
#include "document/LoadBudget.h"

#include <algorithm>
#include <new>

#include "document/Limits.h"
#include "document/RecordReader.h"
#include "script/Script.h"

namespace {

// The framework's standard out-of-memory report.
constexpr char kOutOfMemory[] = "Out of memory.";

// The load in progress on this thread, the last one ended, and the limit new loads get.
thread_local CLoadBudget::Figures* t_pCurrent = nullptr;
thread_local CLoadBudget::Figures t_current;
thread_local CLoadBudget::Figures t_last;
thread_local uint64_t t_limit = doclimits::kLoadBudgetBytes;

}  // namespace

CLoadOutOfMemoryException::CLoadOutOfMemoryException() : CLoadAbortedException(kOutOfMemory) {}

CLoadBudget::CLoadBudget() : m_bOutermost(t_pCurrent == nullptr) {
  if (!m_bOutermost) return;
  t_current = Figures();
  t_current.limit = t_limit;
  t_pCurrent = &t_current;
}

CLoadBudget::~CLoadBudget() {
  if (!m_bOutermost) return;
  t_last = t_current;
  t_pCurrent = nullptr;
  t_current = Figures();
}

void CLoadBudget::Charge(uint64_t bytes) {
  Figures* load = t_pCurrent;
  if (!load) return;
  // Subtracting avoids the overflow that kept + bytes could have, and relies on kept never passing
  // limit. With limit 100 and kept 90, 10 more pass and 11 throw.
  if (bytes > load->limit - load->kept) Exceed();
  load->kept += bytes;
  load->peak = std::max(load->peak, load->kept);
}

void CLoadBudget::Release(uint64_t bytes) {
  Figures* load = t_pCurrent;
  if (!load) return;
  // Capped so that giving back too much stops at 0 instead of wrapping round.
  load->kept -= std::min(bytes, load->kept);
}

void CLoadBudget::CheckBound(int64_t count, int64_t bound) {
  if (count > bound) Exceed();
}

void CLoadBudget::Exceed() {
  // Marked before the throw, so the figures copied by the destructor carry it.
  if (t_pCurrent) t_pCurrent->exceeded = true;
  docread::Report(kOutOfMemory);
  throw CLoadOutOfMemoryException();
}

CLoadBudget::Figures CLoadBudget::Current() { return t_pCurrent ? *t_pCurrent : Figures(); }

CLoadBudget::Figures CLoadBudget::LastLoad() { return t_last; }

uint64_t CLoadBudget::SetLimit(uint64_t bytes) {
  const uint64_t old = t_limit;
  // A running load keeps the limit it copied at its start.
  t_limit = bytes;
  return old;
}

namespace docread {

uint64_t HeapBytes(const std::string& s) {
  // A string keeps its text in place up to the capacity it has when empty.
  static const size_t inPlace = std::string().capacity();
  // The 1 is the terminating zero: a heap capacity of 40 counts as 57.
  return s.capacity() <= inPlace ? 0 : s.capacity() + 1 + CLoadBudget::kBlockOverhead;
}

uint64_t ScriptBytes(const CScript& script) {
  uint64_t bytes = HeapBytes(script.m_pLines);
  for (const auto& line : script.m_pLines) {
    bytes += sizeof(CScriptLine) + CLoadBudget::kBlockOverhead;
    bytes += HeapBytes(line->m_strTarget) + HeapBytes(line->m_strArgument) + HeapBytes(line->m_strLimit) +
             HeapBytes(line->m_strAux) + HeapBytes(line->m_strError);
  }
  return bytes;
}

void ReadScript(CArchive& ar, CScript& script) {
  try {
    script.Serialize(ar);
  } catch (const std::bad_alloc&) {
    // Frees the partly read lines before the report is shown.
    script.RemoveAll();
    CLoadBudget::Exceed();
  }
  CLoadBudget::Charge(ScriptBytes(script));
}

}  // namespace docread
