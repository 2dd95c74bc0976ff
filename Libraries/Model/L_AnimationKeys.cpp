#include "L_AnimationKeys.h"

#include "L_File.h"

namespace
{
constexpr uint32_t KeyVersion = 1;

bool ReadByte(L_File& file, uint8_t& value)
{
	return file.Read(&value, 1, 1);
}

// The version word of a record or sub-block that knows only version 1.
bool ReadVersionOne(L_File& file)
{
	uint32_t version = 0;
	return file.ReadU32(version) && version == KeyVersion;
}

// The value sub-block: a version word of 0 or 1, then the value byte.
bool ReadValueBlock(L_File& file, uint8_t& value)
{
	uint32_t version = 0;
	return file.ReadU32(version) && version <= KeyVersion && ReadByte(file, value);
}

bool ReadColours(L_File& file, L_Color* colours, uint32_t count)
{
	for (uint32_t i = 0; i < count; ++i)
	{
		uint32_t packed = 0;
		if (!file.ReadU32(packed))
			return false;
		colours[i] = L_Color(packed);
	}
	return true;
}

// Set, phase and colour flags, the value and the reverse byte: shared by attachments and effects.
template <typename Key>
bool ReadAttachmentFields(L_File& file, Key& key)
{
	return ReadVersionOne(file) && ReadByte(file, key.setFlag) && ReadByte(file, key.phaseFlag) && ReadByte(file, key.colourFlag) && ReadValueBlock(file, key.value) && ReadVersionOne(file) && ReadByte(file, key.reverse);
}

// n entries of one slot run; the rest of the run (beyond 16) is skipped, so the next run is
// read from its own place.
template <typename T>
bool ReadSlotRun(L_File& file, T* run, uint32_t n)
{
	const uint32_t kept = n < L_SlotKey::SlotCount ? n : L_SlotKey::SlotCount;
	if (!file.Read(run, sizeof(T), kept))
		return false;
	return n == kept || file.Skip(int64_t(n - kept) * int64_t(sizeof(T)));
}
}

bool ReadKeyColours(L_File& file, L_KeyColours& colours)
{
	return ReadVersionOne(file) && file.Read(colours.colourFlags, 1, sizeof colours.colourFlags) && ReadByte(file, colours.valueFlag) && ReadColours(file, colours.colours, L_KeyColours::ColourCount) && file.Read(&colours.value, sizeof(float), 1);
}

bool ReadEffectKeyColours(L_File& file, L_EffectKeyColours& colours)
{
	return ReadVersionOne(file) && file.Read(colours.colourFlags, 1, sizeof colours.colourFlags) && ReadByte(file, colours.valueFlag) && ReadColours(file, colours.colours, L_EffectKeyColours::ColourCount) && file.Read(&colours.value, sizeof(float), 1);
}

bool ReadKey(L_File& file, L_PartKey& key)
{
	return ReadVersionOne(file) && ReadByte(file, key.setFlag) && ReadByte(file, key.colourFlag) && ReadValueBlock(file, key.value) && ReadKeyColours(file, key.colours);
}

bool ReadKey(L_File& file, L_MaskKey& key)
{
	return ReadVersionOne(file) && ReadByte(file, key.flag) && ReadValueBlock(file, key.value);
}

bool ReadKey(L_File& file, L_AttachmentKey& key)
{
	return ReadAttachmentFields(file, key) && ReadKeyColours(file, key.colours);
}

bool ReadKey(L_File& file, L_EffectKey& key)
{
	return ReadAttachmentFields(file, key) && ReadEffectKeyColours(file, key.colours);
}

bool ReadKey(L_File& file, L_ValueKey& key)
{
	uint32_t valueVersion = 0;
	return ReadVersionOne(file) && file.ReadU32(valueVersion) && valueVersion <= KeyVersion && file.Read(&key.value, sizeof(int32_t), 1) && ReadByte(file, key.flag);
}

bool ReadKey(L_File& file, L_SlotKey& key)
{
	uint32_t n = 0;
	key = L_SlotKey();
	return ReadVersionOne(file) && ReadVersionOne(file) && file.ReadU32(n) && ReadSlotRun(file, key.flagsA, n) && ReadSlotRun(file, key.values, n) && ReadSlotRun(file, key.flagsB, n);
}
