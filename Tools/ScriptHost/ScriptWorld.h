// The host's small model of the world a plug-in steers: the script names of a mission's world
// (a fixture per mission) with the ids they answer to, and every unit, building, object, war
// party, generator, group, effect and sound the host knows, with its kind, owner, type and
// whether it is alive. Placed items answer by name; created ones get fresh ids.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

enum class ScriptEntityKind : uint8_t
{
	Unit,
	Building,
	Object,
	WarParty,
	Generator,
	Group,
	Effect,
	Sound,
};

struct ScriptEntity
{
	uint32_t id = 0;
	ScriptEntityKind kind = ScriptEntityKind::Unit;
	uint32_t owner = 0;
	uint32_t type = 0;
	bool alive = true;
	std::string name; // empty for created items
};

// The name spaces of a world; placed units, buildings and objects share one.
enum class ScriptNameSpace : uint8_t
{
	Object,
	Waypoint,
	CameraWaypoint,
	CameraPath,
	CameraBoundary,
	Count,
};

class ScriptWorld
{
public:
	static constexpr uint32_t None = 0xFFFFFFFFu;
	static constexpr uint32_t FirstPlacedId = 100;
	static constexpr uint32_t FirstNamedId = 1; // waypoints, camera boundaries, camera names

	// Fixture. The JSON form: {"waypoints": [names], "units": [name or {"name", "type",
	// "player"}], "buildings": [...], "objects": [...], "cameraWaypoints": [names],
	// "cameraPaths": [names], "cameraBoundaries": [names]}. Ids follow the order of the file.
	bool LoadFixture(const std::string& json, std::string& error);
	bool LoadFixtureFile(const std::string& path, std::string& error);
	uint32_t AddPlaced(const std::string& name, ScriptEntityKind kind, uint32_t type = 0, uint32_t owner = 0);
	uint32_t AddName(ScriptNameSpace space, const std::string& name);

	// Look-ups. With strict names an unknown name fails; otherwise it is given the next id of
	// its space (placed names become objects of player 0) and answers with it from then on.
	void SetStrictNames(bool strict) { m_strict = strict; }
	bool LookUp(ScriptNameSpace space, const std::string& name, uint32_t& id);
	uint32_t IdOf(const std::string& name) const; // an object's or waypoint's id, None if unknown

	// Created items get ids counting up from the start (1000 unless set).
	void SetFirstCreatedId(uint32_t id) { m_nextCreated = id; }
	uint32_t Create(ScriptEntityKind kind, uint32_t type, uint32_t owner);
	// Items by what they are rather than by the ids handed out: the n-th item of a kind the host
	// created (counted from 1, in creation order), and a placed item of a kind by its script
	// name; None when there is no such item.
	uint32_t CreatedId(ScriptEntityKind kind, uint32_t n) const;
	uint32_t CreatedCount(ScriptEntityKind kind) const;
	uint32_t PlacedId(const std::string& name, ScriptEntityKind kind) const;

	// State of the known items.
	const ScriptEntity* Find(uint32_t id) const;
	bool IsAlive(uint32_t id) const;
	void Kill(uint32_t id);
	void ChangeOwner(uint32_t id, uint32_t owner);
	void ConvertPlayer(uint32_t from, uint32_t to);
	// Kills every alive item of the kind owned by player (any player for None) and of type
	// (any type for None).
	void KillAll(ScriptEntityKind kind, uint32_t player, uint32_t type);
	uint32_t CountAlive(ScriptEntityKind kind, uint32_t player, uint32_t type) const;
	// The first alive item of the kind, player and type in id order, or None.
	uint32_t FirstAlive(ScriptEntityKind kind, uint32_t player, uint32_t type) const;

private:
	uint32_t FreeId(uint32_t& next);

	bool m_strict = false;
	uint32_t m_nextCreated = 1000;
	uint32_t m_nextPlaced = FirstPlacedId;
	uint32_t m_nextNamed[int(ScriptNameSpace::Count)] = {FirstNamedId, FirstNamedId, FirstNamedId, FirstNamedId,
		FirstNamedId};
	std::map<std::string, uint32_t> m_names[int(ScriptNameSpace::Count)];
	std::map<uint32_t, ScriptEntity> m_entities;
	std::vector<uint32_t> m_created; // every created id, in creation order
};
