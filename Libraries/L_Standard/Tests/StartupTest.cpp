/*
 * Engine start-up is counted: the first call sets up the fatal-error system, the sine table and
 * the CPU data, later calls raise the count, and the last matching shutdown tears down the
 * fatal-error system and CPU data.
 */
#include "L_CPU.h"
#include "L_Fatal.h"
#include "L_SineTable.h"
#include "L_Startup.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(EngineStartup, ThreeStartupsInitialiseOnceAndThreeShutdownsFreeOnce)
{
	// Needs a count of zero on entry, so other tests must balance their start-ups.
	ASSERT_EQ(EngineStartCount(), 0u);
	EXPECT_FALSE(IsFatalSystemReady());

	EngineStartup();
	ASSERT_TRUE(IsEngineStarted());
	EXPECT_TRUE(IsFatalSystemReady());
	EXPECT_TRUE(IsSineTableBuilt());
	const char* vendor = CPUVendor;
	ASSERT_NE(vendor, nullptr);
	EXPECT_EQ(FPUControlWord, 0xA031Fu);

	EngineStartup();
	EngineStartup();
	EXPECT_EQ(EngineStartCount(), 3u);
	EXPECT_EQ(CPUVendor, vendor) << "later start-ups must not detect again";

	EngineShutdown();
	EngineShutdown();
	EXPECT_TRUE(IsEngineStarted());
	EXPECT_EQ(CPUVendor, vendor);
	EXPECT_TRUE(IsFatalSystemReady());

	EngineShutdown();
	EXPECT_FALSE(IsEngineStarted());
	EXPECT_FALSE(IsFatalSystemReady());
	EXPECT_EQ(CPUVendor, nullptr);
	EXPECT_EQ(EngineStartCount(), 0u);

	EngineShutdown(); // one too many does not underflow
	EXPECT_EQ(EngineStartCount(), 0u);
}

TEST(EngineStartup, FloatToIntegerConversionTruncates)
{
	// volatile keeps the compiler from folding the conversions.
	volatile float positive = 2.9f, negative = -2.9f;
	EXPECT_EQ(int(positive), 2);
	EXPECT_EQ(int(negative), -2);
}
