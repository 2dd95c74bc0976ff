// The animation of L_Lake: ripples and waves added into the height offsets of the visible
// patches, the disturbances the editor pushes in, and the ripple queries.
#include "L_Lake.h"
#include "L_LakeDesc.h"
#include "L_LakeManager.h"
#include "L_LakePatch.h"
#include "L_Simd.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#if L_HAVE_SSE && defined(__GNUC__) && defined(__x86_64__)
#define L_LAKE_AVX2 1
#include <immintrin.h>
#else
#define L_LAKE_AVX2 0
#endif

namespace
{
// v clamped to 0 .. extent - 0.01; a lake thinner than 0.01 keeps every point at 0.
float ClampIntoExtent(float v, float extent)
{
	return ClampLakeValue(v, 0.0f, std::max(0.0f, extent - 0.01f));
}
}

#if L_LAKE_AVX2
// The waves are most of a step; with AVX2 (asked at run time: the build assumes SSE2 only) a
// patch's row of eight own vertices takes them in one go, from the depth look-ups to the
// stores, so nothing of the eight passes through memory on the way.
struct RowOfEights
{
	const L_LakeWave* waves = nullptr;
	uint32_t waveCount = 0;
	float originX = 0.0f, spacing = 0.0f, y = 0.0f;
	uint32_t vertexColumns = 0;
	bool waveRow = false; // an own row inside the grid's border
	L_LakeDepthCallback depthAt = nullptr;
	const float* ripples = nullptr; // the row's ripple heights
	L_LakeVertex* vertices = nullptr; // the row
};

// FastSinNearest of eight angles, the same entries; false when one of them must take the
// single-angle form.
__attribute__((target("avx2"))) inline bool SinNearestEight(__m256 radians, __m256& out)
{
	using namespace L_SineTableDetail;
	const __m256 tenths = _mm256_mul_ps(_mm256_mul_ps(radians, _mm256_set1_ps(57.29578f)), _mm256_set1_ps(10.0f));
	const __m256 magnitude = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), tenths);
	if (_mm256_movemask_ps(_mm256_cmp_ps(magnitude, _mm256_set1_ps(1.0e9f), _CMP_LT_OQ)) != 0xFF)
		return false;
	const __m256i whole = _mm256_cvttps_epi32(tenths);
	// Whole turns by a quotient that may be one off, the remainder moved into 0 .. 3599.
	const __m256i turns = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(whole), _mm256_set1_ps(1.0f / float(TenthsPerTurn))));
	__m256i index = _mm256_sub_epi32(whole, _mm256_mullo_epi32(turns, _mm256_set1_epi32(TenthsPerTurn)));
	const __m256i turn = _mm256_set1_epi32(TenthsPerTurn), zero = _mm256_setzero_si256();
	index = _mm256_add_epi32(index, _mm256_and_si256(turn, _mm256_cmpgt_epi32(zero, index)));
	index = _mm256_add_epi32(index, _mm256_and_si256(turn, _mm256_cmpgt_epi32(zero, index)));
	index = _mm256_sub_epi32(index, _mm256_and_si256(turn, _mm256_cmpgt_epi32(index, _mm256_set1_epi32(TenthsPerTurn - 1))));
	alignas(32) int32_t at[8];
	_mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
	out = _mm256_setr_ps(entries[at[0]], entries[at[1]], entries[at[2]], entries[at[3]], entries[at[4]], entries[at[5]], entries[at[6]], entries[at[7]]);
	return true;
}

// L_Lake::Animate's one-vertex form over the eight vertices from column c: the same operations
// lane by lane, and no fused multiply-add, so the same bits. False, with nothing written, when
// one of them must take the one-vertex form; depths then holds the eight depths.
__attribute__((target("avx2"))) bool HeightsOfEight(const RowOfEights& row, uint32_t c, float* depths)
{
	const uint32_t waveCount = row.waveCount;
	const L_LakeWave* waves = row.waves;
	const float originX = row.originX, spacing = row.spacing, y = row.y;
	// The depth look-ups first: no vector is live across the calls.
	__m256 depth = _mm256_setzero_ps();
	if (row.depthAt != nullptr)
	{
		const L_LakeDepthCallback at = row.depthAt;
		const float d0 = at(originX + spacing * float(c), y), d1 = at(originX + spacing * float(c + 1), y);
		const float d2 = at(originX + spacing * float(c + 2), y), d3 = at(originX + spacing * float(c + 3), y);
		const float d4 = at(originX + spacing * float(c + 4), y), d5 = at(originX + spacing * float(c + 5), y);
		const float d6 = at(originX + spacing * float(c + 6), y), d7 = at(originX + spacing * float(c + 7), y);
		depth = _mm256_setr_ps(d0, d1, d2, d3, d4, d5, d6, d7);
	}
	__m256 offset = _mm256_loadu_ps(row.ripples + c);
	const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
	const __m256i column = _mm256_add_epi32(_mm256_set1_epi32(int32_t(c)), lanes);
	const __m256 x = _mm256_add_ps(_mm256_set1_ps(originX), _mm256_mul_ps(_mm256_set1_ps(spacing), _mm256_cvtepi32_ps(column)));
	// A vertex takes waves on an own row, inside the side columns, neither dry nor an edge.
	__m256 wavy = _mm256_setzero_ps();
	if (row.waveRow)
	{
		const L_LakeVertex* v = row.vertices + c;
		const __m256i flags = _mm256_setr_epi32(int32_t(v[0].flags), int32_t(v[1].flags), int32_t(v[2].flags), int32_t(v[3].flags),
			int32_t(v[4].flags), int32_t(v[5].flags), int32_t(v[6].flags), int32_t(v[7].flags));
		const __m256i still = _mm256_and_si256(flags, _mm256_set1_epi32(int32_t(LakeVertexDry | LakeVertexEdge)));
		const __m256i inside = _mm256_and_si256(_mm256_cmpgt_epi32(column, _mm256_setzero_si256()),
			_mm256_cmpgt_epi32(_mm256_set1_epi32(int32_t(row.vertexColumns) - 1), column));
		wavy = _mm256_castsi256_ps(_mm256_and_si256(inside, _mm256_cmpeq_epi32(still, _mm256_setzero_si256())));
	}
	if (_mm256_movemask_ps(wavy) != 0)
		for (uint32_t n = 0; n < waveCount; ++n)
		{
			const L_LakeWave& wave = waves[n];
			if (wave.wavelength == 0.0f)
				continue;
			const __m256 along = _mm256_add_ps(_mm256_set1_ps(y * wave.direction.y), _mm256_mul_ps(x, _mm256_set1_ps(wave.direction.x)));
			__m256 sine;
			if (!SinNearestEight(_mm256_sub_ps(_mm256_mul_ps(along, _mm256_set1_ps(wave.stepWaveNumber)), _mm256_set1_ps(wave.phase)), sine))
			{
				_mm256_storeu_ps(depths, depth);
				return false;
			}
			__m256 a = _mm256_set1_ps(wave.amplitude);
			if (wave.affectedByDepth != 0)
			{
				const __m256 shallow = _mm256_cmp_ps(depth, _mm256_set1_ps(3.0f), _CMP_LT_OQ);
				const __m256 scaled = _mm256_mul_ps(_mm256_mul_ps(depth, _mm256_set1_ps(0.33333334f)), a);
				a = _mm256_blendv_ps(a, scaled, shallow);
				if (wave.affectedByWind != 0)
					a = _mm256_mul_ps(a, _mm256_set1_ps(wave.stepWindFactor));
				// min and max as their SSE forms: the second operand where either is NaN.
				a = _mm256_max_ps(_mm256_min_ps(depth, a), _mm256_setzero_ps());
			}
			else if (wave.affectedByWind != 0)
				a = _mm256_set1_ps(wave.stepWindFactor * wave.amplitude);
			offset = _mm256_blendv_ps(offset, _mm256_add_ps(offset, _mm256_mul_ps(sine, a)), wavy);
		}
	const __m256 low = _mm256_set1_ps(-2.0f), high = _mm256_set1_ps(2.0f);
	offset = _mm256_blendv_ps(low, offset, _mm256_cmp_ps(offset, low, _CMP_GE_OQ)); // a NaN becomes -2
	offset = _mm256_blendv_ps(offset, high, _mm256_cmp_ps(offset, high, _CMP_GT_OQ));
	__m256 bottom = _mm256_sub_ps(depth, _mm256_set1_ps(0.1f));
	bottom = _mm256_and_ps(_mm256_cmp_ps(bottom, _mm256_setzero_ps(), _CMP_GE_OQ), bottom);
	const __m256 top = _mm256_set1_ps(3.4028235e38f);
	bottom = _mm256_blendv_ps(bottom, top, _mm256_cmp_ps(bottom, top, _CMP_GT_OQ));
	const __m256 sunk = _mm256_cmp_ps(offset, _mm256_xor_ps(bottom, _mm256_set1_ps(-0.0f)), _CMP_LT_OQ);
	offset = _mm256_blendv_ps(offset, _mm256_sub_ps(_mm256_set1_ps(0.01f), bottom), sunk);
	alignas(32) float heights[8];
	_mm256_store_ps(heights, offset);
	for (int i = 0; i < 8; ++i)
		row.vertices[c + i].heightOffset = heights[i];
	return true;
}

// The normals of eight vertices of a row from column c, away from the grid's side columns:
// the SSE form's operations lane by lane, so the same bits.
__attribute__((target("avx2"))) inline __m256 OffsetsOfEight(const L_LakeVertex* v)
{
	return _mm256_setr_ps(v[0].heightOffset, v[1].heightOffset, v[2].heightOffset, v[3].heightOffset, v[4].heightOffset, v[5].heightOffset,
		v[6].heightOffset, v[7].heightOffset);
}

__attribute__((target("avx2"))) void NormalsOfEight(L_LakeVertex* row, const L_LakeVertex* down, const L_LakeVertex* top, uint32_t c, float waterHeight, float up)
{
	const auto offsets = OffsetsOfEight;
	const __m256 water = _mm256_set1_ps(waterHeight);
	const __m256 x = _mm256_sub_ps(_mm256_add_ps(water, offsets(row + c - 1)), _mm256_add_ps(water, offsets(row + c + 1)));
	const __m256 y = _mm256_sub_ps(_mm256_add_ps(water, offsets(down + c)), _mm256_add_ps(water, offsets(top + c)));
	const __m256 s = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(x, x), _mm256_mul_ps(y, y)), _mm256_set1_ps(up * up));
	__m256 k = _mm256_castsi256_ps(_mm256_sub_epi32(_mm256_set1_epi32(0x5F3759DF), _mm256_srli_epi32(_mm256_castps_si256(s), 1)));
	const __m256 halfS = _mm256_mul_ps(_mm256_set1_ps(0.5f), s), threeHalves = _mm256_set1_ps(1.5f), one = _mm256_set1_ps(1.0f);
	k = _mm256_mul_ps(k, _mm256_sub_ps(threeHalves, _mm256_mul_ps(_mm256_mul_ps(halfS, k), k)));
	k = _mm256_mul_ps(k, _mm256_sub_ps(threeHalves, _mm256_mul_ps(_mm256_mul_ps(halfS, k), k)));
	k = _mm256_blendv_ps(one, k, _mm256_cmp_ps(s, _mm256_setzero_ps(), _CMP_NEQ_UQ)); // a zero length stays unscaled
	const __m256 nx = _mm256_mul_ps(x, k), ny = _mm256_mul_ps(y, k), nz = _mm256_mul_ps(_mm256_set1_ps(up), k);
	for (int half = 0; half < 2; ++half)
	{
		__m128 hx = half == 0 ? _mm256_castps256_ps128(nx) : _mm256_extractf128_ps(nx, 1);
		__m128 hy = half == 0 ? _mm256_castps256_ps128(ny) : _mm256_extractf128_ps(ny, 1);
		__m128 hz = half == 0 ? _mm256_castps256_ps128(nz) : _mm256_extractf128_ps(nz, 1);
		__m128 hw = _mm_set1_ps(1.0f);
		_MM_TRANSPOSE4_PS(hx, hy, hz, hw);
		L_LakeVertex* v = row + c + 4 * half;
		_mm_storeu_ps(&v[0].normal.x, hx);
		_mm_storeu_ps(&v[1].normal.x, hy);
		_mm_storeu_ps(&v[2].normal.x, hz);
		_mm_storeu_ps(&v[3].normal.x, hw);
	}
}

bool HasAvx2()
{
	static const bool has = __builtin_cpu_supports("avx2") != 0;
	return has;
}
#endif

#if L_HAVE_SSE
// Four vertices of a row from column c at once: offsets holds their ripple heights and gets
// their height offsets, the same bits as L_Lake::Animate's one at a time; false when a wave's
// angle is beyond the four-at-once sine (the caller then takes them one at a time).
template <typename TakesWaves>
bool L_Lake::HeightsOfFour(uint32_t c, float y, TakesWaves takesWaves, const float* depths, float* offsets) const
{
	const __m128 depth = _mm_load_ps(depths);
	__m128 offset = _mm_load_ps(offsets);
	const __m128 x = _mm_add_ps(_mm_set1_ps(originX), _mm_mul_ps(_mm_set1_ps(spacing), _mm_setr_ps(float(c), float(c + 1), float(c + 2), float(c + 3))));
	const __m128 wavy = _mm_castsi128_ps(_mm_setr_epi32(takesWaves(c) ? -1 : 0, takesWaves(c + 1) ? -1 : 0, takesWaves(c + 2) ? -1 : 0, takesWaves(c + 3) ? -1 : 0));
	if (_mm_movemask_ps(wavy) != 0)
		for (uint32_t n = 0; n < waveCount; ++n)
		{
			const L_LakeWave& wave = waves[n];
			if (wave.wavelength == 0.0f)
				continue;
			const __m128 along = _mm_add_ps(_mm_set1_ps(y * wave.direction.y), _mm_mul_ps(x, _mm_set1_ps(wave.direction.x)));
			__m128 sine;
			if (!FastSinNearest4(_mm_sub_ps(_mm_mul_ps(along, _mm_set1_ps(wave.stepWaveNumber)), _mm_set1_ps(wave.phase)), sine))
				return false;
			// L_LakeWave::AmplitudeAt, four at once.
			__m128 a = _mm_set1_ps(wave.amplitude);
			if (wave.affectedByDepth != 0)
			{
				const __m128 shallow = _mm_cmplt_ps(depth, _mm_set1_ps(3.0f));
				const __m128 scaled = _mm_mul_ps(_mm_mul_ps(depth, _mm_set1_ps(0.33333334f)), a);
				a = _mm_or_ps(_mm_and_ps(shallow, scaled), _mm_andnot_ps(shallow, a));
				if (wave.affectedByWind != 0)
					a = _mm_mul_ps(a, _mm_set1_ps(wave.stepWindFactor));
				a = _mm_max_ps(_mm_min_ps(depth, a), _mm_setzero_ps());
			}
			else if (wave.affectedByWind != 0)
				a = _mm_set1_ps(wave.stepWindFactor * wave.amplitude);
			const __m128 moved = _mm_add_ps(offset, _mm_mul_ps(sine, a));
			offset = _mm_or_ps(_mm_and_ps(wavy, moved), _mm_andnot_ps(wavy, offset));
		}
	// ClampLakeValue(offset, -2, 2): a NaN becomes -2.
	const __m128 low = _mm_set1_ps(-2.0f), high = _mm_set1_ps(2.0f);
	const __m128 atLeast = _mm_cmpge_ps(offset, low);
	offset = _mm_or_ps(_mm_and_ps(atLeast, offset), _mm_andnot_ps(atLeast, low));
	const __m128 over = _mm_cmpgt_ps(offset, high);
	offset = _mm_or_ps(_mm_and_ps(over, high), _mm_andnot_ps(over, offset));
	// bottom = ClampLakeValue(depth - 0.1, 0, FLT_MAX); below -bottom the offset is 0.01 - bottom.
	__m128 bottom = _mm_sub_ps(depth, _mm_set1_ps(0.1f));
	const __m128 notNegative = _mm_cmpge_ps(bottom, _mm_setzero_ps());
	bottom = _mm_and_ps(notNegative, bottom);
	const __m128 top = _mm_set1_ps(3.4028235e38f), beyond = _mm_cmpgt_ps(bottom, top);
	bottom = _mm_or_ps(_mm_and_ps(beyond, top), _mm_andnot_ps(beyond, bottom));
	const __m128 sunk = _mm_cmplt_ps(offset, _mm_xor_ps(bottom, _mm_set1_ps(-0.0f)));
	offset = _mm_or_ps(_mm_and_ps(sunk, _mm_sub_ps(_mm_set1_ps(0.01f), bottom)), _mm_andnot_ps(sunk, offset));
	_mm_store_ps(offsets, offset);
	return true;
}
#endif

template <typename Visit>
void L_Lake::ForEachVisibleRun(Visit visit)
{
	if (patchCells == 0)
		return;
	const uint32_t patchColumns = cellsX / patchCells + (cellsX % patchCells != 0 ? 1 : 0);
	const uint32_t patchRows = cellsY / patchCells + (cellsY % patchCells != 0 ? 1 : 0);
	const size_t count = size_t(patchColumns) * patchRows;
	if (patchWalks.size() != count || ++visibleWalk == 0)
	{
		patchWalks.assign(count, 0);
		visibleWalk = 1;
	}
	// Each patch's first cell read once: it is three pointers away.
	std::vector<std::pair<uint32_t, uint32_t>> firstCells;
	firstCells.reserve(visible.GetCount());
	for (L_PointerListNode* node = visible.GetHead(); node != nullptr; node = node->next)
	{
		const L_LakePatch& patch = *static_cast<const L_LakePatch*>(node->value);
		firstCells.emplace_back(patch.FirstColumn(), patch.FirstRow());
		const uint32_t column = firstCells.back().first / patchCells, row = firstCells.back().second / patchCells;
		if (column < patchColumns && row < patchRows)
			patchWalks[column + size_t(row) * patchColumns] = visibleWalk;
	}
	auto isVisible = [&](uint32_t column, uint32_t row)
	{ return column < patchColumns && row < patchRows && patchWalks[column + size_t(row) * patchColumns] == visibleWalk; };
	for (const auto& [c0, r0] : firstCells)
	{
		const uint32_t column = c0 / patchCells, row = r0 / patchCells;
		// The window's last column, last row and far corner go with the patches starting there.
		const bool rightTakes = isVisible(column + 1, row), topTakes = isVisible(column, row + 1), cornerTakes = isVisible(column + 1, row + 1);
		const uint32_t ownEnd = std::min(c0 + patchCells, vertexColumns), lastColumn = c0 + patchCells;
		const uint32_t rowEnd = std::min(r0 + patchVertices, vertexRows);
		for (uint32_t r = r0; r < rowEnd; ++r)
		{
			const bool lastRow = r == r0 + patchCells;
			if (!lastRow || !topTakes)
				visit(r, c0, ownEnd, !lastRow);
			if (lastColumn < vertexColumns && !(lastRow ? cornerTakes : rightTakes))
				visit(r, lastColumn, lastColumn + 1, false);
		}
	}
}

// One walk over the visible vertices gives each its ripple height, the waves, and the clamp
// over the lake bottom; the waves go to the P x P vertices from each visible patch's first
// cell. The depth is read once a vertex.
void L_Lake::Animate(uint32_t time)
{
	if (vertices == nullptr)
		return;
	const uint32_t elapsed = time - animationTime;
	animationTime = time;

	const bool rippling = ripples.IsEnabled() != 0;
	if (rippling)
		ripples.Update(time);
	const float* rippleGrid = rippling ? ripples.GetHeightGrid(vertexColumns, vertexRows) : nullptr;

	const float wind = L_LakeManager::GetWindStrength();
	for (uint32_t n = 0; n < waveCount; ++n)
	{
		waves[n].Advance(elapsed);
		waves[n].BeginStep(wind); // a wave left with wavelength 0 adds nothing
	}

	const L_LakeDepthCallback depthAt = L_LakeManager::GetDepthCallback();
	ForEachVisibleRun([&](uint32_t r, uint32_t first, uint32_t end, bool own)
		{
		const float y = originY + spacing * float(r);
		const bool waveRow = own && r > 0 && r + 1 < vertexRows;
		L_LakeVertex* vertexRow = vertices + size_t(r) * vertexColumns;
		auto ripple = [&](uint32_t c)
		{ return rippleGrid != nullptr ? rippleGrid[c + size_t(r) * vertexColumns] : (rippling ? ripples.GetHeight(c, r) : 0.0f); };
		auto takesWaves = [&](uint32_t c)
		{ return waveRow && c > 0 && c + 1 < vertexColumns && (vertexRow[c].flags & (LakeVertexDry | LakeVertexEdge)) == 0; };
		auto one = [&](uint32_t c, float depth)
		{
			const float x = originX + spacing * float(c);
			float offset = ripple(c);
			if (takesWaves(c))
				for (uint32_t n = 0; n < waveCount; ++n)
					if (waves[n].wavelength != 0.0f)
						offset += waves[n].Displacement(x, y, depth);
			// The surface never sinks to the lake bottom.
			offset = ClampLakeValue(offset, -2.0f, 2.0f);
			const float bottom = ClampLakeValue(depth - 0.1f, 0.0f, 3.4028235e38f);
			vertexRow[c].heightOffset = offset < -bottom ? 0.01f - bottom : offset;
		};
		auto depthOf = [&](uint32_t c) { return depthAt != nullptr ? depthAt(originX + spacing * float(c), y) : 0.0f; };
		uint32_t c = first;
#if L_LAKE_AVX2
		if (rippleGrid != nullptr && c + 8 <= end && HasAvx2())
		{
			RowOfEights eights;
			eights.waves = waves, eights.waveCount = waveCount;
			eights.originX = originX, eights.spacing = spacing, eights.y = y;
			eights.vertexColumns = vertexColumns;
			eights.waveRow = waveRow;
			eights.depthAt = depthAt;
			eights.ripples = rippleGrid + size_t(r) * vertexColumns;
			eights.vertices = vertexRow;
			for (; c + 8 <= end; c += 8)
			{
				float depths[8];
				if (!HeightsOfEight(eights, c, depths))
					for (uint32_t i = 0; i < 8; ++i)
						one(c + i, depths[i]);
			}
		}
#endif
#if L_HAVE_SSE
		for (; c + 4 <= end; c += 4)
		{
			// Both arrays are written whole from a register: four single stores read back as
			// one vector cannot be forwarded and stall the load until they reach the cache.
			alignas(16) float depths[4], offsets[4];
			const float d0 = depthOf(c), d1 = depthOf(c + 1), d2 = depthOf(c + 2), d3 = depthOf(c + 3);
			_mm_store_ps(depths, _mm_setr_ps(d0, d1, d2, d3));
			if (rippleGrid != nullptr)
				_mm_store_ps(offsets, _mm_loadu_ps(rippleGrid + c + size_t(r) * vertexColumns));
			else
				_mm_store_ps(offsets, _mm_setr_ps(ripple(c), ripple(c + 1), ripple(c + 2), ripple(c + 3)));
			if (!HeightsOfFour(c, y, takesWaves, depths, offsets))
			{
				for (uint32_t i = 0; i < 4; ++i)
					one(c + i, depths[i]);
				continue;
			}
			vertexRow[c].heightOffset = offsets[0];
			vertexRow[c + 1].heightOffset = offsets[1];
			vertexRow[c + 2].heightOffset = offsets[2];
			vertexRow[c + 3].heightOffset = offsets[3];
		}
#endif
		for (; c < end; ++c)
			one(c, depthOf(c)); });

	UpdateVisibleNormals();
}

void L_Lake::UpdateVisibleNormals()
{
	const float up = 0.75f * (float(vertexColumns) / float(vertexRows) + 1.0f);
	ForEachVisibleRun([&](uint32_t r, uint32_t first, uint32_t end, bool)
		{
		// Neighbours are clamped into the grid.
		L_LakeVertex* row = vertices + size_t(r) * vertexColumns;
		const L_LakeVertex* down = vertices + size_t(r > 0 ? r - 1 : 0) * vertexColumns;
		const L_LakeVertex* top = vertices + size_t(std::min(r + 1, vertexRows - 1)) * vertexColumns;
		auto one = [&](uint32_t c)
		{
			const uint32_t left = c > 0 ? c - 1 : 0, right = std::min(c + 1, vertexColumns - 1);
			L_Vector normal((waterHeight + row[left].heightOffset) - (waterHeight + row[right].heightOffset),
				(waterHeight + down[c].heightOffset) - (waterHeight + top[c].heightOffset), up);
			normal.Normalize();
			row[c].normal = normal;
		};
		uint32_t c = first;
#if L_HAVE_SSE
		// Four at a time away from the grid's side columns: the same operations in the same
		// order as Normalize, so the same bits.
		for (; c < 1 && c < end; ++c)
			one(c);
		const uint32_t inner = std::min(end, vertexColumns - 1);
#if L_LAKE_AVX2
		if (c + 8 <= inner && HasAvx2())
			for (; c + 8 <= inner; c += 8)
				NormalsOfEight(row, down, top, c, waterHeight, up);
#endif
		if (c + 4 <= inner)
		{
			auto offsets = [](const L_LakeVertex* v)
			{ return _mm_setr_ps(v[0].heightOffset, v[1].heightOffset, v[2].heightOffset, v[3].heightOffset); };
			const __m128 water = _mm_set1_ps(waterHeight), z = _mm_set1_ps(up), zz = _mm_set1_ps(up * up);
			const __m128 half = _mm_set1_ps(0.5f), threeHalves = _mm_set1_ps(1.5f), one1 = _mm_set1_ps(1.0f);
			const __m128i magic = _mm_set1_epi32(0x5F3759DF);
			for (; c + 4 <= inner; c += 4)
			{
				const __m128 x = _mm_sub_ps(_mm_add_ps(water, offsets(row + c - 1)), _mm_add_ps(water, offsets(row + c + 1)));
				const __m128 y = _mm_sub_ps(_mm_add_ps(water, offsets(down + c)), _mm_add_ps(water, offsets(top + c)));
				const __m128 s = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), zz);
				__m128 k = _mm_castsi128_ps(_mm_sub_epi32(magic, _mm_srli_epi32(_mm_castps_si128(s), 1)));
				const __m128 halfS = _mm_mul_ps(half, s);
				k = _mm_mul_ps(k, _mm_sub_ps(threeHalves, _mm_mul_ps(_mm_mul_ps(halfS, k), k)));
				k = _mm_mul_ps(k, _mm_sub_ps(threeHalves, _mm_mul_ps(_mm_mul_ps(halfS, k), k)));
				const __m128 nonZero = _mm_cmpneq_ps(s, _mm_setzero_ps());
				k = _mm_or_ps(_mm_and_ps(nonZero, k), _mm_andnot_ps(nonZero, one1)); // a zero length stays unscaled
				__m128 nx = _mm_mul_ps(x, k), ny = _mm_mul_ps(y, k), nz = _mm_mul_ps(z, k), nw = one1;
				_MM_TRANSPOSE4_PS(nx, ny, nz, nw);
				_mm_storeu_ps(&row[c].normal.x, nx);
				_mm_storeu_ps(&row[c + 1].normal.x, ny);
				_mm_storeu_ps(&row[c + 2].normal.x, nz);
				_mm_storeu_ps(&row[c + 3].normal.x, nw);
			}
		}
#endif
		for (; c < end; ++c)
			one(c); });
}

void L_Lake::DisturbWater(float x, float y, float radius, float strength)
{
	// A radius of 0 would divide 0 by 0 at the centre and spread NaN through the ripples.
	if (vertices == nullptr || !(radius > 0.0f))
		return;
	const float loX = ClampIntoExtent(x - originX - radius, extentX), hiX = ClampIntoExtent(x - originX + radius, extentX);
	const float loY = ClampIntoExtent(y - originY - radius, extentY), hiY = ClampIntoExtent(y - originY + radius, extentY);
	const uint32_t c0 = std::min(vertexColumns - 1, uint32_t(loX * inverseSpacing));
	const uint32_t c1 = std::min(vertexColumns - 1, uint32_t(hiX * inverseSpacing));
	const uint32_t r0 = std::min(vertexRows - 1, uint32_t(loY * inverseSpacing));
	const uint32_t r1 = std::min(vertexRows - 1, uint32_t(hiY * inverseSpacing));
	const float radiusSquared = radius * radius;
	float sampleY = originY + loY;
	for (uint32_t r = r0; r < r1; ++r, sampleY += spacing)
	{
		float sampleX = originX + loX;
		for (uint32_t c = c0; c < c1; ++c, sampleX += spacing)
		{
			// The two outermost bands stay still: the simulation reads one band further out.
			if (c <= 1 || c + 2 >= vertexColumns || r <= 1 || r + 2 >= vertexRows ||
				(VertexAt(c, r).flags & (LakeVertexDry | LakeVertexEdge)) != 0)
				continue;
			const float dx = x - sampleX, dy = y - sampleY;
			const float distanceSquared = dx * dx + dy * dy;
			if (radiusSquared >= distanceSquared)
				ripples.SetHeight(c, r, -(strength * (radius - std::sqrt(distanceSquared)) / radius));
		}
	}
}

void L_Lake::RippleVertexAt(float x, float y, uint32_t& col, uint32_t& row) const
{
	const float dx = ClampIntoExtent(x - originX, extentX), dy = ClampIntoExtent(y - originY, extentY);
	col = std::min(vertexColumns - 1, uint32_t(dx * inverseSpacing));
	row = std::min(vertexRows - 1, uint32_t(dy * inverseSpacing));
}

float L_Lake::GetRippleHeightAt(float x, float y) const
{
	if (vertices == nullptr)
		return 0.0f;
	uint32_t col, row;
	RippleVertexAt(x, y, col, row);
	return ripples.GetHeight(col, row);
}

float L_Lake::GetRippleVelocityAt(float x, float y) const
{
	if (vertices == nullptr)
		return 0.0f;
	uint32_t col, row;
	RippleVertexAt(x, y, col, row);
	return ripples.GetVelocity(col, row);
}
