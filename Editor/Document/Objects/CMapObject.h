// A unit, building or object the designer placed: a world item that shows a model instance and
// carries what the game needs of it (player, hit points, fire damage, resources), the editor's
// aids (team colour, the spot shadow or bib decal under it, its boxes), its effect on the world
// (the passability cells it blocks, the walkable surface of its walkable meshes) and its place
// in a join group: a master with members at its joints, which move together.
//
// Owns its model instance and walkable surface. The shadow decal belongs to the document's
// shadow-decal pool; the list that deletes the object gives it back first.
#pragma once

#include "CIdIndexedTable.h"
#include "CWorldItem.h"
#include "DecalSetup.h"
#include "L_Color.h"
#include "L_DecalPool.h"
#include "L_OrientedBox.h"
#include "PlaceableTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class CMapObjectLookup;
class CPlayerSettings;
class L_Matrix;
class L_SkeletonInstance;
class L_Terrain;
class World;
struct ModelClassRecord;
struct TeamColorRecord;

// A member of a join group: the joint of the master's model it sits at and its id (after
// loading, until the names are resolved, an index into the world's string table).
struct CGroupMember
{
	int32_t joint = 0;
	uint32_t memberId = 0;
};

class CMapObject final : public CWorldItem
{
public:
	static constexpr uint32_t DefaultHitPoints = 100;
	static constexpr int32_t PlaceOfPowerTypeIndex = 544; // an object type that is always one
	static constexpr uint32_t TerrainJointFlag = 0x8000; // skeleton joints that rest on the terrain
	static constexpr uint32_t WalkableMeshFlag = 0x4;

	CMapObject();
	~CMapObject() override;

	// Model. CreateModel releases the current instance and sets up a new one for the model id
	// from the list, started on its default animation at the current tick; false keeps the
	// new, empty instance. The model id field is not changed.
	bool CreateModel(int32_t modelId, CModelList* source) override;
	// The base reset; releases the model instance and the walkable surface, forgets the type,
	// the members, the overlap, the guard, the shadow decal (not freed) and the resources.
	void Reset() override;
	// Visible when a sphere at the position, of twice the visibility box's half-size, passes the
	// view's frustum; a visible object's shadow decal is marked to be drawn.
	void UpdateVisibility() override;
	bool HitTest(const L_Vector& origin, const L_Vector& direction) override; // against GetBoundingBox
	CItemHit GetHit(const L_Vector& origin, const L_Vector& direction, const L_Vector& eye) const override; // its box
	// A visible (or forced) object: its model queued at its place, tinted when it is locked and
	// Show Locked Items is on, its walkable surface with Show Walkable Meshes, and in objects mode
	// with the select sub-mode the footprint box in its state's colour.
	void DrawHandle(ItemHost* owner, bool forced) override;
	// The footprint box's colour: red when the placement is not valid, green when highlighted,
	// yellow when overlapping, white when selected, in that order, a locked item only ever white;
	// false when no box is drawn.
	bool GetFootprintColor(L_Color& color) const;

	// Transform. Moving passes itself on to the group's members once (the guard stops a loop);
	// the shadow decal follows.
	void SetPosition(const L_Vector& position) override;
	void Translate(const L_Vector& offset) override;
	void SetScale(const L_Vector& scale) override;
	void SetAngles(float x, float y, float z) override; // the shadow decal turns by -z
	void Rotate(float x, float y, float z) override;

	void SetModelInstance(L_ModelInstance* instance) override; // takes ownership
	void SetModelId(int32_t modelId) override { m_modelId = modelId; }
	void SetVariant(int32_t variant) override { m_variant = variant; }
	L_ModelInstance* GetModelInstance() const override { return m_instance.get(); }
	int32_t GetModelId() const override { return m_modelId; }
	int32_t GetVariant() const override { return m_variant; }
	int32_t GetVariantCount() const override { return int32_t(m_variantCount); }
	const WalkableSurface* GetWalkableSurface() const override { return m_walkable.get(); }
	void SetWalkableSurface(WalkableSurface* surface) override; // takes ownership
	// Grows whenever any map object gains or loses its walkable surface (not when one is built
	// again), so that a list of the objects that have one can tell that it is out of date.
	static uint32_t GetWalkablePresenceGeneration();
	// Grows whenever any map object's walkable surface is set, built again or dropped, so that
	// what was read from the surfaces can tell that it is out of date.
	static uint32_t GetWalkableSurfaceGeneration();

	// The copy an undo action keeps and restores: every field, a new model instance for the
	// model id from the list with its default animation, and a walkable surface built again
	// when the source had one.
	void CopyFrom(const CMapObject& other, CModelList* models);

	// The document's model-class table: the record of the definition's class code names the
	// animation state a new model starts with. Null: models start without one.
	void SetModelClasses(const CIdIndexedTable<ModelClassRecord>* classes) { m_modelClasses = classes; }
	// Plays the model class's default animation state as an animation group from the tick;
	// nothing without a model, a table, a record or a state.
	void StartDefaultAnimation(uint32_t tick);

	// Bounds: the model's boxes at attachment points 5 (visibility) and 6 (footprint), or 0
	// where the definition lacks one. Without a model both stay empty.
	void UpdateBounds();
	void GetVisibilityBox(L_OrientedBox& box) const;
	// The footprint box turned by the orientation, scaled and moved to the position: what
	// placement checks, footprint cells, hit tests and rubber bands use.
	void GetBoundingBox(L_OrientedBox& box) const;
	// A horizontal distance from the position that the ground footprint of GetBoundingBox never
	// passes, whatever the turn about z; -1 for a tilted object (turned about x or y), whose
	// footprint test takes heights in. Lets a placement check pass over far boxes cheaply.
	float GetFootprintReach() const;

	void SetColor(L_Color color);
	// The player's team colour row, clamped to the table's last, as the texture factor of every
	// part, child and cloth of the model; nothing with an empty table.
	void ApplyTeamColor(const CPlayerSettings* players, uint32_t playerCount, const CIdIndexedTable<TeamColorRecord>& teamColors);
	L_Color GetTeamColor() const { return m_teamColor; }
	// Clears (set) or sets again the allow bits of the cells under GetBoundingBox in the layer,
	// for types that create impassable ground.
	void UpdateFootprint(World& world, bool set, uint32_t layer);
	// The decal (the caller took it from the shadow-decal pool) set up as a shadow from the
	// decal type, at the position less the height offset, turned by -z, at the item's scale.
	// Returns the material made for it, as SetUpDecal does.
	HLMATERIAL AttachShadowDecal(L_DecalPool::Handle decal, const CDecalType& decalType, const DecalSetupContext& context);
	void SetShadowDecal(L_DecalPool::Handle decal) { m_shadowDecal = decal; }
	L_DecalPool::Handle GetShadowDecal() const { return m_shadowDecal; }

	// Join groups. Members are found through the lookup; a member id that names no object is
	// skipped.
	void SetLookup(const CMapObjectLookup* lookup) { m_lookup = lookup; }
	static void AddGroupMember(const CMapObject& member, CMapObject& master, int32_t joint);
	static void AddGroupMemberByNameIndex(uint32_t nameIndex, CMapObject& master, int32_t joint);
	// Removes every entry with the id; nothing changes when none has it.
	static void RemoveGroupMember(CMapObject& object, uint32_t id);
	void SetMasterFlag(bool master);
	// -1: the object leads its own group and is not joinable; otherwise the group id, joinable
	// only when the object leads it.
	void SetGroupId(int32_t id);
	void ClearPropagationGuard() { m_guard = 0; }
	const std::vector<CGroupMember>& GetGroupMembers() const { return m_members; }
	std::vector<CGroupMember>& GetGroupMembers() { return m_members; }

	bool IsPlaceOfPower() const;
	// The position the last placement or transform set, kept apart from the live position,
	// which a master's move passes on to its members.
	void SetCommittedPosition(const L_Vector& position) { m_committedPosition = position; }
	const L_Vector& GetCommittedPosition() const { return m_committedPosition; }

	// The height a flagged joint is moved by so that it rests on the terrain: the terrain's
	// nearest vertex height at the joint's world point, less that point's height.
	float TerrainJointLift(const L_Vector& jointTranslation, const L_Terrain& terrain) const;
	// Applies the lift to a posed joint matrix when its flags carry TerrainJointFlag.
	void FollowTerrainJoint(L_Matrix& joint, uint32_t jointFlags, const L_Terrain& terrain) const;
	// For types that snap to the grid and are terrain-linked: FollowTerrainJoint becomes the
	// skeleton's per-joint callback, so that flagged joints rest on the terrain after every
	// pose. A model created later gets it again; null terrain removes it.
	void InstallTerrainJointCallback(const L_Terrain* terrain);

	// For types that show clouds: the model's second texture stage shows the cloud texture
	// through texture-coordinate set 1, which every part, through the children, gets a copy of
	// its own filled with the cloud coordinates of its vertices at the object's place.
	void ApplyCloudMapping(const L_Terrain& terrain, HLTEXTURE cloudTexture);
	static constexpr uint32_t CloudStage = 1;
	static constexpr uint32_t CloudCoordinateSet = 1;
	// The cloud layer's coordinates for a world point: the terrain's layer-1 coordinates at its
	// nearest vertex, carried on by whole repeats of the layer.
	static void CloudCoordinates(const L_Terrain& terrain, const L_Vector& world, float& u, float& v);

	// One surface holding the triangles of every walkable mesh part, at the position and
	// orientation; null when the model has no walkable part. The caller owns it.
	WalkableSurface* BuildWalkableSurface();

	// Fields without rules.
	void SetType(const CPlaceableType* type) { m_type = type; }
	const CPlaceableType* GetType() const { return m_type; }
	void SetVariantCount(uint32_t count) { m_variantCount = count; }

	int32_t player = 0; // 0..9, the document's player slot
	float fireDamage = 0.0f;
	uint32_t hitPoints = DefaultHitPoints;
	uint32_t hasHealth = 1;
	uint8_t overlap = 0; // set by the placement check
	uint32_t resourceQuantity = 0;
	bool IsMaster() const { return m_isMaster != 0; }
	bool HasMembers() const { return m_hasMembers != 0; }
	bool IsJoinable() const { return m_joinable != 0; }
	bool IsGuardSet() const { return m_guard != 0; }
	int32_t GetGroupId() const { return m_groupId; }
	L_Color GetColor() const { return m_color; }

private:
	// Sets the guard and reports whether the call is to be passed to the members; false when
	// the guard was already set, in which case the caller returns.
	bool EnterPropagation();
	template <typename Call>
	void ForEachMember(Call call) const;
	void MoveShadowDecal();
	static void TerrainJointCallback(L_SkeletonInstance& skeleton, uint32_t joint, void* user);
	void InstallTerrainJoint();

	// What the skeleton's per-joint callback is given.
	void ReplaceWalkableSurface(WalkableSurface* surface);

	struct TerrainJointRecord
	{
		const L_Terrain* terrain = nullptr;
		const CMapObject* object = nullptr;
	};

	L_OrientedBox m_visibilityBox;
	L_OrientedBox m_footprintBox;
	std::unique_ptr<L_ModelInstance> m_instance;
	const CPlaceableType* m_type = nullptr; // the type table's
	std::unique_ptr<WalkableSurface> m_walkable;
	L_Color m_color = L_Color::White;
	L_Color m_teamColor = 0u;
	L_DecalPool::Handle m_shadowDecal = nullptr; // the document's shadow-decal pool's
	uint8_t m_isMaster = 0;
	uint8_t m_hasMembers = 0;
	uint8_t m_guard = 0; // set while a call passes itself on to the members
	uint8_t m_joinable = 1;
	int32_t m_groupId = -1;
	L_Vector m_committedPosition{0.0f, 0.0f, 0.0f, 1.0f};
	std::vector<CGroupMember> m_members;
	uint32_t m_variantCount = 0;
	int32_t m_modelId = -1;
	int32_t m_variant = 0;
	const CMapObjectLookup* m_lookup = nullptr;
	const CIdIndexedTable<ModelClassRecord>* m_modelClasses = nullptr; // the document's
	TerrainJointRecord m_terrainJoint; // the skeleton's callback points here
};
