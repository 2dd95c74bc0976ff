// The checked-in description of the sample content: one rdbgen table description per database
// table (Tables/*.json) and, per archive, its entries with their numbers and the generator that
// writes each (Archives/<Archive>.json). New rows and entries need no code, only a generator
// that already exists.
//
// An archive description:
//   { "archive": "Textures",
//     "reserved": [ 119 ],
//     "entries": [ { "number": 197, "name": "CloudSource.tga", "generator": "cloud-source",
//                    "args": { "seed": 7 } } ] }
// "archive" is the archive's file name without ".V3X"; "reserved" lists numbers that rows may
// name before their entries exist (they stay absent). "args" holds numbers and texts for the
// generator; a text "source" names a file under Sources/ whose contents become the text
// "source-text".
//
// A level description (Levels/*.json), written by the world writer:
//   { "file": "Levels\\Sample.wor", "version": 125, "name": "Sample", "description": "...",
//     "size": 32, "amplitude": 4, "terrainSet": 0, "precipitation": 1, "wind": 0, "sky": 0,
//     "grass": 889,
//     "placements": [ { "kind": "unit", "type": 0, "x": 8, "y": 12, "player": 1 } ],
//     "painted": [ { "layer": 0, "paint": "impassability", "cells": [ 2, 20, 5, 22 ] } ],
//     "roadblocks": [ { "group": 7, "cells": [ 20, 3, 21, 5 ] } ],
//     "ponds": [ { "lake": 3, "x": 28, "y": 4, "radius": 2.5, "depth": 1 } ] }
// Every number names a row of its table ("TerrainSets", "Precipitation", "Wind", "SkyBoxes",
// "GrassUVAs"; a placement's kind names its own: marker, unit, building, object, effect, decal,
// sound). A sound may name further nodes, which make it a path: "path": [[10, 24], [14, 26]].
// A placement may carry a "name" (no two alike in a level); an object, building or unit may
// lead a joined group of the named objects of its own kind it lists, each at a joint of its
// model: "members": [{"name": "Ruin tower", "joint": 0}].
// "sky" and "grass" are left out for a version without those sections. The sections the
// description does not name come from the world writer's sample.
// "painted" lists the cells a designer painted in a layer's masks ("impassability" clears the
// allow bits, "passability" sets the force-open bits); "roadblocks" the cells of each roadblock
// group (a number above 0). "cells" is a rectangle of cells, first and last column and row; the
// masks are otherwise a new world's. A pond sinks a hollow at a vertex and fills it with the
// sample's lake of that id, at its level, as the editor's water fill leaves a lake; its
// "animation" names the lake's surface animation, its "bump" the bump-map animation that ripples
// its reflection, a row of "UVAs" (none when left out), and its "reflectivity" how much of the
// sky it reflects (0 to 1; the sample lake's when left out).
// "camera" replaces the writer's sample camera planes and boundary sets with the level's own:
//   "camera": { "planes": [ [ 4, 4, 12, 10 ] ],
//               "boundaries": [ { "name": "Harbour", "margins": [ 2, 3, 4, 5 ] } ] }
// A plane is a rectangle in the placements' units (first and last column, first and last row),
// numbered in order from 0 as "Camera Plane N"; a boundary set's margins count cells inward from
// the map's edges, Left, Top, Right, Bottom. Its name joins the placements' (no two alike).
// "paths" and "points", when given, replace the sample's camera paths and camera points:
//   "paths": [ { "name": "Flight", "nodes": [ { "name": "Start", "at": [ 4, 4, 18 ], "target": [ 10, 10, 0 ] } ] } ],
//   "points": [ { "name": "View", "eye": [ 16, 2, 24 ], "target": [ 16, 16, 0 ] } ]
// in world units; each node looks from "at" at its "target". Their names join the placements'.
#pragma once

#include "RdbDescription.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ContentEntry
{
	uint32_t number = 0;
	std::string name;
	std::string generator;
	std::map<std::string, int64_t> values;
	std::map<std::string, std::string> texts;

	int64_t Value(const std::string& key, int64_t fallback) const;
	std::string Text(const std::string& key, const std::string& fallback) const;
};

struct ContentArchive
{
	std::string name; // "Textures"
	std::string archivePath; // "Archives\Textures.V3X"
	std::string looseFolder; // "Archives\Textures"
	std::vector<ContentEntry> entries;
	std::vector<uint32_t> reserved;

	const ContentEntry* FindEntry(uint32_t number) const;
};

// One thing placed on a level: its kind, a row id of the kind's table, where, and whose.
struct ContentPlacement
{
	std::string kind;
	uint32_t type = 0;
	float x = 0.0f, y = 0.0f;
	int32_t player = 0;
	// A sound's further nodes, (x, y) each, which make it a path; empty for a one-node sound.
	std::vector<std::array<float, 2>> path;
	std::string name; // empty: the level's first string, as before names were given
	// The group this placement leads: its members' names and the joint each hangs from.
	struct Member
	{
		std::string name;
		int32_t joint = 0;
	};
	std::vector<Member> members;
};

// A rectangle of cells, bounds inclusive.
struct ContentCells
{
	uint32_t firstColumn = 0, firstRow = 0, lastColumn = 0, lastRow = 0;
};

// Cells painted into one layer's allow ("impassability") or force-open ("passability") mask.
struct ContentPaint
{
	uint32_t layer = 0;
	std::string paint;
	ContentCells cells;
};

struct ContentRoadblock
{
	int32_t group = 0;
	ContentCells cells;
};

struct ContentPond
{
	uint32_t lake = 0; // the id of one of the sample's lakes
	uint32_t x = 0, y = 0; // the vertex in the middle
	float radius = 2.0f, depth = 1.0f;
	int32_t animation = -1; // the lake's surface animation, a row of "TextureAnimations"
	int32_t bump = -1; // the lake's bump-map animation, a row of "UVAs"
	float reflectivity = -1.0f; // 0 to 1; below 0 keeps the sample lake's
	std::string name; // the lake's name; empty keeps the sample lake's, which must have one
};

struct ContentCameraPlane
{
	float columnStart = 0.0f, rowStart = 0.0f, columnEnd = 0.0f, rowEnd = 0.0f;
};

struct ContentCameraBoundary
{
	std::string name;
	std::array<float, 4> margins = {}; // Left, Top, Right, Bottom
};

struct ContentCameraPathNode
{
	std::string name;
	std::array<float, 3> at = {}, target = {};
};

struct ContentCameraPath
{
	std::string name;
	std::vector<ContentCameraPathNode> nodes;
};

struct ContentCameraPoint
{
	std::string name;
	std::array<float, 3> eye = {}, target = {};
};

struct ContentLevel
{
	std::string file; // below the tree: "Levels\Sample.wor"
	uint32_t version = 125;
	std::string name, description;
	uint32_t size = 32; // cells across and down
	float amplitude = 4.0f;
	uint32_t terrainSet = 0, precipitation = 0, wind = 0;
	int32_t sky = -1, grass = -1; // -1: the level has no sky or grass section to name them in
	// The corners take the set's first letter; a band of corner rows from this row (in cells)
	// up to 8 cells above it takes its second letter. -1: no band.
	int32_t band = -1;
	// The terrain's shadows baked as the editor's "Calculate shadows..." bakes them, at this
	// smoothing (0 to 4) with the terrain's shadow colour and the level's sun. -1: none.
	int32_t shadowSmoothing = -1;
	std::vector<ContentPlacement> placements;
	std::vector<ContentPaint> painted;
	std::vector<ContentRoadblock> roadblocks;
	std::vector<ContentPond> ponds;
	bool hasCamera = false; // false: the writer's sample planes and boundary sets stay
	std::vector<ContentCameraPlane> cameraPlanes;
	std::vector<ContentCameraBoundary> cameraBoundaries;
	bool hasCameraPaths = false, hasCameraPoints = false; // false: the sample's stay
	std::vector<ContentCameraPath> cameraPaths;
	std::vector<ContentCameraPoint> cameraPoints;
};

struct ContentDescription
{
	std::vector<ContentArchive> archives; // the twelve, in the editor's order
	std::vector<ContentLevel> levels; // in file-name order
	rdbgen::RdbDatabase database;

	const ContentArchive* FindArchive(const std::string& name) const;
};

// The folder of the checked-in description.
std::string DefaultContentDescriptionFolder();

// False with a message naming the file for unreadable or malformed descriptions, an unknown
// archive, an archive described twice, two entries on one number, or a level without a file
// or with a field of the wrong kind.
bool ReadContentDescription(const std::string& folder, ContentDescription& description, std::string& error);
