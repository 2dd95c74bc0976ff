/*
 * Checks packed 32-bit colours and their four-float counterpart: conversion between them,
 * blending, products and the float form's file layout. Floats are scaled by 255 and truncated on
 * packing, while the named constants are rounded, so the two can differ by one. Range limits apply
 * when floats are packed or a blend factor is used; float colours themselves may leave 0..1.
 */
#include "L_Color.h"
#include "L_ColorFloat.h"
#include "MemoryFileSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Each argument must be at most 255, or its high bits would run into the channel above.
constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
	return a << 24 | r << 16 | g << 8 | b;
}
}

TEST(Color, Constructions)
{
	// Float channels are clamped, multiplied by 255 and truncated: 0.5 gives 127 and 0.25 gives
	// 63. Integers are not clamped, so 300 keeps 300 - 256 = 44. The fourth integer is alpha,
	// though it lands in the top byte.
	struct Case
	{
		const char* name;
		L_Color color;
		uint32_t expected;
	} cases[] = {
		{"floats clamp and truncate", L_Color(0.5f, 1.5f, -1.0f, 1.0f), Argb(255, 127, 255, 0)},
		{"three floats are opaque", L_Color(0.0f, 0.25f, 1.0f), Argb(255, 0, 63, 255)},
		{"ints keep the low byte", L_Color(300, 1, 2), Argb(255, 44, 1, 2)},
		{"four ints", L_Color(1, 2, 3, 4), Argb(4, 1, 2, 3)},
		{"packed", L_Color(0x12345678u), 0x12345678u}};
	for (const Case& c : cases)
		EXPECT_EQ(c.color.value, c.expected) << c.name;

	L_Color color(Argb(255, 16, 32, 48));
	color.SetAlpha(0.0f);
	EXPECT_EQ(color.value, Argb(0, 16, 32, 48));
	color.SetAlpha(2.0f);
	EXPECT_EQ(color.value, Argb(255, 16, 32, 48));
	EXPECT_EQ(L_Color(Argb(128, 17, 34, 51)).SwapRedBlue(), Argb(128, 51, 34, 17));
	color.Clear();
	EXPECT_EQ(color.value, 0u);
	uint32_t packed = 0;
	EXPECT_EQ(PackColorFloats(packed, 1.0f, 0.5f, 0.0f, 1.0f), Argb(255, 255, 127, 0));
	EXPECT_EQ(packed, Argb(255, 255, 127, 0));
}

TEST(Color, EveryByteSurvivesByteToFloatToByte)
{
	for (uint32_t byte = 0; byte < 256; ++byte)
	{
		EXPECT_EQ(UnitFloatToByte(ByteToUnitFloat(byte)), byte);
		// The channels are given different values so that a swapped pair would show up for most
		// bytes.
		const uint32_t packed = Argb(byte, 255 - byte, byte ^ 0x5A, byte);
		EXPECT_EQ(L_ColorFloat(L_Color(packed)).ToPacked(), packed);
		L_Color lerped;
		// A blend factor of 0 must return the first colour bit for bit.
		L_Color::Lerp(lerped, L_Color(packed), L_Color(0u), 0.0f);
		EXPECT_EQ(lerped.value, packed);
	}
}

TEST(Color, ChannelProductsAndBlends)
{
	struct Case
	{
		// The expected values follow (a x b + 255) / 256, rounded down: 255 x 128 gives 128 and
		// 255 x 255 gives 255. Without the added 255, full white times itself would darken to 254.
		uint32_t a, b, expected;
	} products[] = {
		{Argb(255, 255, 255, 255), Argb(128, 128, 128, 128), Argb(128, 128, 128, 128)},
		{Argb(255, 0, 0, 0), Argb(64, 255, 255, 255), Argb(64, 0, 0, 0)},
		{Argb(255, 255, 0, 1), Argb(255, 255, 77, 1), Argb(255, 255, 0, 1)}, // 1 x 1 + 255 reaches 256
	};
	for (const Case& c : products)
	{
		L_Color out;
		L_Color::ModulateMMX(out, L_Color(c.a), L_Color(c.b));
		EXPECT_EQ(out.value, c.expected);
		L_Color p(c.a);
		L_Color::ModulateBytesMMX(p, L_Color(c.b));
		EXPECT_EQ(p.value, c.expected);
	}
	L_Color scaled(Argb(255, 255, 128, 0));
	scaled.ScaleMMX(0.5f); // k = 127
	// Alpha is scaled along with the colours, and 128 becomes (128 x 127 + 255) / 256 = 64.
	EXPECT_EQ(scaled.value, Argb(127, 127, 64, 0));

	L_Color lerped;
	L_Color::Lerp(lerped, L_Color(Argb(255, 0, 0, 0)), L_Color(Argb(255, 255, 255, 255)), 0.5f);
	EXPECT_EQ(lerped.value, Argb(255, 127, 127, 127));
	L_Color::Lerp(lerped, L_Color(Argb(255, 0, 0, 0)), L_Color(Argb(255, 255, 255, 255)), 3.0f);
	// The factor 3 is limited to 1, so the blend stops at the second colour.
	EXPECT_EQ(lerped.value, Argb(255, 255, 255, 255));

	// red 255, green 128, blue 64 rotated to 0xRRGGBBAA.
	const uint16_t pixel = L_Color::To565(0xFF8040AAu);
	EXPECT_EQ(pixel >> 11, 31);
	EXPECT_EQ((pixel >> 5) & 0x3F, 32);
	EXPECT_EQ(pixel & 0x1F, 8);
}

TEST(Color, NamedColoursAreExactPackedValues)
{
	struct Case
	{
		L_Color color;
		uint32_t packed;
		float r, g, b;
	} cases[] = {
		{L_Color::Red, 0xFFFF0000u, 1, 0, 0}, {L_Color::Green, 0xFF00FF00u, 0, 1, 0}, {L_Color::Blue, 0xFF0000FFu, 0, 0, 1},
		{L_Color::Cyan, 0xFF00FFFFu, 0, 1, 1}, {L_Color::Magenta, 0xFFFF00FFu, 1, 0, 1},
		{L_Color::Yellow, 0xFFFFFF00u, 1, 1, 0}, {L_Color::Orange, 0xFFFF8000u, 1, 0.5f, 0},
		{L_Color::White, 0xFFFFFFFFu, 1, 1, 1}, {L_Color::LightGrey, 0xFFBFBFBFu, 0.75f, 0.75f, 0.75f},
		{L_Color::Grey, 0xFF808080u, 0.5f, 0.5f, 0.5f}, {L_Color::DarkGrey, 0xFF404040u, 0.25f, 0.25f, 0.25f},
		{L_Color::Black, 0xFF000000u, 0, 0, 0}};
	for (const Case& c : cases)
	{
		EXPECT_EQ(c.color.value, c.packed);
		// The packed values are the listed floats rounded to nearest, not truncated.
		const auto nearest = [](float f)
		{ return uint32_t(std::lround(f * 255.0f)); };
		// Half grey shows the difference: 0.5 x 255 = 127.5 rounds to 128, or 0x80, where
		// truncation gives 0x7F.
		EXPECT_EQ(c.packed, Argb(255, nearest(c.r), nearest(c.g), nearest(c.b)));
	}
	// Because the value is known at compile time, other static objects can use it whatever order
	// they are initialised in.
	static_assert(L_Color::Grey.value == 0xFF808080u, "named colours are constants, not start-up values");
	EXPECT_EQ(L_Color(0.5f, 0.5f, 0.5f).value, 0xFF7F7F7Fu); // what truncation would have made
}

TEST(ColorFloat, Operations)
{
	L_ColorFloat c(L_Color(Argb(255, 0, 128, 255)));
	EXPECT_FLOAT_EQ(c.r, 0.0f);
	EXPECT_NEAR(c.g, 128.0f / 255.0f, 1e-6f);
	EXPECT_FLOAT_EQ(c.b, 255 * ByteToFloatFactor);
	EXPECT_FLOAT_EQ(c.a, 255 * ByteToFloatFactor);

	L_ColorFloat out;
	L_ColorFloat::Lerp(L_ColorFloat(0, 0, 0, 0), L_ColorFloat(1, 2, 3, 4), out, 0.5f);
	EXPECT_TRUE(L_ColorFloat::Compare(out, L_ColorFloat(0.5f, 1.0f, 1.5f, 2.0f)));
	L_ColorFloat::Lerp(L_ColorFloat(0, 0, 0, 0), L_ColorFloat(1, 2, 3, 4), out, -1.0f);
	// A factor below 0 is limited to 0.
	EXPECT_TRUE(L_ColorFloat::Compare(out, L_ColorFloat(0, 0, 0, 0)));
	// Compare has no tolerance: even a difference of 1e-9 in alpha makes the colours unequal.
	EXPECT_FALSE(L_ColorFloat::Compare(out, L_ColorFloat(0, 0, 0, 1e-9f)));

	L_ColorFloat::Modulate(L_ColorFloat(2, 0.5f, 1, 0), L_Color(0xFFFFFFFFu), out);
	// The product is not clamped, so red stays near 2.
	EXPECT_FLOAT_EQ(out.r, 2 * 255 * ByteToFloatFactor);
	EXPECT_FLOAT_EQ(out.g, 0.5f * 255 * ByteToFloatFactor);
	EXPECT_EQ(out.a, 0.0f);

	L_ColorFloat bright(2, -1, 0.5f, 3);
	bright.Scale(2.0f);
	EXPECT_TRUE(L_ColorFloat::Compare(bright, L_ColorFloat(4, -2, 1, 6))); // not clamped
	// Packing is where the limits apply: 4 and 6 become 255, -2 becomes 0.
	EXPECT_EQ(bright.ToPacked(), Argb(255, 255, 0, 255));
}

// A colour read from a damaged file may hold NaNs: each becomes 0 rather than an undefined
// float-to-integer conversion, and a NaN blend factor keeps the first colour.
TEST(ColorFloat, NotANumberBecomesZero)
{
	const float nan = std::nanf("");
	EXPECT_EQ(L_ColorFloat(nan, 1.0f, nan, 1.0f).ToPacked(), Argb(255, 0, 255, 0));
	L_Color color(nan, 0.5f, 1.0f, nan);
	EXPECT_EQ(color.value, Argb(0, 0, 127, 255));
	color.SetAlpha(nan);
	EXPECT_EQ(color.value >> 24, 0u);
	color = L_Color(0xFFFFFFFFu);
	color.ScaleMMX(nan);
	// A NaN scale counts as 0, which clears alpha as well as the colours.
	EXPECT_EQ(color.value, 0u);
	L_Color::Lerp(color, L_Color(Argb(10, 20, 30, 40)), L_Color(0xFFFFFFFFu), nan);
	EXPECT_EQ(color.value, Argb(10, 20, 30, 40));
	EXPECT_EQ(UnitFloatToByte(nan), 0u);
}

TEST(ColorFloat, FileFormIsTwentyBytesWithAnIgnoredLeadingFloat)
{
	const Bytes written = WriteToBytes([](L_File& file)
		{ return L_ColorFloat(0.5f, 1.0f, 0.0f, 2.0f).Write(file); });
	// Five little-endian floats: a leading 1.0, then red, green, blue and alpha. Alpha is stored
	// as 2.0, unclamped.
	const Bytes expected = {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00,
		0x00, 0x00, 0x00, 0x40};
	EXPECT_EQ(written, expected);

	Bytes other = expected;
	// Changes the top byte of the leading float, which must not affect the colour read back.
	other[3] = 0x47; // whatever the first float holds
	L_File file;
	OpenBytes(file, other);
	L_ColorFloat read;
	ASSERT_TRUE(read.Read(file));
	EXPECT_TRUE(L_ColorFloat::Compare(read, L_ColorFloat(0.5f, 1.0f, 0.0f, 2.0f)));

	// One missing byte of alpha leaves all four channels untouched, unlike L_Box::Read, which
	// keeps the vector it has already read.
	const Bytes truncated(expected.begin(), expected.end() - 1);
	OpenBytes(file, truncated);
	L_ColorFloat unchanged(9, 9, 9, 9);
	EXPECT_FALSE(unchanged.Read(file));
	EXPECT_TRUE(L_ColorFloat::Compare(unchanged, L_ColorFloat(9, 9, 9, 9)));

	// Writing to a file that was never opened must return false.
	L_File closed;
	EXPECT_FALSE(L_ColorFloat().Write(closed));
}
