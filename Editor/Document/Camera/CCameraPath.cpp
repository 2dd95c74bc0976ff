/*
 * Turns a path's nodes into a position curve and a rotation curve, and tells where the camera is
 * at a given share of the flight time. Evaluate and Draw read the built curves, so a change to the
 * nodes shows there only after Rebuild. With useVelocityCurve set, the time share goes through the
 * velocity table to a share of the length and then to a spline parameter; otherwise both curves
 * take it directly. The table is a sampled copy of the velocity curve, so BuildVelocityTable has
 * to follow a change to that curve.
 */
#include "CCameraPath.h"

#include "L_Rasterizer.h"

#include <algorithm>

CCameraPath::CCameraPath()
{
	m_positions.SetDuration(m_duration);
	m_positions.SetTangentMode(m_splineType);
	m_rotations.SetDuration(m_duration);
	m_rotations.SetType(m_splineType);
	ResetVelocityCurve();
}

CCameraPath::CCameraPath(const CCameraPath& source)
{
	*this = source;
}

CCameraPath& CCameraPath::operator=(const CCameraPath& source)
{
	if (this == &source)
		return *this;
	selected = source.selected;
	useVelocityCurve = source.useVelocityCurve;
	interpolateRotation = source.interpolateRotation;
	color = source.color;
	id = source.id;
	name = source.name;
	m_splineType = source.m_splineType;
	m_duration = source.m_duration;
	nodes = source.nodes;
	m_positions = source.m_positions;
	m_rotations = source.m_rotations;
	m_velocity = source.m_velocity;
	m_velocityTable.clear();
	// Keeps the rule that the table is empty while the velocity curve has fewer than two keys.
	if (!source.m_velocityTable.empty() && m_velocity.GetKeyCount() > 1)
		m_velocityTable = source.m_velocityTable;
	return *this;
}

void CCameraPath::SetDuration(uint32_t duration)
{
	m_duration = duration;
	m_positions.SetDuration(duration);
	m_rotations.SetDuration(duration);
}

void CCameraPath::SetSplineType(uint32_t type)
{
	m_splineType = type;
	m_positions.SetTangentMode(type);
	m_rotations.SetType(type);
}

// Leaves the velocity table as it was, so the caller has to follow with Rebuild(true) or
// BuildVelocityTable before VelocityAt matches the new curve.
void CCameraPath::SetLoadedCurves(const L_HermiteSpline& positions, const L_KeyframePath& rotations, const L_HermiteSpline& velocity)
{
	m_positions = positions;
	m_rotations = rotations;
	m_velocity = velocity;
}

void CCameraPath::Rebuild(bool rebuildVelocity)
{
	m_positions.Reset();
	m_rotations.Reset();
	m_positions.SetArcLength(useVelocityCurve != 0);
	// The settings are handed over again after the resets, so the curves agree with this path
	// whatever SetLoadedCurves put in them.
	SetSplineType(m_splineType);
	SetDuration(m_duration);
	for (const CCameraPathNode* node : nodes)
	{
		// Each node adds one key to both curves in the same order. Evaluate relies on this when it
		// uses one parameter for position and rotation.
		L_SplineKey* key = m_positions.FindKey(m_positions.AddKey(node->position));
		L_PathKey* turn = m_rotations.FindKey(m_rotations.AddKey(node->orientation));
		key->tension = turn->tension = node->tension;
		key->continuity = turn->continuity = node->continuity;
		key->bias = turn->bias = node->bias;
	}
	m_positions.ComputeTangents(rebuildVelocity);
	m_rotations.ComputeTangents();
	if (rebuildVelocity)
		BuildVelocityTable();
}

void CCameraPath::BuildVelocityTable()
{
	m_velocityTable.clear();
	const uint32_t keys = m_velocity.GetKeyCount();
	if (keys < 2)
		return;
	// The curve's parameter runs 0 to keys - 1; its end point itself is not sampled.
	m_velocityTable.resize(size_t(keys - 1) * SamplesPerVelocityKey);
	// The step 0.01f is one over SamplesPerVelocityKey, so the two must change together. Three
	// keys give 200 samples, at parameters 0 to 1.99.
	for (size_t i = 0; i < m_velocityTable.size(); ++i)
		m_velocity.Evaluate(m_velocityTable[i], float(i) * 0.01f);
}

void CCameraPath::ResetVelocityCurve()
{
	m_velocity.Reset();
	// In these keys x is the share of the time and y the share of the length.
	m_velocity.AddKey(L_Vector(0.0f, 0.0f, 0.0f, 1.0f));
	m_velocity.AddKey(L_Vector(1.0f, 1.0f, 0.0f, 1.0f));
	m_velocity.ComputeTangents(true);
	BuildVelocityTable();
}

float CCameraPath::VelocityAt(float x) const
{
	if (m_velocity.GetKeyCount() < 2 || m_velocityTable.empty())
		return 0.0f;
	// The search below needs the samples' x values to ascend along the table.
	x = std::clamp(x, 0.0f, 1.0f);
	// Bisection for the neighbouring samples round x; past the last sample the last two
	// extrapolate.
	size_t lo = 0, hi = m_velocityTable.size() - 1;
	size_t mid = hi / 2;
	if (mid != 0)
		while (mid != hi)
		{
			if (x > m_velocityTable[mid].x)
				lo = mid;
			else
				hi = mid;
			mid = lo + (hi - lo) / 2;
			if (mid == lo)
				break;
		}
	const L_Vector& a = m_velocityTable[lo];
	const L_Vector& b = m_velocityTable[hi];
	// Equal samples would divide by zero. The floor is the width itself: a tiny width added to
	// x0 would vanish in x0's rounding.
	const float width = std::max(b.x - a.x, 1e-12f);
	// Between samples (0.50, 0.40) and (0.52, 0.44), x = 0.51 lies halfway and gives 0.42. The
	// clamp holds back extrapolation and any overshoot of the curve.
	return std::clamp(a.y + (x - a.x) / width * (b.y - a.y), 0.0f, 1.0f);
}

void CCameraPath::Evaluate(float t, L_Vector& position, L_Quaternion& orientation) const
{
	t = std::clamp(t, 0.0f, 1.0f);
	if (useVelocityCurve != 0)
	{
		const float u = m_positions.ParameterAtFraction(std::clamp(VelocityAt(t), 0.0f, 1.0f));
		m_positions.Evaluate(position, u);
		m_rotations.Evaluate(u, orientation);
		return;
	}
	m_positions.EvaluateNormalized(t, position);
	m_rotations.EvaluateNormalized(t, orientation);
}

void CCameraPath::GetLastNode(L_Vector& position, L_Quaternion& orientation) const
{
	// Both outputs stay untouched for an empty path, so the caller must give them values first.
	if (nodes.empty())
		return;
	position = nodes.back()->position;
	orientation = nodes.back()->orientation;
}

void CCameraPath::Draw() const
{
	if (m_positions.GetKeyCount() < 2)
		return;
	L_Rasterizer::DrawSpline(DrawSteps, m_positions, selected != 0 ? L_Color::White : color);
}
