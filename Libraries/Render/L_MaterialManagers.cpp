// The material manager and the material library.
#include "L_MaterialLibrary.h"
#include "L_MaterialManager.h"
#include "L_Rasterizer.h"
#include "L_TextureManager.h"

#include <vector>

namespace
{
// A library record: the material first, so that a handle of either pool reaches its
// material the same way.
struct LibraryRecord
{
	L_Material material;
	// The g_table slot that shares this material; -1 for one loaded by name, which has no slot and
	// is freed by its first release.
	int32_t tableIndex = -1;
};

// A slot is either {0, nullptr}, not loaded, or holds a handle with at least one use.
struct TableSlot
{
	uint32_t uses;
	HLMATERIAL handle;
};

// Two pools hand out material handles; their tags tell the handles apart.
L_ResourcePool<L_Material, HLMATERIAL> g_managed{0};
L_ResourcePool<LibraryRecord, HLMATERIAL> g_library{1};
std::vector<TableSlot> g_table;
// Empty when the table was made without a remap; an entry of -1 leaves its index as it is.
std::vector<int32_t> g_remap;
L_ArchiveStreamSource* g_archive = nullptr;

void ReleaseTextures(L_Material& material)
{
	for (L_MaterialSampler& sampler : material.samplers)
	{
		L_TextureManager::ReleaseTexture(sampler.texture);
		// Clearing the handle means that a second pass can't release the same texture again.
		sampler.texture = nullptr;
	}
}

template <typename Load>
HLMATERIAL LoadInto(Load load)
{
	// FirstFree looks and Use takes, so a load that fails leaves the pool as it was. Nothing may
	// take from the pool in between, or Use would return another record than the one just filled.
	LibraryRecord* record = g_library.FirstFree();
	if (record == nullptr)
		return nullptr;
	if (!load(record->material))
	{
		record->material.SetDefaults();
		return nullptr;
	}
	return g_library.Use();
}
}

// L_MaterialManager

void L_MaterialManager::Init()
{
	Kill();
	L_Material::ResetDeviceState();
	g_managed.Create(PoolSize);
}

void L_MaterialManager::Kill()
{
	g_managed.ForEachUsed([](HLMATERIAL, L_Material& material)
		{ material.SetDefaults(); });
	g_managed.Free();
}

HLMATERIAL L_MaterialManager::CreateMaterial()
{
	L_Material* material = g_managed.FirstFree();
	if (material == nullptr)
		return nullptr;
	material->SetDefaults();
	material->SetSingleTexture(nullptr);
	// Stages 1 to 3 take the result of the stage before as second argument, so a stage switched on
	// later builds on it.
	for (int stage = 1; stage <= 3; ++stage)
		material->stages[stage].colorArg2 = material->stages[stage].alphaArg2 = D3DTA_CURRENT;
	return g_managed.Use();
}

void L_MaterialManager::ReleaseMaterial(HLMATERIAL handle)
{
	L_Material* material = GetMaterial(handle);
	if (material == nullptr)
		return;
	material->SetDefaults();
	g_managed.Unuse(handle);
}

L_Material* L_MaterialManager::GetMaterial(HLMATERIAL handle)
{
	return g_managed.IsCreated() ? g_managed.ObjectOf(handle) : nullptr;
}

uint32_t L_MaterialManager::GetUsedCount()
{
	return g_managed.UsedCount();
}

// L_MaterialLibrary

void L_MaterialLibrary::Init()
{
	Kill();
	g_library.Create(PoolSize);
}

void L_MaterialLibrary::Kill()
{
	// Use counts are ignored here: a material that is still shared loses its textures too.
	g_library.ForEachUsed([](HLMATERIAL, LibraryRecord& record)
		{
		ReleaseTextures(record.material);
		record.material.SetDefaults();
		record.tableIndex = -1; });
	g_library.Free();
	// The table may outlive the pool; its handles died with it.
	for (TableSlot& slot : g_table)
		slot = {0, nullptr};
}

void L_MaterialLibrary::InitMaterialTable(uint32_t count, L_ArchiveStreamSource* archive, bool withRemap)
{
	FreeMaterialTable();
	g_archive = archive;
	g_table.assign(count, TableSlot{0, nullptr});
	if (withRemap)
		g_remap.assign(count, -1);
}

void L_MaterialLibrary::FreeMaterialTable()
{
	g_table.clear();
	g_table.shrink_to_fit();
	g_remap.clear();
	g_remap.shrink_to_fit();
	g_archive = nullptr;
}

void L_MaterialLibrary::SetRemap(uint32_t index, int32_t target)
{
	if (index < g_remap.size())
		g_remap[index] = target;
}

HLMATERIAL L_MaterialLibrary::LoadMaterial(const L_String& name)
{
	return LoadInto([&](L_Material& material)
		{ return material.LoadFromFile(name, g_archive); });
}

HLMATERIAL L_MaterialLibrary::GetMaterial(uint32_t index)
{
	if (index >= g_table.size() || g_archive == nullptr)
		return nullptr;
	// With entry 5 remapped to 9, GetMaterial(5) shares slot 9 and the use is counted there. The
	// target isn't remapped again.
	if (index < g_remap.size() && g_remap[index] != -1)
	{
		index = uint32_t(g_remap[index]);
		// A remap beyond the table names nothing.
		if (index >= g_table.size())
			return nullptr;
	}
	TableSlot& slot = g_table[index];
	if (slot.handle != nullptr)
	{
		++slot.uses;
		return slot.handle;
	}
	HLMATERIAL handle = LoadInto([&](L_Material& material)
		{ return material.LoadFromArchive(index, g_archive); });
	if (handle == nullptr)
		return nullptr;
	// ReleaseMaterial gets a handle and no index, so the record has to remember which slot's count
	// to lower.
	g_library.ObjectOf(handle)->tableIndex = int32_t(index);
	slot = {1, handle};
	return handle;
}

void L_MaterialLibrary::ReleaseMaterial(HLMATERIAL handle)
{
	if (handle == nullptr || !L_Rasterizer::IsReady())
		return;
	LibraryRecord* record = g_library.ObjectOf(handle);
	if (record == nullptr)
		return;
	if (record->tableIndex >= 0 && uint32_t(record->tableIndex) < g_table.size())
	{
		TableSlot& slot = g_table[uint32_t(record->tableIndex)];
		// With 3 uses a release just brings the count to 2. The last one clears the slot and goes
		// on to free the textures and the record, so the next GetMaterial loads afresh.
		if (slot.uses > 1)
		{
			--slot.uses;
			return;
		}
		slot = {0, nullptr};
	}
	ReleaseTextures(record->material);
	record->material.SetDefaults();
	record->tableIndex = -1;
	g_library.Unuse(handle);
}

L_Material* L_MaterialLibrary::GetMaterialObject(HLMATERIAL handle)
{
	LibraryRecord* record = g_library.IsCreated() ? g_library.ObjectOf(handle) : nullptr;
	return record != nullptr ? &record->material : nullptr;
}

uint32_t L_MaterialLibrary::GetUseCount(uint32_t index)
{
	// The remap isn't applied: uses of a redirected index are counted at its target.
	return index < g_table.size() ? g_table[index].uses : 0;
}

uint32_t L_MaterialLibrary::GetUsedCount()
{
	return g_library.UsedCount();
}
