// The base of everything the designer places in the world and picks in the view: an id, a
// script name, a type, a transform and the selection flags, with the operations each item kind
// overrides where it differs. The item lists keep items sorted by id through the Id*
// comparisons, which are unsigned: a new item's id (all bits set) sorts after every other.
#pragma once

#include "L_Color.h"
#include "L_Quaternion.h"
#include "L_String.h"
#include "L_Vector.h"

#include <cfloat>
#include <cstdint>

class CModelList;
class ItemHost;
class L_Matrix;
class L_ModelInstance;
class L_OrientedBox;
class WalkableSurface;

// What a pick ray meets of one item, as distances from the eye: a handle (the sphere drawn round
// an effect, a light, a marker or a sound node) or a box round what the item shows (a model, a
// decal). A box has where the ray leaves it too; a miss is entered at infinity.
struct CItemHit
{
	enum class Volume : uint8_t
	{
		Handle,
		Box
	};
	Volume volume = Volume::Handle;
	float entry = FLT_MAX;
	float exit = FLT_MAX; // boxes only
};

class CWorldItem
{
public:
	static constexpr uint32_t NoId = 0xFFFFFFFFu;
	static constexpr float HitRadius = 1.0f; // the base's pick sphere round the position

	// Life cycle. The list, or the undo action holding a deleted item, deletes it.
	CWorldItem() = default;
	virtual ~CWorldItem() = default;
	CWorldItem(const CWorldItem&) = delete;
	CWorldItem& operator=(const CWorldItem&) = delete;

	// Model and drawing; the kinds that show a model override these.
	virtual bool CreateModel(int32_t modelId, CModelList* source);
	// The defaults again, except the orientation and the w of position and scale.
	virtual void Reset();
	virtual void DrawHandle(ItemHost* owner, bool forced);
	virtual void UpdateVisibility();
	virtual bool HitTest(const L_Vector& origin, const L_Vector& direction);
	// What a ray that hits the item meets of it, for ranking it against the other items under
	// the cursor (CHitRanking). By default its handle: the sphere of HitRadius round the position.
	virtual CItemHit GetHit(const L_Vector& origin, const L_Vector& direction, const L_Vector& eye) const;

	// Identity.
	virtual void SetName(const L_String& name);
	virtual void SetId(uint32_t id);
	virtual void SetTypeIndex(int32_t typeIndex);
	virtual void SetKind(int32_t kind);
	virtual void GetName(L_String& name) const;
	virtual uint32_t GetId() const;
	virtual int32_t GetTypeIndex() const;
	virtual int32_t GetKind() const;

	// Transform. Unless the height is absolute, SetPosition adds the height offset to z, so a
	// caller passing the ground height keeps the item at its offset above the ground.
	virtual void SetPosition(const L_Vector& position);
	virtual void SetOrientation(const L_Quaternion& orientation);
	virtual void Translate(const L_Vector& offset); // x, y and z
	// Keeps the ground height: z moves by the change of offset. A non-zero offset clears
	// absolute height; a zero offset leaves the flag as it is.
	virtual void SetHeightOffset(float offset);
	virtual void SetScale(const L_Vector& scale);
	virtual void SetAngles(float x, float y, float z); // degrees
	virtual void Rotate(float x, float y, float z);
	// The three angles whose GetOrientationFromAngles gives the orientation back.
	virtual void SetAnglesFromOrientation(const L_Quaternion& orientation);
	virtual void GetPosition(L_Vector& position) const;
	virtual void GetOrientation(L_Quaternion& orientation) const;
	virtual float GetHeightOffset() const;
	virtual void GetScale(L_Vector& scale) const;
	virtual float GetAngleX() const;
	virtual float GetAngleY() const;
	virtual float GetAngleZ() const;
	virtual void GetAngles(float& x, float& y, float& z) const;
	// Rz Ry Rx: a vector turns about x first, then y, then z.
	virtual void GetOrientationFromAngles(L_Quaternion& orientation) const;
	// Where the item stood when a drag or a property edit began: the state a transform's undo
	// goes back to.
	void SetStartPosition(const L_Vector& position) { m_startPosition = position; }
	void GetStartPosition(L_Vector& position) const { position = m_startPosition; }
	// Where handles are drawn: turned by the angles, x first, and moved to the position.
	void GetHandleMatrix(L_Matrix& matrix) const;
	// The wire sphere of a handle, radius HitRadius, under the current world matrix.
	static void DrawHandleSphere(L_Color color);

	// Model instance and variants; the base has none.
	virtual void SetModelInstance(L_ModelInstance* instance);
	virtual void SetModelId(int32_t modelId);
	virtual void SetVariant(int32_t variant);
	virtual L_ModelInstance* GetModelInstance() const;
	virtual int32_t GetModelId() const;
	virtual int32_t GetVariant() const;
	virtual int32_t GetVariantCount() const;

	// Flags.
	virtual void SetVisible(uint8_t visible);
	virtual void SetSelected(uint8_t selected);
	virtual void SetPlacementValid(uint8_t valid);
	virtual void SetHighlighted(uint8_t highlighted);
	virtual void SetAbsoluteHeight(uint8_t absolute);
	virtual void SetLocked(uint8_t locked);
	virtual void ClearLocked();
	virtual bool IsVisible() const;
	virtual bool IsSelected() const;
	virtual bool IsPlacementValid() const;
	virtual bool IsHighlighted() const;
	virtual bool IsAbsoluteHeight() const;
	virtual bool IsLocked() const;

	// Id order, unsigned.
	virtual bool IdEquals(const CWorldItem& other) const;
	virtual bool IdDiffers(const CWorldItem& other) const;
	virtual bool IdNotAbove(const CWorldItem& other) const;
	virtual bool IdNotBelow(const CWorldItem& other) const;
	virtual bool IdLess(const CWorldItem& other) const;
	virtual bool IdGreater(const CWorldItem& other) const;

	// Walkable surface; only placed objects have one. A surface is never changed once set, only
	// replaced whole.
	virtual const WalkableSurface* GetWalkableSurface() const;
	virtual void SetWalkableSurface(WalkableSurface* surface);

	// The base fields every kind's copy shares: identity, position, angles, scale, the visible,
	// selected, highlighted, placement and absolute-height flags and the height offset. Neither
	// the orientation nor the lock: an undo copy must not unlock or turn the item it restores.
	static void CopyItemData(const CWorldItem& source, CWorldItem& target);

	// Grows whenever any item's x or y changes, so that what was built from the items' places
	// (the catalogue's re-seating index) can tell that it is out of date. Heights do not count.
	static uint32_t GetPlacementGeneration();

protected:
	// GetHit for an item shown within the box, or for a handle of the given centre.
	static CItemHit BoxHit(const L_OrientedBox& box, const L_Vector& origin, const L_Vector& direction, const L_Vector& eye);
	static CItemHit HandleHit(const L_Vector& centre, float radius, const L_Vector& origin, const L_Vector& direction, const L_Vector& eye);
	void StorePosition(const L_Vector& position) { MoveTo(position); } // all four components, as given
	// Adds the offset, then the height offset to z unless the height is absolute: the placed
	// objects' and effects' move, whose callers pass the offset to the ground point.
	void TranslateAboveGround(const L_Vector& offset);

private:
	void MoveTo(const L_Vector& position);

	uint32_t m_id = NoId;
	L_String m_name;
	int32_t m_typeIndex = -1;
	int32_t m_kind = -1; // 0 units, 1 buildings, 2 objects, 3 effects, 4 decals
	L_Vector m_position{0.0f, 0.0f, 0.0f, 1.0f};
	// Stored as w 0, x 0, y 0, z 1, not the identity; Reset leaves it.
	L_Quaternion m_orientation{0.0f, 0.0f, 0.0f, 1.0f};
	float m_angles[3] = {0.0f, 0.0f, 0.0f};
	L_Vector m_scale{1.0f, 1.0f, 1.0f, 1.0f};
	L_Vector m_startPosition{0.0f, 0.0f, 0.0f, 1.0f};
	uint8_t m_visible = 0;
	uint8_t m_selected = 0;
	uint8_t m_highlighted = 0;
	uint8_t m_placementValid = 1;
	uint8_t m_absoluteHeight = 1;
	float m_heightOffset = 0.0f;
	uint8_t m_locked = 0;
};
