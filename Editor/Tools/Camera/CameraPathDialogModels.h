// What the two camera-path dialogs show and do, without a window: "Camera Path Properties" edits
// a whole path, "Control Point Properties" one node of it. Both take the edited object's script
// name out of the registry while they are open, check the typed name against every other
// script-named item on OK and leave exactly one name in the registry when they close.
//
// Neither records history. On OK each hands back what changed (the rename and, for the path, the
// stored properties; for the node, its curve values before and after) so that the camera panel
// records the rename's undo action and marks the document modified.
#pragma once

#include "L_Color.h"
#include "L_HermiteSpline.h"
#include "L_String.h"

#include <cstdint>
#include <functional>

class CCameraPath;
class CCameraPathNode;
class CScriptNameRegistry;

// A name as the dialog was opened with it and as it closed with OK.
struct ScriptNameChange
{
	L_String oldName, newName;
	bool IsRename() const { return !(oldName == newName); }
};

// The name edit's part of both dialogs.
class ScriptNameEdit
{
public:
	explicit ScriptNameEdit(CScriptNameRegistry* registry) : m_registry(registry) {}

	// The object's name is taken out of the registry while the dialog is open.
	void Open(const L_String& name);
	void SetText(const L_String& text) { m_text = text; }
	const L_String& GetText() const { return m_text; }
	// OK: an empty string when the typed name is free (it is registered then), else the
	// message to show with the dialog kept open. An emptied name is accepted and registers
	// nothing.
	L_String Accept();
	// Cancel: the name the object had goes back.
	void Restore();
	ScriptNameChange GetChange() const { return {m_opened, m_text}; }

private:
	CScriptNameRegistry* m_registry;
	L_String m_opened, m_text;
	bool m_taken = false;
};

// A "TCB Controls" slider: +1 at the top (position 0), -1 at the bottom (position 100), in
// steps of 0.02. Both conversions truncate toward zero in single precision, so that a value
// shown is read back as itself.
int32_t SliderPositionOf(float value);
float SliderValueOf(int32_t position);

class CameraPathPropertiesModel
{
public:
	static constexpr uint32_t SplineTypeCount = 3;
	static constexpr const char* SplineTypeNames[SplineTypeCount] = {"Cardinal Spline", "Catmull-Rom Spline", "TCB Spline"};

	// The properties the dialog stores in the path on OK.
	struct Properties
	{
		uint32_t splineType = 0;
		uint32_t duration = 0;
		L_Color color;
		bool useVelocityCurve = false;
		bool interpolateRotation = false;
		L_HermiteSpline velocity;
	};

	// The result of OK.
	struct Outcome
	{
		ScriptNameChange name; // the panel records the rename's undo action when IsRename
		bool propertiesChanged = false; // the panel marks the document modified
	};

	CameraPathPropertiesModel(CScriptNameRegistry* registry, CCameraPath& path);

	// The dialog opens: its members are the path's, the velocity curve a copy of the path's.
	void Open();
	ScriptNameEdit& GetName() { return m_name; }
	Properties& GetProperties() { return m_properties; }
	const L_HermiteSpline& GetPositionSpline() const; // the timeline's guides

	// "Default Velocity": the copy becomes the straight curve. The path itself keeps its curve
	// until OK, so that Cancel leaves it as it was.
	void DefaultVelocity();

	// OK: an empty string when the dialog closes (the properties are stored in the path and the
	// path rebuilt), else the refusal to show with the dialog kept open.
	L_String Ok();
	const Outcome& GetOutcome() const { return m_outcome; }
	// Cancel: nothing stored, the name back in the registry.
	void Cancel();

private:
	CCameraPath& m_path;
	ScriptNameEdit m_name;
	Properties m_properties;
	Outcome m_outcome;
};

class ControlPointPropertiesModel
{
public:
	enum Slider : uint32_t
	{
		Tension,
		Continuity,
		Bias,
		SliderCount
	};

	struct Outcome
	{
		ScriptNameChange name; // the panel records the rename's undo action when IsRename
		float before[SliderCount] = {};
		float after[SliderCount] = {};
		bool ValuesChanged() const;
	};

	// repaint asks the 3D view to draw again after the path followed a slider.
	ControlPointPropertiesModel(CScriptNameRegistry* registry, CCameraPath& path, CCameraPathNode& node, std::function<void()> repaint);

	void Open();
	ScriptNameEdit& GetName() { return m_name; }
	int32_t GetPosition(Slider slider) const { return m_positions[slider]; }
	// Continuity and bias shape only a "TCB Spline" path.
	bool IsSliderEnabled(Slider slider) const;

	// A slider moved: with two nodes or more the path follows at once (its velocity table and
	// arc lengths wait for OK or Cancel).
	void MoveSlider(Slider slider, int32_t position);
	// "Defaults": all three at the middle, the node's values 0.
	void Defaults();

	L_String Ok();
	const Outcome& GetOutcome() const { return m_outcome; }
	// Cancel: the node gets back the values it had, exactly, and the path its shape.
	void Cancel();

private:
	// The value of a slider: the node's own until the slider is touched, so that a value
	// between two steps is not rounded by a dialog that left it alone.
	float ValueOf(Slider slider) const;
	void StoreValues(const float values[SliderCount]);
	void FollowSliders();

	CCameraPath& m_path;
	CCameraPathNode& m_node;
	std::function<void()> m_repaint;
	ScriptNameEdit m_name;
	int32_t m_positions[SliderCount] = {50, 50, 50};
	float m_openedValues[SliderCount] = {};
	bool m_touched[SliderCount] = {}; // moved, or set by "Defaults", since the dialog opened
	Outcome m_outcome;
};
