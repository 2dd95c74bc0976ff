// Lake bodies as the world file stores them, written through L_Lake::Save from lake
// descriptions: for the sample worlds, tests and the lake fuzz target's seeds. The lake
// manager (and so the rasterizer) must be started.
#pragma once

#include <cstdint>

class L_File;
class L_Lake;
class L_LakeDesc;

// Builds the lake of the description, lets it prepare, saves its body and deletes it again.
// prepare (may be null) runs on the built lake before it is saved: dry islands, ripple
// settings. False when the lake cannot be built or saved.
bool WriteLakeBody(L_File& file, const L_LakeDesc& desc, void (*prepare)(L_Lake& lake) = nullptr);

// The sample lakes: 0 the lake tool's rectangle with its layers, 1 one layer of every kind
// with waves and an effect, 2 a lake with a dry island and random ripples.
constexpr uint32_t SampleLakeCount = 3;
bool WriteSampleLakeBody(L_File& file, uint32_t sample);
