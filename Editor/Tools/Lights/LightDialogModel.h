// What the light properties dialog shows and does, without a window: one point light's script
// name, position, height above the ground, diffuse colour, intensity, range and attenuations,
// or the sun's key at midnight. OK writes the key at midnight and, for a light, records one
// "Change Light"; the sun's edit is not undoable but marks the document modified.
#pragma once

#include "L_Color.h"

#include <string>

class CLightItem;
class CWedDoc;
class UpdateHints;

class LightDialogModel
{
public:
	static constexpr float MaximumHeight = 100.0f;

	LightDialogModel(CWedDoc* document, UpdateHints* hints) : m_document(document), m_hints(hints) {}

	// Fills the fields from the target (a light of the document or the sun's key holder);
	// false without one.
	bool Open(CLightItem* target);
	bool IsSun() const { return m_sun; }

	// The fields, as their edits show them.
	std::string name, x, y, z, height, intensity, radius, constant, linear, quadratic;
	L_Color color = L_Color::White;
	bool IsHeightEnabled() const { return m_useHeight; }

	// The name edit lost the focus: false, after the message, when another light has the name.
	bool NameLeft();
	// The height edit lost the focus: clamped to 0..100 with 2 decimals; z follows.
	void HeightLeft();
	void SetUseHeight(bool use);
	// OK: false, with the name's message, when the name is another light's; else the values are
	// written and recorded.
	bool Ok();

private:
	bool NameTaken() const;
	void ShowZ();

	CWedDoc* m_document;
	UpdateHints* m_hints;
	CLightItem* m_target = nullptr;
	uint32_t m_targetId = 0;
	bool m_sun = false;
	bool m_useHeight = false;
	float m_groundZ = 0.0f;
};
