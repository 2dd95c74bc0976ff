// The fuzz targets' seeds of real size, gathered from a built sample-content tree: each framed
// as its target reads it, so that the target's reader takes it whole (the forms inside a world
// file as the bytes the sample levels hold), each the largest real file of its form in the
// content, and refused when the target's largest input is too small for it.
#include "BuiltContent.h"
#include "CTerrainTileSet.h"
#include "ContentFuzzSeeds.h"
#include "ContentLevels.h"
#include "ContentTree.h"
#include "L_Archive.h"
#include "L_BitArray.h"
#include "L_ClothInstance.h"
#include "L_CompressedBlock.h"
#include "L_ContentArchives.h"
#include "L_EffectDefinition.h"
#include "L_File.h"
#include "L_FixedString.h"
#include "L_HermiteSpline.h"
#include "L_KeyframePath.h"
#include "L_LakeManager.h"
#include "L_MeshData.h"
#include "L_ModelDefinition.h"
#include "L_Path.h"
#include "L_ResourceDatabase.h"
#include "L_SkeletonDefinition.h"
#include "L_SortedStringTable.h"
#include "L_SoundEffectArchive.h"
#include "L_SoundFormat.h"
#include "L_SoundSource.h"
#include "L_TextureAnimation.h"
#include "L_UVAnimation.h"
#include "L_WaveReader.h"
#include "L_WeightsDefinition.h"
#include "MemoryArchive.h"
#include "RdbWriter.h"
#include "Regions.h"
#include "World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
	std::ofstream out(path, std::ios::binary);
	out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

L_String EnginePath(const std::string& path)
{
	L_String out;
	ProgramPath(path.c_str(), out);
	return out;
}

// The seed as a memory file, for a reader to take.
struct SeedFile
{
	explicit SeedFile(const ContentFuzzSeed& seed) { file.OpenMemory(seed.bytes.data(), seed.bytes.size(), false); }

	// The reader took the seed whole.
	bool AtEnd()
	{
		uint64_t remaining = 1;
		return file.GetRemaining(remaining) && remaining == 0;
	}

	L_File file;
};

using Bytes = std::vector<uint8_t>;

// Every fuzz target of the build marked to take its seeds from the sample content, with its
// largest input (MAX_LEN).
struct SeededFuzzer
{
	const char* target;
	uint32_t maxLength;
};
constexpr SeededFuzzer SeededFuzzers[] = {
#include "SeededFuzzers.inc"
};

Bytes ReadBytes(const std::filesystem::path& path)
{
	std::ifstream in(path, std::ios::binary);
	return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The size of what write puts into a memory file.
template <typename Write>
size_t WrittenSize(Write write)
{
	L_File file;
	uint64_t size = 0;
	EXPECT_TRUE(file.CreateMemory() && write(file) && file.GetSize64(size));
	return size_t(size);
}

// The real files of a built sample content, found from the tree itself and not through the
// seeds' gatherer: the files of its folders, the entries of its archives and the pieces its
// levels hold, each level opened by the world's own reader.
class RealFiles
{
public:
	explicit RealFiles(const BuiltContent& content) : m_content(content) {}

	// The largest file of the folder (below the tree) whose name ends so.
	Bytes LargestFile(const char* folder, const char* ending) const
	{
		Bytes largest;
		for (const auto& file : std::filesystem::directory_iterator(m_content.root + "/" + folder))
			if (file.path().filename().string().ends_with(ending) && file.file_size() > largest.size())
				largest = ReadBytes(file.path());
		return largest;
	}

	// The size of each entry of the archive (its file name without ".V3X"), in number order,
	// whose name ends and whose bytes start as given.
	std::vector<size_t> EntrySizes(const char* archiveName, const char* ending = "", const char* start = "") const
	{
		std::vector<size_t> sizes;
		L_Archive archive;
		EXPECT_TRUE(archive.Open(EnginePath(m_content.root + "/Archives/" + archiveName + ".V3X"), false)) << archiveName;
		for (uint32_t number = 0; number < archive.GetEntryCount(); ++number)
		{
			L_String name;
			if (!archive.EntryExists(number) || !archive.GetEntryName(number, name) || !std::string(name.GetNarrow()).ends_with(ending))
				continue;
			Bytes bytes(archive.GetEntry(number)->unpackedSize);
			EXPECT_TRUE(archive.ReadEntryData(number, bytes.data(), uint32_t(bytes.size())));
			if (bytes.size() >= std::strlen(start) && std::memcmp(bytes.data(), start, std::strlen(start)) == 0)
				sizes.push_back(bytes.size());
		}
		return sizes;
	}
	size_t LargestEntry(const char* archiveName, const char* ending = "") const
	{
		const std::vector<size_t> sizes = EntrySizes(archiveName, ending);
		return sizes.empty() ? 0 : *std::max_element(sizes.begin(), sizes.end());
	}

	// The largest packed entry of any archive as the archive stores it: its block header and
	// stream.
	size_t LargestPackedEntry() const
	{
		size_t largest = 0;
		for (const auto& file : std::filesystem::directory_iterator(m_content.root + "/Archives"))
		{
			L_Archive archive;
			if (file.path().extension() != ".V3X" || !archive.Open(EnginePath(file.path().string()), false))
				continue;
			for (uint32_t number = 0; number < archive.GetEntryCount(); ++number)
				if (archive.GetEntry(number)->packed != 0 && archive.EntryInsideFile(number))
					largest = std::max(largest, sizeof(L_BlockHeader) + archive.GetEntry(number)->storedSize);
		}
		return largest;
	}

	// The size of each piece of a form that the levels hold, by form: "lake", "regions",
	// "spline", "path", "string", "name" (a string of at most 15 characters), "mask" and
	// "string table".
	std::map<std::string, std::vector<size_t>> LevelPieces() const
	{
		std::map<std::string, std::vector<size_t>> pieces;
		ContentLevelEngine engine;
		std::string error;
		EXPECT_TRUE(engine.Start(error)) << error;
		for (const auto& file : std::filesystem::recursive_directory_iterator(m_content.root + "/Levels"))
		{
			World world;
			if (file.path().extension() != ".wor")
				continue;
			EXPECT_TRUE(OpenContentLevel(m_content.description.database, ReadBytes(file.path()), world, error)) << file.path() << ": " << error;
			for (const LakeRecord& lake : world.Lakes)
				if (L_Lake* body = L_LakeManager::GetLake(lake.Body))
					pieces["lake"].push_back(WrittenSize([&](L_File& out)
						{ return body->Save(out); }));
			std::vector<const L_String*> strings = {&world.MapName, &world.MapDescription};
			for (const LakeRecord& lake : world.Lakes)
				strings.push_back(&lake.Name);
			for (uint32_t i = 0; i < world.GetPassabilityLayerCount(); ++i)
			{
				const PassabilityLayer& layer = *world.GetPassabilityLayerAt(i);
				strings.push_back(&layer.Name);
				if (layer.RegionGraph != nullptr && layer.HasRegions != 0)
					pieces["regions"].push_back(WrittenSize([&](L_File& out)
						{ return layer.RegionGraph->Save(out); }));
				for (const L_BitArray* mask : {layer.AllowMask.get(), layer.ForceOpenMask.get()})
					if (mask != nullptr)
						pieces["mask"].push_back(WrittenSize([&](L_File& out)
							{ return mask->WriteToFile(out); }));
			}
			for (const L_String* string : strings)
			{
				const size_t size = WrittenSize([&](L_File& out)
					{ return string->Write(out); });
				pieces["string"].push_back(size);
				if (string->GetLength() <= 15)
					pieces["name"].push_back(size);
			}
			for (uint32_t i = 0; i < world.CameraPaths.GetCount(); ++i)
			{
				const CameraPathRecord& path = world.CameraPaths[i];
				for (const L_HermiteSpline* spline : {&path.PositionSpline, &path.TargetSpline})
					pieces["spline"].push_back(WrittenSize([&](L_File& out)
						{ return spline->Save(out); }));
				pieces["path"].push_back(WrittenSize([&](L_File& out)
					{ return path.VelocityPath.Save(out); }));
			}
			pieces["string table"].push_back(world.StringTable.GetBlockSize());
		}
		return pieces;
	}

private:
	const BuiltContent& m_content;
};

size_t Largest(const std::vector<size_t>& sizes)
{
	return sizes.empty() ? 0 : *std::max_element(sizes.begin(), sizes.end());
}

// The sizes of a target's seeds, in the order the gatherer gives them, as the size rule has them:
// the largest real file of each form the target reads (every one for the sound readers, which
// take each sound effect), in the target's frame.
using SizeRule = std::function<std::vector<size_t>(const RealFiles&)>;

std::vector<size_t> Selected(std::vector<size_t> sizes)
{
	for (size_t& size : sizes)
		size += 1;
	return sizes;
}

const std::map<std::string, SizeRule>& SizeRules()
{
	static const std::map<std::string, SizeRule> rules = {
		// The largest archive file after its data header's free text, which ends at byte 0x1A.
		{"ArchiveFuzz",
			[](const RealFiles& real)
			{
				const Bytes file = real.LargestFile("Archives", ".V3X");
				const auto end = std::find(file.begin() + std::min<size_t>(12, file.size()), file.end(), uint8_t(0x1A));
				return std::vector<size_t>{size_t(file.end() - end) - 1};
			}},
		{"CompressedBlockFuzz", [](const RealFiles& real)
			{ return std::vector<size_t>{real.LargestPackedEntry()}; }},
		{"TextureFileFuzz", [](const RealFiles& real)
			{ return Selected({real.LargestEntry("Textures", ".tga"), real.LargestEntry("Textures", ".dds")}); }},
		{"WaveReaderFuzz", [](const RealFiles& real)
			{ return real.EntrySizes("SoundEffects", "", "RIFF"); }},
		{"SoundSourceFuzz", [](const RealFiles& real)
			{ return Selected(real.EntrySizes("SoundEffects")); }},
		{"SoundArchiveFuzz", [](const RealFiles& real)
			{ return std::vector<size_t>{real.LargestFile("Archives", "SoundEffects.V3X").size()}; }},
		{"ModelFuzz", [](const RealFiles& real)
			{ return Selected({real.LargestEntry("Skeletons"), real.LargestEntry("Weights"), real.LargestEntry("Cloths"),
				  real.LargestEntry("Meshes"), real.LargestEntry("Models")}); }},
		{"EffectFuzz", [](const RealFiles& real)
			{ return Selected({real.LargestEntry("Effects"), real.LargestEntry("UVAs"), real.LargestEntry("TextureAnimations")}); }},
		{"TerrainTileSetFuzz", [](const RealFiles& real)
			{ return std::vector<size_t>{real.LargestEntry("TerrainSets")}; }},
		// The largest table behind the length of an index that names it "Fuzz", and that index.
		{"ResourceDatabaseFuzz",
			[](const RealFiles& real)
			{
				rdbgen::RdbDatabase database;
				database.tables.emplace_back();
				database.tables.back().typeName = u"Fuzz";
				return std::vector<size_t>{4 + rdbgen::BuildIndexImage(database).size() + real.LargestFile("Database", ".rtb").size()};
			}},
		{"LakeFuzz", [](const RealFiles& real)
			{ return std::vector<size_t>{Largest(real.LevelPieces()["lake"])}; }},
		{"RegionsFuzz", [](const RealFiles& real)
			{ return std::vector<size_t>{Largest(real.LevelPieces()["regions"])}; }},
		{"SplineFuzz",
			[](const RealFiles& real)
			{
				auto pieces = real.LevelPieces();
				return std::vector<size_t>{Largest(pieces["spline"]), Largest(pieces["path"])};
			}},
		// The longest string, the longest of at most 15 characters and the largest mask, in turn.
		{"SerialFormFuzz",
			[](const RealFiles& real)
			{
				auto pieces = real.LevelPieces();
				return std::vector<size_t>{Largest(pieces["string"]) + Largest(pieces["name"]) + Largest(pieces["mask"])};
			}},
		{"SortedStringTableFuzz", [](const RealFiles& real)
			{ return std::vector<size_t>{Largest(real.LevelPieces()["string table"])}; }},
	};
	return rules;
}
} // namespace

class ContentFuzzSeedsTest : public testing::Test
{
protected:
	static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(s_content.Build("content-fuzz-seeds")); }
	static void TearDownTestSuite() { s_content.Remove(); }

	// The target's seeds within its largest input as the build declares it (its MAX_LEN); a
	// failure when the gatherer refuses, or gathers nothing and says no word of why.
	std::vector<ContentFuzzSeed> Gather(const char* target)
	{
		const auto fuzzer = std::find_if(std::begin(SeededFuzzers), std::end(SeededFuzzers), [&](const SeededFuzzer& f)
			{ return std::strcmp(f.target, target) == 0; });
		if (fuzzer == std::end(SeededFuzzers))
		{
			ADD_FAILURE() << target << " is not a target the build seeds from the content";
			return {};
		}
		std::vector<ContentFuzzSeed> seeds;
		std::string error;
		if (!GatherContentFuzzSeeds(target, s_content.root, fuzzer->maxLength, seeds, error))
			ADD_FAILURE() << error;
		else if (seeds.empty())
			ADD_FAILURE() << target << ": no seeds gathered, and no error said why";
		return seeds;
	}

	// The seed's bytes stand in a sample level file as they are: the form and size the level
	// stores, not one written afresh.
	bool InALevelFile(const ContentFuzzSeed& seed) const
	{
		for (const ContentLevel& level : s_content.description.levels)
		{
			std::string path = s_content.root + "/" + level.file;
			std::replace(path.begin(), path.end(), '\\', '/');
			std::ifstream in(path, std::ios::binary);
			const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
			if (std::search(file.begin(), file.end(), seed.bytes.begin(), seed.bytes.end()) != file.end())
				return true;
		}
		return false;
	}

	static BuiltContent s_content;
};

BuiltContent ContentFuzzSeedsTest::s_content;

TEST_F(ContentFuzzSeedsTest, EachSeedIsFramedAsItsTargetReadsIt)
{
	// The archive target writes a data header with its own free text before the input.
	const std::vector<ContentFuzzSeed> archives = Gather("ArchiveFuzz");
	ASSERT_EQ(archives.size(), 1u);
	static const uint8_t prefix[] = {'Q', 'M', 'R', 'D', 'L', 'V', '3', 'X', 0, 0, 0x80, 0x3F, 'x', 0x1A};
	std::vector<uint8_t> file(std::begin(prefix), std::end(prefix));
	file.insert(file.end(), archives[0].bytes.begin(), archives[0].bytes.end());
	const std::string archivePath = s_content.root + "/seed.V3X";
	WriteFile(archivePath, file.data(), file.size());
	L_Archive archive;
	ASSERT_TRUE(archive.Open(EnginePath(archivePath), false)) << archive.GetOpenFailure();
	EXPECT_EQ(archives[0].name, "sample-Textures");
	EXPECT_GT(archive.GetEntryCount(), 40u);

	// The block target reads the block header, then the stream: it unpacks with its CRC.
	const std::vector<ContentFuzzSeed> blocks = Gather("CompressedBlockFuzz");
	ASSERT_GT(blocks[0].bytes.size(), sizeof(L_BlockHeader));
	L_BlockHeader header;
	std::memcpy(&header, blocks[0].bytes.data(), sizeof(header));
	std::vector<uint8_t> unpacked(header.unpackedSize);
	EXPECT_EQ(DecompressBlock(blocks[0].bytes.data() + sizeof(header), uint32_t(blocks[0].bytes.size() - sizeof(header)), unpacked.data(),
				  uint32_t(unpacked.size()), header),
		header.unpackedSize);

	// The database target reads an index's length, the index, then the table of type "Fuzz".
	const std::vector<ContentFuzzSeed> tables = Gather("ResourceDatabaseFuzz");
	uint32_t indexLength = 0;
	std::memcpy(&indexLength, tables[0].bytes.data(), 4);
	ASSERT_LT(size_t(indexLength) + 4, tables[0].bytes.size());
	WriteFile(s_content.root + "/Fuzz.rdx", tables[0].bytes.data() + 4, indexLength);
	WriteFile(s_content.root + "/Fuzz.rtb", tables[0].bytes.data() + 4 + indexLength, tables[0].bytes.size() - 4 - indexLength);
	L_ResourceDatabase database;
	ASSERT_TRUE(database.Load(EnginePath(s_content.root + "/Fuzz.rdx")));
	EXPECT_GT(database.GetRowCount(database.FindType(L_String("Fuzz"))), 10);

	// Targets that read several forms take a selector byte first: the texture target 0 for a
	// TGA, 1 for a DDS.
	const std::vector<ContentFuzzSeed> textures = Gather("TextureFileFuzz");
	ASSERT_EQ(textures.size(), 2u);
	EXPECT_EQ(textures[0].bytes[0], 0);
	EXPECT_EQ(textures[1].bytes[0], 1);
	EXPECT_EQ(std::memcmp(textures[1].bytes.data() + 1, "DDS ", 4), 0);
}

TEST_F(ContentFuzzSeedsTest, TheWorldFileFormsArePiecesOfTheLevelsThatTheirTargetsReadersTakeWhole)
{
	const ContentLevel& sample = s_content.description.levels.front();
	const std::vector<ContentFuzzSeed> lakes = Gather("LakeFuzz");
	const std::vector<ContentFuzzSeed> regions = Gather("RegionsFuzz");
	const std::vector<ContentFuzzSeed> splines = Gather("SplineFuzz");
	const std::vector<ContentFuzzSeed> serial = Gather("SerialFormFuzz");
	const std::vector<ContentFuzzSeed> tables = Gather("SortedStringTableFuzz");
	for (const std::vector<ContentFuzzSeed>* seeds : {&lakes, &regions, &splines, &tables})
		for (const ContentFuzzSeed& seed : *seeds)
			EXPECT_TRUE(InALevelFile(seed)) << seed.name;

	// A lake body loads into a lake of the manager.
	ASSERT_EQ(lakes.size(), 1u);
	{
		ContentLevelEngine engine;
		std::string error;
		ASSERT_TRUE(engine.Start(error)) << error;
		L_Lake* lake = L_LakeManager::GetLake(L_LakeManager::AllocateLake());
		ASSERT_NE(lake, nullptr);
		SeedFile in(lakes[0]);
		EXPECT_TRUE(lake->Load(in.file));
		EXPECT_TRUE(in.AtEnd());
		lake->Kill();
	}

	// The region graph of a layer of the map's cells.
	ASSERT_EQ(regions.size(), 1u);
	{
		SeedFile in(regions[0]);
		Regions graph;
		EXPECT_TRUE(graph.Load(in.file)) << graph.GetLoadError();
		EXPECT_TRUE(in.AtEnd());
		EXPECT_EQ(graph.Width, sample.size);
		EXPECT_FALSE(graph.RegionList.empty());
	}

	// The target reads its input as a Hermite spline and as a keyframe path: one seed of each.
	ASSERT_EQ(splines.size(), 2u);
	{
		SeedFile spline(splines[0]), path(splines[1]);
		L_HermiteSpline positions;
		L_KeyframePath rotations;
		EXPECT_TRUE(positions.Load(spline.file));
		EXPECT_TRUE(spline.AtEnd());
		EXPECT_TRUE(rotations.Load(path.file));
		EXPECT_TRUE(path.AtEnd());
	}

	// A string, a string of at most 15 characters and a mask of the map's cells, in the order the
	// target reads them.
	ASSERT_EQ(serial.size(), 1u);
	{
		SeedFile in(serial[0]);
		L_String text;
		L_FixedString<15> name;
		L_BitArray mask;
		ASSERT_TRUE(text.Read(in.file));
		EXPECT_TRUE(std::any_of(s_content.description.levels.begin(), s_content.description.levels.end(), [&](const ContentLevel& level)
			{ return level.description == text.GetNarrow(); }))
			<< text.GetNarrow();
		EXPECT_TRUE(name.Read(in.file));
		EXPECT_FALSE(name.IsEmpty());
		ASSERT_TRUE(mask.ReadFromFile(in.file));
		EXPECT_EQ(mask.GetBitCount(), sample.size * sample.size);
		EXPECT_TRUE(in.AtEnd());
	}

	// The string table is the block its section stores after the block's size.
	ASSERT_EQ(tables.size(), 1u);
	L_SortedStringTable table;
	ASSERT_TRUE(table.ReadBlock(tables[0].bytes.data(), uint32_t(tables[0].bytes.size())));
	EXPECT_EQ(table.GetBlockSize(), tables[0].bytes.size());
	uint32_t index = 0;
	EXPECT_TRUE(table.Find(L_String(sample.cameraPaths.front().name.c_str()), index));
}

TEST_F(ContentFuzzSeedsTest, ARealFileLongerThanTheTargetsLargestInputIsRefused)
{
	std::vector<ContentFuzzSeed> seeds;
	std::string error;
	EXPECT_FALSE(GatherContentFuzzSeeds("ArchiveFuzz", s_content.root, 65536, seeds, error));
	EXPECT_NE(error.find("raise MAX_LEN"), std::string::npos) << error;
	EXPECT_FALSE(GatherContentFuzzSeeds("NoSuchFuzz", s_content.root, 65536, seeds, error));
	EXPECT_NE(error.find("NoSuchFuzz"), std::string::npos) << error;
}

TEST_F(ContentFuzzSeedsTest, TheSoundModelEffectAndTerrainSetSeedsAreFramedAsTheirTargetsReadThem)
{
	// The WAVE reader takes each WAVE sound effect as it is.
	for (const ContentFuzzSeed& seed : Gather("WaveReaderFuzz"))
	{
		L_WaveReader reader;
		EXPECT_TRUE(reader.Open(seed.bytes.data(), uint32_t(seed.bytes.size()), false)) << seed.name;
	}

	// The sound source opens, behind selector 0, the kind its probe finds.
	for (const ContentFuzzSeed& seed : Gather("SoundSourceFuzz"))
	{
		ASSERT_GT(seed.bytes.size(), 1u);
		EXPECT_EQ(seed.bytes[0], 0) << seed.name;
		uint32_t key = SOUNDKEY_CALLERBITS;
		int32_t kind = SOUNDSOURCE_NONE;
		L_SoundSource::Probe(key, kind, seed.bytes.data() + 1, uint32_t(seed.bytes.size() - 1));
		L_SoundSource source;
		EXPECT_NE(kind, SOUNDSOURCE_NONE) << seed.name;
		EXPECT_TRUE(source.Open(seed.bytes.data() + 1, uint32_t(seed.bytes.size() - 1), kind)) << seed.name;
	}

	// The sound archive target writes its input to a file and opens it by names only.
	const std::vector<ContentFuzzSeed> archives = Gather("SoundArchiveFuzz");
	ASSERT_EQ(archives.size(), 1u);
	const std::string archivePath = s_content.root + "/sounds.V3X";
	WriteFile(archivePath, archives[0].bytes.data(), archives[0].bytes.size());
	L_Archive archive;
	ASSERT_TRUE(archive.Open(EnginePath(archivePath), true)) << archive.GetOpenFailure();
	L_SoundEffectArchive sounds(&archive);
	L_String member;
	uint32_t memberSize = 0;
	EXPECT_TRUE(sounds.MemberInfo(0, member, memberSize));
	EXPECT_GT(memberSize, 0u);

	// The model and effect targets read the form a selector byte names, and each seed loads.
	struct SelectedReader
	{
		uint8_t selector;
		std::function<bool(L_File&)> read;
	};
	const struct
	{
		const char* target;
		std::vector<SelectedReader> readers; // in the order of the seeds
	} selected[] = {
		{"ModelFuzz",
			{{0, [](L_File& file)
				 { return L_SkeletonDefinition().Load(file); }},
				{1, [](L_File& file)
					{ return L_WeightsDefinition().Load(file); }},
				{3, [](L_File& file)
					{ return L_ClothInstance().Load(file, nullptr, 0x212); }},
				{5, [](L_File& file)
					{ return L_MeshData().Load(file); }},
				{6, [](L_File& file)
					{ return L_ModelDefinition().Load(file); }}}},
		{"EffectFuzz",
			{{0, [](L_File& file)
				 { return L_EffectDefinition().Read(file); }},
				{1, [](L_File& file)
					{ return L_UVAnimation().Read(file); }},
				{2, [](L_File& file)
					{ return L_TextureAnimation().Read(file); }}}},
	};
	for (const auto& target : selected)
	{
		const std::vector<ContentFuzzSeed> seeds = Gather(target.target);
		ASSERT_EQ(seeds.size(), target.readers.size()) << target.target;
		for (size_t i = 0; i < seeds.size(); ++i)
		{
			L_File file;
			EXPECT_EQ(seeds[i].bytes[0], target.readers[i].selector) << seeds[i].name;
			EXPECT_TRUE(file.OpenMemory(seeds[i].bytes.data() + 1, seeds[i].bytes.size() - 1, false) && target.readers[i].read(file)) << seeds[i].name;
		}
	}

	// The terrain set is the set file, read as the document reads a set from its archive.
	const std::vector<ContentFuzzSeed> sets = Gather("TerrainTileSetFuzz");
	ASSERT_EQ(sets.size(), 1u);
	MemoryArchive setArchive;
	setArchive.Add("Fuzz.ter", sets[0].bytes);
	std::vector<CTileSetTexture> textures;
	EXPECT_TRUE(CTerrainTileSet::ReadFromFile(L_String("Fuzz"), textures, &setArchive));
	EXPECT_FALSE(textures.empty());
}

// Every target the build seeds from the content gets, within its largest input, the largest real
// file of each form it reads, as found here from the tree: a smaller file would leave the sizes
// that matter untried.
TEST_F(ContentFuzzSeedsTest, EachSeedIsTheLargestRealFileOfItsFormAndFitsItsTargetsLargestInput)
{
	std::set<std::string> seeded, ruled;
	for (const SeededFuzzer& fuzzer : SeededFuzzers)
		seeded.insert(fuzzer.target);
	for (const auto& rule : SizeRules())
		ruled.insert(rule.first);
	EXPECT_EQ(seeded, ruled);

	const RealFiles real(s_content);
	for (const SeededFuzzer& fuzzer : SeededFuzzers)
	{
		SCOPED_TRACE(fuzzer.target);
		const std::vector<ContentFuzzSeed> seeds = Gather(fuzzer.target);
		const auto rule = SizeRules().find(fuzzer.target);
		if (seeds.empty() || rule == SizeRules().end())
			continue;
		const std::vector<size_t> expected = rule->second(real);
		ASSERT_EQ(seeds.size(), expected.size());
		for (size_t i = 0; i < seeds.size(); ++i)
		{
			EXPECT_GT(expected[i], 1u) << seeds[i].name;
			EXPECT_EQ(seeds[i].bytes.size(), expected[i]) << seeds[i].name;
		}
	}
}
