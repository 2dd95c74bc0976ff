// What the document lends the lists of placed things and their items, and the terrain edit
// context: the edit mode they draw under, the world they stand in, the pools their items draw
// models, effect instances and decals from, and the tables, names and players they read and
// fill. The document is the one owner of all of it and implements this; a list keeps the host
// its Init was given. So nothing below the document includes the document itself.
#pragma once

#include "L_ResourcePool.h"

#include <cstdint>

class CDocumentTables;
class CEditorSettings;
class CModelList;
class CPlayerSettings;
class CScriptNameRegistry;
class L_DecalPool;
class L_EffectSystem;
class L_Random;
class L_Ray;
class WalkableSurface;
class World;

class ItemHost
{
public:
	// The edit mode. The tool mode is one mode bit (objects 0x100 at the start); the edit
	// sub-mode is 1 (place) or 2 (select). The modes whose tools select items:
	static constexpr int32_t ToolModeObjects = 0x100;
	static constexpr int32_t ToolModeMarkers = 0x800;
	static constexpr int32_t ToolModeSounds = 0x10000;
	static constexpr int32_t ToolModeLighting = 0x20000;
	static constexpr int32_t ToolModeCameraPlanes = 0x40000;
	static constexpr int32_t SubModePlace = 1;
	static constexpr int32_t SubModeSelect = 2;

	virtual ~ItemHost() = default;

	// The mode bit of the tool in use: items draw their handles, ranges and previews only in
	// their own tool's mode where they say so.
	virtual int32_t GetToolMode() const = 0;
	// SubModePlace or SubModeSelect: whether the view's click places a new item or picks one.
	virtual int32_t GetEditSubMode() const = 0;
	// The preferences with the View menu's display switches, as the designer last set them;
	// drawing reads the switches here, never a copy.
	virtual const CEditorSettings& GetSettings() const = 0;

	// The world being edited. Its terrain is null, or not created, before New or Open made one
	// and after Close; New and Open replace the terrain but never the world.
	virtual World& GetWorld() = 0;
	// The walkable surface of a placed object that the ray meets first, null when it meets
	// none: markers are seated on it.
	virtual const WalkableSurface* FindWalkableSurfaceAt(const L_Ray& ray) const = 0;

	// The pools. Placed objects, markers, lights and sounds set up their models from the model
	// list; a placed effect's instance runs in the effect system; placed decals take their
	// engine decals from the decal pool, the objects' spot shadows and bibs from the object
	// decal pool. What an item takes it gives back through the list that made it.
	virtual CModelList& GetModelList() = 0;
	virtual L_EffectSystem& GetEffectSystem() = 0;
	virtual L_DecalPool& GetDecalPool() = 0;
	virtual L_DecalPool& GetObjectDecalPool() = 0;
	// The cloud layer's shadow map, the second stage of the objects and decals that show
	// clouds; null while no terrain is attached or when the layer could not be made.
	virtual HLTEXTURE GetCloudTexture() const = 0;

	// What the lists read and fill. The database tables, read once when the document opened
	// the database; the registry of script names every kind's items are named in (a new item
	// takes "<type> n" there, a deleted one gives its name back); the player slots (an index
	// past them gives slot 0), whose team colours units and buildings wear; the document's
	// generator, from which model variants are drawn.
	virtual CDocumentTables& GetTables() = 0;
	virtual CScriptNameRegistry& GetScriptNames() = 0;
	virtual CPlayerSettings& GetPlayer(uint32_t index) = 0;
	virtual L_Random& GetRandom() = 0;
};
