// A camera path: a named flight of the camera through its nodes, for a mission's cinematics.
// The nodes' positions make a Hermite spline, their orientations a rotation track, and a second
// spline, the velocity curve, maps a share of the flight time to a share of the path's length,
// sampled into a table for the look-up each preview frame makes. The path refers to its nodes;
// the document owns them.
#pragma once

#include "CCameraPathNode.h"
#include "CameraPathFlight.h"
#include "L_Color.h"
#include "L_HermiteSpline.h"
#include "L_KeyframePath.h"
#include "L_String.h"

#include <cstdint>
#include <vector>

class CCameraPath final : public CameraPathFlight
{
public:
	static constexpr uint32_t DefaultDuration = 10000; // milliseconds
	static constexpr uint32_t DefaultSplineType = 1; // 0 cardinal, 1 Catmull-Rom, 2 TCB
	static constexpr uint32_t DrawSteps = 20; // per segment
	static constexpr int SamplesPerVelocityKey = 100;

	CCameraPath();
	// Copies share the nodes: a node changed through a copy is the original's node.
	CCameraPath(const CCameraPath& source);
	CCameraPath& operator=(const CCameraPath& source);
	~CCameraPath() override = default;

	// Both node curves made again from the nodes, in list order; with rebuildVelocity the
	// spline's arc-length tables and the velocity table too (a slider being dragged leaves them).
	void Rebuild(bool rebuildVelocity);
	void BuildVelocityTable();
	// The straight curve (0, 0) to (1, 1): the flight at the speed of the spline's parameter,
	// or at a steady speed along the length with the velocity curve in use.
	void ResetVelocityCurve();
	// The share of the length flown at share x of the time, 0..1; 0 without a curve.
	float VelocityAt(float x) const;
	void Draw() const; // nothing below two nodes

	// Settings handed on to the curves.
	void SetDuration(uint32_t duration);
	void SetSplineType(uint32_t type);

	// CameraPathFlight.
	uint32_t GetNodeCount() const override { return uint32_t(nodes.size()); }
	uint32_t GetDuration() const override { return m_duration; }
	bool InterpolatesRotation() const override { return interpolateRotation != 0; }
	void Evaluate(float t, L_Vector& position, L_Quaternion& orientation) const override;
	void GetLastNode(L_Vector& position, L_Quaternion& orientation) const override;

	uint32_t GetSplineType() const { return m_splineType; }
	const L_HermiteSpline& GetPositionSpline() const { return m_positions; }
	const L_KeyframePath& GetRotationTrack() const { return m_rotations; }
	L_HermiteSpline& GetVelocityCurve() { return m_velocity; }
	const L_HermiteSpline& GetVelocityCurve() const { return m_velocity; }
	const std::vector<L_Vector>& GetVelocityTable() const { return m_velocityTable; }
	// The loaded curves, as a world file keeps them; Rebuild makes the node curves again.
	void SetLoadedCurves(const L_HermiteSpline& positions, const L_KeyframePath& rotations, const L_HermiteSpline& velocity);

	std::vector<CCameraPathNode*> nodes; // in flight order, the document's
	L_Color color = L_Color::Magenta;
	L_String name;
	uint32_t id = 0;
	uint8_t selected = 0;
	uint8_t useVelocityCurve = 0; // "Parameterize by Arc-Length"
	uint8_t interpolateRotation = 1;

private:
	L_HermiteSpline m_positions;
	L_KeyframePath m_rotations;
	L_HermiteSpline m_velocity;
	std::vector<L_Vector> m_velocityTable; // (velocity keys - 1) x 100 samples, empty below 2 keys
	uint32_t m_splineType = DefaultSplineType;
	uint32_t m_duration = DefaultDuration;
};
