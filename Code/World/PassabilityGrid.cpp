#include "PassabilityGrid.h"

#include "L_File.h"
#include "L_Terrain.h"

#include <bit>
#include <cmath>
#include <vector>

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
	const Rules rules{this, maxSlope, maxWaterDepth, allowMask, forceOpenMask};
	BuildTogether(terrain, {&rules, 1}, depth);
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

void PassabilityGrid::BuildTogether(const L_Terrain& terrain, std::span<const Rules> rules, WaterDepthFunction depth)
{
	const uint32_t width = terrain.GetCellColumns(), height = terrain.GetCellRows();
	const uint32_t cellCount = width * height;
	const uint32_t wordCount = L_BitArray::WordsFor(cellCount);
	const uint32_t perRow = width + 1;
	const float spacing = terrain.GetSpacing();

	// Each grid's state for the word in hand, and the words it ends with.
	struct Pass
	{
		float passAbove = 2.0f, failBelow = -2.0f;
		uint32_t allowed = 0, word = 0, gentle = 0;
	};
	std::vector<Pass> passes(rules.size());
	std::vector<uint32_t> words(rules.size() * size_t(wordCount));
	for (size_t r = 0; r < rules.size(); ++r)
	{
		PassabilityGrid& grid = *rules[r].grid;
		grid.Clear();
		grid.m_width = width;
		grid.m_height = height;
		grid.m_bits.Resize(cellCount);
		// The arc cosine is most of the cost, and it falls as z rises: a normal whose z lies
		// clearly above the cosine of the largest slope passes without it, one clearly below
		// fails, and only the z's near that border (and NaNs) take the exact test. The margin is
		// far wider than the rounding of the test, so every cell comes out as the exact test has
		// it.
		const float maxSlope = rules[r].maxSlope;
		if (maxSlope >= 1.0f && maxSlope <= 179.0f)
		{
			const double border = std::cos(double(maxSlope) / double(DegreesPerRadian));
			passes[r].passAbove = float(border + 1e-4);
			passes[r].failBelow = float(border - 1e-4);
		}
	}

	// A word of 32 cells at a time. The word's cells are read from the vertices once (only those
	// some grid's allow mask lets in); each grid then judges them from the copies, and the depth
	// function is asked in cell order (as a row-by-row pass would ask) for the lake cells that
	// some grid finds gentle.
	float steepest[32] = {}, slopes[32] = {}, depths[32] = {};
	for (uint32_t i = 0; i < wordCount; ++i)
	{
		uint32_t anyAllowed = 0;
		for (size_t r = 0; r < rules.size(); ++r)
		{
			const Rules& rule = rules[r];
			passes[r].allowed = rule.allowMask != nullptr ? rule.allowMask->GetWordOrClear(i) : 0xFFFFFFFFu;
			passes[r].word = rule.forceOpenMask != nullptr ? rule.forceOpenMask->GetWordOrClear(i) : 0u;
			anyAllowed |= passes[r].allowed;
		}
		const uint32_t first = i * 32, cells = cellCount - first < 32 ? cellCount - first : 32;
		if (cells < 32)
			anyAllowed &= (1u << cells) - 1u;

		uint32_t lakes = 0;
		uint32_t x = first % width, y = first / width;
		for (uint32_t k = 0; k < cells; ++k)
		{
			if ((anyAllowed >> k & 1u) != 0)
			{
				const L_TerrainVertex& vertex = *terrain.GetVertex(x + y * perRow);
				// The steeper triangle has the smaller z (as CellSlope takes it).
				const float upper = vertex.upperPlane.normal.z, lower = vertex.lowerPlane.normal.z;
				steepest[k] = upper < lower ? upper : lower;
				lakes |= uint32_t((vertex.water & LakeIdBits) != 0) << k;
			}
			if (++x == width)
			{
				x = 0;
				++y;
			}
		}

		// Gentle cells, grid by grid; the arc cosine of a cell near a border is taken once.
		uint32_t sloped = 0, needDepth = 0;
		for (size_t r = 0; r < rules.size(); ++r)
		{
			Pass& pass = passes[r];
			uint32_t gentle = 0, unsure = 0;
			for (uint32_t k = 0; k < 32; ++k)
			{
				const float z = steepest[k];
				gentle |= uint32_t(z > pass.passAbove) << k;
				unsure |= uint32_t(!(z > pass.passAbove) && !(z < pass.failBelow)) << k;
			}
			gentle &= pass.allowed & anyAllowed;
			unsure &= pass.allowed & anyAllowed;
			for (uint32_t left = unsure; left != 0; left &= left - 1)
			{
				const uint32_t k = uint32_t(std::countr_zero(left));
				if ((sloped >> k & 1u) == 0)
				{
					slopes[k] = std::acos(UnitClamp(steepest[k])) * DegreesPerRadian;
					sloped |= 1u << k;
				}
				if (slopes[k] <= rules[r].maxSlope)
					gentle |= 1u << k;
			}
			pass.gentle = gentle;
			needDepth |= gentle & lakes;
		}
		for (uint32_t left = needDepth; left != 0; left &= left - 1)
		{
			const uint32_t k = uint32_t(std::countr_zero(left));
			const float cx = (float((first + k) % width) + 0.5f) * spacing;
			const float cy = (float((first + k) / width) + 0.5f) * spacing;
			depths[k] = depth != nullptr ? depth(cx, cy) : 0.0f;
		}
		for (size_t r = 0; r < rules.size(); ++r)
		{
			Pass& pass = passes[r];
			uint32_t open = pass.gentle & ~lakes;
			for (uint32_t left = pass.gentle & lakes; left != 0; left &= left - 1)
			{
				const uint32_t k = uint32_t(std::countr_zero(left));
				if (depths[k] <= rules[r].maxWaterDepth)
					open |= 1u << k;
			}
			words[r * wordCount + i] = pass.word | open;
		}
	}
	for (size_t r = 0; r < rules.size(); ++r)
	{
		const uint32_t* computed = words.data() + r * wordCount;
		rules[r].grid->m_bits.UpdateWords([computed](uint32_t i, uint32_t)
			{ return computed[i]; });
	}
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
