/*
 * Turns CPUID results into feature flags and the switches that select SIMD code paths. DetectCPU
 * gathers the raw registers, MapCpuidReadings works out the result from those readings alone
 * without touching any global, and DetectCPU then publishes it in the globals. Readings made up by
 * hand can thus be mapped without the processor. FreeCPUInfo releases the vendor text and zeroes
 * the flags, signature and control word, but leaves the SIMD switches as they are.
 */
#include "L_CPU.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

uint32_t CPUFlags = 0;
uint32_t CPUSignature = 0;
uint32_t FPUControlWord = 0;
const char* CPUVendor = nullptr;

bool SIMDVectorPath = false;
bool SIMDGeometryPath = false;
bool SIMDScalarPath = false;
bool SIMDScalarPathSSE2 = false;

namespace
{
bool Bit(uint32_t value, int bit)
{
	return (value >> bit) & 1u;
}

char* g_vendorText = nullptr;
}

CpuDetection MapCpuidReadings(const CpuidReadings& readings)
{
	CpuDetection result;
	if (!readings.cpuidWorks)
		return result;
	result.flags |= CPU_CPUID;

	// CPUID returns the vendor name in the order EBX, EDX, ECX: "Auth", "enti", "cAMD".
	std::memcpy(result.vendor + 0, &readings.leaf0.ebx, 4);
	std::memcpy(result.vendor + 4, &readings.leaf0.edx, 4);
	std::memcpy(result.vendor + 8, &readings.leaf0.ecx, 4);
	result.vendor[12] = 0;
	const bool amd = std::memcmp(result.vendor, "AuthenticAMD", 12) == 0;

	if (readings.leaf0.eax != 0)
	{
		result.flags |= CPU_STANDARD_LEAVES;
		result.signature = readings.leaf1.eax;
		const uint32_t edx = readings.leaf1.edx;
		if (Bit(edx, 4))
			result.flags |= CPU_TSC;
		if (Bit(edx, 23))
			result.flags |= CPU_MMX;
		if (Bit(edx, 15))
			result.flags |= CPU_CMOV;
		// SSE brings the extended MMX integer instructions with it, so one bit sets both flags.
		if (Bit(edx, 25))
			result.flags |= CPU_MMX_EXT | CPU_SSE;
		if (Bit(edx, 26))
			result.flags |= CPU_SSE2;
		if (Bit(edx, 12))
			result.flags |= CPU_MTRR;
	}

	// This leaf reports the highest extended leaf; a value above 0x80000000 means 0x80000001 can
	// be read.
	if (readings.extended0.eax > 0x80000000u)
	{
		result.flags |= CPU_EXTENDED_LEAVES;
		const uint32_t edx = readings.extended1.edx;
		if (Bit(edx, 31))
			result.flags |= CPU_3DNOW;
		// These bits are read only for AMD, as their meaning in this leaf depends on the vendor.
		if (amd)
		{
			if (Bit(edx, 30))
				result.flags |= CPU_3DNOW_EXT;
			if (!(result.flags & CPU_MMX_EXT) && Bit(edx, 22))
				result.flags |= CPU_MMX_EXT;
			// The low 12 bits hold family, model and stepping, four bits each: 0x588 is family 5,
			// model 8, stepping 8, the lowest accepted.
			const uint32_t model = result.signature & 0xFFF;
			if (model >= 0x588 && model <= 0x5FF)
				result.flags |= CPU_AMD_K6_MTRR;
		}
	}

	if ((result.flags & CPU_SSE) && !readings.osSupportsSse)
		result.flags &= ~uint32_t(CPU_SSE);
	if (readings.sseExceptionsDelivered)
		result.flags |= CPU_SSE_EXCEPTIONS;

	if (result.flags & CPU_SSE2)
		result.vectorPath = result.geometryPath = result.scalarPath = result.scalarPathSSE2 = true;
	else if (result.flags & CPU_SSE)
		result.vectorPath = result.geometryPath = result.scalarPath = true;
	return result;
}

void SetFPUControl()
{
	// Records the masked value in the global; no processor register is written here.
	FPUControlWord = EngineFPUControlValue & EngineFPUControlMask;
}

void FreeCPUInfo()
{
	delete[] g_vendorText;
	g_vendorText = nullptr;
	// CPUVendor points into the text just deleted, so it is cleared too. The null g_vendorText
	// lets a later DetectCPU allocate again.
	CPUVendor = nullptr;
	CPUFlags = 0;
	CPUSignature = 0;
	FPUControlWord = 0;
}

void DetectCPU()
{
	CpuidReadings readings;
#if defined(__x86_64__) || defined(__i386__)
	readings.cpuidWorks = true;
	__cpuid(0, readings.leaf0.eax, readings.leaf0.ebx, readings.leaf0.ecx, readings.leaf0.edx);
	// Leaf 1 is asked for only when leaf 0 reports it, because a leaf past the maximum does not
	// return feature bits.
	if (readings.leaf0.eax != 0)
		__cpuid(1, readings.leaf1.eax, readings.leaf1.ebx, readings.leaf1.ecx, readings.leaf1.edx);
	__cpuid(0x80000000u, readings.extended0.eax, readings.extended0.ebx, readings.extended0.ecx, readings.extended0.edx);
	if (readings.extended0.eax > 0x80000000u)
		__cpuid(0x80000001u, readings.extended1.eax, readings.extended1.ebx, readings.extended1.ecx, readings.extended1.edx);
	// The operating system saves SSE state and delivers SSE faults as SIGFPE on every x86-64
	// Linux, so the two probes of 32-bit Windows have nothing left to find out.
	readings.osSupportsSse = true;
	readings.sseExceptionsDelivered = true;
#endif
	const CpuDetection detection = MapCpuidReadings(readings);
	CPUFlags = detection.flags;
	CPUSignature = detection.signature;
	// A repeated detection reuses the buffer; its 16 bytes hold the 12 characters and the
	// terminator copied below.
	if (g_vendorText == nullptr && (detection.flags & CPU_CPUID))
		g_vendorText = new char[16];
	if (g_vendorText != nullptr)
	{
		std::memcpy(g_vendorText, detection.vendor, 13);
		CPUVendor = g_vendorText;
	}
	SetFPUControl();
	SIMDVectorPath = detection.vectorPath;
	SIMDGeometryPath = detection.geometryPath;
	SIMDScalarPath = detection.scalarPath;
	SIMDScalarPathSSE2 = detection.scalarPathSSE2;
}
