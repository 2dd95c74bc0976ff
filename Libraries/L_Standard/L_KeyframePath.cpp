/*
 * Interpolates rotations by giving each key a four-number half-angle form and running the Hermite
 * rules of the position spline on those numbers. ComputeTangents aligns the signs of the
 * rotations, fills the forms and then the tangents, so it has to follow a change of keys before
 * Evaluate is called. Evaluate blends the forms of two keys and converts the result back to a unit
 * quaternion. Load restores forms and tangents from the file, ready for use.
 */
#include "L_KeyframePath.h"

#include "L_File.h"
#include "L_HermiteSpline.h"

#include <cmath>

namespace
{
// 4 bytes for the id, 16 for the rotation, 64 for four sets of four floats and 12 for tension,
// continuity and bias.
constexpr uint32_t KeyRecordBytes = 96;
constexpr float DefaultAxis[3] = {0.0f, 0.0f, 1.0f};

bool WriteFloats(L_File& file, const float* values, size_t count)
{
	return file.Write(values, sizeof(float), count);
}

bool ReadFloats(L_File& file, float* values, size_t count)
{
	return file.Read(values, sizeof(float), count);
}

// The direction of a rotation's axis, false for a rotation without one.
bool RotationAxis(const L_Quaternion& q, float axis[3])
{
	// The negated comparisons also turn away NaN. The length limit keeps the division below from
	// magnifying rounding noise into an axis.
	const float lengthSquared = q.x * q.x + q.y * q.y + q.z * q.z;
	if (!(lengthSquared > 1.0e-12f) || !(q.w < 1.0f))
		return false;
	const float r = 1.0f / std::sqrt(lengthSquared);
	axis[0] = q.x * r;
	axis[1] = q.y * r;
	axis[2] = q.z * r;
	return true;
}
}

// For w = cos a and a vector part of n sin a, the form is n cos(a/2) and sin(a/2), which has unit
// length. A half turn about x, with w = 0 and x = 1, gives (0.707, 0, 0, 0.707). At w = 1 the axis
// n is lost, so the caller supplies one.
void QuaternionToHalfAngle(const L_Quaternion& q, const float identityAxis[3], float out[4])
{
	const float oneMinusW = 1.0f - q.w;
	if (!(oneMinusW > 0.0f))
	{
		out[0] = identityAxis[0];
		out[1] = identityAxis[1];
		out[2] = identityAxis[2];
		out[3] = 0.0f;
		return;
	}
	const float r = 1.0f / std::sqrt(2.0f * oneMinusW);
	out[0] = q.x * r;
	out[1] = q.y * r;
	out[2] = q.z * r;
	out[3] = oneMinusW * r;
}

// The inverse of QuaternionToHalfAngle. Dividing by the squared length makes scale irrelevant,
// which blended forms need: (1, 0, 0, 1) gives the same half turn as (0.707, 0, 0, 0.707). An
// all-zero form becomes the identity.
void HalfAngleToQuaternion(const float form[4], L_Quaternion& q)
{
	const float vector = form[0] * form[0] + form[1] * form[1] + form[2] * form[2];
	const float total = vector + form[3] * form[3];
	if (!(total > 0.0f))
	{
		q.Set(1.0f, 0.0f, 0.0f, 0.0f);
		return;
	}
	const float e = 1.0f / total;
	q.Set(e * (vector - form[3] * form[3]), 2.0f * form[0] * form[3] * e, 2.0f * form[1] * form[3] * e,
		2.0f * form[2] * form[3] * e);
}

void L_KeyframePath::Reset()
{
	m_keys.Reset(16, 16);
	m_tangentMode = 0;
	m_duration = 1000;
}

int L_KeyframePath::AddKey(const L_Quaternion& rotation)
{
	L_PathKey key;
	key.id = int32_t(m_keys.GetCount());
	key.rotation = rotation;
	m_keys.PushBack(key);
	return key.id;
}

L_PathKey* L_KeyframePath::FindKey(int id)
{
	L_ValueList<L_PathKey>::Node* node = nullptr;
	for (L_PathKey* key = m_keys.GetFirst(node); key != nullptr; key = m_keys.GetNext(node))
		if (key->id == id)
			return key;
	return nullptr;
}

const L_PathKey* L_KeyframePath::FindKey(int id) const
{
	return const_cast<L_KeyframePath*>(this)->FindKey(id);
}

void L_KeyframePath::ComputeTangents()
{
	std::vector<L_PathKey*> byId;
	if (m_keys.GetCount() < 2 || !CollectKeys(byId))
		return;
	// A quaternion and its negative are the same rotation but have different forms. Each key is
	// turned to the side of the one before it, already settled, so the blend takes the shorter
	// way. This changes the stored rotations.
	const size_t count = byId.size();
	for (size_t i = 1; i < count; ++i)
		if (byId[i]->rotation.Dot(byId[i - 1]->rotation) < 0.0f)
			byId[i]->rotation.Negate();

	// The axis an identity key borrows: the nearest key after it with an axis, else before it.
	std::vector<float> axes(count * 3);
	// The search starts at the key itself, so one with an axis keeps its own. With two identity
	// keys before a turn about x, both borrow x and their forms lie near the third.
	for (size_t i = 0; i < count; ++i)
	{
		float* axis = &axes[i * 3];
		bool found = false;
		for (size_t j = i; j < count && !found; ++j)
			found = RotationAxis(byId[j]->rotation, axis);
		for (size_t j = i; j-- > 0 && !found;)
			found = RotationAxis(byId[j]->rotation, axis);
		if (!found)
			std::copy(DefaultAxis, DefaultAxis + 3, axis);
		QuaternionToHalfAngle(byId[i]->rotation, axis, byId[i]->halfAngle);
	}

	// A second pass, because a tangent needs the form of the following key as well.
	for (size_t i = 0; i < count; ++i)
	{
		L_PathKey& key = *byId[i];
		float prev[4], next[4];
		if (i > 0)
			std::copy(byId[i - 1]->halfAngle, byId[i - 1]->halfAngle + 4, prev);
		else
		{
			// From the next key through this one as far again.
			L_Quaternion q;
			L_Quaternion::SlerpShortest(byId[i + 1]->rotation, key.rotation, q, -1.0f);
			// The extrapolated rotation is brought to this key's side too, or the difference
			// between their forms would say nothing about the motion.
			if (q.Dot(key.rotation) < 0.0f)
				q.Negate();
			QuaternionToHalfAngle(q, &axes[i * 3], prev);
		}
		if (i + 1 < count)
			std::copy(byId[i + 1]->halfAngle, byId[i + 1]->halfAngle + 4, next);
		else
		{
			// The last key gets its missing neighbour by the same extrapolation, from the key
			// before it.
			L_Quaternion q;
			L_Quaternion::SlerpShortest(key.rotation, byId[i - 1]->rotation, q, 2.0f);
			if (q.Dot(key.rotation) < 0.0f)
				q.Negate();
			QuaternionToHalfAngle(q, &axes[i * 3], next);
		}
		// All three tangents are stored whatever the mode, so the mode can change without a new
		// computation.
		ComputeKeyTangents(key.halfAngle, prev, next, key.tension, key.continuity, key.bias, key.plain, key.incoming,
			key.outgoing);
	}
}

bool L_KeyframePath::Evaluate(float u, L_Quaternion& rotation) const
{
	const int count = int(m_keys.GetCount());
	if (count < 2)
		return false;
	int segment;
	float e;
	SplitCurveParameter(u, count, segment, e);
	const L_PathKey* start = FindKey(segment);
	const L_PathKey* end = FindKey(segment + 1);
	if (start == nullptr || end == nullptr)
		return false;
	const bool kochanekBartels = m_tangentMode == KochanekBartels;
	const float* t0 = kochanekBartels ? start->outgoing : start->plain;
	const float* t1 = kochanekBartels ? end->incoming : end->plain;
	const HermiteWeights h(e);
	float form[4];
	// The four numbers are blended separately, and the result is in general not of unit length.
	for (int c = 0; c < 4; ++c)
		form[c] = h.h1 * start->halfAngle[c] + h.h2 * end->halfAngle[c] + h.h3 * t0[c] + h.h4 * t1[c];
	HalfAngleToQuaternion(form, rotation);
	rotation.Normalize();
	return true;
}

bool L_KeyframePath::EvaluateNormalized(float t, L_Quaternion& rotation) const
{
	// This check has to come before EvenParameter, which divides by the key count less one.
	if (m_keys.GetCount() < 2)
		return false;
	return Evaluate(EvenParameter(ClampUnit(t), int(m_keys.GetCount())), rotation);
}

bool L_KeyframePath::Save(L_File& file) const
{
	if (!file.WriteU32(FileVersion) || !file.WriteU32(m_tangentMode) || !file.WriteU32(m_duration) ||
		!file.WriteU32(m_keys.GetCount()))
		return false;
	for (const L_ValueList<L_PathKey>::Node* node = m_keys.GetHead(); node != nullptr; node = node->next)
	{
		const L_PathKey& key = node->element;
		// The three values are packed in this order, and Load unpacks them by the same positions.
		const float tcb[3] = {key.tension, key.continuity, key.bias};
		if (!file.Write(&key.id, sizeof key.id, 1) || !WriteQuaternion(file, key.rotation) ||
			!WriteFloats(file, key.plain, 4) || !WriteFloats(file, key.incoming, 4) || !WriteFloats(file, key.outgoing, 4) ||
			!WriteFloats(file, key.halfAngle, 4) || !WriteFloats(file, tcb, 3))
			return false;
	}
	return true;
}

bool L_KeyframePath::Load(L_File& file)
{
	Reset();
	uint32_t version = 0;
	if (!file.ReadU32(version) || version != FileVersion)
		return false;
	uint32_t keyCount = 0;
	if (!file.ReadU32(m_tangentMode) || !file.ReadU32(m_duration) || !file.ReadU32(keyCount))
		return false;
	// A file cut inside its keys keeps the whole keys it holds; a hostile count costs no more
	// than the bytes that are there.
	const uint32_t keysPresent = WholeRecordsLeft(file, keyCount, KeyRecordBytes);
	for (uint32_t i = 0; i < keysPresent; ++i)
	{
		L_PathKey key;
		float tcb[3];
		if (!file.Read(&key.id, sizeof key.id, 1) || !ReadQuaternion(file, key.rotation) || !ReadFloats(file, key.plain, 4) ||
			!ReadFloats(file, key.incoming, 4) || !ReadFloats(file, key.outgoing, 4) || !ReadFloats(file, key.halfAngle, 4) ||
			!ReadFloats(file, tcb, 3))
			break;
		key.tension = tcb[0];
		key.continuity = tcb[1];
		key.bias = tcb[2];
		m_keys.PushBack(key);
	}
	// Evaluate looks keys up by id, so ids with a gap or a repeat empty the path. A count of 0
	// passes and loads as an empty path.
	std::vector<L_PathKey*> byId;
	if (!CollectKeys(byId))
	{
		Reset();
		return false;
	}
	return m_keys.GetCount() == keyCount;
}
