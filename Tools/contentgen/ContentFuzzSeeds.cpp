#include "ContentFuzzSeeds.h"

#include "ContentDescription.h"
#include "ContentGenerators.h"
#include "ContentLevels.h"
#include "ContentTree.h"
#include "L_Archive.h"
#include "L_CompressedBlock.h"
#include "L_ContentArchives.h"
#include "L_File.h"
#include "L_LakeManager.h"
#include "RdbWriter.h"
#include "World.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace
{
using Bytes = std::vector<uint8_t>;

using Seed = ContentFuzzSeed;
using Seeds = std::vector<Seed>;

// The tree, open, and where its files lie.
struct Tree
{
	ContentTree content;
	std::string folder;
};

// A file of the tree by its path below the tree, with '\' separators.
bool ReadTreeFile(const Tree& tree, std::string path, Bytes& bytes, std::string& error)
{
	std::replace(path.begin(), path.end(), '\\', '/');
	const std::string full = tree.folder + "/" + path;
	std::ifstream in(full, std::ios::binary);
	bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	if (!in.good() && !in.eof())
	{
		error = full + ": cannot be read";
		return false;
	}
	return true;
}

// A tree path's file name without its extension.
std::string Stem(const std::string& path)
{
	const size_t start = path.rfind('\\') + 1;
	return path.substr(start, path.rfind('.') - start);
}

std::string ArchiveName(const V3xContentArchive& known)
{
	return Stem(known.archive);
}

std::string EntryName(L_Archive& archive, uint32_t number)
{
	L_String name;
	return archive.GetEntryName(number, name) ? std::string(name.GetNarrow()) : std::string();
}

bool EndsWith(const std::string& text, const char* end)
{
	const size_t length = std::strlen(end);
	return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}

// The largest entry of the archive whose name and bytes the filter takes, unpacked; false with
// a message when the archive holds none.
bool LargestEntry(const Tree& tree, const char* archiveName, const std::function<bool(const std::string&, const Bytes&)>& wanted, Seed& seed,
	std::string& error)
{
	L_Archive* archive = tree.content.GetArchive(archiveName);
	if (archive == nullptr)
	{
		error = std::string("the tree has no archive ") + archiveName;
		return false;
	}
	bool found = false;
	for (uint32_t number = 0; number < archive->GetEntryCount(); ++number)
	{
		const L_ArchiveEntry* entry = archive->GetEntry(number);
		if (!archive->EntryExists(number) || entry == nullptr || (found && entry->unpackedSize <= seed.bytes.size()))
			continue;
		Bytes bytes(entry->unpackedSize);
		if (!archive->ReadEntryData(number, bytes.data(), uint32_t(bytes.size())))
		{
			error = std::string(archiveName) + " entry " + std::to_string(number) + " cannot be read";
			return false;
		}
		const std::string name = EntryName(*archive, number);
		if (!wanted(name, bytes))
			continue;
		seed = {"sample-" + std::string(archiveName) + "-" + std::to_string(number), std::move(bytes)};
		found = true;
	}
	if (!found)
		error = std::string("the archive ") + archiveName + " holds no entry of the form";
	return found;
}

bool AnyEntry(const std::string&, const Bytes&)
{
	return true;
}

Seed Framed(uint8_t selector, Seed seed)
{
	seed.bytes.insert(seed.bytes.begin(), selector);
	return seed;
}

// The largest archive file, after the free text of its data header: the archive target writes
// a data header of its own in front of every input.
bool ArchiveSeeds(const Tree& tree, Seeds& seeds, std::string& error)
{
	Seed largest;
	for (const V3xContentArchive& known : V3X_CONTENT_ARCHIVES)
	{
		Bytes bytes;
		if (!ReadTreeFile(tree, known.archive, bytes, error))
			return false;
		if (bytes.size() > largest.bytes.size())
			largest = {"sample-" + ArchiveName(known), std::move(bytes)};
	}
	// The data header: its tag, a version float, then free text up to an end-of-file byte.
	const auto end = std::find(largest.bytes.begin() + std::min<size_t>(12, largest.bytes.size()), largest.bytes.end(), uint8_t(0x1A));
	if (end == largest.bytes.end())
	{
		error = largest.name + ": no data header";
		return false;
	}
	largest.bytes.erase(largest.bytes.begin(), end + 1);
	seeds.push_back(std::move(largest));
	return true;
}

// The largest packed entry of any archive, its block header and stream as the archive stores
// them.
bool CompressedBlockSeeds(const Tree& tree, Seeds& seeds, std::string& error)
{
	Seed largest;
	for (const V3xContentArchive& known : V3X_CONTENT_ARCHIVES)
	{
		const std::string name = ArchiveName(known);
		L_Archive* archive = tree.content.GetArchive(name);
		if (archive == nullptr)
			continue;
		Bytes file;
		if (!ReadTreeFile(tree, known.archive, file, error))
			return false;
		for (uint32_t number = 0; number < archive->GetEntryCount(); ++number)
		{
			const L_ArchiveEntry* entry = archive->GetEntry(number);
			const uint64_t length = entry != nullptr ? sizeof(L_BlockHeader) + uint64_t(entry->storedSize) : 0;
			if (entry == nullptr || entry->packed == 0 || !archive->EntryInsideFile(number) || length <= largest.bytes.size() ||
				entry->offset + length > file.size())
				continue;
			largest = {"sample-" + name + "-" + std::to_string(number) + "-block",
				Bytes(file.begin() + std::ptrdiff_t(entry->offset), file.begin() + std::ptrdiff_t(entry->offset + length))};
		}
	}
	if (largest.bytes.empty())
	{
		error = "the tree holds no packed entry";
		return false;
	}
	seeds.push_back(std::move(largest));
	return true;
}

// The largest TGA (selector 0: the TGA reader) and DDS (selector 1: the DDS reader).
bool TextureSeeds(const Tree& tree, Seeds& seeds, std::string& error)
{
	for (const auto& [end, selector] : {std::pair{".tga", uint8_t(0)}, std::pair{".dds", uint8_t(1)}})
	{
		Seed seed;
		const auto ofKind = [end = end](const std::string& name, const Bytes&)
		{ return EndsWith(name, end); };
		if (!LargestEntry(tree, "Textures", ofKind, seed, error))
			return false;
		seeds.push_back(Framed(selector, std::move(seed)));
	}
	return true;
}

// Every sound effect: the WAVE ones as they are, and each behind selector 0 (the kind the probe
// finds) for the sound source.
bool SoundEffects(const Tree& tree, Seeds& seeds, bool waveOnly, std::string& error)
{
	L_Archive* archive = tree.content.GetArchive("SoundEffects");
	if (archive == nullptr)
	{
		error = "the tree has no archive SoundEffects";
		return false;
	}
	for (uint32_t number = 0; number < archive->GetEntryCount(); ++number)
	{
		const L_ArchiveEntry* entry = archive->GetEntry(number);
		if (!archive->EntryExists(number) || entry == nullptr)
			continue;
		Seed seed{"sample-SoundEffects-" + std::to_string(number), Bytes(entry->unpackedSize)};
		if (!archive->ReadEntryData(number, seed.bytes.data(), uint32_t(seed.bytes.size())))
		{
			error = "SoundEffects entry " + std::to_string(number) + " cannot be read";
			return false;
		}
		if (!waveOnly)
			seeds.push_back(Framed(0, std::move(seed)));
		else if (seed.bytes.size() >= 4 && std::memcmp(seed.bytes.data(), "RIFF", 4) == 0)
			seeds.push_back(std::move(seed));
	}
	if (seeds.empty())
		error = "the sound effects hold no WAVE file";
	return !seeds.empty();
}

bool WaveSeeds(const Tree& tree, Seeds& seeds, std::string& error)
{
	return SoundEffects(tree, seeds, true, error);
}

bool SoundSourceSeeds(const Tree& tree, Seeds& seeds, std::string& error)
{
	return SoundEffects(tree, seeds, false, error);
}

bool SoundArchiveSeeds(const Tree& tree, Seeds& seeds, std::string& error)
{
	Seed seed{"sample-SoundEffects", {}};
	if (!ReadTreeFile(tree, V3X_CONTENT_ARCHIVES[ContentSoundEffects].archive, seed.bytes, error))
		return false;
	seeds.push_back(std::move(seed));
	return true;
}

// The largest entry of each archive behind the selector the target reads it by.
bool SelectedSeeds(const Tree& tree, std::initializer_list<std::pair<const char*, uint8_t>> archives, Seeds& seeds, std::string& error)
{
	for (const auto& [archive, selector] : archives)
	{
		Seed seed;
		if (!LargestEntry(tree, archive, AnyEntry, seed, error))
			return false;
		seeds.push_back(Framed(selector, std::move(seed)));
	}
	return true;
}

bool ModelSeeds(const Tree& tree, Seeds& seeds, std::string& error)
{
	return SelectedSeeds(tree, {{"Skeletons", 0}, {"Weights", 1}, {"Cloths", 3}, {"Meshes", 5}, {"Models", 6}}, seeds, error);
}

bool EffectSeeds(const Tree& tree, Seeds& seeds, std::string& error)
{
	return SelectedSeeds(tree, {{"Effects", 0}, {"UVAs", 1}, {"TextureAnimations", 2}}, seeds, error);
}

bool TerrainSetSeeds(const Tree& tree, Seeds& seeds, std::string& error)
{
	Seed seed;
	if (!LargestEntry(tree, "TerrainSets", AnyEntry, seed, error))
		return false;
	seeds.push_back(std::move(seed));
	return true;
}

// The largest table of the database behind an index that names it "Fuzz", as the target
// reads it: the index's length, the index, the table.
bool DatabaseSeeds(const Tree& tree, Seeds& seeds, std::string& error)
{
	Seed table;
	for (const auto& file : std::filesystem::directory_iterator(tree.folder + "/Database"))
	{
		if (file.path().extension() != ".rtb" || file.file_size() <= table.bytes.size())
			continue;
		table.name = "sample-" + file.path().stem().string();
		if (!ReadTreeFile(tree, "Database\\" + file.path().filename().string(), table.bytes, error))
			return false;
	}
	if (table.bytes.empty())
	{
		error = "the tree's database has no table";
		return false;
	}
	rdbgen::RdbDatabase database;
	database.tables.emplace_back();
	database.tables.back().typeName = u"Fuzz";
	const Bytes index = rdbgen::BuildIndexImage(database);
	Seed seed{table.name, {}};
	seed.bytes.reserve(4 + index.size() + table.bytes.size());
	for (uint32_t shift : {0u, 8u, 16u, 24u})
		seed.bytes.push_back(uint8_t(index.size() >> shift));
	seed.bytes.insert(seed.bytes.end(), index.begin(), index.end());
	seed.bytes.insert(seed.bytes.end(), table.bytes.begin(), table.bytes.end());
	seeds.push_back(std::move(seed));
	return true;
}

// The forms a world file holds, each taken from the sample levels as the world's own reader
// leaves it and written again by the writer the world file uses: the same bytes as in the file.

// What write puts into a memory file.
template <typename Write>
bool Written(Bytes& bytes, Write write)
{
	L_File file;
	if (!file.CreateMemory() || !write(file))
		return false;
	bytes = MemoryFileBytes(file);
	return true;
}

void KeepLarger(Seed& kept, std::string name, Bytes bytes)
{
	if (bytes.size() > kept.bytes.size())
		kept = {std::move(name), std::move(bytes)};
}

// The largest piece seen, as the target's seed; false with a message when no level holds one.
bool Kept(Seed seed, const char* form, Seeds& seeds, std::string& error)
{
	if (seed.bytes.empty())
	{
		error = std::string("the sample levels hold no ") + form;
		return false;
	}
	seeds.push_back(std::move(seed));
	return true;
}

// Each level of the description opened by the world's own reader, with the editor's passability
// layers, and handed to visit with its file name's stem. False with a message when a level does
// not open or a visit fails (the visit says why).
using LevelVisit = std::function<bool(const std::string& level, World& world, std::string& error)>;
bool ForEachLevel(const Tree& tree, const LevelVisit& visit, std::string& error)
{
	ContentDescription description;
	ContentLevelEngine engine;
	if (!ReadContentDescription(DefaultContentDescriptionFolder(), description, error) || !engine.Start(error))
		return false;
	for (const ContentLevel& level : description.levels)
	{
		Bytes bytes;
		if (!ReadTreeFile(tree, level.file, bytes, error))
			return false;
		World world;
		if (!OpenContentLevel(description.database, bytes, world, error))
		{
			error = level.file + ": " + error;
			return false;
		}
		if (!visit(Stem(level.file), world, error))
		{
			error = level.file + ": " + error;
			return false;
		}
	}
	return true;
}

// The largest lake body, as the lake section stores it after its record.
bool LakeSeeds(const Tree& tree, Seeds& seeds, std::string& error)
{
	Seed largest;
	const LevelVisit visit = [&](const std::string& level, World& world, std::string& problem)
	{
		for (const LakeRecord& lake : world.Lakes)
		{
			L_Lake* body = L_LakeManager::GetLake(lake.Body);
			Bytes bytes;
			if (body == nullptr)
				continue;
			if (!Written(bytes, [&](L_File& file)
					{ return body->Save(file); }))
			{
				problem = "lake " + std::to_string(lake.LakeId) + "'s body cannot be written";
				return false;
			}
			KeepLarger(largest, "sample-" + level + "-lake-" + std::to_string(lake.LakeId), std::move(bytes));
		}
		return true;
	};
	return ForEachLevel(tree, visit, error) && Kept(std::move(largest), "lake body", seeds, error);
}

// The largest region graph, as a passability layer's record stores it.
bool RegionsSeeds(const Tree& tree, Seeds& seeds, std::string& error)
{
	Seed largest;
	const LevelVisit visit = [&](const std::string& level, World& world, std::string& problem)
	{
		for (uint32_t i = 0; i < world.GetPassabilityLayerCount(); ++i)
		{
			const PassabilityLayer& layer = *world.GetPassabilityLayerAt(i);
			Bytes bytes;
			if (layer.RegionGraph == nullptr || layer.HasRegions == 0)
				continue;
			if (!Written(bytes, [&](L_File& file)
					{ return layer.RegionGraph->Save(file); }))
			{
				problem = std::string("the regions of ") + layer.Name.GetNarrow() + " cannot be written";
				return false;
			}
			KeepLarger(largest, "sample-" + level + "-regions-" + layer.Name.GetNarrow(), std::move(bytes));
		}
		return true;
	};
	return ForEachLevel(tree, visit, error) && Kept(std::move(largest), "regions", seeds, error);
}

// The largest Hermite spline and the largest keyframe path of the camera paths: the target reads
// its input as both.
bool SplineSeeds(const Tree& tree, Seeds& seeds, std::string& error)
{
	Seed spline, path;
	const LevelVisit visit = [&](const std::string& level, World& world, std::string& problem)
	{
		for (uint32_t i = 0; i < world.CameraPaths.GetCount(); ++i)
		{
			const CameraPathRecord& camera = world.CameraPaths[i];
			const std::string name = "sample-" + level + "-camera-path-" + std::to_string(i);
			Bytes position, target, velocity;
			if (!Written(position, [&](L_File& file)
					{ return camera.PositionSpline.Save(file); }) ||
				!Written(target, [&](L_File& file)
					{ return camera.TargetSpline.Save(file); }) ||
				!Written(velocity, [&](L_File& file)
					{ return camera.VelocityPath.Save(file); }))
			{
				problem = "camera path " + std::to_string(i) + " cannot be written";
				return false;
			}
			KeepLarger(spline, name + "-position", std::move(position));
			KeepLarger(spline, name + "-target", std::move(target));
			KeepLarger(path, name + "-velocity", std::move(velocity));
		}
		return true;
	};
	return ForEachLevel(tree, visit, error) && Kept(std::move(spline), "camera spline", seeds, error) &&
		Kept(std::move(path), "camera path", seeds, error);
}

// The capacity of the fixed string the serial form target reads second.
constexpr uint32_t SerialFormFixedCapacity = 15;

// The three serial forms the target reads in turn, each the largest the levels store in it: the
// longest string, the longest that fits a 15-character fixed string, and the largest mask.
bool SerialFormSeeds(const Tree& tree, Seeds& seeds, std::string& error)
{
	Seed text, name, mask;
	const LevelVisit visit = [&](const std::string& level, World& world, std::string& problem)
	{
		std::vector<const L_String*> strings = {&world.MapName, &world.MapDescription};
		for (const LakeRecord& lake : world.Lakes)
			strings.push_back(&lake.Name);
		for (uint32_t i = 0; i < world.GetPassabilityLayerCount(); ++i)
		{
			const PassabilityLayer& layer = *world.GetPassabilityLayerAt(i);
			strings.push_back(&layer.Name);
			for (const L_BitArray* bits : {layer.AllowMask.get(), layer.ForceOpenMask.get()})
			{
				Bytes bytes;
				if (bits != nullptr && !Written(bytes, [&](L_File& file)
										   { return bits->WriteToFile(file); }))
				{
					problem = std::string("a mask of ") + layer.Name.GetNarrow() + " cannot be written";
					return false;
				}
				KeepLarger(mask, level, std::move(bytes));
			}
		}
		for (const L_String* string : strings)
		{
			Bytes bytes;
			if (!Written(bytes, [&](L_File& file)
					{ return string->Write(file); }))
			{
				problem = "a string cannot be written";
				return false;
			}
			if (string->GetLength() <= SerialFormFixedCapacity)
				KeepLarger(name, level, bytes);
			KeepLarger(text, level, std::move(bytes));
		}
		return true;
	};
	if (!ForEachLevel(tree, visit, error))
		return false;
	if (text.bytes.empty() || name.bytes.empty() || mask.bytes.empty())
	{
		error = "the sample levels hold no string or no mask";
		return false;
	}
	Seed seed{"sample-" + text.name + "-strings-and-mask", std::move(text.bytes)};
	seed.bytes.insert(seed.bytes.end(), name.bytes.begin(), name.bytes.end());
	seed.bytes.insert(seed.bytes.end(), mask.bytes.begin(), mask.bytes.end());
	seeds.push_back(std::move(seed));
	return true;
}

// The largest string table, the block its section stores after the block's size.
bool SortedStringTableSeeds(const Tree& tree, Seeds& seeds, std::string& error)
{
	Seed largest;
	const LevelVisit visit = [&](const std::string& level, World& world, std::string& problem)
	{
		Bytes block(world.StringTable.GetBlockSize());
		if (!world.StringTable.WriteBlock(block.data(), uint32_t(block.size())))
		{
			problem = "the string table cannot be written";
			return false;
		}
		KeepLarger(largest, "sample-" + level + "-string-table", std::move(block));
		return true;
	};
	return ForEachLevel(tree, visit, error) && Kept(std::move(largest), "string table", seeds, error);
}

struct TargetSeeds
{
	const char* target;
	bool (*write)(const Tree&, Seeds&, std::string&);
};

constexpr TargetSeeds Targets[] = {
	{"ArchiveFuzz", ArchiveSeeds},
	{"CompressedBlockFuzz", CompressedBlockSeeds},
	{"TextureFileFuzz", TextureSeeds},
	{"WaveReaderFuzz", WaveSeeds},
	{"SoundSourceFuzz", SoundSourceSeeds},
	{"SoundArchiveFuzz", SoundArchiveSeeds},
	{"ModelFuzz", ModelSeeds},
	{"EffectFuzz", EffectSeeds},
	{"TerrainTileSetFuzz", TerrainSetSeeds},
	{"ResourceDatabaseFuzz", DatabaseSeeds},
	{"LakeFuzz", LakeSeeds},
	{"RegionsFuzz", RegionsSeeds},
	{"SplineFuzz", SplineSeeds},
	{"SerialFormFuzz", SerialFormSeeds},
	{"SortedStringTableFuzz", SortedStringTableSeeds},
};
} // namespace

bool GatherContentFuzzSeeds(const std::string& target, const std::string& contentFolder, uint32_t maxLength, std::vector<ContentFuzzSeed>& seeds,
	std::string& error)
{
	const auto known = std::find_if(std::begin(Targets), std::end(Targets), [&](const TargetSeeds& t)
		{ return target == t.target; });
	if (known == std::end(Targets))
	{
		error = target + ": no seeds of the sample content for this target";
		return false;
	}
	Tree tree;
	tree.folder = contentFolder;
	seeds.clear();
	const bool gathered = tree.content.Open(contentFolder, error) && known->write(tree, seeds, error);
	tree.content.Close();
	if (!gathered)
		return false;
	for (const Seed& seed : seeds)
		if (seed.bytes.size() > maxLength)
		{
			error = target + ": the sample's " + seed.name + " is " + std::to_string(seed.bytes.size()) + " bytes, more than its largest input (" +
				std::to_string(maxLength) + "); raise MAX_LEN";
			return false;
		}
	return true;
}
