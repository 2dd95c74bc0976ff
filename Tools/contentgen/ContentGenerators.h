// The generators of the sample content: each turns an entry of the description (its name and
// arguments) into the bytes of one file, with the tree's writers only. A generator is chosen by
// the name the description gives; the same entry always gives the same bytes.
#pragma once

#include "ComposedModels.h"
#include "ContentDescription.h"

#include <cstdint>
#include <string>
#include <vector>

class L_File;

using ContentBytes = std::vector<uint8_t>;

// The bytes written so far into a memory file.
ContentBytes MemoryFileBytes(L_File& file);

// False with a message for an unknown generator or arguments it cannot use.
bool GenerateContentEntry(const ContentEntry& entry, ContentBytes& bytes, std::string& error);

// The "MATL" file of the terrain colour that a new world loads: entry 13 of the Materials
// archive and the file "13" at the root of the tree.
constexpr uint32_t TerrainColorMaterialNumber = 13;
ContentBytes TerrainColorMaterialFile();

// The model files refer to "no weights" for a mesh that is not skinned by this index.
using ModelSamples::NoWeightsEntry;
