/*
 * Does the arithmetic on packed colours, either on the bytes directly or through floats that are
 * packed again. The float setters and Lerp clamp before they pack, and the modulate and scale
 * methods share one per-channel product.
 */
#include "L_Color.h"

#include "L_ScalarMath.h"

namespace
{
// (a b + 255) >> 8 per byte, alpha included: 255 x 255 gives 255, 0 x anything 0.
uint32_t ModulateChannels(uint32_t a, uint32_t b)
{
	uint32_t result = 0;
	for (int shift = 0; shift < 32; shift += 8)
	{
		// The largest product, 65025 + 255, shifts down to 255, so no channel spills into the
		// next; 128 x 128 gives 64.
		const uint32_t product = (((a >> shift) & 0xFF) * ((b >> shift) & 0xFF) + 255) >> 8;
		result |= product << shift;
	}
	return result;
}
}

uint32_t UnitFloatToByte(float value)
{
	return uint32_t(ClampUnit(value) * 255.0f);
}

uint32_t PackColorFloats(uint32_t& out, float red, float green, float blue, float alpha)
{
	// A channel above 1 would run into the bits of its neighbour, so SetFloats clamps first.
	out = uint32_t(alpha * 255.0f) << 24 | uint32_t(red * 255.0f) << 16 | uint32_t(green * 255.0f) << 8 |
		uint32_t(blue * 255.0f);
	return out;
}

void L_Color::SetFloats(float red, float green, float blue, float alpha)
{
	PackColorFloats(value, ClampUnit(red), ClampUnit(green), ClampUnit(blue), ClampUnit(alpha));
}

void L_Color::SetAlpha(float alpha)
{
	value = (value & 0x00FFFFFFu) | UnitFloatToByte(alpha) << 24;
}

uint32_t L_Color::SwapRedBlue() const
{
	return (value & 0xFF00FF00u) | (value >> 16 & 0xFF) | (value & 0xFF) << 16;
}

void L_Color::Lerp(L_Color& out, const L_Color& c0, const L_Color& c1, float t)
{
	t = ClampUnit(t);
	float channels[4];
	for (int i = 0; i < 4; ++i)
	{
		const float a = ByteToUnitFloat(c0.value >> (8 * i));
		const float b = ByteToUnitFloat(c1.value >> (8 * i));
		channels[i] = a + t * (b - a);
	}
	// The loop filled channels from the low byte up, as blue, green, red, alpha, hence the
	// reordering. The output is written last, so it may be one of the inputs.
	out.SetFloats(channels[2], channels[1], channels[0], channels[3]);
}

void L_Color::ModulateMMX(L_Color& out, const L_Color& a, const L_Color& b)
{
	out.value = ModulateChannels(a.value, b.value);
}

void L_Color::ModulateBytesMMX(L_Color& p, const L_Color& q)
{
	p.value = ModulateChannels(p.value, q.value);
}

void L_Color::ScaleMMX(float s)
{
	const uint32_t k = UnitFloatToByte(s);
	// The multiplication copies k into all four bytes, so alpha is scaled too; s = 0.5 gives
	// 0x7F7F7F7F.
	value = ModulateChannels(value, k * 0x01010101u);
}

uint16_t L_Color::To565(uint32_t rgba)
{
	return uint16_t((rgba >> 27 & 0x1F) << 11 | (rgba >> 18 & 0x3F) << 5 | (rgba >> 11 & 0x1F));
}
