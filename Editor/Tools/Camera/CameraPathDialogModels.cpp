/*
 * Holds the state and the OK and Cancel logic of the two camera-path dialogs. Open fills each
 * model and takes the object's script name out of the registry; Ok and Cancel settle that name
 * before they touch anything else. The path's model edits a copy and writes it to the path only in
 * Ok. The node's model can write slider values into the node while the dialog is open, so its
 * Cancel has to put the opened values back.
 */
#include "CameraPathDialogModels.h"

#include "CCameraPath.h"
#include "CCameraPathNode.h"
#include "CScriptNameRegistry.h"

#include <algorithm>
#include <string>

namespace
{

// Compares the key count and the key positions, nothing else a key may hold. A key that cannot be
// found counts as a difference.
bool SameCurve(const L_HermiteSpline& a, const L_HermiteSpline& b)
{
	if (a.GetKeyCount() != b.GetKeyCount())
		return false;
	for (int k = 0; k < int(a.GetKeyCount()); ++k)
	{
		const L_SplineKey* x = a.FindKey(k);
		const L_SplineKey* y = b.FindKey(k);
		if (x == nullptr || y == nullptr || !(x->position == y->position))
			return false;
	}
	return true;
}
}

// The name edit.

void ScriptNameEdit::Open(const L_String& name)
{
	m_opened = name;
	m_text = name;
	// True only if the name really left the registry, which also implies a registry exists, so
	// Restore can add it back without checking the pointer.
	m_taken = m_registry != nullptr && !name.IsEmpty() && m_registry->Remove(name);
}

L_String ScriptNameEdit::Accept()
{
	// Checked whatever name the object had: a nameless object must not take another's name.
	if (m_registry == nullptr || m_text.IsEmpty())
	{
		m_taken = false;
		return L_String();
	}
	// The object's own old name was taken out by Open, so typing it again is no conflict. A
	// refusal leaves m_taken as it was, and Cancel can still put the old name back.
	if (m_registry->IsInUse(m_text))
		return NameInUseRefusal(m_text);
	m_registry->Add(m_text);
	m_taken = false;
	return L_String();
}

void ScriptNameEdit::Restore()
{
	if (m_taken)
		m_registry->Add(m_opened);
	m_taken = false;
	m_text = m_opened;
}

// The sliders.

int32_t SliderPositionOf(float value)
{
	// For example 0.5 gives 75 and so position 25, while 0.03 gives 51.5, cut to 51, and so
	// position 49.
	const float scaled = value * 50.0f + 50.0f;
	const int32_t above = std::clamp(int32_t(scaled), 0, 100);
	return 100 - above;
}

float SliderValueOf(int32_t position)
{
	// Position 25 gives 25 * 0.02 = 0.5; a position of 120 would give -1.4 and is held at -1.
	const float value = float(50 - position) * 0.02f;
	return std::clamp(value, -1.0f, 1.0f);
}

// The path's dialog.

CameraPathPropertiesModel::CameraPathPropertiesModel(CScriptNameRegistry* registry, CCameraPath& path) : m_path(path), m_name(registry)
{
}

void CameraPathPropertiesModel::Open()
{
	m_name.Open(m_path.name);
	m_properties.splineType = m_path.GetSplineType();
	m_properties.duration = m_path.GetDuration();
	m_properties.color = m_path.color;
	m_properties.useVelocityCurve = m_path.useVelocityCurve != 0;
	m_properties.interpolateRotation = m_path.interpolateRotation != 0;
	m_properties.velocity = m_path.GetVelocityCurve();
	m_outcome = Outcome();
}

const L_HermiteSpline& CameraPathPropertiesModel::GetPositionSpline() const
{
	return m_path.GetPositionSpline();
}

void CameraPathPropertiesModel::DefaultVelocity()
{
	const CCameraPath straight;
	m_properties.velocity = straight.GetVelocityCurve();
}

L_String CameraPathPropertiesModel::Ok()
{
	// The name comes first, so that a refusal leaves the path untouched.
	L_String refusal = m_name.Accept();
	if (!refusal.IsEmpty())
		return refusal;
	const Properties& p = m_properties;
	// A type the drop-down does not offer (none chosen) keeps the path's.
	const uint32_t type = p.splineType < SplineTypeCount ? p.splineType : m_path.GetSplineType();
	m_outcome.name = m_name.GetChange();
	// Compared before the stores below, after which nothing would differ. The new name is only
	// reported in the outcome, not assigned to the path here.
	m_outcome.propertiesChanged = type != m_path.GetSplineType() || p.duration != m_path.GetDuration() || !(p.color == m_path.color) ||
		p.useVelocityCurve != (m_path.useVelocityCurve != 0) || p.interpolateRotation != (m_path.interpolateRotation != 0) ||
		!SameCurve(p.velocity, m_path.GetVelocityCurve());
	m_path.useVelocityCurve = p.useVelocityCurve ? 1 : 0;
	m_path.interpolateRotation = p.interpolateRotation ? 1 : 0;
	m_path.SetSplineType(type);
	m_path.SetDuration(p.duration);
	m_path.GetVelocityCurve() = p.velocity;
	m_path.color = p.color;
	m_path.Rebuild(true);
	return L_String();
}

void CameraPathPropertiesModel::Cancel()
{
	m_name.Restore();
}

// The node's dialog.

bool ControlPointPropertiesModel::Outcome::ValuesChanged() const
{
	return !std::equal(std::begin(before), std::end(before), std::begin(after));
}

ControlPointPropertiesModel::ControlPointPropertiesModel(
	CScriptNameRegistry* registry, CCameraPath& path, CCameraPathNode& node, std::function<void()> repaint)
	: m_path(path), m_node(node), m_repaint(std::move(repaint)), m_name(registry)
{
}

void ControlPointPropertiesModel::Open()
{
	m_name.Open(m_node.name);
	m_openedValues[Tension] = m_node.tension;
	m_openedValues[Continuity] = m_node.continuity;
	m_openedValues[Bias] = m_node.bias;
	for (uint32_t s = 0; s < SliderCount; ++s)
	{
		m_positions[s] = SliderPositionOf(m_openedValues[s]);
		m_touched[s] = false;
	}
	m_outcome = Outcome();
}

bool ControlPointPropertiesModel::IsSliderEnabled(Slider slider) const
{
	return slider == Tension || m_path.GetSplineType() == L_HermiteSpline::KochanekBartels;
}

float ControlPointPropertiesModel::ValueOf(Slider slider) const
{
	// An opened 0.03 sits at position 49, which reads back as 0.02; the flag keeps the 0.03 of an
	// untouched slider.
	return m_touched[slider] ? SliderValueOf(m_positions[slider]) : m_openedValues[slider];
}

void ControlPointPropertiesModel::StoreValues(const float values[SliderCount])
{
	m_node.SetTension(values[Tension]);
	m_node.SetContinuity(values[Continuity]);
	m_node.SetBias(values[Bias]);
}

void ControlPointPropertiesModel::FollowSliders()
{
	const float values[SliderCount] = {ValueOf(Tension), ValueOf(Continuity), ValueOf(Bias)};
	StoreValues(values);
	m_path.Rebuild(false);
	if (m_repaint)
		m_repaint();
}

void ControlPointPropertiesModel::MoveSlider(Slider slider, int32_t position)
{
	if (slider >= SliderCount || !IsSliderEnabled(slider))
		return;
	m_positions[slider] = std::clamp(position, 0, 100);
	m_touched[slider] = true;
	// With fewer than two nodes the move is only remembered, and the value reaches the node in Ok.
	if (m_path.nodes.size() > 1)
		FollowSliders();
}

void ControlPointPropertiesModel::Defaults()
{
	// Sets the disabled sliders too, and writes to the node whatever the number of nodes.
	for (uint32_t s = 0; s < SliderCount; ++s)
	{
		m_positions[s] = 50;
		m_touched[s] = true;
	}
	FollowSliders();
}

L_String ControlPointPropertiesModel::Ok()
{
	L_String refusal = m_name.Accept();
	if (!refusal.IsEmpty())
		return refusal;
	m_outcome.name = m_name.GetChange();
	for (uint32_t s = 0; s < SliderCount; ++s)
	{
		// Taken from the opened values, because the node itself may already hold what the sliders
		// wrote.
		m_outcome.before[s] = m_openedValues[s];
		m_outcome.after[s] = ValueOf(Slider(s));
	}
	StoreValues(m_outcome.after);
	m_path.Rebuild(true);
	return L_String();
}

void ControlPointPropertiesModel::Cancel()
{
	m_name.Restore();
	// Assigned, not set: a value the setters would clamp comes back as it was too.
	m_node.tension = m_openedValues[Tension];
	m_node.continuity = m_openedValues[Continuity];
	m_node.bias = m_openedValues[Bias];
	for (uint32_t s = 0; s < SliderCount; ++s)
	{
		m_positions[s] = SliderPositionOf(m_openedValues[s]);
		m_touched[s] = false;
	}
	m_path.Rebuild(true);
	if (m_repaint)
		m_repaint();
}
