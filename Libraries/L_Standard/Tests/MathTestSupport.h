// Shared by the math tests: the engine started (the sine table), and the processor's SIMD
// switches forced to the path under test and restored afterwards.
#pragma once

#include "L_CPU.h"
#include "L_Startup.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

class ScopedSimdPath
{
public:
	explicit ScopedSimdPath(bool simd)
		: m_saved{SIMDVectorPath, SIMDGeometryPath, SIMDScalarPath, SIMDScalarPathSSE2}
	{
		SIMDVectorPath = SIMDGeometryPath = SIMDScalarPath = SIMDScalarPathSSE2 = simd;
	}
	~ScopedSimdPath()
	{
		SIMDVectorPath = m_saved[0];
		SIMDGeometryPath = m_saved[1];
		SIMDScalarPath = m_saved[2];
		SIMDScalarPathSSE2 = m_saved[3];
	}

private:
	bool m_saved[4];
};

class EngineMathTest : public ::testing::Test
{
protected:
	void SetUp() override { EngineStartup(); }
	void TearDown() override { EngineShutdown(); }
};

// Runs each test once on the scalar path and once on the SSE path.
class SimdPathTest : public ::testing::TestWithParam<bool>
{
protected:
	// Start-up detects the processor and sets the switches, so the path is forced after it.
	void SetUp() override
	{
		EngineStartup();
		m_path.emplace(GetParam());
	}
	void TearDown() override
	{
		m_path.reset();
		EngineShutdown();
	}
	bool Simd() const { return GetParam(); }

private:
	std::optional<ScopedSimdPath> m_path;
};

inline std::string PathName(const ::testing::TestParamInfo<bool>& info)
{
	return info.param ? "Sse" : "Scalar";
}

#define INSTANTIATE_SIMD_PATHS(suite) INSTANTIATE_TEST_SUITE_P(Paths, suite, ::testing::Bool(), PathName)

// The SSE routines stop after the hardware estimates (about 12 bits); estimate instructions
// differ between processor makers, so SSE results are compared within this relative bound.
constexpr float SseTolerance = 2.0e-3f;
