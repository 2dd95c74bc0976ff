// The ripple simulation of a lake: a damped wave equation on three height grids the size of
// the lake's vertex grid (previous, current, next), stepped only over the visible wet patches,
// pushed by the caller (L_Lake::DisturbWater) and, when asked, by random drops.
#pragma once

#include "L_Random.h"

#include <cstdint>

class L_File;
class L_Lake;

// Where the ripples read the tick count that seeds their generator; GetTickCount by default.
using L_LakeTickSource = uint32_t (*)();

class L_LakeRipples
{
public:
	static constexpr uint32_t RecordVersion = 101; // written; 100 and 101 are read
	static constexpr float DefaultDampening = 0.05f;
	static constexpr uint32_t DefaultUpdateInterval = 66;
	static constexpr float DefaultMinAmplitude = 0.006f;
	static constexpr float DefaultMaxAmplitude = 0.05f;
	static constexpr uint32_t DefaultRandomInterval = 500;
	static constexpr float DefaultFrequency = 0.95f;

	// Life.
	L_LakeRipples();
	~L_LakeRipples();
	L_LakeRipples(const L_LakeRipples&) = delete;
	L_LakeRipples& operator=(const L_LakeRipples&) = delete;
	// Frees the grids, restores every default, no owner, reseeds the generator from the tick.
	void Reset();
	// Reset, then the owner and its three grids, zeroed.
	bool Attach(L_Lake* owner);

	// Settings, clamped as the lake tool expects.
	void SetEnabled(uint8_t flag); // off frees the grids; on starts from flat water
	void SetRandomRipples(uint8_t flag) { randomRipples = flag; }
	void SetDampening(float value); // 0.001 to 0.5
	void SetUpdateInterval(uint32_t milliseconds); // 33 to 1000
	void SetRandomRippleInterval(uint32_t milliseconds);
	void SetMinAmplitude(float value); // 0 to 0.1, at most the maximum
	void SetMaxAmplitude(float value); // 0 to 0.1, at least the minimum
	void SetFrequency(float value); // 0 to 1
	uint8_t IsEnabled() const { return enabled; }
	uint8_t GetRandomRipples() const { return randomRipples; }
	float GetDampening() const { return dampening; }
	uint32_t GetUpdateInterval() const { return updateInterval; }
	uint32_t GetRandomRippleInterval() const { return randomInterval; }
	float GetMinAmplitude() const { return minAmplitude; }
	float GetMaxAmplitude() const { return maxAmplitude; }
	float GetFrequency() const { return frequency; }
	uint32_t GetLastStepTime() const { return lastStep; }
	L_Random& GetRandom() { return random; }

	// Heights of vertex (c, r); 0 (and no write) while disabled or outside the grid.
	float GetHeight(uint32_t c, uint32_t r) const;
	// The current heights, vertex (c, r) at c + r x columns, when the grids are there and of
	// that size; else null.
	const float* GetHeightGrid(uint32_t gridColumns, uint32_t gridRows) const
	{
		return current != nullptr && columns == gridColumns && rows == gridRows ? current : nullptr;
	}
	float GetVelocity(uint32_t c, uint32_t r) const; // current - previous
	void SetHeight(uint32_t c, uint32_t r, float height);

	// One simulation step when the update interval has passed since the last, then the random
	// drops; time in milliseconds, compared by unsigned difference.
	void Update(uint32_t time);
	void AddRandomRipples(uint32_t time);

	// File form; Read takes the record's values as stored, unclamped. The ripples must be
	// attached first.
	bool Write(L_File& file) const;
	bool Read(L_File& file);

	static void SetTickSource(L_LakeTickSource source); // null: GetTickCount

private:
	void FreeGrids();
	void AllocateGrids();
	// visit(r, first, end, vertices) for the vertices [first, end) of each row of each visible
	// patch's (P + 1)^2 window that lie inside the grid's border, in list and row order;
	// vertices is the lake's row r. Of those, the simulated ones are neither dry nor edge.
	template <typename Visit>
	void ForEachWindowRow(Visit visit) const;

	uint8_t enabled = 1;
	uint8_t randomRipples = 0;
	L_Lake* lake = nullptr;
	uint32_t lastStep = 0;
	uint32_t lastDrop = 0;
	float dampening = DefaultDampening;
	uint32_t updateInterval = DefaultUpdateInterval;
	float minAmplitude = DefaultMinAmplitude;
	float maxAmplitude = DefaultMaxAmplitude;
	uint32_t randomInterval = DefaultRandomInterval;
	float frequency = DefaultFrequency;
	L_Random random;
	uint32_t columns = 0, rows = 0; // of the grids
	float* previous = nullptr;
	float* current = nullptr;
	float* next = nullptr;
};
