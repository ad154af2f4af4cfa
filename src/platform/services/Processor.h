// The processor's own facts: its identification instruction (CPUID), its time-stamp
// counter and a fixed piece of work to time, with the monotonic performance counter
// that times them. On x86 and x86-64 these are the real instructions; elsewhere there
// is no CPUID and no time-stamp counter, and the calls say so.
#pragma once

#include <cstdint>

namespace platform {

struct CpuidRegisters {
  uint32_t eax = 0;
  uint32_t ebx = 0;
  uint32_t ecx = 0;
  uint32_t edx = 0;
};

// Executes CPUID for the leaf (sub-leaf 0). False where the processor has no such
// instruction; a leaf beyond the processor's range answers what the processor answers.
bool Cpuid(uint32_t leaf, CpuidRegisters& out);

// Reads the time-stamp counter; false where there is none to read.
bool ReadTimeStampCounter(uint64_t& value);

// The performance counter: real monotonic time (never a test's virtual clock), in
// ticks of PerformanceFrequency per second. False when there is no such clock.
bool QueryPerformanceCounter(int64_t& ticks);
bool QueryPerformanceFrequency(int64_t& ticksPerSecond);

// Executes a bit scan forward of the value 0x80000000 `count` times: a fixed amount of
// work whose duration estimates the clock of a processor without a time-stamp counter.
void RunBitScans(int count);

}  // namespace platform
