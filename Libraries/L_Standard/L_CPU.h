// Processor detection: the feature bits of CPUID, the vendor text, and the four SIMD switches
// that the math, skinning and skeleton code read to choose SSE routines over scalar ones.
// The mapping from CPUID outputs to flags is a pure function so that any processor can be
// described to it.
#pragma once

#include <cstdint>

enum : uint32_t
{
	CPU_CPUID = 0x1,
	CPU_STANDARD_LEAVES = 0x2,
	CPU_EXTENDED_LEAVES = 0x4,
	CPU_TSC = 0x10,
	CPU_MMX = 0x20,
	CPU_CMOV = 0x40,
	CPU_3DNOW = 0x80,
	CPU_3DNOW_EXT = 0x100,
	CPU_MMX_EXT = 0x200,
	CPU_SSE = 0x400,
	CPU_SSE2 = 0x800,
	CPU_AMD_K6_MTRR = 0x1000,
	CPU_MTRR = 0x2000,
	CPU_SSE_EXCEPTIONS = 0x20000,
};

struct CpuidRegisters
{
	uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// What the processor answered: leaves 0, 1, 0x80000000 and 0x80000001, and the two probes.
struct CpuidReadings
{
	bool cpuidWorks = false;
	CpuidRegisters leaf0, leaf1, extended0, extended1;
	bool osSupportsSse = true; // an SSE instruction executes without a fault
	bool sseExceptionsDelivered = false; // an unmasked SSE divide by zero raises a floating-point fault
};

struct CpuDetection
{
	uint32_t flags = 0;
	uint32_t signature = 0;
	char vendor[13] = {};
	bool vectorPath = false, geometryPath = false, scalarPath = false, scalarPathSSE2 = false;
};

CpuDetection MapCpuidReadings(const CpuidReadings& readings);

// Reads this processor's CPUID and fills the globals below.
void DetectCPU();
void FreeCPUInfo();

// Records the engine's x87 control word. The hardware control word is left alone: the process
// shares its thread with GTK and Mesa, and C++ float-to-int conversion already truncates.
void SetFPUControl();

constexpr uint32_t EngineFPUControlValue = 0xA031F; // all exceptions masked, 24-bit, chop, projective
constexpr uint32_t EngineFPUControlMask = 0xFFFFF;

extern uint32_t CPUFlags;
extern uint32_t CPUSignature;
extern uint32_t FPUControlWord;
extern const char* CPUVendor; // 12-character vendor text; null before detection

extern bool SIMDVectorPath;
extern bool SIMDGeometryPath;
extern bool SIMDScalarPath;
extern bool SIMDScalarPathSSE2;
