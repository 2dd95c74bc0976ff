// The engine's packed colour 0xAARRGGBB (bytes B, G, R, A in memory), handed to the device
// as is. Float channels are clamped to [0, 1], scaled by 255 and truncated; the per-channel
// products approximate a b / 255 as (a b + 255) >> 8.
#pragma once

#include <cstdint>

class L_Color
{
public:
	constexpr L_Color() = default;
	constexpr L_Color(uint32_t packed) : value(packed) {}
	// Only the low byte of each int is used; nothing is clamped.
	constexpr L_Color(int red, int green, int blue) : value(0xFF000000u | Bytes(red, green, blue)) {}
	constexpr L_Color(int red, int green, int blue, int alpha)
		: value((uint32_t(alpha) & 0xFF) << 24 | Bytes(red, green, blue))
	{
	}
	L_Color(float red, float green, float blue) { SetFloats(red, green, blue, 1.0f); }
	L_Color(float red, float green, float blue, float alpha) { SetFloats(red, green, blue, alpha); }

	// Stores and edits.
	void Set(uint32_t packed) { value = packed; }
	void Assign(const L_Color& other) { value = other.value; }
	void Clear() { value = 0; }
	void SetBytes(int red, int green, int blue, int alpha) { *this = L_Color(red, green, blue, alpha); }
	void SetFloats(float red, float green, float blue, float alpha);
	void SetAlpha(float alpha);
	uint32_t SwapRedBlue() const; // 0xAABBGGRR; the colour itself is unchanged

	// Channels (0 to 255).
	uint32_t GetAlpha() const { return value >> 24; }
	uint32_t GetRed() const { return (value >> 16) & 0xFF; }
	uint32_t GetGreen() const { return (value >> 8) & 0xFF; }
	uint32_t GetBlue() const { return value & 0xFF; }

	// Blends and per-channel products.
	static void Lerp(L_Color& out, const L_Color& c0, const L_Color& c1, float t);
	static void ModulateMMX(L_Color& out, const L_Color& a, const L_Color& b);
	static void ModulateBytesMMX(L_Color& p, const L_Color& q);
	void ScaleMMX(float s);

	// A 16-bit 565 pixel from a value rotated to 0xRRGGBBAA.
	static uint16_t To565(uint32_t rgba);

	bool operator==(const L_Color& other) const { return value == other.value; }

	// The named colours, exact packed values (the halves are 0x80, the quarter 0x40).
	static const L_Color Red, Green, Blue, Cyan, Magenta, Yellow, Orange, White, LightGrey, Grey, DarkGrey,
		Black;

	uint32_t value = 0;

private:
	static constexpr uint32_t Bytes(int red, int green, int blue)
	{
		return (uint32_t(red) & 0xFF) << 16 | (uint32_t(green) & 0xFF) << 8 | (uint32_t(blue) & 0xFF);
	}
};

inline constexpr L_Color L_Color::Red{0xFFFF0000u};
inline constexpr L_Color L_Color::Green{0xFF00FF00u};
inline constexpr L_Color L_Color::Blue{0xFF0000FFu};
inline constexpr L_Color L_Color::Cyan{0xFF00FFFFu};
inline constexpr L_Color L_Color::Magenta{0xFFFF00FFu};
inline constexpr L_Color L_Color::Yellow{0xFFFFFF00u};
inline constexpr L_Color L_Color::Orange{0xFFFF8000u};
inline constexpr L_Color L_Color::White{0xFFFFFFFFu};
inline constexpr L_Color L_Color::LightGrey{0xFFBFBFBFu};
inline constexpr L_Color L_Color::Grey{0xFF808080u};
inline constexpr L_Color L_Color::DarkGrey{0xFF404040u};
inline constexpr L_Color L_Color::Black{0xFF000000u};

// The nearest float to 1/255, slightly above it, so that a byte survives byte to float to byte.
constexpr float ByteToFloatFactor = 0.003921569f;

// The low byte of value as a float in [0, 1].
inline float ByteToUnitFloat(uint32_t value)
{
	return float(value & 0xFF) * ByteToFloatFactor;
}

// Clamped to [0, 1], times 255, truncated.
uint32_t UnitFloatToByte(float value);

// Packs four floats already in [0, 1]; the result is returned and stored in out.
uint32_t PackColorFloats(uint32_t& out, float red, float green, float blue, float alpha);
