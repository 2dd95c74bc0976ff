// The sample scene of effects and decals as the 3-D view runs it, over a built content tree: the
// sample effects placed in a grid over a noise terrain, and a decal pool of the document's make
// holding decals of every "Decals" type, set up as the editor sets them up. A frame updates the
// effects and the pool, marks every decal as its owner would, and draws both. The caller starts
// the rasterizer first (either device) and frames the draw in its own scene.
#pragma once

#include "CDecalTypeTable.h"
#include "DecalSetup.h"
#include "EffectContent.h"
#include "L_DecalPool.h"
#include "L_EffectInstance.h"
#include "L_EffectSystem.h"
#include "L_Light.h"
#include "L_MaterialManager.h"
#include "L_Random.h"
#include "L_Rasterizer.h"
#include "L_Terrain.h"
#include "TerrainWriters.h"

#include <memory>
#include <string>
#include <vector>

struct SampleSceneSize
{
	uint32_t effects = 100; // instances, the sample effects in turn
	uint32_t smallDecals = 3000; // 2 x 2 to 6 x 6 cells
	uint32_t largeDecals = 50; // 20 x 20 cells
	uint32_t terrainSide = 256; // cells
};

class SampleEffectScene
{
public:
	bool Open(const std::string& contentRoot, const SampleSceneSize& size, std::string& error)
	{
		if (!m_tree.Open(contentRoot, error))
			return false;
		m_open = true;
		if (!OpenEffectContent(m_tree))
		{
			error = "the effect model system does not start";
			return false;
		}

		m_sun = L_LightManager::CreateLight(D3DLIGHT_DIRECTIONAL);
		if (L_Light* sun = L_LightManager::GetLight(m_sun))
		{
			sun->SetDirection({0.3f, 0.6f, -0.7f});
			sun->SetDiffuseColor(L_Color(0xFFFFFFFF));
			sun->enabled = 1;
			L_LightManager::ActivateLight(m_sun);
		}
		if (!LayTerrain(size.terrainSide, error) || !PlaceEffects(size.effects, error) || !PlaceDecals(size, error))
			return false;

		// The view from above one side of the grid, looking across it.
		const float side = float(size.terrainSide);
		L_Projection projection;
		projection.Set(0.9f, 1.0f, 1.0f, side * 2.0f);
		L_Rasterizer::SetProjectionMatrix(projection);
		L_Rasterizer::SetViewMatrix(L_Vector(side * 0.5f, -side * 0.1f, side * 0.4f), L_Vector(side * 0.5f, side * 0.5f, 0.0f),
			L_Vector(0.0f, 0.0f, 1.0f));
		return true;
	}

	// Also after a failed Open.
	void Close()
	{
		for (L_PointerListNode* handle : m_instances)
			m_system.DestroyInstance(handle);
		m_instances.clear();
		for (L_PointerListNode* definition : m_definitions)
			ReleaseEffectDefinitionNode(definition);
		m_definitions.clear();
		m_pool.Reset();
		for (HLMATERIAL material : m_createdMaterials)
			L_MaterialManager::ReleaseMaterial(material);
		m_createdMaterials.clear();
		m_decals.clear();
		m_terrain.reset();
		if (m_sun != nullptr)
		{
			L_LightManager::DeactivateLight(m_sun);
			L_LightManager::ReleaseLight(m_sun);
			m_sun = nullptr;
		}
		if (!m_open)
			return;
		CloseEffectContent();
		m_tree.Close();
		m_open = false;
	}

	// What the view does each frame before drawing.
	void Update(uint32_t now)
	{
		m_system.Update(now);
		m_pool.Update(now);
	}

	// Inside the caller's scene: the owners mark their decals, then the decals and the effects.
	void Draw(uint32_t now)
	{
		DrawDecals();
		DrawEffects(now);
	}
	void DrawDecals()
	{
		MarkDecals();
		m_pool.Draw();
	}
	void DrawEffects(uint32_t now) { m_system.Draw(now); }
	void MarkDecals()
	{
		for (L_Decal* decal : m_decals)
			decal->marked = 1;
	}

	L_EffectSystem& GetSystem() { return m_system; }
	L_DecalPool& GetPool() { return m_pool; }
	uint32_t GetDecalCount() const { return uint32_t(m_decals.size()); }

private:
	bool LayTerrain(uint32_t side, std::string& error)
	{
		TerrainWriters::TerrainBuild build;
		build.columns = build.rows = side;
		build.shape = TerrainWriters::TerrainShape::Noise;
		build.amplitude = 20.0f;
		build.seed = 5;
		TerrainWriters::TerrainField field;
		m_terrain = std::make_unique<L_Terrain>();
		if (TerrainWriters::BuildTerrainField(build, field) &&
			TerrainWriters::ApplyTerrainField(field, TerrainWriters::TerrainDescFor(field), *m_terrain))
			return true;
		error = "the terrain is not made";
		return false;
	}

	// Each row of "Effects" in turn, in a square grid over the middle of the terrain, started a
	// little apart so that their phases differ.
	bool PlaceEffects(uint32_t count, std::string& error)
	{
		const int32_t type = GetResourceDatabase().FindType(L_String("Effects"));
		for (uint32_t id = 0; id < ContentIdLimit("Effects"); ++id)
			if (L_PointerListNode* definition = AcquireEffectDefinition(id))
				m_definitions.push_back(definition);
		if (type < 0 || m_definitions.empty())
		{
			error = "no sample effect loads";
			return false;
		}
		uint32_t across = 1;
		while (across * across < count)
			++across;
		const float spacing = float(m_terrain->GetCellColumns()) * 0.5f / float(across);
		const float first = float(m_terrain->GetCellColumns()) * 0.25f;
		for (uint32_t i = 0; i < count; ++i)
		{
			L_PointerListNode* handle = m_system.CreateInstance(m_definitions[i % m_definitions.size()], false);
			if (handle == nullptr)
			{
				error = "the instance pool is empty";
				return false;
			}
			m_instances.push_back(handle);
			L_EffectInstance& instance = *static_cast<L_EffectInstance*>(handle->value);
			const float x = first + spacing * float(i % across), y = first + spacing * float(i / across);
			instance.position = L_Vector(x, y, m_terrain->GetHeightAt(x, y) + 1.0f);
			instance.Start(1000 + i * 37);
		}
		return true;
	}

	// The pool as the document makes it, its decals the "Decals" types in turn: small ones of 2 x 2
	// to 6 x 6 cells and large ones of 20 x 20, laid on vertices so that each covers whole cells.
	bool PlaceDecals(const SampleSceneSize& size, std::string& error)
	{
		CDecalTypeTable table(GetResourceDatabase());
		table.ReadTypeTable();
		std::vector<const CDecalType*> types;
		for (const CDecalType& type : table.GetRecords())
			if (type.present != 0)
				types.push_back(&type);
		const uint32_t total = size.smallDecals + size.largeDecals;
		if (types.empty() || !m_pool.Create(total, 722, 10000, nullptr, nullptr, false, true))
		{
			error = "no decal type, or the decal pool is not made";
			return false;
		}
		m_pool.clearMarks = 1;
		L_Random random;
		random.Seed(11);
		const int32_t side = int32_t(m_terrain->GetCellColumns());
		for (uint32_t i = 0; i < total; ++i)
		{
			L_Decal* decal = L_DecalPool::GetDecal(m_pool.Allocate(0));
			if (decal == nullptr)
			{
				error = "the decal pool is short";
				return false;
			}
			const CDecalType& type = *types[i % types.size()];
			const DecalUse use = type.editorPlaceable ? DecalUse::Placed : DecalUse::Shadow;
			if (HLMATERIAL created = SetUpDecal(*decal, type, use, DecalSetupContext{m_terrain.get(), nullptr}, nullptr, nullptr))
				m_createdMaterials.push_back(created);
			const float cells = i < size.smallDecals ? float(random.RangeInt(2, 6)) : 20.0f;
			decal->SetEndWidth(cells, 0.0f);
			decal->SetEndHeight(cells, 0.0f);
			const float odd = int32_t(cells) % 2 == 0 ? 0.0f : 0.5f;
			const float x = float(random.RangeInt(12, side - 12)) + odd, y = float(random.RangeInt(12, side - 12)) + odd;
			decal->SetPosition(L_Vector(x, y, 0.0f, 1.0f));
			m_decals.push_back(decal);
		}
		return true;
	}

	ContentTree m_tree;
	bool m_open = false;
	HLLIGHT m_sun = nullptr;
	std::unique_ptr<L_Terrain> m_terrain;
	L_EffectSystem m_system;
	std::vector<L_PointerListNode*> m_definitions;
	std::vector<L_PointerListNode*> m_instances;
	L_DecalPool m_pool;
	std::vector<L_Decal*> m_decals;
	std::vector<HLMATERIAL> m_createdMaterials;
};
