// A rotation track: keyed orientations evaluated as a smooth curve of rotations, kept beside
// the position spline of a camera path. Each key's rotation is carried in a four-component
// half-angle form, interpolated with the spline's cubic Hermite scheme and tangent rules, and
// mapped back to a unit quaternion.
#pragma once

#include "L_HermiteSpline.h"
#include "L_Quaternion.h"
#include "L_ValueList.h"

#include <vector>

class L_File;

struct L_PathKey
{
	int32_t id = 0; // place on the track, 0 to key count - 1
	L_Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
	float halfAngle[4] = {};
	float incoming[4] = {}; // Kochanek-Bartels tangents
	float outgoing[4] = {};
	float plain[4] = {};
	float tension = 0.0f, continuity = 0.0f, bias = 0.0f;
};

class L_KeyframePath
{
public:
	static constexpr uint32_t FileVersion = 101;
	static constexpr uint32_t KochanekBartels = 2;

	L_KeyframePath() = default;

	void Reset();
	void SetType(uint32_t mode) { m_tangentMode = mode; }
	void SetDuration(uint32_t duration) { m_duration = duration; }
	uint32_t GetType() const { return m_tangentMode; }
	uint32_t GetDuration() const { return m_duration; }

	int AddKey(const L_Quaternion& rotation);
	L_PathKey* FindKey(int id);
	const L_PathKey* FindKey(int id) const;
	uint32_t GetKeyCount() const { return m_keys.GetCount(); }

	// Aligns the keys to one hemisphere and computes every key's half-angle form and all three
	// tangents; nothing happens without two keys or with a gap in the ids.
	void ComputeTangents();
	// false (rotation untouched) without two keys or with a gap in the ids.
	bool Evaluate(float u, L_Quaternion& rotation) const;
	bool EvaluateNormalized(float t, L_Quaternion& rotation) const;

	// File form, version 101. A failed load leaves the path empty when the file breaks a rule
	// (version, ids); a file cut inside its keys fails too but keeps the whole keys read before
	// the cut.
	bool Save(L_File& file) const;
	bool Load(L_File& file);

private:
	bool CollectKeys(std::vector<L_PathKey*>& byId) const { return KeysByNumber(m_keys, &L_PathKey::id, byId); }

	uint32_t m_tangentMode = 0;
	uint32_t m_duration = 1000;
	L_ValueList<L_PathKey> m_keys{16, 16};
};

// The half-angle form (X, Y, Z, W) of a unit quaternion and its inverse map. The form of the
// identity has no direction of its own (the map divides by zero there): it takes the unit axis
// given, so that a track through the identity stays on its neighbours' axis.
void QuaternionToHalfAngle(const L_Quaternion& q, const float identityAxis[3], float out[4]);
void HalfAngleToQuaternion(const float form[4], L_Quaternion& q);
