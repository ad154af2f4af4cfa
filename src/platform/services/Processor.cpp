/*
 * Wraps the processor's instructions and the monotonic clock, with fallbacks for processors other
 * than x86.
 */
#include "platform/services/Processor.h"

#include <time.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define ZVR_X86 1
#endif

namespace platform {

bool Cpuid(uint32_t leaf, CpuidRegisters& out) {
#ifdef ZVR_X86
  // __get_cpuid_max answers 0 where the instruction is missing (early 32-bit processors).
  if (__get_cpuid_max(0, nullptr) == 0) return false;
  unsigned int a = 0, b = 0, c = 0, d = 0;
  __cpuid_count(leaf, 0, a, b, c, d);
  out.eax = a;
  out.ebx = b;
  out.ecx = c;
  out.edx = d;
  return true;
#else
  (void)leaf;
  out = CpuidRegisters{};
  return false;
#endif
}

bool ReadTimeStampCounter(uint64_t& value) {
#ifdef ZVR_X86
  value = __rdtsc();
  return true;
#else
  value = 0;
  return false;
#endif
}

bool QueryPerformanceCounter(int64_t& ticks) {
  struct timespec ts;
  if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return false;
  // Whole nanoseconds, matching the frequency below: 2 s and 5 ns make 2000000005.
  ticks = static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
  return true;
}

bool QueryPerformanceFrequency(int64_t& ticksPerSecond) {
  ticksPerSecond = 1000000000;
  return true;
}

void RunBitScans(int count) {
  for (int i = 0; i < count; ++i) {
    uint32_t index = 0;
#ifdef ZVR_X86
    // Only bit 31 is set, so the scan passes 31 zero bits. Volatile keeps the compiler from
    // dropping the instruction, whose result is unused.
    asm volatile("bsf %1, %0" : "=r"(index) : "r"(0x80000000u));
#else
    // The volatile read and the empty asm statement keep the loop's work from being optimised
    // away.
    volatile uint32_t value = 0x80000000u;
    index = static_cast<uint32_t>(__builtin_ctz(value));
    asm volatile("" : : "r"(index));
#endif
    (void)index;
  }
}

}  // namespace platform
