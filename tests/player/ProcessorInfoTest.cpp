/*
 * Checks the name, vendor and clock that CProcessorInfo derives from CPUID answers. FakeProbe
 * stands in for the processor: a test fills its leaves and timing figures, constructs a
 * CProcessorInfo over it, and reads the results. The probe must be filled before that
 * construction, and its count of asked leaves also shows what was left unasked. The last test
 * takes the machine's real processor instead and compares it with /proc/cpuinfo, so the branch it
 * takes depends on where it runs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include "player/ProcessorInfo.h"

namespace {

// A processor made of CPUID answers by leaf; leaves it does not hold answer zeros.
class FakeProbe : public IProcessorProbe {
 public:
  bool m_bHasCpuid = true;
  std::map<uint32_t, platform::CpuidRegisters> m_leaves;
  int m_nClockMHz = 2400;
  double m_dBitScanSeconds = 0.5;
  // Counts the calls per leaf, so that a test can prove a leaf was not asked for; mutable because
  // Cpuid is const.
  mutable std::map<uint32_t, int> m_asked;

  bool Cpuid(uint32_t leaf, platform::CpuidRegisters& out) const override {
    // Without CPUID the call fails before it counts anything, and `out` keeps what the caller had
    // in it.
    if (!m_bHasCpuid) return false;
    ++m_asked[leaf];
    const auto it = m_leaves.find(leaf);
    out = it != m_leaves.end() ? it->second : platform::CpuidRegisters{};
    return true;
  }
  int MeasureClockMHz() const override { return m_nClockMHz; }
  double TimeBitScans() const override { return m_dBitScanSeconds; }

  // Leaf 0 with the vendor text, leaf 1 with family, model and the TSC flag.
  void SetProcessor(const char* vendor, int family, int model, bool tsc, int extFamily = 0) {
    platform::CpuidRegisters r;
    // CPUID spreads the vendor over EBX, EDX, ECX in that order: "GenuineIntel" becomes "Genu",
    // "ineI", "ntel". The text must have at least 12 characters, since 12 bytes are read.
    std::memcpy(&r.ebx, vendor, 4);
    std::memcpy(&r.edx, vendor + 4, 4);
    std::memcpy(&r.ecx, vendor + 8, 4);
    r.eax = 1;
    m_leaves[0] = r;
    platform::CpuidRegisters f;
    // Stepping is 3, the model starts at bit 4, the family at bit 8 and the extended family at bit
    // 20: family 15, model 2 gives 0xF23. A family or model above 15 would spill into the
    // neighbouring field.
    f.eax = static_cast<uint32_t>(extFamily << 20 | family << 8 | model << 4 | 3);
    f.edx = tsc ? 1u << 4 : 0u;
    m_leaves[1] = f;
  }
  // The brand string leaves, 48 characters padded with zero bytes.
  void SetBrand(const std::string& brand) {
    char text[48] = {};
    std::memcpy(text, brand.data(), std::min<size_t>(brand.size(), 48));
    // The highest extended leaf. It has to reach 0x80000004 for the three brand leaves to count as
    // present.
    m_leaves[0x80000000u].eax = 0x80000004u;
    for (uint32_t i = 0; i < 3; ++i) {
      platform::CpuidRegisters& r = m_leaves[0x80000002u + i];
      std::memcpy(&r.eax, text + 16 * i, 4);
      std::memcpy(&r.ebx, text + 16 * i + 4, 4);
      std::memcpy(&r.ecx, text + 16 * i + 8, 4);
      std::memcpy(&r.edx, text + 16 * i + 12, 4);
    }
  }
};

TEST(ProcessorInfo, VendorTable) {
  // The last two rows differ from Intel's text by one letter and by case alone, and both give the
  // unknown vendor 9: the match is exact.
  const struct {
    const char* text;
    int vendor;
  } rows[] = {
      {"AuthenticAMD", 0}, {"AMD ISBETTER", 0}, {"GenuineIntel", 1}, {"Geode By NSC", 2},
      {"UMC UMC UMC ", 3}, {"CyrixInstead", 4}, {"NexGenDriven", 5}, {"CentaurHauls", 6},
      {"RiseRiseRise", 7}, {"GenuineTMx86", 8}, {"TransmetaCPU", 8}, {"GenuineIntex", 9},
      {"genuineintel", 9},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    FakeProbe probe;
    probe.SetProcessor(row.text, 6, 1, true);
    CProcessorInfo info(probe);
    EXPECT_EQ(info.m_nVendor, row.vendor);
    EXPECT_STREQ(info.m_szVendor, row.text);
  }
  // An unknown vendor without a brand string has the unknown family's name.
  FakeProbe probe;
  probe.SetProcessor("SomeoneElse!", 6, 1, true);
  EXPECT_EQ(CProcessorInfo(probe).GetName(), "Unknown family");
}

TEST(ProcessorInfo, BrandStringsLoseLeadingBlanksOnIntelOnly) {
  FakeProbe intel;
  // Family 15, because an Intel processor of an earlier family is not asked for the extended
  // leaves and its brand string would go unread.
  intel.SetProcessor("GenuineIntel", 15, 2, true);
  intel.SetBrand("      Intel(R) Pentium(R) 4 CPU 2.40GHz");
  EXPECT_EQ(CProcessorInfo(intel).GetName(), "Intel(R) Pentium(R) 4 CPU 2.40GHz");

  FakeProbe amd;
  amd.SetProcessor("AuthenticAMD", 15, 4, true);
  amd.SetBrand("  AMD Athlon(tm) 64 Processor 3200+  ");
  EXPECT_EQ(CProcessorInfo(amd).GetName(), "  AMD Athlon(tm) 64 Processor 3200+  ");

  // A brand string of blanks alone stays as it is.
  FakeProbe blank;
  blank.SetProcessor("GenuineIntel", 15, 2, true);
  // All 48 bytes are blanks, so no zero byte ends the string inside the leaves, and dropping the
  // leading blanks would leave an empty name.
  blank.SetBrand(std::string(48, ' '));
  EXPECT_EQ(CProcessorInfo(blank).GetName(), std::string(48, ' '));
}

// Processors too early for the extended leaves are not asked for them: their name comes
// from the model table, as it does when the extended leaves stop short of the brand.
TEST(ProcessorInfo, ModelNamesWithoutABrandString) {
  // asksExtended depends on vendor, family and sometimes model: AMD 5/8 is asked, AMD 5/5 is not.
  // The extended family matters for Intel's family 15, where 1 names another processor than 0
  // does.
  const struct {
    const char* vendor;
    int family, model, extFamily;
    const char* name;
    bool asksExtended;
  } rows[] = {
      {"GenuineIntel", 4, 0, 0, "i80486DX-25/33", false},
      {"GenuineIntel", 5, 2, 0, "P54C", false},
      {"GenuineIntel", 5, 7, 0, "P54C", false},
      {"GenuineIntel", 6, 8, 0, "Pentium\xAE III (0.18 \xB5m) With 256 KB On-Die L2 Cache ", false},
      {"GenuineIntel", 6, 15, 0, "Unknown P6 family", false},
      {"GenuineIntel", 15, 0, 0, "Pentium\xAE IV (0.18 \xB5m)", true},
      {"GenuineIntel", 15, 1, 0, "Pentium\xAE IV (0.18 \xB5m)", true},
      {"GenuineIntel", 15, 9, 0, "Unknown Pentium 4 family", true},
      {"GenuineIntel", 15, 0, 1, "Intel McKinley (IA-64)", true},
      {"GenuineIntel", 15, 0, 2, "Unknown Pentium 4 family", true},
      {"GenuineIntel", 3, 0, 0, "Unknown Intel family", false},
      {"AuthenticAMD", 5, 8, 0, "K6-2", true},
      {"AuthenticAMD", 5, 5, 0, "Unknown 80586 family", false},
      {"AuthenticAMD", 6, 5, 0, "Unknown K7 family", true},
      {"AuthenticAMD", 7, 0, 0, "Unknown AMD family", true},
      {"Geode By NSC", 5, 9, 0, "Cx486SLC \\ DLC \\ Cx486S A-Step", true},
      {"Geode By NSC", 9, 2, 0, "Cx486SLC \\ DLC \\ Cx486S A-Step", true},
      {"CyrixInstead", 6, 1, 0, "Unknown 6x86MX\\Cyrix III family", false},
      {"CyrixInstead", 5, 2, 0, "Cx6x86", false},
      {"CentaurHauls", 5, 7, 0, "Unknown IDT\\Centaur family", false},
      {"GenuineTMx86", 5, 4, 0, "Crusoe TM3x00 and TM5x00", true},
      {"GenuineTMx86", 5, 3, 0, "Unknown Crusoe family", true},
      {"TransmetaCPU", 6, 0, 0, "Unknown Transmeta family", true},
      {"GenuineTMx86", 4, 0, 0, "Unknown Transmeta family", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.vendor) + " " + std::to_string(row.family) + "/" + std::to_string(row.model));
    FakeProbe probe;
    probe.SetProcessor(row.vendor, row.family, row.model, true, row.extFamily);
    // Set after SetProcessor, which touches leaves 0 and 1 only. The highest extended leaf ends
    // one short of 0x80000002, so even the rows that ask for it must fall back to the table.
    probe.m_leaves[0x80000000u].eax = 0x80000001u;  // no brand leaves
    CProcessorInfo info(probe);
    EXPECT_EQ(info.GetName(), row.name);
    EXPECT_EQ(probe.m_asked.count(0x80000000u) > 0, row.asksExtended);
    EXPECT_EQ(probe.m_asked.count(0x80000002u), 0u);
  }
}

TEST(ProcessorInfo, ClockMeasuredOrEstimated) {
  FakeProbe tsc;
  tsc.SetProcessor("GenuineIntel", 6, 8, true);
  tsc.m_nClockMHz = 2933;
  EXPECT_EQ(CProcessorInfo(tsc).GetMHz(), 2933);

  // Without a time-stamp counter, families 3 to 5 are estimated from the bit scans.
  const struct {
    int family;
    // The expected clock is a constant per family divided by the scan time and by 1048576, cut to
    // a whole number. With 0.25 seconds that is 4386 for family 3, 1792 for family 4 and 1640 for
    // family 5.
    int mhz;
  } rows[] = {{3, static_cast<int>(1150000000.0 / 0.25 / 1048576.0)},
              {4, static_cast<int>(470000000.0 / 0.25 / 1048576.0)},
              {5, static_cast<int>(430000000.0 / 0.25 / 1048576.0)},
              {6, -1},
              {15, -1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.family);
    FakeProbe probe;
    probe.SetProcessor("AuthenticAMD", row.family, 0, false);
    probe.m_dBitScanSeconds = 0.25;
    EXPECT_EQ(CProcessorInfo(probe).GetMHz(), row.mhz);
  }
  FakeProbe untimed;
  untimed.SetProcessor("GenuineIntel", 5, 2, false);
  // A scan time of zero cannot be divided by, so the clock is reported as unknown, -1, though
  // family 5 would otherwise be estimated.
  untimed.m_dBitScanSeconds = 0.0;
  EXPECT_EQ(CProcessorInfo(untimed).GetMHz(), -1);

  // Without CPUID nothing is known.
  FakeProbe none;
  none.m_bHasCpuid = false;
  CProcessorInfo info(none);
  EXPECT_EQ(info.GetName(), "");
  EXPECT_EQ(info.GetMHz(), -1);
  EXPECT_EQ(info.m_nVendor, 9);
}

// The first "name : value" line of /proc/cpuinfo with that name, or nothing.
std::string CpuInfoField(const std::string& name) {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    const size_t colon = line.find(':');
    // Lines without a colon, such as the blank ones between processors, hold no field.
    if (colon == std::string::npos) continue;
    std::string key = line.substr(0, colon);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
    if (key != name) continue;
    const size_t value = line.find_first_not_of(' ', colon + 1);
    return value == std::string::npos ? std::string() : line.substr(value);
  }
  return std::string();
}

// The machine's own processor: the name the system reports (which drops the blanks
// around the brand string) and a clock measured once.
TEST(ProcessorInfo, TheMachinesProcessor) {
  CProcessorInfo info;
#if defined(__x86_64__) || defined(__i386__)
  const std::string modelName = CpuInfoField("model name");
  // Early Intel processors get their name from the model table, which need not match the system's
  // text, so for them only a non-empty name is required.
  const bool earlyIntel = info.m_nVendor == VENDOR_INTEL && info.m_nFamily < 15;
  if (!modelName.empty() && !earlyIntel) {
    std::string name = info.GetName();
    while (!name.empty() && name.back() == ' ') name.pop_back();
    EXPECT_EQ(name, modelName);
  } else {
    EXPECT_NE(info.GetName(), "");  // the model table's name
  }
  if (info.m_bTsc) {
    EXPECT_GT(info.GetMHz(), 0);
    // Two separate measurements could differ by a few MHz; equality holds because a second object
    // reports the same reading.
    EXPECT_EQ(CProcessorInfo().GetMHz(), info.GetMHz());
  }
#else
  EXPECT_EQ(info.GetName(), "");
  EXPECT_EQ(info.GetMHz(), -1);
#endif
}

}  // namespace
