// What the camera panel (F8) shows and does, without a window. Today that is the list of the
// document's camera planes: refilled whenever the planes change (hint family 43), selecting by
// name and deleting by name. The camera points' and camera paths' controls of the same panel
// join here as sections of their own.
#pragma once

#include "L_String.h"

#include <cstdint>
#include <vector>

class CWedDoc;
class HintReceiver;
class UpdateHints;

class CameraPanelModel
{
public:
	static constexpr uint32_t HintFamilyCameraPlanes = 43;
	static constexpr int32_t HintLeavesPlanesAlone = 39; // a code of the family that refills nothing

	// sender: the panel, which its own hints pass by.
	CameraPanelModel(CWedDoc* document, UpdateHints* hints, HintReceiver* sender)
		: m_document(document), m_hints(hints), m_sender(sender)
	{
	}

	// The first showing: the plane list filled.
	void InitialUpdate();
	// True when the plane list was refilled and must be shown again.
	bool OnUpdate(uint32_t family, int32_t code);

	// Camera planes, in the document's order (the panel's list sorts them by name).
	const std::vector<L_String>& GetPlaneNames() const { return m_planeNames; }
	// The focused entry: every plane of that name (case-sensitive) is selected, every other one
	// not; the other views hear of it.
	void SelectPlane(const L_String& name);
	// The Delete key over the selected entries: for each entry, last to first, the first plane
	// of its name goes. Nothing for no entry. The list is refilled, the document modified and
	// the views told. False when nothing was deleted.
	bool DeletePlanes(const std::vector<L_String>& selectedNames);

private:
	void RefillPlanes();
	void TellViews();

	CWedDoc* m_document;
	UpdateHints* m_hints;
	HintReceiver* m_sender;
	std::vector<L_String> m_planeNames;
};
