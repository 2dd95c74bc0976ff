// The materials code makes at run time (terrain, lakes, sky, decals, tools): a pool of 2048
// handed out as HLMATERIAL handles. Their textures belong to whoever set them.
#pragma once

#include "L_Material.h"

class L_MaterialManager
{
public:
	static constexpr uint32_t PoolSize = 2048;

	static void Init();
	static void Kill();
	// A material with one modulated texture stage and no texture; null when the pool is empty.
	static HLMATERIAL CreateMaterial();
	static void ReleaseMaterial(HLMATERIAL handle);
	static L_Material* GetMaterial(HLMATERIAL handle);
	static uint32_t GetUsedCount();
};
