// The full 512 x 512 world of the world-file benchmarks: noise hills with two regioned layers,
// two lakes with bodies, 1,800 placed objects, 250 effects and 250 decals, on the recording
// device. Declare it before anything that opens its saved bytes.
#pragma once

#include "L_File.h"
#include "L_LakeDesc.h"
#include "L_LakeManager.h"
#include "L_Path.h"
#include "L_Terrain.h"
#include "LakeDescriptions.h"
#include "WorldBenchSupport.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace FullWorldBench
{
constexpr uint32_t Side = 512;

inline float NoWater(float, float)
{
	return 0.0f;
}

// A file of the benchmark's in the system's temporary folder, in both of its forms; removed
// afterwards.
struct BenchFile
{
	explicit BenchFile(const char* name) : system(std::filesystem::temp_directory_path() / name)
	{
		ProgramPath(system.c_str(), program);
	}
	~BenchFile()
	{
		std::error_code ignored;
		std::filesystem::remove(system, ignored);
	}
	std::filesystem::path system;
	L_String program;
};

// The plain disk peer of a load: one read of the whole file into bytes, as a program that only
// wants the bytes would do it.
inline bool RawRead(const std::filesystem::path& path, std::vector<uint8_t>& bytes)
{
	const int descriptor = open(path.c_str(), O_RDONLY);
	if (descriptor < 0)
		return false;
	size_t done = 0;
	while (done < bytes.size())
	{
		const ssize_t got = read(descriptor, bytes.data() + done, bytes.size() - done);
		if (got <= 0)
			break;
		done += size_t(got);
	}
	close(descriptor);
	return done == bytes.size();
}

// The terrain's vertex block as the section writes it: 20-byte records of height, the two
// colours, the shade and the water word.
inline std::vector<uint8_t> VertexRecords(const L_Terrain& terrain)
{
	const uint32_t count = terrain.GetVertexCount();
	std::vector<uint8_t> raw(size_t(count) * 20);
	for (uint32_t n = 0; n < count; ++n)
	{
		const L_TerrainVertex& v = *terrain.GetVertex(n);
		uint8_t* record = raw.data() + size_t(n) * 20;
		std::memcpy(record, &v.height, 4);
		std::memcpy(record + 4, &v.diffuse.value, 4);
		std::memcpy(record + 8, &v.specular.value, 4);
		std::memcpy(record + 12, &v.shade, 4);
		std::memcpy(record + 16, &v.water, 4);
	}
	return raw;
}

inline double ThreadSeconds()
{
	timespec now;
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
	return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct LakeEngine
{
	LakeEngine() { L_LakeManager::Init(L_LakeArchiveContext(), nullptr, nullptr); }
	~LakeEngine() { L_LakeManager::Kill(); }
};

struct FullWorld
{
	FullWorld()
	{
		WorldBenchEngine::GiveHillsAndLayers(world, Side, 48, true);
		if (!world.BuildRegions(NoWater))
			std::fprintf(stderr, "the benchmark's regions could not be built\n");

		world.Lakes.Allocate(2);
		for (uint32_t i = 0; i < 2; ++i)
		{
			L_LakeDesc desc;
			LakeRectangle rectangle;
			rectangle.cellsX = rectangle.cellsY = 64;
			rectangle.originX = rectangle.originY = 64.0f + 256.0f * float(i);
			DescribeLakeRectangle(desc, rectangle);
			DescribeEditorLayers(desc);
			world.Lakes[i].LakeId = i + 1;
			world.Lakes[i].Body = L_LakeManager::CreateLake(desc);
		}
		world.PlacedObjects.Allocate(1800);
		for (uint32_t i = 0; i < 1800; ++i)
		{
			PlacedObjectRecord& object = world.PlacedObjects[i];
			object.NameIndex = -1;
			object.Kind = i % 3;
			object.Position = L_Vector(float(i % 512), float(i / 4), 1.0f, 1.0f);
			if (i % 50 == 0)
			{
				object.MemberCount = 3;
				object.MemberValues = new uint32_t[3]{1, 2, 3};
				object.MemberNameIndices = new int32_t[3]{-1, -1, -1};
			}
		}
		world.PlacedEffects.Allocate(250);
		world.PlacedDecals.Allocate(250);
		for (uint32_t i = 0; i < 250; ++i)
		{
			world.PlacedEffects[i].Position = L_Vector(float(i), float(i), 0.0f, 1.0f);
			world.PlacedDecals[i].Position = L_Vector(float(i), float(250 - i), 0.0f, 1.0f);
		}
		const uint32_t vertices = (Side + 1) / 2 + 1;
		world.CameraHeightGrid.Allocate(vertices * vertices);
	}

	// What one save writes, and the terrain body's part of it.
	std::vector<uint8_t> SaveBytes()
	{
		L_File file;
		file.CreateMemory();
		if (!world.SaveToFile(file))
			std::fprintf(stderr, "the benchmark's world could not be saved: %s\n", world.GetFileError().c_str());
		const uint8_t* data = nullptr;
		uint64_t size = 0;
		file.GetMemoryBlock(data, size);
		return std::vector<uint8_t>(data, data + size);
	}

	// Seconds to save, and to load, the terrain body alone; and its bytes.
	void TimeTerrainBody(double& save, double& load, uint64_t& bytes)
	{
		L_Terrain& terrain = *world.GetTerrain();
		L_File out;
		out.CreateMemory();
		double start = ThreadSeconds();
		terrain.Save(out);
		save = ThreadSeconds() - start;
		const uint8_t* data = nullptr;
		out.GetMemoryBlock(data, bytes);
		const std::vector<uint8_t> body(data, data + bytes);
		L_File in;
		in.OpenMemory(body.data(), body.size(), false);
		start = ThreadSeconds();
		terrain.Load(in);
		load = ThreadSeconds() - start;
	}

	WorldBenchEngine engine;
	LakeEngine lakes;
	World world;
};

}
