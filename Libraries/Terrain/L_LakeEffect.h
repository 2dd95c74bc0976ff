// A water effect that the game places on a lake's surface. The engine keeps and saves it and
// draws nothing for it.
#pragma once

#include <cstdint>

class L_File;
class L_Lake;
struct L_LakeEffectDesc;

class L_LakeEffect
{
public:
	static constexpr uint32_t RecordVersion = 100; // the only one
	static constexpr uint32_t RecordSize = 44;

	void Init(L_Lake* owner, const L_LakeEffectDesc& desc); // clamps as the setters do

	void SetResource(int32_t value); // clears the effect instance
	void SetDensity(float value); // 0 to 1
	void SetFrequency(float value); // 0 to 1
	void SetRangeMinimum(float value); // 0 to 3.4028235e38
	void SetRangeMaximum(float value);
	void SetMinNormalAngle(float value); // 0 to 180
	void SetMaxNormalAngle(float value);
	void SetTiedToWavePeak(uint8_t flag); // when set, clears tied to trough
	void SetTiedToWaveTrough(uint8_t flag); // when set, clears tied to peak
	void SetConeAngle(float value); // 0 to 180

	// File form. The light index is not in the record: a read effect has light index 0.
	bool Write(L_File& file) const;
	bool Read(L_File& file, L_Lake* owner);

	L_Lake* lake = nullptr;
	int32_t resource = -1;
	void* instance = nullptr;
	float density = 0.5f;
	float frequency = 0.5f;
	float rangeMinimum = 0.0f;
	float rangeMaximum = 3.4028235e38f;
	float minNormalAngle = 0.0f;
	float maxNormalAngle = 180.0f;
	int32_t waveIndex = -1;
	uint8_t tiedToWavePeak = 0;
	uint8_t tiedToWaveTrough = 0;
	uint8_t orientToWaveDirection = 0;
	uint8_t tiedToLightDirection = 0;
	int32_t lightIndex = 0;
	float coneAngle = 30.0f;
};
