/*
 * Loads one animation's keys and reduces each bone's track to the move and turn that one pass
 * adds. Read comes first, as it resets the object and sizes the delta arrays. ComposeRootKeys,
 * where needed, must run before ComputeLoopDeltas, because the deltas are taken from the keys as
 * they stand.
 */
#include "L_SkeletonAnimation.h"

#include "L_File.h"

#include <cmath>

namespace
{
constexpr L_Vector ZeroPosition{0.0f, 0.0f, 0.0f};

// The matrix of key j of a bone: its rotation and position, identity and zero where the bone
// has none of that kind.
L_Matrix KeyMatrix(const L_BoneKeys& keys, uint32_t j)
{
	const L_Quaternion rotation = keys.HasRotations() ? keys.rotations[j] : L_Quaternion();
	const L_Vector position = keys.HasPositions() ? keys.positions[j] : ZeroPosition;
	return L_Matrix::FromTranslationRotation(position, rotation);
}

L_Quaternion Conjugate(const L_Quaternion& q)
{
	return {q.w, -q.x, -q.y, -q.z};
}
}

bool L_SkeletonAnimation::Read(L_File& file, uint32_t boneCount)
{
	*this = L_SkeletonAnimation();
	if (!m_name.Read(file) || !file.Read(&m_duration, sizeof(float), 1))
		return false;
	// Checks the bone count against the bytes left before allocating, with a 64-bit product that
	// cannot wrap. After a false return the object may be partly filled.
	uint64_t remaining = 0;
	if (!file.GetRemaining(remaining) || uint64_t(boneCount) * L_BoneKeys::MinimumFileBytes > remaining)
		return false;
	m_keys.resize(boneCount);
	for (L_BoneKeys& keys : m_keys)
	{
		if (!keys.Read(file))
			return false;
	}
	m_translationDeltas.assign(boneCount, L_Vector(0.0f, 0.0f, 0.0f));
	m_rotationDeltas.assign(boneCount, L_Quaternion());
	m_moves.assign(boneCount, 0);
	m_turns.assign(boneCount, 0);
	return true;
}

void L_SkeletonAnimation::ComposeRootKeys(const std::vector<uint32_t>& furtherRoots)
{
	if (m_keys.empty())
		return;
	const L_BoneKeys& first = m_keys[0];
	const uint32_t firstCount = first.GetKeyCount();
	for (uint32_t bone : furtherRoots)
	{
		// Bone 0 is the reference itself and must stay unchanged while the others are composed.
		// List each further root once, as a repeat would apply the first bone's keys twice.
		if (bone == 0 || bone >= m_keys.size())
			continue;
		L_BoneKeys& keys = m_keys[bone];
		const uint32_t count = keys.GetKeyCount();
		if (count == 0)
			continue;
		std::vector<L_Vector> positions(count);
		std::vector<L_Quaternion> rotations(count);
		for (uint32_t j = 0; j < count; ++j)
		{
			L_Matrix product;
			const L_Matrix own = KeyMatrix(keys, j);
			if (firstCount != 0)
				L_Matrix::Multiply(product, own, KeyMatrix(first, j < firstCount ? j : firstCount - 1));
			else
				product = own;
			product.ToQuaternion(rotations[j]);
			positions[j] = L_Vector(product.m[12], product.m[13], product.m[14]);
		}
		// Both arrays now hold count entries, even if the bone had only one kind of key before.
		keys.positions.swap(positions);
		keys.rotations.swap(rotations);
	}
}

void L_SkeletonAnimation::ComputeLoopDeltas()
{
	for (uint32_t bone = 0; bone < m_keys.size(); ++bone)
	{
		const L_BoneKeys& keys = m_keys[bone];
		const uint32_t count = keys.GetKeyCount();
		// Fewer than two keys span no motion, so the zero move and identity turn set by Read
		// remain.
		if (count < 2)
			continue;
		if (keys.HasPositions())
		{
			const L_Vector d = keys.positions[count - 1] - keys.positions[0];
			L_Vector& delta = m_translationDeltas[bone];
			const float* from[3] = {&d.x, &d.y, &d.z};
			float* to[3] = {&delta.x, &delta.y, &delta.z};
			for (int axis = 0; axis < 3; ++axis)
			{
				// Each axis is tested alone: a move of (0.5, 0.004, 0) is stored as (0.5, 0, 0).
				if (std::fabs(*from[axis]) >= MoveThreshold)
				{
					*to[axis] = *from[axis];
					m_moves[bone] = 1;
				}
			}
		}
		if (keys.HasRotations())
		{
			const L_Quaternion& a = keys.rotations[0];
			const L_Quaternion& b = keys.rotations[count - 1];
			// An exact comparison, with no threshold as for moves: the smallest difference counts
			// as a turn.
			if (a.w != b.w || a.x != b.x || a.y != b.y || a.z != b.z)
			{
				// For unit keys the conjugate is the inverse, so a bone going from 10 to 100
				// degrees about one axis gets a 90 degree delta.
				L_Quaternion delta = Conjugate(a);
				L_Quaternion::MultiplyInto(b, delta);
				m_rotationDeltas[bone] = delta;
				m_turns[bone] = 1;
			}
		}
	}
	if (m_keys.empty())
		return;
	m_loopMatrix = L_Matrix::FromTranslationRotation(m_translationDeltas[0], m_rotationDeltas[0]);
	// Invert works in place, hence the copy.
	m_inverseLoopMatrix = m_loopMatrix;
	m_inverseLoopMatrix.Invert();
}
