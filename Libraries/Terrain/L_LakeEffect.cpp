/*
 * Holds the settings of one water effect of a lake, taken either from a description entry through
 * Init or from a saved record through Read. Init passes most values through the setters, which
 * apply the limits and keep the peak and trough ties exclusive. Write and Read handle the fields
 * one by one in the same order, so a change to one needs the same change in the other.
 */
#include "L_LakeEffect.h"

#include "L_File.h"
#include "L_LakeDesc.h"

void L_LakeEffect::Init(L_Lake* owner, const L_LakeEffectDesc& desc)
{
	lake = owner;
	SetResource(desc.resource);
	SetDensity(desc.density);
	SetFrequency(desc.frequency);
	SetRangeMinimum(desc.rangeMinimum);
	SetRangeMaximum(desc.rangeMaximum);
	SetMinNormalAngle(desc.minNormalAngle);
	SetMaxNormalAngle(desc.maxNormalAngle);
	SetTiedToWavePeak(desc.tiedToWavePeak);
	// Follows the peak on purpose of order: if an entry has both flags set, the trough wins and
	// the peak is cleared.
	SetTiedToWaveTrough(desc.tiedToWaveTrough);
	orientToWaveDirection = desc.orientToWaveDirection;
	waveIndex = desc.waveIndex;
	tiedToLightDirection = desc.tiedToLightDirection;
	lightIndex = desc.lightIndex;
	SetConeAngle(desc.coneAngle);
}

void L_LakeEffect::SetResource(int32_t value)
{
	// The instance pointer is dropped with every resource change, even to the same value, so none
	// outlasts the resource it was set for.
	resource = value;
	instance = nullptr;
}

void L_LakeEffect::SetDensity(float value) { density = ClampLakeValue(value, 0.0f, 1.0f); }
void L_LakeEffect::SetFrequency(float value) { frequency = ClampLakeValue(value, 0.0f, 1.0f); }
// Negative or NaN ends become 0, and infinity becomes the largest finite float.
void L_LakeEffect::SetRangeMinimum(float value) { rangeMinimum = ClampLakeValue(value, 0.0f, 3.4028235e38f); }
void L_LakeEffect::SetRangeMaximum(float value) { rangeMaximum = ClampLakeValue(value, 0.0f, 3.4028235e38f); }
// Wider than the 0 to 90 of the description's setters, so angles up to 180 are kept here.
void L_LakeEffect::SetMinNormalAngle(float value) { minNormalAngle = ClampLakeValue(value, 0.0f, 180.0f); }
void L_LakeEffect::SetMaxNormalAngle(float value) { maxNormalAngle = ClampLakeValue(value, 0.0f, 180.0f); }
void L_LakeEffect::SetConeAngle(float value) { coneAngle = ClampLakeValue(value, 0.0f, 180.0f); }

void L_LakeEffect::SetTiedToWavePeak(uint8_t flag)
{
	// Clearing one tie never sets the other, so both may be off.
	tiedToWavePeak = flag;
	if (flag != 0)
		tiedToWaveTrough = 0;
}

void L_LakeEffect::SetTiedToWaveTrough(uint8_t flag)
{
	tiedToWaveTrough = flag;
	if (flag != 0)
		tiedToWavePeak = 0;
}

bool L_LakeEffect::Write(L_File& file) const
{
	// The && chain stops at the first failed write. A full record is 44 bytes, version included;
	// lightIndex is not among them.
	return file.WriteU32(RecordVersion) && file.Write(&resource, 4, 1) && file.Write(&density, 4, 1) &&
		file.Write(&frequency, 4, 1) && file.Write(&rangeMinimum, 4, 1) && file.Write(&rangeMaximum, 4, 1) &&
		file.Write(&minNormalAngle, 4, 1) && file.Write(&maxNormalAngle, 4, 1) && file.Write(&tiedToWavePeak, 1, 1) &&
		file.Write(&tiedToWaveTrough, 1, 1) && file.Write(&orientToWaveDirection, 1, 1) && file.Write(&waveIndex, 4, 1) &&
		file.Write(&tiedToLightDirection, 1, 1) && file.Write(&coneAngle, 4, 1);
}

bool L_LakeEffect::Read(L_File& file, L_Lake* owner)
{
	lake = owner;
	// The record holds no light index, so it starts at 0.
	lightIndex = 0;
	uint32_t version = 0;
	int32_t value = 0;
	if (!file.ReadU32(version) || version != RecordVersion || !file.Read(&value, 4, 1))
		return false;
	// Goes through the setter so that the instance pointer is cleared as well.
	SetResource(value);
	// A failure part way returns false with the earlier fields already overwritten.
	return file.Read(&density, 4, 1) && file.Read(&frequency, 4, 1) && file.Read(&rangeMinimum, 4, 1) &&
		file.Read(&rangeMaximum, 4, 1) && file.Read(&minNormalAngle, 4, 1) && file.Read(&maxNormalAngle, 4, 1) &&
		file.Read(&tiedToWavePeak, 1, 1) && file.Read(&tiedToWaveTrough, 1, 1) && file.Read(&orientToWaveDirection, 1, 1) &&
		file.Read(&waveIndex, 4, 1) && file.Read(&tiedToLightDirection, 1, 1) && file.Read(&coneAngle, 4, 1);
}
