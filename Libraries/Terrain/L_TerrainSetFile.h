// The terrain texture set file ("ter"): the set's textures, each named by a one-character
// letter, and the kinds of transition tiles drawn between them. The terrain reads it for the
// ground types of its tiles and the editor's tileset for its tile types; both go through this
// one reader, so the two can never disagree on a record.
#pragma once

#include "L_File.h"
#include "L_String.h"

#include <cstdint>
#include <vector>

// One texture record, in file order.
struct L_TerrainSetTexture
{
	L_String name; // shown as the swatch's tooltip
	uint8_t letter = 0; // the texture's letter in tile keys
	L_String secondName; // from version 2
	uint32_t firstValue = 0; // from version 2: the ground type
	uint32_t secondValue = 0; // from version 3
};

struct L_TerrainSetFile
{
	static constexpr uint32_t FirstVersion = 1;
	static constexpr uint32_t LastVersion = 4;
	static constexpr uint32_t NumberVersion = 4; // the first with the set's number and title
	static constexpr const char* Extension = "ter";

	// The version, the number and title, and the texture records; the file is left at the kind
	// count. False on an unknown version, a short read or a count the file cannot hold; the
	// lists are then empty.
	bool ReadTextures(L_File& file);
	// The kind names that follow the textures. False on a short read or a count the file
	// cannot hold, with no kinds.
	bool ReadKinds(L_File& file);
	bool Read(L_File& file) { return ReadTextures(file) && ReadKinds(file); }
	void Clear();

	uint32_t version = 0;
	int32_t number = -1; // -1 before version 4
	L_String title;
	std::vector<L_TerrainSetTexture> textures;
	std::vector<L_String> kinds; // "Primary", "Binary_AB", "Ternary_ABC"
};
