// One animation of a skeleton: per-bone keys over one pass, and what a pass adds up to (each
// bone's move and turn from the first key to the last, and the first bone's loop matrix), which
// the skeleton instance needs to carry root motion across the wrap of a looping animation.
#pragma once

#include "L_BoneKeys.h"
#include "L_Matrix.h"
#include "L_Quaternion.h"
#include "L_String.h"
#include "L_Vector.h"

#include <cstdint>
#include <vector>

class L_File;

class L_SkeletonAnimation
{
public:
	// Moves smaller than this over a pass are taken as none, so that a standing animation
	// whose keys jitter does not creep.
	static constexpr float MoveThreshold = 0.01f;

	// Name, duration and one key block per bone; counts are checked against what remains.
	bool Read(L_File& file, uint32_t boneCount);
	// Older files store every further root bone's keys relative to the first bone; this makes
	// them model-space like the first bone's. Key j pairs with the first bone's key j, or with
	// its last key when the root bone has more keys.
	void ComposeRootKeys(const std::vector<uint32_t>& furtherRoots);
	// The per-bone deltas over a pass and the loop matrix with its inverse.
	void ComputeLoopDeltas();

	// Queries.
	const L_String& GetName() const { return m_name; }
	float GetDuration() const { return m_duration; }
	uint32_t GetBoneCount() const { return uint32_t(m_keys.size()); }
	const L_BoneKeys& GetKeys(uint32_t bone) const { return m_keys[bone]; }
	bool HasTranslationDelta(uint32_t bone) const { return m_moves[bone] != 0; }
	bool HasRotationDelta(uint32_t bone) const { return m_turns[bone] != 0; }
	const L_Vector& GetTranslationDelta(uint32_t bone) const { return m_translationDeltas[bone]; }
	const L_Quaternion& GetRotationDelta(uint32_t bone) const { return m_rotationDeltas[bone]; }
	const L_Matrix& GetLoopMatrix() const { return m_loopMatrix; }
	const L_Matrix& GetInverseLoopMatrix() const { return m_inverseLoopMatrix; }

private:
	L_Matrix m_loopMatrix; // the first bone's pose at the end of a pass against the start
	L_Matrix m_inverseLoopMatrix;
	std::vector<L_Vector> m_translationDeltas; // last position key - first, small parts 0
	std::vector<L_Quaternion> m_rotationDeltas; // conj(first rotation key) x last
	std::vector<uint8_t> m_moves;
	std::vector<uint8_t> m_turns;
	L_String m_name;
	float m_duration = 0.0f; // seconds per pass
	std::vector<L_BoneKeys> m_keys;
};
