/*
 * Checks how CPUID readings turn into feature flags and the four switches for the SSE code paths.
 * The table test builds readings by hand and gives them to MapCpuidReadings, so processors other
 * than the one running the test can be covered. The last test calls DetectCPU on the real machine
 * and looks at the globals it fills, until FreeCPUInfo clears the vendor text.
 */
#include "L_CPU.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Vendor texts as the three registers hold them: EBX, EDX, ECX.
CpuidRegisters Vendor(const char* text, uint32_t maxLeaf)
{
	// Needs at least 12 characters and copies no terminator. "GenuineIntel" puts "Genu" in EBX,
	// "ineI" in EDX and "ntel" in ECX.
	CpuidRegisters r;
	r.eax = maxLeaf;
	std::memcpy(&r.ebx, text + 0, 4);
	std::memcpy(&r.edx, text + 4, 4);
	std::memcpy(&r.ecx, text + 8, 4);
	return r;
}

// Bit positions in EDX of CPUID leaf 1.
constexpr uint32_t TSC = 1u << 4, MMX = 1u << 23, CMOV = 1u << 15, SSE = 1u << 25, SSE2 = 1u << 26, MTRR = 1u << 12;

// One processor and what it should yield. The flags are written as numbers, so the expectations do
// not follow a change to the CPU_ constants.
struct Case
{
	const char* name;
	CpuidReadings readings;
	uint32_t flags;
	bool vector, geometry, scalar, scalarSse2;
};

CpuidReadings Readings(const char* vendor, uint32_t maxLeaf, uint32_t signature, uint32_t edx1, uint32_t maxExtended,
	uint32_t edxExt, bool osSse = true, bool exceptions = false)
{
	CpuidReadings r;
	// A default CpuidReadings stands for a processor without CPUID, so made-up ones must set this.
	r.cpuidWorks = true;
	r.leaf0 = Vendor(vendor, maxLeaf);
	r.leaf1.eax = signature;
	r.leaf1.edx = edx1;
	r.extended0.eax = maxExtended;
	r.extended1.edx = edxExt;
	r.osSupportsSse = osSse;
	r.sseExceptionsDelivered = exceptions;
	return r;
}
}

TEST(CpuDetection, CpuidOutputsGiveFlagsAndSwitches)
{
	// A feature bit alone is not enough. With a highest leaf of 0 the bits of leaf 1 are ignored,
	// and SSE that the system does not save keeps 0x200 but loses 0x400 and all four switches.
	const Case cases[] = {
		{"no CPUID", CpuidReadings{}, 0, false, false, false, false},
		{"no standard leaves", Readings("GenuineIntel", 0, 0x633, TSC | SSE, 0, 0), 0x1, false, false, false, false},
		{"Pentium II: MMX only", Readings("GenuineIntel", 2, 0x633, TSC | MMX | CMOV | MTRR, 0, 0),
			0x1 | 0x2 | 0x10 | 0x20 | 0x40 | 0x2000, false, false, false, false},
		{"Pentium III: SSE without SSE2", Readings("GenuineIntel", 2, 0x673, TSC | MMX | CMOV | SSE, 0, 0),
			0x1 | 0x2 | 0x10 | 0x20 | 0x40 | 0x200 | 0x400, true, true, true, false},
		{"Pentium 4: SSE2, exceptions delivered",
			Readings("GenuineIntel", 2, 0xF24, TSC | MMX | SSE | SSE2, 0x80000004, 0, true, true),
			0x1 | 0x2 | 0x4 | 0x10 | 0x20 | 0x200 | 0x400 | 0x800 | 0x20000, true, true, true, true},
		{"SSE the system does not save", Readings("GenuineIntel", 2, 0x673, SSE, 0, 0, false),
			0x1 | 0x2 | 0x200, false, false, false, false},
		{"K6-2: 3DNow!, MMX extensions, signature in range",
			Readings("AuthenticAMD", 1, 0x58C, TSC | MMX, 0x80000005, (1u << 31) | (1u << 22)),
			0x1 | 0x2 | 0x4 | 0x10 | 0x20 | 0x80 | 0x200 | 0x1000, false, false, false, false},
		{"Athlon: 3DNow! extensions", Readings("AuthenticAMD", 1, 0x642, TSC | MMX, 0x80000008, (1u << 31) | (1u << 30)),
			0x1 | 0x2 | 0x4 | 0x10 | 0x20 | 0x80 | 0x100, false, false, false, false},
		{"AMD bits ignored for other vendors", Readings("GenuineIntel", 1, 0x58C, 0, 0x80000005, (1u << 30) | (1u << 22)),
			0x1 | 0x2 | 0x4, false, false, false, false},
		{"extended leaf count must exceed 0x80000000", Readings("AuthenticAMD", 1, 0x600, 0, 0x80000000, 1u << 31),
			0x1 | 0x2, false, false, false, false}};
	for (const Case& c : cases)
	{
		const CpuDetection d = MapCpuidReadings(c.readings);
		EXPECT_EQ(d.flags, c.flags) << c.name;
		EXPECT_EQ(d.vectorPath, c.vector) << c.name;
		EXPECT_EQ(d.geometryPath, c.geometry) << c.name;
		EXPECT_EQ(d.scalarPath, c.scalar) << c.name;
		EXPECT_EQ(d.scalarPathSSE2, c.scalarSse2) << c.name;
	}
	// Index 6 is the K6-2 case, so a case inserted before it must move this index.
	const CpuDetection k6 = MapCpuidReadings(cases[6].readings);
	EXPECT_STREQ(k6.vendor, "AuthenticAMD");
	EXPECT_EQ(k6.signature, 0x58Cu);
}

TEST(CpuDetection, ThisProcessorHasTheSse2Paths)
{
	DetectCPU();
#if defined(__x86_64__)
	// SSE2 is part of the x86-64 baseline, so this holds on every such machine.
	EXPECT_TRUE(CPUFlags & CPU_SSE2);
	EXPECT_TRUE(SIMDVectorPath && SIMDGeometryPath && SIMDScalarPath && SIMDScalarPathSSE2);
#endif
	ASSERT_NE(CPUVendor, nullptr);
	// The register text has no terminator of its own; DetectCPU must supply one after the 12
	// characters.
	EXPECT_EQ(std::strlen(CPUVendor), 12u);
	FreeCPUInfo();
	EXPECT_EQ(CPUVendor, nullptr);
}
