// The object tool of the 3D view (objects mode): in place mode the chosen type follows the
// cursor and the left button places it (holding it paints); in select mode the left button
// picks, drags (move, or rotate with Ctrl) and rubber-bands; Delete deletes the selection. Every
// change goes through the object actions; the map limits are checked before a placement.
#pragma once

#include "L_Frustum.h"
#include "L_Vector.h"
#include "ViewTool.h"

#include <cstdint>

class CWedDoc;
class CWorldItem;
class CPlaceableCatalog;

// The map limits: the text of the refusal, or null when one more item of the kind may be
// placed. The map-wide count is tested first; the player-0 count only for units and buildings.
const char16_t* PlacementRefusal(int32_t kind, uint32_t onMap, uint32_t ofPlayerZero);
inline constexpr uint32_t UnitLimit = 1000, PlayerZeroUnitLimit = 100;
inline constexpr uint32_t BuildingLimit = 250, PlayerZeroBuildingLimit = 25;
inline constexpr uint32_t ObjectLimit = 1800, EffectLimit = 250, DecalLimit = 250;

// Placements with the limits: the refusal is shown as a message and nothing is recorded. True
// when the item was placed (one new history entry).
bool PlaceObjectWithLimits(CWedDoc& document, const L_Vector& position, float angleX, float angleY, float angleZ, const L_Vector& scale, int32_t variant,
	int32_t modelId);
bool PlaceEffectWithLimit(CWedDoc& document, const L_Vector& position);
bool PlaceDecalWithLimit(CWedDoc& document, const L_Vector& position);
// One Transform action of the item's kind; false when it could not run (nothing filed).
bool RecordTransform(CWedDoc& document, CWorldItem& item, bool merge);

// What the tool keeps between ticks.
struct ObjectToolState
{
	bool walkableHit = false;
	L_Vector walkablePoint{0.0f, 0.0f, 0.0f, 1.0f};
	L_Vector dragPlanePoint{0.0f, 0.0f, 0.0f, 1.0f};
	bool bandActive = false;
	int32_t bandStartX = 0, bandStartY = 0;
	L_ScreenRect band{0, 0, 0, 0};
};

// The steps; the camera position is where pick rays start.
void MovePlacementPreview(CWedDoc& document, ObjectToolState& state, ToolInput& input, const L_Vector& camera);
void PlaceObjectAtCursor(CWedDoc& document, ObjectToolState& state, ToolInput& input);
bool PickObject(CWedDoc& document, ObjectToolState& state, const ToolInput& input, const L_Vector& camera);
void DragObjects(CWedDoc& document, ObjectToolState& state, const ToolInput& input, const L_Vector& camera);
void EndObjectDrag(CWedDoc& document, ObjectToolState& state);
void DeleteSelectedObjects(CWedDoc& document);
// The walkable surface of the highlighted object (other than except) under the ray from the
// camera; false when there is none within reach.
bool FindWalkableHit(CWedDoc& document, const CWorldItem* except, const L_Vector& camera, const L_Vector& direction, L_Vector& point);
// The rotation of a drag tick: the larger of the two movements over the client area, in
// degrees (the horizontal one when equal).
float DragRotation(int32_t dx, int32_t dy, uint32_t clientWidth, uint32_t clientHeight);
// The panel's variant keys: the next or previous model variant of the chosen type, from 1 up
// to the smaller of its count and 10; the catalogue's placement item takes it.
void StepModelVariant(CWedDoc& document, int32_t step);

class CObjectTool final : public ViewTool
{
public:
	explicit CObjectTool(ViewToolContext& context) : m_context(context) {}
	void Press(const ToolInput& input) override;
	void Release(const ToolInput& input) override;
	void Move(const ToolInput& input) override;
	void EndDrag() override;
	// Selecting picks along the ray and bands on the screen; placing needs the ground.
	bool StepsWithoutGround() const override;
	void DeleteSelection() override;
	// Alt+X flips the selection's lock as the panel's box does; "]" and "[" step the variant of
	// the item to place.
	bool KeyDown(int32_t keyCode, bool ctrl, bool alt) override;
	const ObjectToolState& GetState() const { return m_state; }

private:
	ViewToolContext& m_context;
	ObjectToolState m_state;
};

// Registers the object tool with the view for objects mode, and its hints with the actions.
void RegisterObjectTool();
