// A colour as four floats r, g, b, a, nominally 0 to 1 but not clamped on storage: material
// and light colours, and the colours the editor keeps in world files (a 20-byte record).
#pragma once

#include "L_Color.h"

class L_File;

class L_ColorFloat
{
public:
	constexpr L_ColorFloat() = default;
	constexpr L_ColorFloat(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}
	explicit L_ColorFloat(const L_Color& color) { FromColor(color); }

	void Set(float red, float green, float blue, float alpha);
	void FromPacked(uint32_t packed);
	void FromColor(const L_Color& color) { FromPacked(color.value); }
	void ToColor(L_Color& out) const { out.SetFloats(r, g, b, a); }
	uint32_t ToPacked() const;

	static void Lerp(const L_ColorFloat& c0, const L_ColorFloat& c1, L_ColorFloat& out, float t);
	static bool Compare(const L_ColorFloat& first, const L_ColorFloat& second);
	// out = the packed colour's channels as floats times f's.
	static void Modulate(const L_ColorFloat& f, const L_Color& p, L_ColorFloat& out);
	void Scale(float s); // alpha included, no clamping

	// File form: 20 bytes, a float 1.0 (ignored when read), then r, g, b, a. A short read
	// fails and leaves the colour unchanged.
	bool Write(L_File& file) const;
	bool Read(L_File& file);

	float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};
