#include "PassabilityGrid.h"

#include "L_File.h"
#include "L_Terrain.h"

#include <cmath>

namespace
{
constexpr float DegreesPerRadian = 57.29578f;
constexpr uint32_t LakeIdBits = 0xFFFF0000u; // of a vertex's water word

// A unit normal's z may round a hair past 1, where acos has no value and flat ground would
// block.
float UnitClamp(float z)
{
	return z > 1.0f ? 1.0f : z < -1.0f ? -1.0f
									   : z;
}
}

void PassabilityGrid::Build(const L_Terrain& terrain, float maxSlope, float maxWaterDepth, WaterDepthFunction depth,
	const L_BitArray* allowMask, const L_BitArray* forceOpenMask)
{
	Clear();
	m_width = terrain.GetCellColumns();
	m_height = terrain.GetCellRows();
	m_bits.Resize(m_width * m_height);
	Compute(terrain, maxSlope, maxWaterDepth, depth, allowMask, forceOpenMask);
}

void PassabilityGrid::Clear()
{
	m_width = 0;
	m_height = 0;
	m_bits.Free();
}

float PassabilityGrid::CellSlope(const L_Terrain& terrain, uint32_t x, uint32_t y)
{
	L_Vector first, second;
	terrain.GetCellPlane1(x, y, first);
	terrain.GetCellPlane2(x, y, second);
	// The steeper triangle has the smaller z; acos is monotonic, so one arc cosine gives the
	// larger of the two slopes exactly.
	const float z = first.z < second.z ? first.z : second.z;
	return std::acos(UnitClamp(z)) * DegreesPerRadian;
}

void PassabilityGrid::Compute(const L_Terrain& terrain, float maxSlope, float maxWaterDepth, WaterDepthFunction depth,
	const L_BitArray* allowMask, const L_BitArray* forceOpenMask)
{
	const float spacing = terrain.GetSpacing();
	// The arc cosine is most of the cost, and it falls as z rises: a normal whose z lies clearly
	// above the cosine of the largest slope passes without it, one clearly below fails, and only
	// the z's near that border (and NaNs) take the exact test. The margin is far wider than the
	// rounding of the test, so every cell comes out as the exact test has it.
	float passAbove = 2.0f, failBelow = -2.0f;
	if (maxSlope >= 1.0f && maxSlope <= 179.0f)
	{
		const double border = std::cos(double(maxSlope) / double(DegreesPerRadian));
		passAbove = float(border + 1e-4);
		failBelow = float(border - 1e-4);
	}
	// A word of 32 cells at a time, in cell order (the depth function sees the cells in the
	// order a row-by-row pass would ask): the masks are read a word at a time, and the cells
	// the allow mask leaves out are not looked at.
	const uint32_t cellCount = m_width * m_height;
	const uint32_t perRow = m_width + 1;
	m_bits.UpdateWords([&](uint32_t i, uint32_t)
		{
		const uint32_t allowed = allowMask != nullptr ? allowMask->GetWordOrClear(i) : 0xFFFFFFFFu;
		uint32_t word = forceOpenMask != nullptr ? forceOpenMask->GetWordOrClear(i) : 0u;
		const uint32_t first = i * 32, end = cellCount - first < 32 ? cellCount : first + 32;
		uint32_t x = first % m_width, y = first / m_width;
		for (uint32_t bit = first; bit < end; ++bit)
		{
			if ((allowed >> (bit - first) & 1u) != 0)
			{
				const L_TerrainVertex& vertex = *terrain.GetVertex(x + y * perRow);
				// The steeper triangle has the smaller z (as CellSlope takes it).
				const float upper = vertex.upperPlane.normal.z, lower = vertex.lowerPlane.normal.z;
				const float z = upper < lower ? upper : lower;
				const bool gentle = z > passAbove ? true
					: z < failBelow                ? false
												   : std::acos(UnitClamp(z)) * DegreesPerRadian <= maxSlope;
				if (gentle)
				{
					bool open = (vertex.water & LakeIdBits) == 0;
					if (!open)
					{
						const float cx = (float(x) + 0.5f) * spacing;
						const float cy = (float(y) + 0.5f) * spacing;
						const float waterDepth = depth != nullptr ? depth(cx, cy) : 0.0f;
						open = waterDepth <= maxWaterDepth;
					}
					if (open)
						word |= 1u << (bit - first);
				}
			}
			if (++x == m_width)
			{
				x = 0;
				++y;
			}
		}
		return word; });
}

void PassabilityGrid::TakeMasks(const L_BitArray& allow, const L_BitArray* forceOpen)
{
	const uint32_t cells = allow.GetBitCount();
	m_bits.UpdateWords([&](uint32_t i, uint32_t word)
		{
		const uint32_t painted = L_BitArray::IndexMask(i, cells);
		const uint32_t open = allow.GetWordOrClear(i) | (forceOpen != nullptr ? forceOpen->GetWordOrClear(i) : 0u);
		return (word & ~painted) | (open & painted); });
}

bool PassabilityGrid::Save(L_File& file) const
{
	return file.WriteU32(m_width) && file.WriteU32(m_height) && m_bits.WriteToFile(file);
}

bool PassabilityGrid::Load(L_File& file)
{
	Clear();
	uint32_t width = 0, height = 0;
	if (!file.ReadU32(width) || !file.ReadU32(height) || !m_bits.ReadFromFile(file) ||
		uint64_t(width) * height != m_bits.GetBitCount())
	{
		Clear();
		return false;
	}
	m_width = width;
	m_height = height;
	return true;
}
