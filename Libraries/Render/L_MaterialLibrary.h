// The materials loaded from "MATL" files: a pool of 512, by name or by number from the
// Materials archive (shared and use-counted through the indexed table). A loaded material owns
// the texture handles its loading obtained and releases them with itself.
#pragma once

#include "L_Material.h"

class L_MaterialLibrary
{
public:
	static constexpr uint32_t PoolSize = 512;

	static void Init();
	static void Kill();
	static void InitMaterialTable(uint32_t count, L_ArchiveStreamSource* archive, bool withRemap);
	static void FreeMaterialTable();
	static void SetRemap(uint32_t index, int32_t target); // needs a table made with a remap
	static HLMATERIAL LoadMaterial(const L_String& name);
	static HLMATERIAL GetMaterial(uint32_t index);
	static void ReleaseMaterial(HLMATERIAL handle);
	static L_Material* GetMaterialObject(HLMATERIAL handle);
	static uint32_t GetUseCount(uint32_t index);
	static uint32_t GetUsedCount();
};
