// What the player window knows of the processor: its name and its clock, for the
// script built-ins proctype and procfreq. Identified through CPUID; the clock measured
// with the time-stamp counter, or estimated from a fixed piece of work without one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/services/Processor.h"
#include "platform/win32/Types.h"

// What the processor information asks of the machine; tests give their own.
class IProcessorProbe {
 public:
  virtual ~IProcessorProbe() = default;
  // CPUID of the leaf; false when the instruction is missing or fails.
  virtual bool Cpuid(uint32_t leaf, platform::CpuidRegisters& out) const = 0;
  // The clock in MHz measured with the time-stamp counter.
  virtual int MeasureClockMHz() const = 0;
  // Seconds that ten million bit scans take; 0 or less when they cannot be timed.
  virtual double TimeBitScans() const = 0;
};

// The machine's own probe. Its clock is measured once per process, when first asked
// for (50 ms of busy waiting), and then kept, however many player windows ask.
const IProcessorProbe& MachineProcessorProbe();

// The clock measured with the time-stamp counter, taken from the probe when asked for.
class ClockMeasurement {
 public:
  explicit ClockMeasurement(const IProcessorProbe& probe) : m_probe(probe) {}
  int GetMHz() const { return m_probe.MeasureClockMHz(); }

 private:
  const IProcessorProbe& m_probe;
};

// Vendor codes, from the CPUID vendor text.
enum ProcessorVendor {
  VENDOR_AMD = 0,        // "AuthenticAMD", "AMD ISBETTER"
  VENDOR_INTEL = 1,      // "GenuineIntel"
  VENDOR_NSC = 2,        // "Geode By NSC"
  VENDOR_UMC = 3,        // "UMC UMC UMC "
  VENDOR_CYRIX = 4,      // "CyrixInstead"
  VENDOR_NEXGEN = 5,     // "NexGenDriven"
  VENDOR_CENTAUR = 6,    // "CentaurHauls"
  VENDOR_RISE = 7,       // "RiseRiseRise"
  VENDOR_TRANSMETA = 8,  // "GenuineTMx86", "TransmetaCPU"
  VENDOR_UNKNOWN = 9,
};

class CProcessorInfo {
 public:
  // Identifies the processor and measures its clock; never fails.
  CProcessorInfo();
  explicit CProcessorInfo(const IProcessorProbe& probe);
  CProcessorInfo(const CProcessorInfo&) = delete;
  CProcessorInfo& operator=(const CProcessorInfo&) = delete;

  // The processor's name (Windows-1252); empty when it could not be identified.
  std::string GetName() const { return m_szName; }
  // The clock in MHz; -1 when unknown.
  int GetMHz() const { return m_pClock ? m_pClock->GetMHz() : m_nMHz; }

  int m_nVendor = VENDOR_UNKNOWN;
  char m_szVendor[13] = {};
  // CPUID function 1, EDX; only the time-stamp counter's flag decides anything.
  BYTE m_bFpu = 0, m_bTsc = 0, m_bApic = 0, m_bMtrr = 0, m_bCmov = 0, m_bPsn = 0, m_bAcpi = 0, m_bMmx = 0,
       m_bSse = 0, m_bSse2 = 0, m_bTm = 0, m_bIa64 = 0;
  // CPUID function 1, EAX.
  int m_nType = 0, m_nFamily = 0, m_nModel = 0, m_nStepping = 0, m_nExtFamily = 0, m_nExtModel = 0;
  // Intel only.
  BYTE m_bHyperThreading = 0;
  int m_nLogicalProcessors = 1;
  int m_nApicId = 0;
  // A brand string has 48 characters; some model names of the table are longer (58).
  char m_szName[64] = {};
  int m_nMHz = -1;
  std::unique_ptr<ClockMeasurement> m_pClock;

 private:
  bool HasCpuid() const;
  void IdentifyVendor();
  void ReadFeatures();
  bool MeasureClock();
  void EstimateClock();
  bool HasExtendedLeaf(uint32_t leaf) const;
  bool ReadBrandString();
  bool LookUpModelName();
  void SetName(const char* name);

  const IProcessorProbe& m_probe;
};
