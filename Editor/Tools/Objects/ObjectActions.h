// The object tool's twelve undo actions: placing, deleting, transforming and changing units,
// buildings, objects, effects and decals. Every action finds its item by id when it runs, never
// by a pointer kept from its capture, and keeps private copies of what it must re-create, so
// that undo and redo stay valid while other actions delete and re-create the same item. An
// action whose item is gone returns false and changes nothing.
#pragma once

#include "CDecalItem.h"
#include "CEffectItem.h"
#include "CHistoryEntry.h"
#include "CMapObject.h"
#include "L_Terrain.h"
#include "L_Vector.h"

#include <cstdint>
#include <memory>
#include <vector>

class UpdateHints;

// Where the actions send their update hints (the document's views); null sends none.
void SetObjectHintSink(UpdateHints* hints);
UpdateHints* GetObjectHintSink();

// What a terrain-linked placement does to the lakes: the lake tool makes one for each placement
// when it is captured (it keeps a copy of the lakes in use then). Without a maker only the
// placement's own vertex records (their water words included) go back on Undo.
class CPlacementLakeRepair
{
public:
	virtual ~CPlacementLakeRepair() = default;
	// After the vertices moved: the lakes take in or let go of them, every vertex changed
	// recorded.
	virtual void Apply(CWedDoc& document, const std::vector<uint32_t>& indices) = 0;
	// Before the placement's own vertex records go back: the water words Apply changed.
	virtual void Revert(CWedDoc& document) = 0;
	// After they went back: the saved lakes, their vertex lists rebuilt from the words.
	virtual void RestoreLakes(CWedDoc& document) = 0;
	virtual uint32_t GetSize() const = 0;
};
using PlacementLakeRepairMaker = std::unique_ptr<CPlacementLakeRepair> (*)(CWedDoc& document);
void SetPlacementLakeRepairMaker(PlacementLakeRepairMaker maker); // null: none
// The repair a placement captured now takes; null without a maker.
std::unique_ptr<CPlacementLakeRepair> MakePlacementLakeRepair(CWedDoc& document);

// The grid snapping the tool and "Transform Object" share: x and y go to the nearest terrain
// vertex, and for terrain-linked types to the nearest multiple of texture layer 0's tile width.
void SnapToGrid(const L_Terrain& terrain, bool terrainLinked, float& x, float& y);
int32_t SnapToTileWidth(int32_t value, int32_t width);
// The nearest quarter turn for angles -180 to 180; others stay.
float SnapQuarterTurn(float degrees);

// An item's transform: position, angles in degrees, scale (an effect's one scale in x).
struct CItemTransform
{
	L_Vector position{0.0f, 0.0f, 0.0f, 1.0f};
	float angles[3] = {0.0f, 0.0f, 0.0f};
	L_Vector scale{1.0f, 1.0f, 1.0f, 1.0f};
};

class CPlaceDecalAction : public CHistoryEntry
{
public:
	CPlaceDecalAction();
	void Capture(CWedDoc* document, const L_Vector& position);
	bool Do() override;
	bool Undo() override;
	uint32_t GetSize() const override;
	uint32_t GetItemId() const { return m_id; }

protected:
	CPlaceDecalAction(const char* name, int32_t category, int32_t kind);

private:
	int32_t m_kind;
	L_Vector m_position;
	uint32_t m_id = CWorldItem::NoId;
	int32_t m_typeIndex = -1;
};

class CPlaceEffectAction : public CPlaceDecalAction
{
public:
	CPlaceEffectAction();
};

class CPlaceObjectAction : public CHistoryEntry
{
public:
	CPlaceObjectAction();
	void Capture(CWedDoc* document, const L_Vector& position, float angleX, float angleY, float angleZ, const L_Vector& scale, int32_t variant, int32_t modelId);
	bool Do() override;
	bool Undo() override;
	uint32_t GetSize() const override;
	uint32_t GetItemId() const { return m_id; }
	const std::vector<uint32_t>& GetSavedIndices() const { return m_indices; }

private:
	void PullTerrain(CMapObject& item);
	void RestoreTerrain();

	L_Vector m_position;
	int32_t m_kind = -1;
	int32_t m_typeIndex = -1;
	uint32_t m_id = CWorldItem::NoId;
	float m_angles[3] = {0.0f, 0.0f, 0.0f};
	L_Vector m_scale{1.0f, 1.0f, 1.0f, 1.0f};
	int32_t m_variant = 0;
	int32_t m_modelId = -1;
	std::vector<uint32_t> m_touchedLakes;
	std::unique_ptr<CPlacementLakeRepair> m_lakeRepair;
	std::vector<uint32_t> m_indices; // the vertices Do changed, each once
	std::vector<L_TerrainVertex> m_vertices; // their whole records before
};

// Delete Decal, Delete Effect and Delete Objects share their Do; the copy is of the item's own
// class. A map object's join links are kept with the action, so that Undo gives the other
// members their links to it back.
class CDeleteItemAction : public CHistoryEntry
{
public:
	~CDeleteItemAction() override;
	void Capture(CWedDoc* document, const CWorldItem& item);
	bool Do() override;
	bool Undo() override;
	uint32_t GetSize() const override;

protected:
	CDeleteItemAction(const char* name, int32_t category, uint32_t size);

private:
	CWorldItem* Restore();

	uint32_t m_size;
	std::unique_ptr<CWorldItem> m_copy;
	// (other member, joint) of every link another object held to the deleted one.
	std::vector<CGroupMember> m_linksBack;
};

class CDeleteDecalAction : public CDeleteItemAction
{
public:
	CDeleteDecalAction();
};

class CDeleteEffectAction : public CDeleteItemAction
{
public:
	CDeleteEffectAction();
};

class CDeleteObjectsAction : public CDeleteItemAction
{
public:
	CDeleteObjectsAction();
};

// Transform Decal, Transform Effect and Transform Object: the item's start transform (its
// start position, the catalogue's start angles and scale) before, its transform now after.
class CTransformItemAction : public CHistoryEntry
{
public:
	void Capture(CWedDoc* document, const CWorldItem& item);
	bool Do() override;
	bool Undo() override;
	uint32_t GetSize() const override { return 4 * GetSubActionCount() + m_size; }
	const CItemTransform& GetBefore() const { return m_before; }
	const CItemTransform& GetAfter() const { return m_after; }

protected:
	CTransformItemAction(const char* name, int32_t category, int32_t kind, uint32_t size);

private:
	// Do (forward) snaps to the grid and lets go of a map object's attachments; Undo does neither.
	bool Apply(CItemTransform& state, bool forward);

	int32_t m_kind;
	uint32_t m_size;
	uint32_t m_id = CWorldItem::NoId;
	CItemTransform m_before;
	CItemTransform m_after;
};

class CTransformDecalAction : public CTransformItemAction
{
public:
	CTransformDecalAction();
};

class CTransformEffectAction : public CTransformItemAction
{
public:
	CTransformEffectAction();
};

class CTransformObjectAction : public CTransformItemAction
{
public:
	CTransformObjectAction();
};

// Change Decal, Change Effects and Change Objects: copies of the item before and after an edit
// of its values.
class CChangeItemAction : public CHistoryEntry
{
public:
	~CChangeItemAction() override;
	bool Do() override;
	bool Undo() override;
	uint32_t GetSize() const override { return 4 * GetSubActionCount() + m_size; }

protected:
	CChangeItemAction(const char* name, int32_t category, uint32_t size);
	void CaptureCopies(CWedDoc* document, const CWorldItem& before, const CWorldItem& after);

private:
	bool Apply(const CWorldItem& applied, const CWorldItem& replaced, bool undo);

	uint32_t m_size;
	std::unique_ptr<CWorldItem> m_before;
	std::unique_ptr<CWorldItem> m_after;

protected:
	L_Color m_color = L_Color::White; // Change Objects: the object's colour, for Undo
};

class CChangeDecalAction : public CChangeItemAction
{
public:
	CChangeDecalAction();
	void Capture(CWedDoc* document, const CDecalItem& before, const CDecalItem& after) { CaptureCopies(document, before, after); }
};

class CChangeEffectsAction : public CChangeItemAction
{
public:
	CChangeEffectsAction();
	void Capture(CWedDoc* document, const CEffectItem& before, const CEffectItem& after) { CaptureCopies(document, before, after); }
};

class CChangeObjectsAction : public CChangeItemAction
{
public:
	CChangeObjectsAction();
	// The colour comes twice, as the property grid hands it over; the second is kept.
	void Capture(CWedDoc* document, const CMapObject& before, const CMapObject& after, L_Color color, L_Color colorAgain);
};

// Copies an item into a new one of its class, owned by the caller; map objects get a model of
// their own. The copy keeps no engine decal, shadow decal or effect instance of the source's.
std::unique_ptr<CWorldItem> CopyWorldItem(CWedDoc& document, const CWorldItem& item);
