/*
 * Fills and reads back the lake description, which owns three heap arrays: layers, waves and
 * effects. Setting a count replaces the whole array with zeroed entries, so counts come first and
 * the per-entry setters after them. The grid sizes build on each other: spacing and extents give
 * the cell count of an axis, patch sizes are limited by that count, and block sizes are derived
 * from both. Nothing is recomputed when an earlier value changes, so the setters must be called in
 * that order.
 */
#include "L_LakeDesc.h"

#include <algorithm>
#include <cstring>

namespace
{
// Replaces the array rather than resizing it: old entries are lost even when newCount equals the
// old count. T must be a plain struct, since its entries are set by memset and no constructor
// gives them values.
template <typename T>
void Reallocate(T*& array, uint32_t& count, uint32_t newCount)
{
	delete[] array;
	// Pointer and count are emptied before the allocation, so if new throws, the description holds
	// an empty array and not a freed one.
	array = nullptr;
	count = 0;
	if (newCount == 0)
		return;
	array = new T[newCount];
	std::memset(static_cast<void*>(array), 0, sizeof(T) * newCount);
	// Set last, so the count never covers entries that do not exist.
	count = newCount;
}

// The smallest power of two at least value, kept within 32 bits.
uint32_t RoundUpToPowerOfTwo(uint32_t value)
{
	// Doubles from 1 until value is reached: 33 gives 64, 64 stays 64, and 0 gives 1. The loop
	// stops at 0x80000000, the highest power 32 bits can hold, so larger values also give that.
	uint64_t power = 1;
	while (power < value && power < 0x80000000u)
		power <<= 1;
	return uint32_t(power);
}

// Only a value of 0 is raised to 1. With no cells on the axis any other value becomes 0, which
// SetBlockSize later treats as no patch size.
uint32_t ReduceToCells(uint32_t value, uint32_t cells)
{
	return value == 0 ? 1 : std::min(value, cells);
}
}

L_LakeDesc::L_LakeDesc()
{
	// The member initialisers have already made the array pointers null, so the deletes in Clear
	// have nothing to free here.
	Clear();
}

L_LakeDesc::~L_LakeDesc()
{
	// Frees the three arrays. The class cannot be copied, so no second description shares them.
	Clear();
}

// Entry pointers obtained earlier from GetLayer, GetWave or GetEffect are invalid afterwards. With
// spacing back at 0, CellsAlong answers 0 until the grid is set again.
void L_LakeDesc::Clear()
{
	spacing = 0.0f;
	extentX = extentY = 0.0f;
	originX = originY = 0.0f;
	waterHeight = 0.0f;
	blockColumns = blockRows = 32;
	patchColumns = patchRows = LakeSizeUnset;
	Reallocate(layers, layerCount, 0);
	Reallocate(waves, waveCount, 0);
	Reallocate(effects, effectCount, 0);
}

uint32_t L_LakeDesc::CellsAlong(float extent) const
{
	// Written as a negated test so that a NaN spacing is turned away along with zero and negative
	// ones.
	if (!(spacing > 0.0f))
		return 0;
	const float cells = extent / spacing;
	// Catches NaN, negative extents and extents shorter than one cell. Otherwise the fraction is
	// dropped: extent 100 with spacing 3 gives 33 cells.
	if (!(cells >= 1.0f))
		return 0;
	// 4294967040 is the largest float below 2^32. Converting a float of 2^32 or more to uint32_t
	// is undefined, so the top of the range is answered without a conversion.
	return cells >= 4294967040.0f ? 0xFFFFFFFFu : uint32_t(cells);
}

// The reduction uses the grid as it is now; changing spacing or extents later leaves the stored
// patch size alone. On an axis of 33 cells, a request of 50 becomes 33 and a request of 0 becomes
// 1.
void L_LakeDesc::SetPatchSize(uint32_t columns, uint32_t rows)
{
	patchColumns = ReduceToCells(columns, CellsAlong(extentX));
	patchRows = ReduceToCells(rows, CellsAlong(extentY));
}

void L_LakeDesc::SetBlockSize(uint32_t columns, uint32_t rows)
{
	// Reduced to the cells first, but the steps below may raise the result past them again: 100
	// columns on a 100-cell axis end as 128 when a patch size is set.
	blockColumns = ReduceToCells(columns, CellsAlong(extentX));
	blockRows = ReduceToCells(rows, CellsAlong(extentY));
	// An unset patch size has no twice; the blocks then stay as reduced.
	if (patchColumns == 0 || patchRows == 0 || patchColumns == LakeSizeUnset || patchRows == LakeSizeUnset)
		return;
	// Doubled in 64 bits, because twice a patch size of 0x80000000 or more would wrap in 32.
	const uint64_t minimumColumns = uint64_t(patchColumns) * 2, minimumRows = uint64_t(patchRows) * 2;
	// The cap at 0x80000000 comes before the narrowing cast, so no high bits are cut off. With
	// patches of 20 x 8 and blocks of 30 x 30, columns become max(30, 40) = 40 and then 64, while
	// rows become max(30, 16) = 30 and then 32.
	blockColumns = RoundUpToPowerOfTwo(uint32_t(std::min<uint64_t>(std::max<uint64_t>(blockColumns, minimumColumns), 0x80000000u)));
	blockRows = RoundUpToPowerOfTwo(uint32_t(std::min<uint64_t>(std::max<uint64_t>(blockRows, minimumRows), 0x80000000u)));
	// Makes the block square by taking the larger side; the 64 and 32 above become 64 x 64. Both
	// are already powers of two, so the result is one too.
	blockColumns = blockRows = std::max(blockColumns, blockRows);
}

// Layers

void L_LakeDesc::SetLayerCount(uint32_t count)
{
	// Pointers from GetLayer die here, and kinds, tile sizes and flags must all be set again.
	Reallocate(layers, layerCount, count);
}

void L_LakeDesc::SetLayerKind(uint32_t index, uint32_t kind)
{
	if (index < layerCount)
		layers[index].kind = kind;
}

void L_LakeDesc::SetLayerUniform(uint32_t index, uint8_t uniform)
{
	if (index < layerCount)
		layers[index].uniform = uniform;
}

void L_LakeDesc::SetLayerTileSize(uint32_t index, uint32_t columns, uint32_t rows)
{
	if (index >= layerCount)
		return;
	layers[index].tileColumns = columns;
	layers[index].tileRows = rows;
}

void L_LakeDesc::SetLayerFlag(uint32_t index, uint8_t flag)
{
	if (index < layerCount)
		layers[index].flag = flag;
}

// An answer of 0 can also be a stored zero, so compare the index with GetLayerCount to tell the
// two apart.
uint32_t L_LakeDesc::GetLayerKind(uint32_t index) const { return index < layerCount ? layers[index].kind : 0; }
uint32_t L_LakeDesc::GetLayerTileColumns(uint32_t index) const { return index < layerCount ? layers[index].tileColumns : 0; }
uint32_t L_LakeDesc::GetLayerTileRows(uint32_t index) const { return index < layerCount ? layers[index].tileRows : 0; }
uint8_t L_LakeDesc::GetLayerUniform(uint32_t index) const { return index < layerCount ? layers[index].uniform : 0; }
uint8_t L_LakeDesc::GetLayerFlag(uint32_t index) const { return index < layerCount ? layers[index].flag : 0; }

// Waves

void L_LakeDesc::SetWaveCount(uint32_t count)
{
	Reallocate(waves, waveCount, count);
}

void L_LakeDesc::SetWaveAmplitude(uint32_t index, float value)
{
	if (index < waveCount)
		waves[index].amplitude = ClampLakeValue(value, 0.0f, 10.0f);
}

void L_LakeDesc::SetWavelength(uint32_t index, float value)
{
	if (index < waveCount)
		waves[index].wavelength = ClampLakeValue(value, 0.0f, 3.4028235e38f);
}

void L_LakeDesc::SetWaveSpeed(uint32_t index, float value)
{
	// The lower limit holds only for values set here; a new entry has speed 0 until then.
	if (index < waveCount)
		waves[index].speed = ClampLakeValue(value, 0.01f, 10.0f);
}

void L_LakeDesc::SetWaveDirection(uint32_t index, const L_Vector& direction)
{
	if (index >= waveCount)
		return;
	// Works on a copy because the argument is const. All three components take part in the
	// normalising, so a direction with a z part leaves x and y shorter than unit length: (0, 3, 4)
	// is stored as (0, 0.6).
	L_Vector unit = direction;
	unit.Normalize();
	waves[index].directionX = unit.x;
	waves[index].directionY = unit.y;
}

void L_LakeDesc::SetWaveAffectedByWind(uint32_t index, uint8_t value)
{
	if (index < waveCount)
		waves[index].affectedByWind = value;
}

void L_LakeDesc::SetWaveAffectedByDepth(uint32_t index, uint8_t value)
{
	if (index < waveCount)
		waves[index].affectedByDepth = value;
}

float L_LakeDesc::GetWaveAmplitude(uint32_t index) const { return index < waveCount ? waves[index].amplitude : 0.0f; }
float L_LakeDesc::GetWavelength(uint32_t index) const { return index < waveCount ? waves[index].wavelength : 0.0f; }
float L_LakeDesc::GetWaveSpeed(uint32_t index) const { return index < waveCount ? waves[index].speed : 0.0f; }
float L_LakeDesc::GetWaveDirectionX(uint32_t index) const { return index < waveCount ? waves[index].directionX : 0.0f; }
float L_LakeDesc::GetWaveDirectionY(uint32_t index) const { return index < waveCount ? waves[index].directionY : 0.0f; }
uint8_t L_LakeDesc::GetWaveAffectedByWind(uint32_t index) const { return index < waveCount ? waves[index].affectedByWind : 0; }
uint8_t L_LakeDesc::GetWaveAffectedByDepth(uint32_t index) const { return index < waveCount ? waves[index].affectedByDepth : 0; }

void L_LakeDesc::SetViscosity(float value)
{
	viscosity = ClampLakeValue(value, 0.0f, 1.0f);
}

// Effects

void L_LakeDesc::SetEffectCount(uint32_t count)
{
	Reallocate(effects, effectCount, count);
}

void L_LakeDesc::SetEffectResource(uint32_t index, int32_t resource)
{
	if (index < effectCount)
		effects[index].resource = resource;
}

void L_LakeDesc::SetEffectDensity(uint32_t index, float value)
{
	if (index < effectCount)
		effects[index].density = ClampLakeValue(value, 0.0f, 1.0f);
}

void L_LakeDesc::SetEffectFrequency(uint32_t index, float value)
{
	if (index < effectCount)
		effects[index].frequency = ClampLakeValue(value, 0.0f, 1.0f);
}

void L_LakeDesc::SetEffectRangeMinimum(uint32_t index, float value)
{
	// Neither range end is limited or compared with the other here; L_LakeEffect::Init raises
	// negative ones to 0 when it takes the entry over.
	if (index < effectCount)
		effects[index].rangeMinimum = value;
}

void L_LakeDesc::SetEffectRangeMaximum(uint32_t index, float value)
{
	if (index < effectCount)
		effects[index].rangeMaximum = value;
}

void L_LakeDesc::SetEffectMinNormalAngle(uint32_t index, float value)
{
	if (index < effectCount)
		effects[index].minNormalAngle = ClampLakeValue(value, 0.0f, 90.0f);
}

void L_LakeDesc::SetEffectMaxNormalAngle(uint32_t index, float value)
{
	if (index < effectCount)
		effects[index].maxNormalAngle = ClampLakeValue(value, 0.0f, 90.0f);
}

// Clearing the flag leaves the trough flag and waveIndex as they were. The entry has a single
// waveIndex, shared by peak, trough and orientation, so the last of these set with a nonzero flag
// decides the wave for all. The index is not compared with waveCount.
void L_LakeDesc::SetEffectTiedToWavePeak(uint32_t index, int32_t waveIndex, uint8_t flag)
{
	if (index >= effectCount)
		return;
	effects[index].tiedToWavePeak = flag;
	if (flag == 0)
		return;
	effects[index].tiedToWaveTrough = 0;
	effects[index].waveIndex = waveIndex;
}

void L_LakeDesc::SetEffectTiedToWaveTrough(uint32_t index, int32_t waveIndex, uint8_t flag)
{
	if (index >= effectCount)
		return;
	effects[index].tiedToWaveTrough = flag;
	if (flag == 0)
		return;
	effects[index].tiedToWavePeak = 0;
	effects[index].waveIndex = waveIndex;
}

void L_LakeDesc::SetEffectOrientToWaveDirection(uint32_t index, int32_t waveIndex, uint8_t flag)
{
	if (index >= effectCount)
		return;
	// Orientation may be combined with either the peak or the trough tie, so neither flag is
	// touched.
	effects[index].orientToWaveDirection = flag;
	if (flag != 0)
		effects[index].waveIndex = waveIndex;
}

void L_LakeDesc::SetEffectTiedToLightDirection(uint32_t index, int32_t lightIndex, float coneAngle, uint8_t flag)
{
	if (index >= effectCount)
		return;
	effects[index].tiedToLightDirection = flag;
	if (flag == 0)
		return;
	// Stored as given; L_LakeEffect::SetConeAngle limits the angle to 0 to 180. With a zero flag
	// the old angle and light index stay.
	effects[index].coneAngle = coneAngle;
	effects[index].lightIndex = lightIndex;
}

int32_t L_LakeDesc::GetEffectResource(uint32_t index) const { return index < effectCount ? effects[index].resource : 0; }
float L_LakeDesc::GetEffectDensity(uint32_t index) const { return index < effectCount ? effects[index].density : 0.0f; }
float L_LakeDesc::GetEffectFrequency(uint32_t index) const { return index < effectCount ? effects[index].frequency : 0.0f; }
float L_LakeDesc::GetEffectRangeMinimum(uint32_t index) const { return index < effectCount ? effects[index].rangeMinimum : 0.0f; }
float L_LakeDesc::GetEffectRangeMaximum(uint32_t index) const { return index < effectCount ? effects[index].rangeMaximum : 0.0f; }
float L_LakeDesc::GetEffectMinNormalAngle(uint32_t index) const { return index < effectCount ? effects[index].minNormalAngle : 0.0f; }
float L_LakeDesc::GetEffectMaxNormalAngle(uint32_t index) const { return index < effectCount ? effects[index].maxNormalAngle : 0.0f; }
int32_t L_LakeDesc::GetEffectWaveIndex(uint32_t index) const { return index < effectCount ? effects[index].waveIndex : 0; }
uint8_t L_LakeDesc::GetEffectTiedToWavePeak(uint32_t index) const { return index < effectCount ? effects[index].tiedToWavePeak : 0; }
uint8_t L_LakeDesc::GetEffectTiedToWaveTrough(uint32_t index) const { return index < effectCount ? effects[index].tiedToWaveTrough : 0; }
uint8_t L_LakeDesc::GetEffectOrientToWaveDirection(uint32_t index) const { return index < effectCount ? effects[index].orientToWaveDirection : 0; }
uint8_t L_LakeDesc::GetEffectTiedToLightDirection(uint32_t index) const { return index < effectCount ? effects[index].tiedToLightDirection : 0; }
int32_t L_LakeDesc::GetEffectLightIndex(uint32_t index) const { return index < effectCount ? effects[index].lightIndex : 0; }
float L_LakeDesc::GetEffectConeAngle(uint32_t index) const { return index < effectCount ? effects[index].coneAngle : 0.0f; }
