/*
 * Identifies the processor through CPUID and finds a name and a clock for it. Everything is asked
 * through a probe: the machine's own probe forwards to the platform layer, and another can be
 * passed to the constructor. Construction runs in a fixed order, because the vendor and family
 * read first steer the feature flags, the clock estimate and the choice of extended leaves. The
 * name comes from the brand string if the processor has one, otherwise from the tables of models
 * and fallbacks. With a time-stamp counter the clock is measured when it is first asked for;
 * without one it is estimated during construction.
 */
#include "player/ProcessorInfo.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// The estimate's fixed work.
constexpr int kBitScans = 10000000;

// Timings of the clock measurement, in milliseconds.
constexpr int kMeasureMs = 50;

// ---- the measurement with the time-stamp counter ----

using WaitFunction = void (*)(int ms);

// Busy waits for `ms` on the performance counter. The calibration makes the same
// timing calls without the wait: its loop ends after its first reading (unless that
// reading happens to hit the target exactly).
void CounterWait(int ms, bool calibration) {
  int64_t frequency = 0;
  if (!platform::QueryPerformanceFrequency(frequency)) return;
  // Dividing before multiplying keeps the product small and drops a remainder below 1000 ticks per
  // second. At 10,000,000 ticks per second, 50 ms gives 10,000 * 50 = 500,000 ticks.
  const int64_t target = frequency / 1000 * ms;
  int64_t start = 0, now = 0;
  platform::QueryPerformanceCounter(start);
  do {
    platform::QueryPerformanceCounter(now);
  } while (calibration ? now - start == target : now - start < target);
}

void TimedWait(int ms) { CounterWait(ms, false); }
void CalibrationWait(int ms) { CounterWait(ms, true); }

// Time-stamp counter cycles that the wait takes; all bits set when the counter fails.
uint64_t MeasureTsc(WaitFunction wait, int ms) {
  uint64_t before = 0, after = 0;
  if (!platform::ReadTimeStampCounter(before)) return ~0ull;
  wait(ms);
  if (!platform::ReadTimeStampCounter(after)) return ~0ull;
  return after - before;
}

// The calibration run makes the same timing calls, so subtracting it leaves the cycles of the wait
// itself. A difference of 150,000,000 cycles over 50 ms is 3,000,000 per millisecond, hence 3000
// MHz. The division is done in 64 bits and capped at INT_MAX, so the cast cannot turn negative.
int MeasureOnce() {
  const uint64_t cycles = MeasureTsc(TimedWait, kMeasureMs);
  const uint64_t overhead = MeasureTsc(CalibrationWait, kMeasureMs);
  const uint64_t mhz = (cycles - overhead) / kMeasureMs / 1000;
  return static_cast<int>(std::min<uint64_t>(mhz, INT_MAX));
}

// Holds no members; the one thing it keeps is the static measurement inside MeasureClockMHz, which
// is why a single const instance can be shared.
class MachineProbe : public IProcessorProbe {
 public:
  bool Cpuid(uint32_t leaf, platform::CpuidRegisters& out) const override { return platform::Cpuid(leaf, out); }
  int MeasureClockMHz() const override {
    // The clock does not change while the player runs: one measurement serves every window.
    static const int mhz = MeasureOnce();
    return mhz;
  }
  // Wall time by the performance counter: 5,000,000 ticks at 10,000,000 per second give 0.5. A
  // counter that fails gives 0.0, which EstimateClock takes as no result.
  double TimeBitScans() const override {
    int64_t frequency = 0, start = 0, end = 0;
    if (!platform::QueryPerformanceFrequency(frequency) || frequency <= 0) return 0.0;
    if (!platform::QueryPerformanceCounter(start)) return 0.0;
    platform::RunBitScans(kBitScans);
    if (!platform::QueryPerformanceCounter(end)) return 0.0;
    return static_cast<double>(end - start) / static_cast<double>(frequency);
  }
};

// ---- the vendor table ----

struct VendorRow {
  // Exactly twelve characters, since IdentifyVendor compares twelve bytes without looking for a
  // terminator; trailing blanks count.
  const char* pszText;
  int nVendor;
};

const VendorRow kVendors[] = {
    {"AuthenticAMD", VENDOR_AMD},     {"AMD ISBETTER", VENDOR_AMD},       {"GenuineIntel", VENDOR_INTEL},
    {"Geode By NSC", VENDOR_NSC},     {"UMC UMC UMC ", VENDOR_UMC},       {"CyrixInstead", VENDOR_CYRIX},
    {"NexGenDriven", VENDOR_NEXGEN},  {"CentaurHauls", VENDOR_CENTAUR},   {"RiseRiseRise", VENDOR_RISE},
    {"GenuineTMx86", VENDOR_TRANSMETA}, {"TransmetaCPU", VENDOR_TRANSMETA},
};

// ---- the model names, for processors without a brand string ----

constexpr int kAny = -1;

// A known combination; a model of kAny stands for every model of the family.
struct ModelRow {
  int nVendor;
  int nFamily;
  // Compared with the four-bit model from CPUID, so it runs from 0 to 15. The extended family and
  // model take no part in the table match.
  int nModel;
  // Must fit in m_szName with its terminator, so at most 63 bytes; SetName cuts off the rest.
  const char* pszName;
};

// The text of a branch's unknown models; a family of kAny stands for every family of
// the vendor without its own branch.
struct FallbackRow {
  int nVendor;
  int nFamily;
  const char* pszName;
};

// Windows-1252: \xAE is the registered sign, \x99 the trade mark sign, \xB5 the micro sign.
const ModelRow kModels[] = {
    {VENDOR_INTEL, 4, 0, "i80486DX-25/33"},
    {VENDOR_INTEL, 4, 1, "i80486DX-50"},
    {VENDOR_INTEL, 4, 2, "i80486SX"},
    {VENDOR_INTEL, 4, 3, "i80486DX2"},
    {VENDOR_INTEL, 4, 4, "i80486SL"},
    {VENDOR_INTEL, 4, 5, "i80486SX2"},
    {VENDOR_INTEL, 4, 7, "i80486DX2WB"},
    {VENDOR_INTEL, 4, 8, "i80486DX4"},
    {VENDOR_INTEL, 4, 9, "i80486DX4WB"},
    {VENDOR_INTEL, 5, 0, "P5 A-Step"},
    {VENDOR_INTEL, 5, 1, "P5"},
    {VENDOR_INTEL, 5, 2, "P54C"},
    {VENDOR_INTEL, 5, 3, "P24T OverDrive"},
    {VENDOR_INTEL, 5, 4, "P55C"},
    {VENDOR_INTEL, 5, 7, "P54C"},
    {VENDOR_INTEL, 5, 8, "P55C (0.25 \xB5m)"},
    {VENDOR_INTEL, 6, 0, "P6 A-Step"},
    {VENDOR_INTEL, 6, 1, "P6"},
    {VENDOR_INTEL, 6, 3, "Pentium\xAE II (0.28 \xB5m)"},
    {VENDOR_INTEL, 6, 5, "Pentium\xAE II (0.25 \xB5m)"},
    {VENDOR_INTEL, 6, 6, "Pentium\xAE II With On-Die L2 Cache"},
    {VENDOR_INTEL, 6, 7, "Pentium\xAE III (0.25 \xB5m)"},
    {VENDOR_INTEL, 6, 8, "Pentium\xAE III (0.18 \xB5m) With 256 KB On-Die L2 Cache "},
    {VENDOR_INTEL, 6, 9, "Pentium\xAE M (0.13 \xB5m)"},
    {VENDOR_INTEL, 6, 10, "Pentium\xAE III (0.18 \xB5m) With 1 Or 2 MB On-Die L2 Cache "},
    {VENDOR_INTEL, 6, 11, "Pentium\xAE III (0.13 \xB5m) With 256 Or 512 KB On-Die L2 Cache "},
    {VENDOR_INTEL, 6, 13, "Pentium\xAE M (90 nm)"},
    {VENDOR_INTEL, 7, kAny, "Intel Merced (IA-64)"},
    // Family 15 with extended family 0; extended family 1 is the McKinley (LookUpModelName).
    {VENDOR_INTEL, 15, 0, "Pentium\xAE IV (0.18 \xB5m)"},
    {VENDOR_INTEL, 15, 1, "Pentium\xAE IV (0.18 \xB5m)"},
    {VENDOR_INTEL, 15, 2, "Pentium\xAE IV (0.13 \xB5m)"},
    {VENDOR_INTEL, 15, 3, "Pentium\xAE IV (90 nm)"},
    {VENDOR_AMD, 4, 3, "80486DX2"},
    {VENDOR_AMD, 4, 7, "80486DX2WB"},
    {VENDOR_AMD, 4, 8, "80486DX4"},
    {VENDOR_AMD, 4, 9, "80486DX4WB"},
    {VENDOR_AMD, 4, 14, "5x86"},
    {VENDOR_AMD, 4, 15, "5x86WB"},
    {VENDOR_AMD, 5, 0, "SSA5 (PR75, PR90, PR100)"},
    {VENDOR_AMD, 5, 1, "5k86 (PR120, PR133)"},
    {VENDOR_AMD, 5, 2, "5k86 (PR166)"},
    {VENDOR_AMD, 5, 3, "5k86 (PR200)"},
    {VENDOR_AMD, 5, 6, "K6 (0.30 \xB5m)"},
    {VENDOR_AMD, 5, 7, "K6 (0.25 \xB5m)"},
    {VENDOR_AMD, 5, 8, "K6-2"},
    {VENDOR_AMD, 5, 9, "K6-III"},
    {VENDOR_AMD, 5, 13, "K6-2+ or K6-III+ (0.18 \xB5m)"},
    {VENDOR_AMD, 6, 1, "Athlon\x99 (0.25 \xB5m)"},
    {VENDOR_AMD, 6, 2, "Athlon\x99 (0.18 \xB5m)"},
    {VENDOR_AMD, 6, 3, "Duron\x99 (SF core)"},
    {VENDOR_AMD, 6, 4, "Athlon\x99 (Thunderbird core)"},
    {VENDOR_AMD, 6, 6, "Athlon\x99 (Palomino core)"},
    {VENDOR_AMD, 6, 7, "Duron\x99 (Morgan core)"},
    {VENDOR_AMD, 6, 8, "Athlon\x99 (Thoroughbred core)"},
    {VENDOR_AMD, 6, 10, "Athlon\x99 (Barton core)"},
    {VENDOR_AMD, 15, 4, "Athlon\x99 64"},
    {VENDOR_AMD, 15, 5, "Opteron\x99"},
    {VENDOR_NSC, kAny, kAny, "Cx486SLC \\ DLC \\ Cx486S A-Step"},
    {VENDOR_UMC, 4, 1, "U5D"},
    {VENDOR_UMC, 4, 2, "U5S"},
    {VENDOR_CYRIX, 4, 4, "MediaGX"},
    {VENDOR_CYRIX, 4, 9, "Cx5x86"},
    {VENDOR_CYRIX, 5, 2, "Cx6x86"},
    {VENDOR_CYRIX, 5, 4, "MediaGX GXm"},
    {VENDOR_CYRIX, 6, 0, "6x86MX"},
    {VENDOR_CYRIX, 6, 5, "Cyrix III (Joshua)"},
    {VENDOR_NEXGEN, 5, 0, "Nx586"},
    {VENDOR_CENTAUR, 5, 4, "WinChip C6"},
    {VENDOR_CENTAUR, 5, 8, "WinChip 2"},
    {VENDOR_CENTAUR, 5, 9, "WinChip 3"},
    {VENDOR_CENTAUR, 6, 6, "VIA C3 (Samuel)"},
    {VENDOR_CENTAUR, 6, 7, "VIA C3 (Samuel 2 / Ezra)"},
    {VENDOR_CENTAUR, 6, 8, "VIA C3 (Ezra-T)"},
    {VENDOR_CENTAUR, 6, 9, "VIA C3 (Nehemiah)"},
    {VENDOR_RISE, 5, 0, "mP6 (0.25 \xB5m)"},
    {VENDOR_RISE, 5, 2, "mP6 (0.18 \xB5m)"},
    {VENDOR_TRANSMETA, 5, 4, "Crusoe TM3x00 and TM5x00"},
    {VENDOR_TRANSMETA, 15, 2, "Efficeon TM8x00"},
};

// The first matching row wins, so a vendor's kAny row has to follow its rows for single families.
// An AMD family 15 with model 7 has no model row, passes the rows for 4, 5 and 6 and ends at
// "Unknown AMD family". VENDOR_NSC needs no row here because its model row matches every family
// and model.
const FallbackRow kFallbacks[] = {
    {VENDOR_INTEL, 4, "Unknown 80486 family"},
    {VENDOR_INTEL, 5, "Unknown Pentium\xAE family"},
    {VENDOR_INTEL, 6, "Unknown P6 family"},
    {VENDOR_INTEL, 15, "Unknown Pentium 4 family"},
    {VENDOR_INTEL, kAny, "Unknown Intel family"},
    {VENDOR_AMD, 4, "Unknown 80486 family"},
    {VENDOR_AMD, 5, "Unknown 80586 family"},
    {VENDOR_AMD, 6, "Unknown K7 family"},
    {VENDOR_AMD, kAny, "Unknown AMD family"},
    {VENDOR_UMC, kAny, "Unknown UMC family"},
    {VENDOR_CYRIX, 4, "Unknown Cx5x86 family"},
    {VENDOR_CYRIX, 5, "Unknown Cx6x86 family"},
    {VENDOR_CYRIX, 6, "Unknown 6x86MX\\Cyrix III family"},
    {VENDOR_CYRIX, kAny, "Unknown Cyrix family"},
    {VENDOR_NEXGEN, kAny, "Unknown NexGen family"},
    {VENDOR_CENTAUR, kAny, "Unknown IDT\\Centaur family"},
    {VENDOR_RISE, kAny, "Unknown Rise family"},
    {VENDOR_TRANSMETA, 5, "Unknown Crusoe family"},
    {VENDOR_TRANSMETA, kAny, "Unknown Transmeta family"},
    {VENDOR_UNKNOWN, kAny, "Unknown family"},
};

// The wildcard counts on the table's side alone. The values from CPUID are masked bit fields and
// so not negative, and cannot be mistaken for kAny.
bool Matches(int wanted, int value) { return wanted == kAny || wanted == value; }

}  // namespace

const IProcessorProbe& MachineProcessorProbe() {
  // Built on the first call and kept until the process ends, so the references held by
  // CProcessorInfo and ClockMeasurement stay valid.
  static const MachineProbe probe;
  return probe;
}

CProcessorInfo::CProcessorInfo() : CProcessorInfo(MachineProcessorProbe()) {}

// The probe is kept by reference and must outlive this object, as GetMHz may still ask it later.
// Without CPUID the defaults stand: unknown vendor, empty name and a clock of -1.
CProcessorInfo::CProcessorInfo(const IProcessorProbe& probe) : m_probe(probe) {
  if (!HasCpuid()) return;
  IdentifyVendor();
  ReadFeatures();
  // MeasureClock reports success every time, so the estimate runs just when the time-stamp counter
  // flag is clear. ReadFeatures must have set that flag before.
  if (!m_bTsc || !MeasureClock()) EstimateClock();
  if (!ReadBrandString()) LookUpModelName();
}

bool CProcessorInfo::HasCpuid() const {
  platform::CpuidRegisters r;
  return m_probe.Cpuid(0, r);
}

void CProcessorInfo::IdentifyVendor() {
  platform::CpuidRegisters r;
  if (!m_probe.Cpuid(0, r)) return;
  // The vendor text lies in EBX, EDX, ECX, in that order: "Genu", "ineI", "ntel". Copying in the
  // usual register order would swap the last two parts and match no row.
  std::memcpy(m_szVendor, &r.ebx, 4);
  std::memcpy(m_szVendor + 4, &r.edx, 4);
  std::memcpy(m_szVendor + 8, &r.ecx, 4);
  m_szVendor[12] = '\0';
  m_nVendor = VENDOR_UNKNOWN;
  for (const VendorRow& row : kVendors) {
    if (std::memcmp(m_szVendor, row.pszText, 12) == 0) m_nVendor = row.nVendor;
  }
  // If this leaf fails, the vendor is kept and the family, model and stepping stay 0.
  if (!m_probe.Cpuid(1, r)) return;
  // An EAX of 0x0F29 splits into type 0, family 15, model 2 and stepping 9, which the model table
  // names as a Pentium IV (0.13 µm).
  m_nType = static_cast<int>((r.eax >> 12) & 0xF);
  m_nFamily = static_cast<int>((r.eax >> 8) & 0xF);
  m_nModel = static_cast<int>((r.eax >> 4) & 0xF);
  m_nStepping = static_cast<int>(r.eax & 0xF);
  // The extended fields are stored apart and not added to the family or model, because the tables
  // and switches work with the base values.
  m_nExtFamily = static_cast<int>((r.eax >> 20) & 0xFF);
  m_nExtModel = static_cast<int>((r.eax >> 16) & 0xF);
}

void CProcessorInfo::ReadFeatures() {
  platform::CpuidRegisters r;
  if (!m_probe.Cpuid(1, r)) return;
  const auto bit = [&](int n) { return static_cast<BYTE>((r.edx >> n) & 1); };
  m_bFpu = bit(0);
  m_bTsc = bit(4);
  m_bApic = bit(9);
  m_bMtrr = bit(12);
  m_bCmov = bit(15);
  m_bPsn = bit(18);
  m_bAcpi = bit(22);
  m_bMmx = bit(23);
  m_bSse = bit(25);
  m_bSse2 = bit(26);
  m_bTm = bit(29);
  m_bIa64 = bit(30);
  // Needs the vendor from IdentifyVendor. Other vendors keep the defaults of one logical processor
  // and APIC id 0.
  if (m_nVendor == VENDOR_INTEL) {
    m_bHyperThreading = bit(28);
    // EBX carries the count in bits 16 to 23 and the APIC id in bits 24 to 31. With both flags
    // set, 0x01020800 means two logical processors and id 1. Without the hyper-threading flag the
    // count field is ignored.
    m_nLogicalProcessors = m_bHyperThreading ? static_cast<int>((r.ebx >> 16) & 0xFF) : 1;
    if (m_bHyperThreading && m_bApic) m_nApicId = static_cast<int>((r.ebx >> 24) & 0xFF);
  }
}

bool CProcessorInfo::MeasureClock() {
  // Nothing is measured here. The object asks the probe on each GetMHz call, so constructing a
  // CProcessorInfo does not cost the busy wait.
  m_pClock = std::make_unique<ClockMeasurement>(m_probe);
  return true;
}

void CProcessorInfo::EstimateClock() {
  const double seconds = m_probe.TimeBitScans();
  // Written as a negation so that a NaN is turned away along with zero and negative times; the
  // clock then stays -1.
  if (!(seconds > 0.0)) return;
  // Cycles the ten million scans take on the families whose clock can be estimated.
  double cycles;
  // Other families leave the clock at -1, since no cycle count is known for them.
  switch (m_nFamily) {
    case 3:
      cycles = 1150000000.0;
      break;
    case 4:
      cycles = 470000000.0;
      break;
    case 5:
      cycles = 430000000.0;
      break;
    default:
      return;
  }
  // For family 5 and 0.5 seconds: 430,000,000 / 0.5 / 1,048,576 is about 820.2, stored as 820.
  const double mhz = cycles / seconds / 1048576.0;
  // A very short time can give a value beyond int, and converting that would be undefined, so it
  // is capped first.
  m_nMHz = mhz < INT_MAX ? static_cast<int>(mhz) : INT_MAX;
}

// The early processors of some vendors fault or answer nonsense on the extended leaves:
// they are not asked.
bool CProcessorInfo::HasExtendedLeaf(uint32_t leaf) const {
  const int f = m_nFamily, m = m_nModel;
  // The limits use the base family and model, so IdentifyVendor must have run. An Intel processor
  // of family 6 is refused here and gets its name from the model table. Vendors without a case go
  // straight to the query below.
  switch (m_nVendor) {
    case VENDOR_AMD:
      if (f < 5 || (f == 5 && m < 6)) return false;
      break;
    case VENDOR_INTEL:
      if (f < 15) return false;
      break;
    case VENDOR_CYRIX:
      if (f < 5 || (f == 5 && m < 4) || (f == 6 && m < 5)) return false;
      break;
    case VENDOR_CENTAUR:
      if (f < 5 || (f == 5 && m < 8)) return false;
      break;
    case VENDOR_TRANSMETA:
      if (f < 5) return false;
      break;
    default:
      break;
  }
  platform::CpuidRegisters r;
  if (!m_probe.Cpuid(0x80000000u, r)) return false;
  // Leaf 0x80000000 returns the highest extended leaf in EAX. The top bit is masked off on both
  // sides: 0x80000004 admits leaf 0x80000004, as 4 >= 4, while 0x80000001 refuses 0x80000002.
  return (r.eax & 0x7FFFFFFFu) >= (leaf & 0x7FFFFFFFu);
}

bool CProcessorInfo::ReadBrandString() {
  if (!HasExtendedLeaf(0x80000002u) || !HasExtendedLeaf(0x80000003u) || !HasExtendedLeaf(0x80000004u)) return false;
  // Three leaves of 16 bytes make 48, plus one byte for the terminator. The text is gathered here
  // first, so a leaf that fails midway leaves m_szName untouched for LookUpModelName.
  char name[49] = {};
  for (uint32_t i = 0; i < 3; ++i) {
    platform::CpuidRegisters r;
    if (!m_probe.Cpuid(0x80000002u + i, r)) return false;
    std::memcpy(name + 16 * i, &r.eax, 4);
    std::memcpy(name + 16 * i + 4, &r.ebx, 4);
    std::memcpy(name + 16 * i + 8, &r.ecx, 4);
    std::memcpy(name + 16 * i + 12, &r.edx, 4);
  }
  name[48] = '\0';
  if (m_nVendor == VENDOR_INTEL) {
    // Intel's brand strings are right-aligned with leading blanks.
    size_t first = 0;
    while (first < sizeof name && (name[first] == ' ' || name[first] == '\0')) ++first;
    // A text of nothing but blanks and zeros runs first up to 49 and is left as it is. Otherwise
    // three leading blanks, for example, move the other 46 bytes to the front and the last 3 are
    // cleared.
    if (first < sizeof name) {
      std::memmove(name, name + first, sizeof name - first);
      std::memset(name + sizeof name - first, 0, first);
    }
  }
  std::memset(m_szName, 0, sizeof m_szName);
  std::memcpy(m_szName, name, sizeof name);
  return true;
}

bool CProcessorInfo::LookUpModelName() {
  // Has to come before the table, whose rows compare the base family alone: extended family 1 with
  // model 0 would otherwise be named a Pentium IV.
  if (m_nVendor == VENDOR_INTEL && m_nFamily == 15 && m_nExtFamily != 0) {
    if (m_nExtFamily == 1) {
      SetName("Intel McKinley (IA-64)");
      return true;
    }
    SetName("Unknown Pentium 4 family");
    return false;
  }
  // True means an exact model was found, false that a fallback text was used. The constructor
  // ignores the difference, as the name is set in both cases.
  for (const ModelRow& row : kModels) {
    if (row.nVendor == m_nVendor && Matches(row.nFamily, m_nFamily) && Matches(row.nModel, m_nModel)) {
      SetName(row.pszName);
      return true;
    }
  }
  // The family's own fallback comes before the vendor's.
  for (const FallbackRow& row : kFallbacks) {
    if (row.nVendor == m_nVendor && Matches(row.nFamily, m_nFamily)) {
      SetName(row.pszName);
      return false;
    }
  }
  return false;
}

void CProcessorInfo::SetName(const char* name) {
  // Copies at most 63 bytes and fills the rest with zeros. A longer name would arrive without a
  // terminator, so the last byte is set separately.
  std::strncpy(m_szName, name, sizeof m_szName - 1);
  m_szName[sizeof m_szName - 1] = '\0';
}
