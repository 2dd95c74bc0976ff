// What the object panel decides, without a window: choosing the type to place (with a new map
// first when none is open), the placement item's random rotation, scale and variant, the
// translation, rotation and scaling choices, the three-state lock box over the selection, the
// "Identify locked items" box and when "Join Object" is enabled. The panel's widgets read and
// call it.
#pragma once

#include "L_String.h"

#include <cstdint>
#include <vector>

class CWedDoc;
class CWorldItem;
class UpdateHints;
class ViewCamera;
struct CPlaceableType;

class ObjectPanelModel
{
public:
	enum LockState : int32_t
	{
		Unlocked = 0,
		Locked = 1,
		Mixed = 2 // the box's third state
	};

	ObjectPanelModel(CWedDoc& document, UpdateHints* hints) : m_document(document), m_hints(hints) {}

	// "Available objects": the five kind roots, the hierarchy records under them and the types
	// under their hierarchy record, parents before children. Objects list only the top records:
	// a type filed deeper sits under its nearest listed record (or its kind's root), and one filed
	// under the unlisted "Unique Objects" or "Unique Static Structures" stays out of the tree.
	struct AvailableNode
	{
		L_String text;
		int32_t parent; // index into the list, -1 for a root
		int32_t kind;
		int32_t typeIndex; // -1 for a root or a hierarchy record
	};
	std::vector<AvailableNode> GetAvailableTree() const;

	// "Used objects": the kind nodes in the panel's order (buildings, objects, units, effects,
	// decals), each with its placed items sorted by name.
	struct UsedItem
	{
		L_String name;
		uint32_t id;
		bool selected;
	};
	struct UsedKind
	{
		int32_t kind;
		L_String text; // "Units (3)"
		std::vector<UsedItem> items;
	};
	std::vector<UsedKind> GetUsedTree() const;
	// An item was placed (hints 9 and 26): the catalogue's last placed item becomes the whole
	// selection, and the placement item is rolled again for the next one (AfterPlacement). What
	// "Used objects" shows of it, its row and its kind's node; kind -1 when nothing was placed.
	struct PlacedRow
	{
		int32_t kind = -1;
		L_String kindText; // "Buildings (3)"
		UsedItem item{L_String(), 0, false};
	};
	PlacedRow OnItemPlaced();
	// The tree's selection of a placed item given to the world.
	void SelectPlacedItem(uint32_t id, bool selected);
	// A double click: the camera keeps its direction and distance and looks at the ground under
	// the item. False for an item that is gone or without a terrain.
	bool LookAtItem(uint32_t id, ViewCamera& camera) const;

	// The "Available objects" choice. Without a map the designer is told so and New runs; false
	// when it made none. Then the placement item is built with a random variant and rolled.
	bool ChooseType(int32_t kind, int32_t typeIndex);
	// Whether the variant and random controls apply: the placement item is an object.
	bool VariantControlsEnabled() const;

	// The preview window as the panel sets it up: its caption and ranges.
	static constexpr const char* PreviewName = "Object preview";
	static constexpr float PreviewZoomMaximum = 25.0f;
	static constexpr int32_t PreviewTiltMaximum = 85;
	static constexpr float PreviewEffectZoom = 5.0f;
	static constexpr float PreviewModelZoomFactor = 2.5f;
	// The preview's distance for the chosen type: an effect or decal's fixed one, else 2.5 times
	// the length of the placement model's preview extent (0 without a model).
	float PreviewZoom() const;

	// Placement options.
	bool randomRotation = false;
	bool randomScale = false;
	bool randomVariant = true;
	void RollRotation(); // when randomRotation is on
	void RollScale(); // when randomScale is on
	// Re-rolls after a placement, as the panel does when an item was placed.
	void AfterPlacement();
	// The up-down: the next variant number, held to 1 and the count (at most 10); false when
	// refused (no change).
	bool StepVariant(int32_t step);
	void SetTranslationMode(int32_t mode); // "Follow terrain" puts the first selected item on the ground
	void SetRotationAxis(int32_t axis);
	void SetScalingAxes(int32_t axes);
	void SetIgnoreBoundingBoxes(bool ignore);

	// The selection's lock box and its click (Mixed unlocks, as unchecked).
	LockState GetLockState() const;
	void ClickLock(LockState shown);
	// "Identify locked items": flips the document's Show Locked Items and answers its state.
	bool ToggleIdentifyLocked();
	bool IsIdentifyingLocked() const;
	// "Join Object": exactly one selected object whose type is joinable.
	bool IsJoinEnabled() const;

	// The random angles and scale for a type, from the document's generator.
	static void RandomAngles(CWedDoc& document, const CPlaceableType& type, float angles[3]);
	static void RandomScale(CWedDoc& document, const CPlaceableType& type, float scale[3]);

private:
	const CPlaceableType* ChosenType() const;
	void Hint(uint32_t family, int32_t code);

	CWedDoc& m_document;
	UpdateHints* m_hints;
};
