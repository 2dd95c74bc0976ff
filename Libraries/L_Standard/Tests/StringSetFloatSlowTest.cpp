// SetFloat computes its digits from the float's bits. Here it must give exactly the text of the
// earlier routine, kept below as the reference: print 160 decimals (a float's exact expansion
// ends within 150) and round the digits, an exact tie away from zero.
#include "L_String.h"
#include "L_Startup.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
std::string ReferenceFixed(double value, int decimals)
{
	const bool negative = std::signbit(value);
	char exact[512];
	exact[0] = '0'; // room for a carry out of the leading digit
	std::snprintf(exact + 1, sizeof exact - 1, "%.160f", std::fabs(value));
	char* point = std::strchr(exact, '.');
	if (point == nullptr) // inf or nan
		return std::string(negative ? "-" : "") + (exact + 1);
	char* cut = point + 1 + decimals;
	if (*cut >= '5')
		for (char* digit = cut - 1; digit >= exact; --digit)
		{
			if (*digit == '.')
				continue;
			if (*digit != '9')
			{
				++*digit;
				break;
			}
			*digit = '0';
		}
	*cut = 0;
	return std::string(negative ? "-" : "") + (exact[0] == '0' ? exact + 1 : exact);
}

// SetFloat's whole result by the reference: decimals clamped, trailing zeros dropped, one kept
// after the point.
std::string ReferenceSetFloat(float value, int decimals)
{
	decimals = decimals <= 0 ? 1 : decimals > 30 ? 30
												 : decimals;
	std::string text = ReferenceFixed(double(value), decimals);
	while (!text.empty() && text.back() == '0')
		text.pop_back();
	if (!text.empty() && text.back() == '.')
		text.push_back('0');
	return text;
}

std::string Ours(float value, int decimals)
{
	const L_String text(value, decimals);
	std::string narrow;
	for (uint32_t i = 0; i < text.GetLength(); ++i)
		narrow.push_back(char(text[i]));
	return narrow;
}

class StringSetFloatSlowTest : public testing::Test
{
protected:
	void SetUp() override { EngineStartup(); }
	void TearDown() override { EngineShutdown(); }

	// Compares one value at every decimal count; reports at most a few differences.
	void Check(float value, int decimals)
	{
		const std::string expected = ReferenceSetFloat(value, decimals);
		const std::string got = Ours(value, decimals);
		if (got != expected && ++m_failures <= 20)
			ADD_FAILURE() << "bits 0x" << std::hex << std::bit_cast<uint32_t>(value) << std::dec << " decimals " << decimals
						  << ": " << got << " instead of " << expected;
	}
	int m_failures = 0;
};

TEST_F(StringSetFloatSlowTest, EdgeValuesGiveTheReferenceTextAtEveryDecimalCount)
{
	const float quietNan = std::numeric_limits<float>::quiet_NaN();
	const std::vector<float> values = {
		0.0f, -0.0f, 0.5f, -0.5f, 0.25f, -0.25f, 0.125f, 0.015625f, -0.015625f, 2.5f, 9.96875f, 0.9999999f, 1e10f, -1e10f,
		1e-30f, 5e-31f, 4.9e-31f, 1e-5f, 5e-6f, 0.1f, 1.0f / 3.0f, 123456.789f, 16777216.0f, 16777215.5f,
		FLT_MAX, -FLT_MAX, std::nextafter(FLT_MAX, 0.0f), FLT_MIN, -FLT_MIN, std::nextafter(FLT_MIN, 0.0f),
		FLT_TRUE_MIN, -FLT_TRUE_MIN, FLT_EPSILON, std::numeric_limits<float>::infinity(),
		-std::numeric_limits<float>::infinity(), quietNan, -quietNan, std::bit_cast<float>(0x7F800001u),
		std::bit_cast<float>(0xFFC00001u)};
	for (const float value : values)
		for (int decimals = -1; decimals <= 32; ++decimals)
			Check(value, decimals);
	// Every exponent, with the smallest, a middle and the largest significand, both signs.
	for (uint32_t exponent = 0; exponent < 256; ++exponent)
		for (const uint32_t mantissa : {0u, 1u, 0x400000u, 0x7FFFFFu})
			for (const uint32_t sign : {0u, 0x80000000u})
				for (int decimals = 1; decimals <= 30; ++decimals)
					Check(std::bit_cast<float>(sign | exponent << 23 | mantissa), decimals);
}

// Exact ties at every decimal count: an odd k over 2^(d + 1) ends in a 5 at place d + 1.
TEST_F(StringSetFloatSlowTest, TiesRoundAwayFromZero)
{
	for (int decimals = 1; decimals <= 30; ++decimals)
		for (uint32_t k = 1; k < 2000; k += 2)
		{
			const float value = std::ldexp(float(k), -(decimals + 1));
			Check(value, decimals);
			Check(-value, decimals);
		}
	EXPECT_EQ(Ours(0.015625f, 5), "0.01563");
	EXPECT_EQ(Ours(-0.25f, 1), "-0.3");
}

TEST_F(StringSetFloatSlowTest, TenMillionRandomFloatsGiveTheReferenceText)
{
	std::mt19937 random(20261212);
	for (uint32_t i = 0; i < 10000000; ++i)
	{
		const uint32_t bits = uint32_t(random());
		// Every decimal count, and the five the database uses more often than the rest.
		const int decimals = i % 4 == 0 ? 5 : int(1 + (i / 4) % 30);
		Check(std::bit_cast<float>(bits), decimals);
	}
	EXPECT_EQ(m_failures, 0);
}
}
