// The memory budget of one document load: what the load keeps (pictures, page and
// object records with their strings and scripts, embedded files, the contents of an
// envelope) is counted as it is made, before the memory is taken wherever the size is
// known first, and the load ends with the framework's out-of-memory report as soon as
// the count would pass the budget (doclimits::kLoadBudgetBytes). Counts that pass a
// bound of Limits.h end the load the same way.
//
// Copies of bytes as they stand in the document, freed as soon as they are decoded,
// are not counted: none is larger than the document itself. Counted only once they
// exist are a string (no larger than the bytes it was read from), a script (at most
// kMaxScriptLines lines, script/Limits.h) and a JPEG picture, whose size the image
// library knows first (at most its picture bound, imaging/Limits.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/DocumentHost.h"

class CArchive;
class CScript;

// Thrown when a load passes its budget or a bound: the out-of-memory report has been
// shown, and the loader ends the load as for any refused block.
class CLoadOutOfMemoryException : public CLoadAbortedException {
 public:
  CLoadOutOfMemoryException();
};

// One load on the calling thread, for as long as an instance lives. The first instance
// starts the load with the limit set now; instances made while it runs (the page
// manager's record inside the player's header, an envelope's inner document) join it.
// Outside a load nothing is counted.
class CLoadBudget {
 public:
  CLoadBudget();
  ~CLoadBudget();
  CLoadBudget(const CLoadBudget&) = delete;
  CLoadBudget& operator=(const CLoadBudget&) = delete;

  // What a load counted.
  struct Figures {
    uint64_t limit = 0;     // the budget
    uint64_t kept = 0;      // counted and not given back
    uint64_t peak = 0;      // the most that was counted at one time
    bool exceeded = false;  // the load ended on its budget or a bound
  };

  // Counts bytes the load keeps from now on; shows the out-of-memory report and throws
  // CLoadOutOfMemoryException when they would take it past its limit (nothing is then
  // counted).
  static void Charge(uint64_t bytes);
  // Charge for one block of the heap: its bytes and what the allocator adds to each.
  static void ChargeBlock(uint64_t bytes) { Charge(bytes + kBlockOverhead); }
  // Gives back bytes counted before (a buffer freed during the load).
  static void Release(uint64_t bytes);
  // Ends the load as Charge does when count is above bound.
  static void CheckBound(int64_t count, int64_t bound);
  // Shows the report and throws, marking the load as ended on its budget.
  [[noreturn]] static void Exceed();

  // The load in progress on this thread (all zero outside one), and the last one that
  // ended on it.
  static Figures Current();
  static Figures LastLoad();
  // Sets the limit of the loads that start from now on; returns the one before. Tests
  // make it small; the player keeps doclimits::kLoadBudgetBytes.
  static uint64_t SetLimit(uint64_t bytes);

  // The bytes a heap block costs beyond the ones asked for.
  static constexpr uint64_t kBlockOverhead = 16;
  // One entry of a list of owned pointers, which grows by doubling.
  static constexpr uint64_t kListSlotBytes = 2 * sizeof(void*);

 private:
  bool m_bOutermost;
};

namespace docread {

// Heap bytes a string or a vector keeps beyond its own object: none while a string fits
// in place, else its capacity and one block.
uint64_t HeapBytes(const std::string& s);
template <typename T>
uint64_t HeapBytes(const std::vector<T>& v) {
  return v.capacity() == 0 ? 0 : v.capacity() * sizeof(T) + CLoadBudget::kBlockOverhead;
}
// A script's lines with their strings.
uint64_t ScriptBytes(const CScript& script);

// Reads a script record and counts what it keeps. A script the script reader refuses
// as too large for memory ends the load with the out-of-memory report.
void ReadScript(CArchive& ar, CScript& script);

}  // namespace docread
