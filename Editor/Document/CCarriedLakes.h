// The lakes, carried as their world records (water bodies included) until the lake tool's lake
// manager exists, and the water queries that the passability computation and the decal pools
// ask of them. Lakes have no script names and take no ids.
#pragma once

#include "CCarriedKind.h"
#include "WorldRecords.h"

#include <vector>

class CCarriedLakes : public CCarriedKind
{
public:
	CCarriedLakes() = default;
	~CCarriedLakes() override;
	CCarriedLakes(const CCarriedLakes&) = delete;
	CCarriedLakes& operator=(const CCarriedLakes&) = delete;

	// Takes the records and their water bodies out of the world.
	void BuildFromWorld(World& world, CItemBuildContext& context) override;
	void AddNames(CNameList&) const override {}
	// The records with their water bodies, for the writer; the save must forget the bodies in
	// the world's records (World::ClearLakeBodyHandles) before it frees them, as the lakes
	// still own them.
	void Gather(World& world, const L_SortedStringTable& table) const override;
	// Deletes the water bodies too.
	void DeleteAll() override;

	const std::vector<LakeRecord>& GetLakes() const { return m_lakes; }
	const LakeRecord* FindLake(uint32_t lakeId) const;
	void SetDetailLevel(int32_t level) { m_detailLevel = level == -1 ? 2 : level; }
	int32_t GetDetailLevel() const { return m_detailLevel; }

	// The water queries answer from the lakes of one world at a time: the document's.
	void SetActive(const World* world);
	// Water depth at world (x, y): 0 off the terrain (below 0 or past the extent less 0.01) or
	// where the nearest terrain vertex carries no known lake; else the lake's level less the
	// terrain height there when positive, 0 otherwise.
	static float GetWaterDepthAt(float x, float y);
	// Whether world (x, y) lies in a lake: its nearest terrain vertex carries a known lake.
	static bool IsOverLake(float x, float y);

private:
	static const LakeRecord* LakeAt(float x, float y);

	std::vector<LakeRecord> m_lakes;
	int32_t m_detailLevel = 2;
	const World* m_world = nullptr;
};
