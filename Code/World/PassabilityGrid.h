// The computed passability of one layer: a bit per terrain cell, set where ground units of the
// layer's category may stand. Cell (x, y) is bit x + y * width.
#pragma once

#include "L_BitArray.h"

#include <cstdint>
#include <span>

class L_File;
class L_Terrain;

// The water depth at world (x, y), 0 or less where dry.
using WaterDepthFunction = float (*)(float x, float y);

class PassabilityGrid
{
public:
	// Sizes the grid to the terrain's cells, clears it and computes it. Either mask may be null;
	// the depth function is asked only on cells whose lower-left vertex carries a lake.
	void Build(const L_Terrain& terrain, float maxSlope, float maxWaterDepth, WaterDepthFunction depth,
		const L_BitArray* allowMask, const L_BitArray* forceOpenMask);
	void Clear(); // no cells, no bits

	// One grid's part of a pass that builds several grids over the same terrain.
	struct Rules
	{
		PassabilityGrid* grid = nullptr;
		float maxSlope = 0.0f;
		float maxWaterDepth = 0.0f;
		const L_BitArray* allowMask = nullptr;
		const L_BitArray* forceOpenMask = nullptr;
	};
	// Builds each grid as Build would, in one walk of the vertices (which are far larger than
	// the caches): a cell's slope and water are read once, and a lake cell asks the depth
	// function at most once, whichever grids need its depth.
	static void BuildTogether(const L_Terrain& terrain, std::span<const Rules> rules, WaterDepthFunction depth);

	// The steeper of the cell's two triangles, in degrees, as the computation judges it.
	static float CellSlope(const L_Terrain& terrain, uint32_t x, uint32_t y);

	// Cells; indices outside the grid read as blocked and change nothing.
	bool IsPassable(uint32_t x, uint32_t y) const { return x < m_width && m_bits.Test(x + y * m_width); }
	bool IsPassable(uint32_t index) const { return m_bits.Test(index); }
	void Block(uint32_t x, uint32_t y)
	{
		if (x < m_width)
			m_bits.Reset(x + y * m_width);
	}
	void Unblock(uint32_t x, uint32_t y)
	{
		if (x < m_width)
			m_bits.Set(x + y * m_width);
	}

	// The painted masks alone: each cell below the allow mask's count opens where the allow or
	// the force-open mask (which may be null or shorter) is set and blocks elsewhere.
	void TakeMasks(const L_BitArray& allow, const L_BitArray* forceOpen);

	uint32_t GetWidth() const { return m_width; }
	uint32_t GetHeight() const { return m_height; }
	const L_BitArray& GetBits() const { return m_bits; }

	// Byte form: u32 width, u32 height, then the bits in their file form. Load refuses bits
	// whose count is not width x height and leaves the grid cleared when it fails.
	bool Save(L_File& file) const;
	bool Load(L_File& file);

private:
	uint32_t m_width = 0;
	uint32_t m_height = 0;
	L_BitArray m_bits;
};
