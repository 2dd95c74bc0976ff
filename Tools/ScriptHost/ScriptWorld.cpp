/*
 * Keeps the script names of a world and the entities behind them, and hands out the ids for both.
 * Each name space has its own map from name to id, while placed and created entities share one map
 * ordered by id, which the searches and counts walk. Fixture loading and the lenient look-up both
 * add names through AddName and AddPlaced, so a repeated name answers with its first id. Entities
 * are never erased: a kill only clears their alive flag, so the ids of object names and of the
 * creation list keep finding their entity.
 */
#include "ScriptWorld.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
// An optional field of unsigned 32-bit range; false when present as anything else. The JSON
// library's own conversions would throw on a wrong type.
bool ReadNumber(const nlohmann::json& item, const char* key, uint32_t& value)
{
	// An absent field is fine and leaves the caller's default in value.
	if (!item.contains(key))
		return true;
	const nlohmann::json& field = item[key];
	// The parser stores only non-negative whole numbers as unsigned, so -1, 1.5 and "7" all fail
	// here. The type test comes first because get throws on a string. 4294967295 still passes,
	// 4294967296 does not.
	if (!field.is_number_unsigned() || field.get<uint64_t>() > 0xFFFFFFFFu)
		return false;
	value = uint32_t(field.get<uint64_t>());
	return true;
}

// Finds where a text stops being JSON, without the parser's exceptions: the SAX interface
// hands the error to a handler instead of throwing it.
class JsonSyntaxCheck
{
public:
	bool null() { return true; }
	bool boolean(bool) { return true; }
	bool number_integer(nlohmann::json::number_integer_t) { return true; }
	bool number_unsigned(nlohmann::json::number_unsigned_t) { return true; }
	bool number_float(nlohmann::json::number_float_t, const std::string&) { return true; }
	bool string(std::string&) { return true; }
	bool binary(nlohmann::json::binary_t&) { return true; }
	bool start_object(std::size_t) { return true; }
	bool key(std::string&) { return true; }
	bool end_object() { return true; }
	bool start_array(std::size_t) { return true; }
	bool end_array() { return true; }
	bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&)
	{
		// Returning false ends the parse, and sax_parse then returns false to LoadFixture.
		m_position = position;
		return false;
	}

	// "line L, column C" of the character at which the parser gave up.
	std::string Where(const std::string& text) const
	{
		// The position counts the characters read, that one included.
		const size_t end = std::min(m_position == 0 ? 0 : m_position - 1, text.size());
		// Both count from 1, and the column counts bytes, so a multi-byte UTF-8 character moves it
		// by more than one.
		size_t line = 1, column = 1;
		for (size_t i = 0; i < end; ++i)
		{
			if (text[i] == '\n')
			{
				++line;
				column = 1;
			}
			else
				++column;
		}
		return "line " + std::to_string(line) + ", column " + std::to_string(column);
	}

private:
	size_t m_position = 0;
};

// A single name where a list belongs would otherwise read as a list of that one name.
bool IsList(const nlohmann::json& fixture, const char* key, std::string& error)
{
	// The const operator[] needs the key to exist, so callers test contains first.
	if (fixture[key].is_array())
		return true;
	error = std::string("\"") + key + "\" is not a list";
	return false;
}

bool Matches(const ScriptEntity& entity, ScriptEntityKind kind, uint32_t player, uint32_t type)
{
	// Dead entities never match. None works as a wildcard: kind Unit, player None and type 7 takes
	// living units of type 7 whoever owns them.
	return entity.alive && entity.kind == kind && (player == ScriptWorld::None || entity.owner == player) &&
		(type == ScriptWorld::None || entity.type == type);
}
}

// Adds to what the world already holds. Names go in as they are read, so a failure halfway leaves
// the earlier ones in place. Lists are taken in the order of the tables below, wherever they stand
// in the text: units get their ids before buildings, and buildings before objects. Keys outside
// the tables are ignored.
bool ScriptWorld::LoadFixture(const std::string& text, std::string& error)
{
	JsonSyntaxCheck syntax;
	if (!nlohmann::json::sax_parse(text, &syntax))
	{
		error = "the fixture is not valid JSON: " + syntax.Where(text);
		return false;
	}
	// With exceptions switched off a failure comes back as a discarded value. What is left to
	// refuse here is valid JSON of another shape, such as [1].
	nlohmann::json fixture = nlohmann::json::parse(text, nullptr, false);
	if (fixture.is_discarded() || !fixture.is_object())
	{
		error = "the fixture is not a JSON object";
		return false;
	}

	// Each of these spaces counts its ids separately, so the first waypoint and the first camera
	// boundary are both 1.
	static const struct
	{
		const char* key;
		ScriptNameSpace space;
	} names[] = {
		{"waypoints", ScriptNameSpace::Waypoint},
		{"cameraWaypoints", ScriptNameSpace::CameraWaypoint},
		{"cameraPaths", ScriptNameSpace::CameraPath},
		{"cameraBoundaries", ScriptNameSpace::CameraBoundary}};
	for (const auto& list : names)
	{
		if (!fixture.contains(list.key))
			continue;
		if (!IsList(fixture, list.key, error))
			return false;
		for (const auto& name : fixture[list.key])
		{
			if (!name.is_string())
			{
				error = std::string("a name in \"") + list.key + "\" is not a string";
				return false;
			}
			AddName(list.space, name.get<std::string>());
		}
	}
	static const struct
	{
		const char* key;
		ScriptEntityKind kind;
	} placed[] = {
		{"units", ScriptEntityKind::Unit},
		{"buildings", ScriptEntityKind::Building},
		{"objects", ScriptEntityKind::Object}};
	for (const auto& list : placed)
	{
		if (!fixture.contains(list.key))
			continue;
		if (!IsList(fixture, list.key, error))
			return false;
		for (const auto& item : fixture[list.key])
		{
			// A plain string takes AddPlaced's defaults, type 0 and owner 0.
			if (item.is_string())
			{
				AddPlaced(item.get<std::string>(), list.kind);
				continue;
			}
			// The order matters: reading "name" is valid only on an object that has it.
			if (!item.is_object() || !item.contains("name") || !item["name"].is_string())
			{
				error = std::string("an item of \"") + list.key + "\" has no name";
				return false;
			}
			uint32_t type = 0, player = 0;
			if (!ReadNumber(item, "type", type) || !ReadNumber(item, "player", player))
			{
				error = std::string("an item of \"") + list.key + "\" has a type or player that is no number";
				return false;
			}
			AddPlaced(item["name"].get<std::string>(), list.kind, type, player);
		}
	}
	return true;
}

bool ScriptWorld::LoadFixtureFile(const std::string& path, std::string& error)
{
	std::error_code ignored;
	// On Linux a stream can open a folder and fails only when read, which would look like an empty
	// fixture. A missing path gives false here and is reported by the open below.
	if (std::filesystem::is_directory(path, ignored))
	{
		error = path + " is a folder, not a fixture file";
		return false;
	}
	std::ifstream file(path);
	if (!file)
	{
		error = "cannot open " + path;
		return false;
	}
	std::stringstream text;
	text << file.rdbuf();
	return LoadFixture(text.str(), error);
}

// A known name returns its existing id, and the kind, type and owner passed in are ignored: a name
// listed under both units and buildings stays a unit.
uint32_t ScriptWorld::AddPlaced(const std::string& name, ScriptEntityKind kind, uint32_t type, uint32_t owner)
{
	auto& names = m_names[int(ScriptNameSpace::Object)];
	auto found = names.find(name);
	if (found != names.end())
		return found->second;
	uint32_t id = FreeId(m_nextPlaced);
	names[name] = id;
	m_entities[id] = ScriptEntity{id, kind, owner, type, true, name};
	return id;
}

uint32_t ScriptWorld::AddName(ScriptNameSpace space, const std::string& name)
{
	// Object names need an entity and an id from the shared range. The other spaces only count up,
	// and their ids may equal entity ids.
	if (space == ScriptNameSpace::Object)
		return AddPlaced(name, ScriptEntityKind::Object);
	auto& names = m_names[int(space)];
	auto found = names.find(name);
	if (found != names.end())
		return found->second;
	return names[name] = m_nextNamed[int(space)]++;
}

// Not const, because a lenient look-up adds the name: with WP_A and WP_B loaded, asking for WP_C
// gives 3.
bool ScriptWorld::LookUp(ScriptNameSpace space, const std::string& name, uint32_t& id)
{
	const auto& names = m_names[int(space)];
	auto found = names.find(name);
	if (found != names.end())
	{
		id = found->second;
		return true;
	}
	if (m_strict)
	{
		id = None;
		return false;
	}
	id = AddName(space, name);
	return true;
}

// An object wins over a waypoint of the same name, and nothing is ever added.
uint32_t ScriptWorld::IdOf(const std::string& name) const
{
	for (ScriptNameSpace space : {ScriptNameSpace::Object, ScriptNameSpace::Waypoint})
	{
		auto found = m_names[int(space)].find(name);
		if (found != m_names[int(space)].end())
			return found->second;
	}
	return None;
}

uint32_t ScriptWorld::Create(ScriptEntityKind kind, uint32_t type, uint32_t owner)
{
	uint32_t id = FreeId(m_nextCreated);
	m_entities[id] = ScriptEntity{id, kind, owner, type, true, {}};
	m_created.push_back(id);
	return id;
}

// Killed items still count. With a unit 1000, a building 1001 and a unit 1002 created, the second
// unit is 1002. An n of 0 gives None, since seen is already 1 at the first match. Find needs no
// null check because Create stores the entity before listing its id.
uint32_t ScriptWorld::CreatedId(ScriptEntityKind kind, uint32_t n) const
{
	uint32_t seen = 0;
	for (uint32_t id : m_created)
		if (Find(id)->kind == kind && ++seen == n)
			return id;
	return None;
}

uint32_t ScriptWorld::CreatedCount(ScriptEntityKind kind) const
{
	uint32_t count = 0;
	for (uint32_t id : m_created)
		if (Find(id)->kind == kind)
			++count;
	return count;
}

// A name held by another kind gives None, while a killed item still answers.
uint32_t ScriptWorld::PlacedId(const std::string& name, ScriptEntityKind kind) const
{
	const auto& names = m_names[int(ScriptNameSpace::Object)];
	auto found = names.find(name);
	if (found == names.end())
		return None;
	const ScriptEntity* entity = Find(found->second);
	return entity && entity->kind == kind ? entity->id : None;
}

uint32_t ScriptWorld::FreeId(uint32_t& next)
{
	// Placed and created ids count up from different starts and either start can be set, so
	// one run can reach the other's ids; an id in use or the none value is passed over rather
	// than handed out twice. The world cannot hold every id, so this ends.
	while (next == None || m_entities.count(next) != 0)
		++next;
	// Leaves the counter just past the id given: starting at 100 with 100 and 101 taken, this
	// returns 102 and keeps 103.
	return next++;
}

// The pointer stays valid while entities are added, as std::map does not move its elements.
const ScriptEntity* ScriptWorld::Find(uint32_t id) const
{
	auto found = m_entities.find(id);
	return found == m_entities.end() ? nullptr : &found->second;
}

bool ScriptWorld::IsAlive(uint32_t id) const
{
	const ScriptEntity* entity = Find(id);
	return entity && entity->alive;
}

void ScriptWorld::Kill(uint32_t id)
{
	auto found = m_entities.find(id);
	if (found != m_entities.end())
		found->second.alive = false;
}

void ScriptWorld::ChangeOwner(uint32_t id, uint32_t owner)
{
	auto found = m_entities.find(id);
	if (found != m_entities.end())
		found->second.owner = owner;
}

// Covers every kind, dead entities included. Here None is no wildcard, unlike in KillAll.
void ScriptWorld::ConvertPlayer(uint32_t from, uint32_t to)
{
	for (auto& [id, entity] : m_entities)
		if (entity.owner == from)
			entity.owner = to;
}

void ScriptWorld::KillAll(ScriptEntityKind kind, uint32_t player, uint32_t type)
{
	for (auto& [id, entity] : m_entities)
		if (Matches(entity, kind, player, type))
			entity.alive = false;
}

uint32_t ScriptWorld::CountAlive(ScriptEntityKind kind, uint32_t player, uint32_t type) const
{
	uint32_t count = 0;
	for (const auto& [id, entity] : m_entities)
		if (Matches(entity, kind, player, type))
			++count;
	return count;
}

uint32_t ScriptWorld::FirstAlive(ScriptEntityKind kind, uint32_t player, uint32_t type) const
{
	for (const auto& [id, entity] : m_entities)
		if (Matches(entity, kind, player, type))
			return id;
	return None;
}
