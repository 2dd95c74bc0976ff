/*
 * Reads a folder of JSON descriptions into one ContentDescription, or stops at the first problem
 * with a message. ReadContentDescription drives it: it lists the known archives, then reads
 * Archives, Levels, the source files that entries name, and Tables, in that order, and has the
 * finished database checked. The small helpers just return false and leave the wording to the
 * function above them. An optional field that is absent keeps its struct's default, so the
 * defaults in the header are part of the format.
 */
#include "ContentDescription.h"

#include "RdbJson.h"
#include "RdbWriter.h"
#include "V3xPacker.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <type_traits>

namespace
{
using Json = nlohmann::json;

constexpr char TITLE[] = "Tovara sample content";
// Descriptions are small; anything larger is not one of them.
constexpr std::uintmax_t MAX_DESCRIPTION_BYTES = 16u << 20;

bool ReadText(const std::filesystem::path& path, std::string& text, std::string& error)
{
	std::error_code code;
	// On failure file_size returns the largest uintmax_t, so a file whose size cannot be found out
	// fails the limit as well.
	if (!std::filesystem::is_regular_file(path, code) || std::filesystem::file_size(path, code) > MAX_DESCRIPTION_BYTES)
	{
		error = "Cannot read \"" + path.string() + "\".";
		return false;
	}
	std::ifstream file(path, std::ios::binary);
	std::ostringstream buffer;
	buffer << file.rdbuf();
	text = buffer.str();
	if (!file && !file.eof())
	{
		error = "Cannot read \"" + path.string() + "\".";
		return false;
	}
	return true;
}

// The *.json files of a folder in name order (byte order, so every machine agrees).
std::vector<std::filesystem::path> JsonFiles(const std::filesystem::path& folder)
{
	std::vector<std::filesystem::path> files;
	// A folder that is missing or cannot be opened gives an end iterator, so the result is an
	// empty list and no error. Archives and Levels may therefore be absent, while
	// ReadContentDescription itself refuses an empty Tables list.
	std::error_code code;
	for (const auto& item : std::filesystem::directory_iterator(folder, code))
		if (item.path().extension() == ".json" && item.path().filename().string()[0] != '.')
			files.push_back(item.path());
	// directory_iterator promises no order, and this one decides the order of the levels and
	// tables and which error is met first.
	std::sort(files.begin(), files.end());
	return files;
}

bool ParseEntry(const Json& json, ContentEntry& entry, std::string& error)
{
	// Each contains test stands before its [] because operator[] on a const value must not be
	// asked for a missing key, and a get of the wrong type would throw. is_number_unsigned turns
	// away -1 and 1.5 alike.
	if (!json.is_object() || !json.contains("number") || !json["number"].is_number_unsigned() || !json.contains("name") || !json["name"].is_string() || !json.contains("generator") || !json["generator"].is_string())
	{
		error = "an entry needs a number, a name and a generator";
		return false;
	}
	const uint64_t number = json["number"].get<uint64_t>();
	// Compared at 64 bits, before the cast below could cut a large number down to a small one:
	// 4294967301 would become 5.
	if (number >= rdbgen::RowIdLimit)
	{
		error = "entry number " + std::to_string(number) + " is too large";
		return false;
	}
	entry.number = uint32_t(number);
	entry.name = json["name"].get<std::string>();
	entry.generator = json["generator"].get<std::string>();
	if (!json.contains("args"))
		return true;
	if (!json["args"].is_object())
	{
		error = "\"args\" of \"" + entry.name + "\" is not an object";
		return false;
	}
	for (const auto& [key, value] : json["args"].items())
	{
		// The JSON kind picks the map: "seed": 7 lands in values, a quoted "7" in texts. Value and
		// Text each search one map, so asking for the wrong kind gives the fallback. true, null
		// and 1.5 are errors.
		if (value.is_number_integer())
			entry.values[key] = value.get<int64_t>();
		else if (value.is_string())
			entry.texts[key] = value.get<std::string>();
		else
		{
			error = "argument \"" + key + "\" of \"" + entry.name + "\" is neither a whole number nor a text";
			return false;
		}
	}
	return true;
}

// A whole number at key, when present, into value; false when it is there but not one.
template <typename T>
bool OptionalNumber(const Json& json, const char* key, T& value)
{
	// contains is also false for a value that is no object, so callers need their own is_object
	// test; without it a list would pass as an object with its fields left out.
	if (!json.contains(key))
		return true;
	if constexpr (std::is_floating_point_v<T>)
	{
		if (!json[key].is_number())
			return false;
		value = json[key].get<T>();
	}
	else
	{
		// The bounds are those of T, tested before narrowing: a uint32_t field refuses -1 and
		// takes up to 4294967295, while an int32_t field takes -1. 2.0 is a floating-point number
		// to the parser and fails too.
		if (!json[key].is_number_integer() || json[key].get<int64_t>() < int64_t(std::numeric_limits<T>::min()) || json[key].get<int64_t>() > int64_t(std::numeric_limits<T>::max()))
			return false;
		value = json[key].get<T>();
	}
	return true;
}

bool OptionalText(const Json& json, const char* key, std::string& value)
{
	if (!json.contains(key))
		return true;
	if (!json[key].is_string())
		return false;
	value = json[key].get<std::string>();
	return true;
}

// [[x, y], ...]: numbers only, two to a point.
bool ParsePath(const Json& json, std::vector<std::array<float, 2>>& path)
{
	if (!json.is_array())
		return false;
	for (const Json& point : json)
	{
		if (!point.is_array() || point.size() != 2 || !point[0].is_number() || !point[1].is_number())
			return false;
		path.push_back({point[0].get<float>(), point[1].get<float>()});
	}
	return true;
}

// "members": [{"name": "...", "joint": 0}, ...], when present.
bool ParseMembers(const Json& json, std::vector<ContentPlacement::Member>& members)
{
	if (!json.contains("members"))
		return true;
	if (!json["members"].is_array())
		return false;
	for (const Json& item : json["members"])
	{
		ContentPlacement::Member member;
		// A missing name and an empty one both fail; a missing joint means joint 0.
		if (!item.is_object() || !item.contains("name") || !OptionalText(item, "name", member.name) ||
			member.name.empty() || !OptionalNumber(item, "joint", member.joint))
			return false;
		members.push_back(member);
	}
	return true;
}

bool ParseCells(const Json& json, ContentCells& cells)
{
	if (!json.contains("cells") || !json["cells"].is_array() || json["cells"].size() != 4)
		return false;
	// The list runs column, row, column, row: [2, 20, 5, 22] gives columns 2 to 5 and rows 20 to
	// 22, which is 12 cells.
	uint32_t* bounds[4] = {&cells.firstColumn, &cells.firstRow, &cells.lastColumn, &cells.lastRow};
	for (size_t i = 0; i < 4; ++i)
	{
		const Json& bound = json["cells"][i];
		if (!bound.is_number_integer() || bound.get<int64_t>() < 0 || bound.get<int64_t>() > int64_t(std::numeric_limits<uint32_t>::max()))
			return false;
		*bounds[i] = bound.get<uint32_t>();
	}
	return cells.firstColumn <= cells.lastColumn && cells.firstRow <= cells.lastRow;
}

bool ParseLevelCells(const Json& json, ContentLevel& level, std::string& error)
{
	if ((json.contains("painted") && !json["painted"].is_array()) || (json.contains("roadblocks") && !json["roadblocks"].is_array()))
	{
		error = "\"painted\" and \"roadblocks\" are lists";
		return false;
	}
	for (const Json& item : json.value("painted", Json::array()))
	{
		ContentPaint paint;
		// A missing "paint" stays empty and fails the comparison, so it needs no test of its own;
		// a missing "layer" means layer 0.
		if (!item.is_object() || !OptionalNumber(item, "layer", paint.layer) || !OptionalText(item, "paint", paint.paint) ||
			(paint.paint != "impassability" && paint.paint != "passability") || !ParseCells(item, paint.cells))
		{
			error = "a painted rectangle needs \"paint\" (impassability or passability) and \"cells\" (first and last column and row)";
			return false;
		}
		level.painted.push_back(paint);
	}
	for (const Json& item : json.value("roadblocks", Json::array()))
	{
		ContentRoadblock roadblock;
		if (!item.is_object() || !item.contains("group") || !OptionalNumber(item, "group", roadblock.group) ||
			roadblock.group <= 0 || !ParseCells(item, roadblock.cells))
		{
			error = "a roadblock needs a \"group\" above 0 and \"cells\" (first and last column and row)";
			return false;
		}
		level.roadblocks.push_back(roadblock);
	}
	return true;
}

// [n, n, n, n]: four numbers.
bool ParseFour(const Json& json, std::array<float, 4>& values)
{
	if (!json.is_array() || json.size() != 4)
		return false;
	for (size_t i = 0; i < 4; ++i)
	{
		if (!json[i].is_number())
			return false;
		values[i] = json[i].get<float>();
	}
	return true;
}

bool ParseThree(const Json& json, const char* key, std::array<float, 3>& values)
{
	if (!json.contains(key) || !json[key].is_array() || json[key].size() != 3)
		return false;
	for (size_t i = 0; i < 3; ++i)
	{
		if (!json[key][i].is_number())
			return false;
		values[i] = json[key][i].get<float>();
	}
	return true;
}

bool NamedText(const Json& json, std::string& name)
{
	// OptionalText passes an absent key, hence the contains in front of it. True means the name is
	// there, is a text and is not empty.
	return json.is_object() && json.contains("name") && OptionalText(json, "name", name) && !name.empty();
}

// The camera paths and camera points of a level's "camera".
bool ParseCameraFlights(const Json& camera, ContentLevel& level, std::string& error)
{
	// Set from the key and not from the list's length, so "paths": [] counts as given with nothing
	// in it, which differs from leaving the key out.
	level.hasCameraPaths = camera.contains("paths");
	level.hasCameraPoints = camera.contains("points");
	for (const Json& item : camera.value("paths", Json::array()))
	{
		ContentCameraPath path;
		bool good = NamedText(item, path.name) && item.contains("nodes") && item["nodes"].is_array();
		// Once good is false, the short circuit leaves the remaining nodes unread and the test
		// after the loop reports the path. A path whose own name or list is wrong walks an empty
		// list instead. An empty "nodes" list is accepted.
		for (const Json& each : good ? item["nodes"] : Json::array())
		{
			ContentCameraPathNode node;
			good = good && NamedText(each, node.name) && ParseThree(each, "at", node.at) && ParseThree(each, "target", node.target);
			path.nodes.push_back(node);
		}
		if (!good)
		{
			error = "a camera path needs a \"name\" and \"nodes\", each with a \"name\", \"at\" and \"target\"";
			return false;
		}
		level.cameraPaths.push_back(path);
	}
	for (const Json& item : camera.value("points", Json::array()))
	{
		ContentCameraPoint point;
		if (!NamedText(item, point.name) || !ParseThree(item, "eye", point.eye) || !ParseThree(item, "target", point.target))
		{
			error = "a camera point needs a \"name\", an \"eye\" and a \"target\"";
			return false;
		}
		level.cameraPoints.push_back(point);
	}
	return true;
}

bool ParseLevelCamera(const Json& json, ContentLevel& level, std::string& error)
{
	if (!json.contains("camera"))
		return true;
	const Json& camera = json["camera"];
	// is_object has to come first, as value throws on anything that is not an object. An absent
	// list counts as an empty one.
	if (!camera.is_object() || !camera.value("planes", Json::array()).is_array() ||
		!camera.value("boundaries", Json::array()).is_array() || !camera.value("paths", Json::array()).is_array() ||
		!camera.value("points", Json::array()).is_array())
	{
		error = "\"camera\" holds the lists \"planes\", \"boundaries\", \"paths\" and \"points\"";
		return false;
	}
	// True as soon as "camera" is there, even as {}. A camera that gives just "paths" sets it too,
	// with planes and boundaries left empty; paths and points have flags of their own.
	level.hasCamera = true;
	for (const Json& item : camera.value("planes", Json::array()))
	{
		std::array<float, 4> bounds = {};
		if (!ParseFour(item, bounds) || bounds[0] > bounds[2] || bounds[1] > bounds[3])
		{
			error = "a camera plane is [first column, first row, last column, last row]";
			return false;
		}
		level.cameraPlanes.push_back({bounds[0], bounds[1], bounds[2], bounds[3]});
	}
	for (const Json& item : camera.value("boundaries", Json::array()))
	{
		ContentCameraBoundary boundary;
		if (!item.is_object() || !OptionalText(item, "name", boundary.name) || boundary.name.empty() ||
			!item.contains("margins") || !ParseFour(item["margins"], boundary.margins))
		{
			error = "a camera boundary set needs a \"name\" and four \"margins\" (left, top, right, bottom)";
			return false;
		}
		level.cameraBoundaries.push_back(boundary);
	}
	return ParseCameraFlights(camera, level, error);
}

bool ParseLevel(const std::string& text, ContentLevel& level, std::string& error)
{
	// The false turns exceptions off, so malformed JSON comes back as a discarded value.
	const Json json = Json::parse(text, nullptr, false);
	if (json.is_discarded() || !json.is_object() || !json.contains("file") || !OptionalText(json, "file", level.file))
	{
		error = "not a level description (it needs a \"file\")";
		return false;
	}
	const bool fields = OptionalNumber(json, "version", level.version) && OptionalText(json, "name", level.name) &&
		OptionalText(json, "description", level.description) && OptionalNumber(json, "size", level.size) &&
		OptionalNumber(json, "amplitude", level.amplitude) && OptionalNumber(json, "terrainSet", level.terrainSet) &&
		OptionalNumber(json, "precipitation", level.precipitation) && OptionalNumber(json, "wind", level.wind) &&
		OptionalNumber(json, "sky", level.sky) && OptionalNumber(json, "grass", level.grass) &&
		OptionalNumber(json, "band", level.band) && OptionalNumber(json, "shadowSmoothing", level.shadowSmoothing);
	// -1 is let through because it is the default and stands for no baked shadows.
	if (fields && (level.shadowSmoothing < -1 || level.shadowSmoothing > 4))
	{
		error = "the shadow smoothing must be 0 to 4";
		return false;
	}
	if (!fields || (json.contains("placements") && !json["placements"].is_array()) || (json.contains("ponds") && !json["ponds"].is_array()))
	{
		error = "a field of the level has the wrong kind";
		return false;
	}
	if (!ParseLevelCells(json, level, error) || !ParseLevelCamera(json, level, error))
		return false;
	if (json.contains("ponds"))
		for (const Json& item : json["ponds"])
		{
			ContentPond pond;
			// Of these fields only the lake is compulsory. x and y are unsigned whole numbers, so
			// 2.5 fails there but passes for the radius. reflectivity has no lower bound because a
			// negative one keeps the sample lake's.
			if (!item.is_object() || !item.contains("lake") || !OptionalNumber(item, "lake", pond.lake) || !OptionalNumber(item, "x", pond.x) ||
				!OptionalNumber(item, "y", pond.y) || !OptionalNumber(item, "radius", pond.radius) || !OptionalNumber(item, "depth", pond.depth) || !OptionalNumber(item, "animation", pond.animation) ||
				!OptionalNumber(item, "bump", pond.bump) || !OptionalNumber(item, "reflectivity", pond.reflectivity) ||
				!OptionalText(item, "name", pond.name) || pond.reflectivity > 1.0f)
			{
				error = "a pond needs a lake, numbers for x, y, radius, depth, animation, bump and reflectivity (at most 1), and a text for "
						"its name";
				return false;
			}
			level.ponds.push_back(pond);
		}
	// A level without placements returns here, so a section parsed further down would be ignored
	// for it.
	if (!json.contains("placements"))
		return true;
	for (const Json& item : json["placements"])
	{
		ContentPlacement placement;
		// Any text is accepted as the kind at this point. type must be a whole number from 0 up,
		// while player may be negative.
		if (!item.is_object() || !item.contains("kind") || !OptionalText(item, "kind", placement.kind) ||
			!item.contains("type") || !OptionalNumber(item, "type", placement.type) || !OptionalNumber(item, "x", placement.x) ||
			!OptionalNumber(item, "y", placement.y) || !OptionalNumber(item, "player", placement.player))
		{
			error = "a placement needs a kind and a type, and numbers for x, y and player";
			return false;
		}
		if (item.contains("path") && !ParsePath(item["path"], placement.path))
		{
			error = "a placement's path is a list of [x, y] points";
			return false;
		}
		if (!OptionalText(item, "name", placement.name) || !ParseMembers(item, placement.members))
		{
			error = "a placement's name is a text, its members a list of {\"name\", \"joint\"}";
			return false;
		}
		level.placements.push_back(placement);
	}
	return true;
}

bool ParseArchive(const std::string& text, ContentDescription& description, std::set<std::string>& seen, std::string& error)
{
	const Json json = Json::parse(text, nullptr, false);
	if (json.is_discarded() || !json.is_object() || !json.contains("archive") || !json["archive"].is_string())
	{
		error = "not an archive description";
		return false;
	}
	const std::string name = json["archive"].get<std::string>();
	// The match is exact, case included, against the names ReadContentDescription derived, so the
	// archives have to be listed before this runs.
	auto found = std::find_if(description.archives.begin(), description.archives.end(), [&](const ContentArchive& archive)
		{ return archive.name == name; });
	if (found == description.archives.end())
	{
		error = "unknown archive \"" + name + "\"";
		return false;
	}
	if (!seen.insert(name).second)
	{
		error = "the archive \"" + name + "\" is described twice";
		return false;
	}
	ContentArchive& archive = *found;
	// The numbers taken in this archive. Entries have to be read before "reserved", which is
	// tested against this set: with an entry on 197, a reserved 197 is refused.
	std::set<uint32_t> numbers;
	if (json.contains("entries"))
	{
		if (!json["entries"].is_array())
		{
			error = "\"entries\" is not a list";
			return false;
		}
		for (const Json& item : json["entries"])
		{
			ContentEntry entry;
			if (!ParseEntry(item, entry, error))
				return false;
			if (!numbers.insert(entry.number).second)
			{
				error = "two entries on number " + std::to_string(entry.number);
				return false;
			}
			archive.entries.push_back(std::move(entry));
		}
	}
	if (json.contains("reserved"))
	{
		if (!json["reserved"].is_array())
		{
			error = "\"reserved\" is not a list";
			return false;
		}
		for (const Json& item : json["reserved"])
		{
			// The limit is tested at 64 bits before the number is narrowed for the lookup.
			// Reserved numbers do not join the set, so listing one twice is accepted.
			if (!item.is_number_unsigned() || item.get<uint64_t>() >= rdbgen::RowIdLimit || numbers.count(item.get<uint32_t>()) != 0)
			{
				error = "a reserved number must be a free entry number";
				return false;
			}
			archive.reserved.push_back(item.get<uint32_t>());
		}
	}
	// Puts the entries in number order, whatever their order in the file. Numbers are unique by
	// now, so there are no ties for std::sort to settle differently.
	std::sort(archive.entries.begin(), archive.entries.end(), [](const ContentEntry& a, const ContentEntry& b)
		{ return a.number < b.number; });
	return true;
}
}

int64_t ContentEntry::Value(const std::string& key, int64_t fallback) const
{
	const auto found = values.find(key);
	return found != values.end() ? found->second : fallback;
}

std::string ContentEntry::Text(const std::string& key, const std::string& fallback) const
{
	const auto found = texts.find(key);
	return found != texts.end() ? found->second : fallback;
}

// The pointer goes into entries and holds until that list changes. A reserved number gives null,
// just as an unknown one does.
const ContentEntry* ContentArchive::FindEntry(uint32_t number) const
{
	for (const ContentEntry& entry : entries)
		if (entry.number == number)
			return &entry;
	return nullptr;
}

const ContentArchive* ContentDescription::FindArchive(const std::string& name) const
{
	for (const ContentArchive& archive : archives)
		if (archive.name == name)
			return &archive;
	return nullptr;
}

std::string DefaultContentDescriptionFolder()
{
	return CONTENTGEN_DESCRIPTION_FOLDER;
}

bool ReadContentDescription(const std::string& folder, ContentDescription& description, std::string& error)
{
	description = ContentDescription();
	// Each known archive gets its place here, so one without a description file still exists, with
	// no entries.
	for (const V3xContentArchive& known : V3X_CONTENT_ARCHIVES)
	{
		ContentArchive archive;
		archive.archivePath = known.archive;
		archive.looseFolder = known.looseFolder;
		const std::string path = known.archive;
		// In "Archives\Textures.V3X" the backslash is at 8 and the dot at 17, so start is 9 and 8
		// characters are taken: "Textures". Without a backslash rfind gives npos, and adding 1
		// wraps it to 0, the start of the path.
		const size_t start = path.rfind('\\') + 1;
		archive.name = path.substr(start, path.rfind('.') - start);
		description.archives.push_back(std::move(archive));
	}

	const std::filesystem::path root(folder);
	std::set<std::string> seen;
	for (const std::filesystem::path& file : JsonFiles(root / "Archives"))
	{
		std::string text;
		if (!ReadText(file, text, error))
			return false;
		std::string problem;
		if (!ParseArchive(text, description, seen, problem))
		{
			error = file.string() + ": " + problem + ".";
			return false;
		}
	}

	for (const std::filesystem::path& file : JsonFiles(root / "Levels"))
	{
		std::string text;
		if (!ReadText(file, text, error))
			return false;
		ContentLevel level;
		std::string problem;
		if (!ParseLevel(text, level, problem))
		{
			error = file.string() + ": " + problem + ".";
			return false;
		}
		description.levels.push_back(std::move(level));
	}

	// An entry's "source" names a file under Sources whose text the generator takes whole (the
	// JSON of an effect file, say), so large inputs stay out of the archive descriptions.
	for (ContentArchive& archive : description.archives)
		for (ContentEntry& entry : archive.entries)
		{
			const std::string source = entry.Text("source", "");
			if (source.empty())
				continue;
			// A path that starts with "/" would replace the whole left side of the join below, and
			// ".." could climb out of Sources. The two dots are looked for anywhere, so a name
			// such as "a..b.json" is refused too.
			if (source.find("..") != std::string::npos || source.front() == '/')
			{
				error = "\"" + entry.name + "\": the source \"" + source + "\" is not inside Sources.";
				return false;
			}
			// The contents go straight into the entry's texts, where the generator finds them like
			// an argument; a "source-text" given in "args" is overwritten.
			if (!ReadText(root / "Sources" / source, entry.texts["source-text"], error))
				return false;
		}

	description.database.indexVersion = rdbgen::NewestIndexVersion;
	rdbgen::Utf8ToUtf16(TITLE, description.database.title);
	const std::vector<std::filesystem::path> tables = JsonFiles(root / "Tables");
	if (tables.empty())
	{
		error = "No table descriptions in \"" + (root / "Tables").string() + "\".";
		return false;
	}
	for (const std::filesystem::path& file : tables)
	{
		std::string text;
		if (!ReadText(file, text, error))
			return false;
		rdbgen::RdbTable table;
		std::string problem;
		if (!rdbgen::ParseTableJson(text, rdbgen::NewestTableVersion, table, problem))
		{
			error = file.string() + ": " + problem;
			return false;
		}
		description.database.tables.push_back(std::move(table));
	}
	// Comes last, when the tables are all in the database, and its answer is the result of the
	// whole read.
	return rdbgen::CheckDatabase(description.database, error);
}
