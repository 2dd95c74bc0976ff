/*
 * Handles colours as four unclamped floats and converts them to and from the packed form. Packing
 * goes through L_Color, which clamps and truncates, so values outside 0 to 1 are lost only there.
 * Reading and writing use one fixed record of five floats.
 */
#include "L_ColorFloat.h"

#include "L_File.h"
#include "L_ScalarMath.h"

void L_ColorFloat::Set(float red, float green, float blue, float alpha)
{
	r = red;
	g = green;
	b = blue;
	a = alpha;
}

void L_ColorFloat::FromPacked(uint32_t packed)
{
	// ByteToUnitFloat uses only the low byte, so the shifted values need no mask.
	Set(ByteToUnitFloat(packed >> 16), ByteToUnitFloat(packed >> 8), ByteToUnitFloat(packed), ByteToUnitFloat(packed >> 24));
}

uint32_t L_ColorFloat::ToPacked() const
{
	L_Color color;
	ToColor(color);
	return color.value;
}

void L_ColorFloat::Lerp(const L_ColorFloat& c0, const L_ColorFloat& c1, L_ColorFloat& out, float t)
{
	t = ClampUnit(t);
	// The four results are computed before Set stores any, so out may be c0 or c1.
	out.Set(c0.r + t * (c1.r - c0.r), c0.g + t * (c1.g - c0.g), c0.b + t * (c1.b - c0.b), c0.a + t * (c1.a - c0.a));
}

bool L_ColorFloat::Compare(const L_ColorFloat& first, const L_ColorFloat& second)
{
	// Exact comparison without a tolerance; a NaN channel makes a colour unequal even to itself.
	return first.r == second.r && first.g == second.g && first.b == second.b && first.a == second.a;
}

void L_ColorFloat::Modulate(const L_ColorFloat& f, const L_Color& p, L_ColorFloat& out)
{
	const L_ColorFloat c(p);
	out.Set(c.r * f.r, c.g * f.g, c.b * f.b, c.a * f.a);
}

void L_ColorFloat::Scale(float s)
{
	r *= s;
	g *= s;
	b *= s;
	a *= s;
}

namespace
{
constexpr float ColorRecordTag = 1.0f;
}

bool L_ColorFloat::Write(L_File& file) const
{
	const float record[5] = {ColorRecordTag, r, g, b, a};
	return file.Write(record, sizeof record, 1);
}

bool L_ColorFloat::Read(L_File& file)
{
	float record[5];
	if (!file.Read(record, sizeof record, 1))
		return false;
	Set(record[1], record[2], record[3], record[4]);
	return true;
}
