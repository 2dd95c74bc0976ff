// The per-key value records of an animation's keyed tables: what a mesh part, an attachment
// mask, an attachment, an effect, the value track and the slot track hold at one key. They are
// plain data; the model instance interpolates them while an animation plays. Each record's file
// form starts with its own version word, and so do most of its sub-blocks.
#pragma once

#include "L_Color.h"

#include <cstdint>

class L_File;

// Pair k of the colour flags: interpolate colour k whole, or only its alpha byte; the single
// flag interpolates the float.
struct L_KeyColours
{
	static constexpr uint32_t ColourCount = 5;
	uint8_t colourFlags[ColourCount][2] = {};
	uint8_t valueFlag = 0;
	L_Color colours[ColourCount] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
	float value = 0.0f;
};

struct L_EffectKeyColours
{
	static constexpr uint32_t ColourCount = 2;
	uint8_t colourFlags[ColourCount][2] = {};
	uint8_t valueFlag = 0;
	L_Color colours[ColourCount] = {0xFFFFFFFFu, 0xFFFFFFFFu};
	float value = 1.0f;
};

struct L_PartKey // tables 0 and 4
{
	uint8_t setFlag = 0;
	uint8_t colourFlag = 0;
	uint8_t value = 0;
	L_KeyColours colours;
};

struct L_MaskKey // table 1
{
	uint8_t flag = 0;
	uint8_t value = 0;
};

struct L_AttachmentKey // table 2
{
	uint8_t setFlag = 0;
	uint8_t phaseFlag = 0;
	uint8_t colourFlag = 0;
	uint8_t value = 0;
	uint8_t reverse = 0;
	L_KeyColours colours;
};

struct L_EffectKey // table 3
{
	uint8_t setFlag = 0;
	uint8_t phaseFlag = 0;
	uint8_t colourFlag = 0;
	uint8_t value = 0;
	uint8_t reverse = 0;
	L_EffectKeyColours colours;
};

struct L_ValueKey // track 5
{
	int32_t value = -1;
	uint8_t flag = 0;
};

struct L_SlotKey // track 6
{
	static constexpr uint32_t SlotCount = 16;
	uint8_t flagsA[SlotCount] = {};
	int32_t values[SlotCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
	uint8_t flagsB[SlotCount] = {};
};

// The fewest bytes each record takes in a file, so that a key count can be checked against what
// remains before the keys are allocated.
constexpr uint64_t KeyColoursFileBytes = 39;
constexpr uint64_t EffectKeyColoursFileBytes = 21;
constexpr uint64_t PartKeyFileBytes = 4 + 2 + 4 + 1 + KeyColoursFileBytes;
constexpr uint64_t MaskKeyFileBytes = 4 + 1 + 4 + 1;
constexpr uint64_t AttachmentKeyFileBytes = 4 + 3 + 4 + 1 + 4 + 1 + KeyColoursFileBytes;
constexpr uint64_t EffectKeyFileBytes = 4 + 3 + 4 + 1 + 4 + 1 + EffectKeyColoursFileBytes;
constexpr uint64_t ValueKeyFileBytes = 4 + 4 + 4 + 1;
constexpr uint64_t SlotKeyFileBytes = 4 + 4 + 4; // with no slots

// Readers: false at a short read or a version word they do not accept; the record keeps what
// was read before.
bool ReadKeyColours(L_File& file, L_KeyColours& colours);
bool ReadEffectKeyColours(L_File& file, L_EffectKeyColours& colours);
bool ReadKey(L_File& file, L_PartKey& key);
bool ReadKey(L_File& file, L_MaskKey& key);
bool ReadKey(L_File& file, L_AttachmentKey& key);
bool ReadKey(L_File& file, L_EffectKey& key);
bool ReadKey(L_File& file, L_ValueKey& key);
bool ReadKey(L_File& file, L_SlotKey& key);

inline constexpr uint64_t KeyFileBytes(const L_PartKey*) { return PartKeyFileBytes; }
inline constexpr uint64_t KeyFileBytes(const L_MaskKey*) { return MaskKeyFileBytes; }
inline constexpr uint64_t KeyFileBytes(const L_AttachmentKey*) { return AttachmentKeyFileBytes; }
inline constexpr uint64_t KeyFileBytes(const L_EffectKey*) { return EffectKeyFileBytes; }
inline constexpr uint64_t KeyFileBytes(const L_ValueKey*) { return ValueKeyFileBytes; }
inline constexpr uint64_t KeyFileBytes(const L_SlotKey*) { return SlotKeyFileBytes; }

// Between two keys at fraction f, as the earlier key's flags say: colour k of the pair taken
// whole, or only its alpha over opaque white, or left alone; and the float.
template <typename Colours>
void ApplyKeyColour(const Colours& c0, const Colours& c1, uint32_t k, float f, L_Color& out)
{
	if (c0.colourFlags[k][0] != 0)
		L_Color::Lerp(out, c0.colours[k], c1.colours[k], f);
	else if (c0.colourFlags[k][1] != 0)
	{
		const float a0 = float(c0.colours[k].GetAlpha()) / 255.0f;
		const float a1 = float(c1.colours[k].GetAlpha()) / 255.0f;
		out = L_Color(0xFFFFFFFFu);
		out.SetAlpha(a0 + (a1 - a0) * f);
	}
}

template <typename Colours>
void ApplyKeyValue(const Colours& c0, const Colours& c1, float f, float& out)
{
	if (c0.valueFlag != 0)
		out = c0.value + (c1.value - c0.value) * f;
}
