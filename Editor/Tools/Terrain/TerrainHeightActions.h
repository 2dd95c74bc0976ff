// The five undo actions that change terrain heights, one per tick of a stroke. Each is made,
// captures the document (Capture), runs Do once and goes to the history; Undo and Do replay it.
#pragma once

#include "CTerrainHeightAction.h"

#include <cstdint>

// "Paint Height": raises (or lowers) by the brush's strength times the vertex's weight; with a
// selection, only the selected vertices under the footprint, each by the full strength.
class CPaintHeightAction final : public CTerrainHeightAction
{
public:
	static constexpr int32_t Category = 2;
	CPaintHeightAction() : CTerrainHeightAction("Paint Height", Category, true) {}
	void Capture(CWedDoc& document, bool raise);
	uint32_t GetSize() const override;

private:
	bool ChangeHeights(L_Terrain& terrain) override;
	void LakeRepairFlags(bool& moveSelected, bool& selectionUsed) const override;

	bool m_raise = true;
};

// "Smooth Terrain": every footprint vertex becomes the weighted mean of itself (centre weight)
// and its eight neighbours (weight 1 each), row by row, each result seen by the vertices after
// it. A neighbour off the grid counts with the vertex's own height.
class CSmoothTerrainAction final : public CTerrainHeightAction
{
public:
	static constexpr int32_t Category = 3;
	CSmoothTerrainAction() : CTerrainHeightAction("Smooth Terrain", Category, true) {}
	void Capture(CWedDoc& document, int32_t centreWeight);
	uint32_t GetSize() const override;

private:
	bool ChangeHeights(L_Terrain& terrain) override;
	void LakeRepairFlags(bool& moveSelected, bool& selectionUsed) const override;

	int32_t m_centreWeight = 0;
};

// "Roughen Terrain": each vertex a uniform draw within the amount around its height, from a
// generator seeded at capture, so that Redo draws the same heights.
class CRoughenTerrainAction final : public CTerrainHeightAction
{
public:
	static constexpr int32_t Category = 5;
	CRoughenTerrainAction() : CTerrainHeightAction("Roughen Terrain", Category, false) {}
	// The seed is the millisecond clock's.
	void Capture(CWedDoc& document, float amount);
	void Capture(CWedDoc& document, float amount, uint32_t seed);
	uint32_t GetSize() const override;

private:
	bool ChangeHeights(L_Terrain& terrain) override;
	void LakeRepairFlags(bool& moveSelected, bool& selectionUsed) const override;

	float m_amount = 0.0f;
	uint32_t m_seed = 0;
};

// "Flatten Terrain": every vertex it visits takes the target height.
class CFlattenTerrainAction final : public CTerrainHeightAction
{
public:
	static constexpr int32_t Category = 4;
	CFlattenTerrainAction() : CTerrainHeightAction("Flatten Terrain", Category, false) {}
	void Capture(CWedDoc& document, float target);
	uint32_t GetSize() const override;

private:
	bool ChangeHeights(L_Terrain& terrain) override;
	void LakeRepairFlags(bool& moveSelected, bool& selectionUsed) const override;

	float m_target = 0.0f;
};

// "Move Selected Verts": every selected vertex, under the brush or not, moves by the delta (a
// fifth of it when fine). Without a selection it changes nothing and still succeeds.
class CMoveSelectedVertsAction final : public CTerrainHeightAction
{
public:
	static constexpr int32_t Category = 1;
	static constexpr float FineShare = 0.2f;
	CMoveSelectedVertsAction() : CTerrainHeightAction("Move Selected Verts", Category, false) {}
	void Capture(CWedDoc& document, float delta, bool fine);
	uint32_t GetSize() const override;

private:
	bool ChangeHeights(L_Terrain& terrain) override;
	float Step() const; // the move of each vertex
	void NewHeights(std::span<float> heights) const override;
	void LakeRepairFlags(bool& moveSelected, bool& selectionUsed) const override;

	float m_delta = 0.0f;
	bool m_fine = false;
};
