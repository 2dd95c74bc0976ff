// One dab of a passability stroke: the brush footprint at the tick, and the cells whose bit the
// dab actually changed, so that Undo gives exactly those back. The three kinds differ only in
// the mask they paint and which way a paint turns its bits; a stroke's later dabs are
// sub-actions of its first.
#pragma once

#include "CBrushFootprint.h"
#include "CHistoryEntry.h"

#include <cstdint>

class L_BitArray;

enum class PassabilityMask : uint8_t
{
	Allow, // a layer's: painting clears (impassable), erasing sets (back to the rules)
	ForceOpen, // a layer's: painting sets (passable), erasing clears
	Roadblock // the world's, one for both layers: painting clears (a roadblock cell)
};

class CPassabilityPaintAction : public CHistoryEntry
{
public:
	static constexpr uint32_t SizeConstant = 36017;
	static constexpr int32_t LayerCategory = 13;
	static constexpr int32_t RoadblockCategory = 19;

	// The document's footprint and current layer; value 1 paints, 0 erases.
	void Capture(CWedDoc& document, uint8_t value);

	// False without a world and terrain, with an empty footprint or without the mask. Each
	// run records its changes anew, so a redo never adds to an undone run's records.
	bool Do() override;
	bool Undo() override;
	uint32_t GetSize() const override { return SizeConstant + 4 * GetSubActionCount(); }

	const CBrushFootprint& GetChangedCells() const { return m_changed; }
	int32_t GetLayer() const { return m_layer; }

protected:
	CPassabilityPaintAction(const char* name, PassabilityMask mask);

private:
	L_BitArray* FindMask() const;
	// The bit a cell takes when this dab reaches it.
	bool WantedBit() const { return m_mask == PassabilityMask::ForceOpen ? m_value != 0 : m_value == 0; }
	void RefreshDisplay() const;

	PassabilityMask m_mask;
	CBrushFootprint m_footprint;
	CBrushFootprint m_changed; // never more records than the footprint has
	int32_t m_layer = -1;
	uint8_t m_value = 1;
};

class CPaintImpassabilityAction final : public CPassabilityPaintAction
{
public:
	CPaintImpassabilityAction() : CPassabilityPaintAction("Paint Impassability", PassabilityMask::Allow) {}
};

class CPaintPassabilityAction final : public CPassabilityPaintAction
{
public:
	CPaintPassabilityAction() : CPassabilityPaintAction("Paint Passability", PassabilityMask::ForceOpen) {}
};

class CPaintRoadblocksAction final : public CPassabilityPaintAction
{
public:
	CPaintRoadblocksAction() : CPassabilityPaintAction("Paint Roadblocks", PassabilityMask::Roadblock) {}
};
