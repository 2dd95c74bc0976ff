#include "ContentFuzzSeeds.h"

#include "ContentTree.h"
#include "L_Archive.h"
#include "L_CompressedBlock.h"
#include "L_ContentArchives.h"
#include "RdbWriter.h"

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

std::string ArchiveName(const V3xContentArchive& known)
{
	const std::string path = known.archive;
	const size_t start = path.rfind('\\') + 1;
	return path.substr(start, path.rfind('.') - start);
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
