// The light tool of the 3D view. In place mode a click places a point light 2 units above the
// ground, up to 25 on a map. In select mode a press on a light picks it and starts a drag of
// the selected lights; every release after such a press records one entry of a "Move Light"
// per selected light, even without movement. A press elsewhere starts a rubber band, whose
// release records nothing. Delete asks the light panel to delete the lights selected in its
// list.
#pragma once

#include "L_Vector.h"
#include "ViewTool.h"

#include <cstdint>
#include <vector>

class CLightItem;
class CWedDoc;
class UpdateHints;

class CLightTool final : public ViewTool
{
public:
	CLightTool(ViewToolContext& context, bool placeMode) : m_context(context), m_placeMode(placeMode) {}

	void Press(const ToolInput& input) override;
	void Release(const ToolInput& input) override;
	void Move(const ToolInput& input) override;
	void EndDrag() override;
	// Selecting picks along the ray and bands on the screen, over the sky too.
	bool StepsWithoutGround() const override { return !m_placeMode; }
	void DeleteSelection() override;

	void PlaceLightAtCursor(const ToolInput& input);
	void PickLight(const ToolInput& input);
	void DragLights(const ToolInput& input);
	void EndLightDrag();
	bool IsDragging() const { return m_dragging; }

private:
	ViewToolContext& m_context;
	bool m_placeMode;
	bool m_dragging = false;
	bool m_banding = false;
	int32_t m_bandX = 0, m_bandY = 0;
};

// The rubber-band flag the light tool raises while it drags a rectangle.
inline constexpr uint32_t LightRubberBandFlag = 4;

// Records "Place Light" at the ground point; refused, with the message, when the map holds the
// most lights it may. The new light, or null.
CLightItem* PlaceLight(CWedDoc& document, UpdateHints* hints, const L_Vector& position);
// Records a "Delete Light" for each light of the ids, one history entry; ids of no light are
// passed over. The number deleted.
uint32_t DeleteLights(CWedDoc& document, UpdateHints* hints, const std::vector<uint32_t>& ids);

// Registers the tool for both edit sub-modes of the lighting mode and its parts of the frame.
void RegisterLightTool();
