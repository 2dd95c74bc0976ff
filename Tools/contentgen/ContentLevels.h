// The sample levels: each level description turned into a world description whose every number
// names a row of the sample database, and written by the world writer into the tree.
#pragma once

#include "ContentDescription.h"
#include "WorldWriters.h"

#include <cstdint>
#include <string>
#include <vector>

class World;

// The world a level describes: the world writer's sample with the description's terrain,
// environment and placements in place of the sample's. False with a message when a number names
// no row of its table, a placement's kind is unknown, or the level's version has no section for
// something the description names (the file would silently drop it).
bool LevelWorldDescription(const ContentLevel& level, const rdbgen::RdbDatabase& database,
	WorldWriters::WorldDescription& world, std::string& error);

// The level's tiles from its terrain set: every corner the set's first letter (a band the
// second), every tile the texture of its key's "_00" file in the Textures archive. False with a
// message when the set or its letters are not described.
bool LevelTiles(const ContentLevel& level, const ContentDescription& description, WorldWriters::WorldDescription& world,
	std::string& error);

// Writes every level of the description under folder. The terrain and lake bodies are written
// on a headless rasterizer and lake manager of its own, so none may be running.
bool WriteContentLevels(const ContentDescription& description, const std::string& folder, std::string& error);

// The headless rasterizer, lake manager and terrain manager (a terrain without its set) that
// levels are written and opened on. Start fails when a rasterizer runs already; what it started
// stops with the object.
class ContentLevelEngine
{
public:
	ContentLevelEngine() = default;
	ContentLevelEngine(const ContentLevelEngine&) = delete;
	ContentLevelEngine& operator=(const ContentLevelEngine&) = delete;
	~ContentLevelEngine();
	bool Start(std::string& error);

private:
	bool m_started = false;
};

// A written level opened by the world's own reader into a new world, with the passability layers
// the editor makes from the database's "PathingCategories" first: a stored layer is kept, with
// its regions, only by a layer of its name. Needs a started ContentLevelEngine. False with the
// reader's message.
bool OpenContentLevel(const rdbgen::RdbDatabase& database, const std::vector<uint8_t>& bytes, World& world, std::string& error);
