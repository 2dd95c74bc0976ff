// Re-seating the placed items after a terrain edit: the catalogue's DropItemsToTerrain with
// 1,000 units, 1,800 objects and 10 walkable bridges on a 512 x 512 noise terrain (it runs
// after every terrain stroke and its undo), raced against the same number of plain
// L_Terrain::GetHeightAt calls at the items' places, which is the least any re-seating costs.
// Every hundredth unit stands on a bridge. The bridges are not joinable, so they keep their
// surfaces (models are not set up here) while the units on them are seated on their decks.
#include "CPlaceableCatalog.h"
#include "Interleaved.h"
#include "L_File.h"
#include "L_MeshData.h"
#include "L_Terrain.h"
#include "MeshWriters.h"
#include "ModelSamples.h"
#include "WalkableSurface.h"
#include "WorldBenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace
{
constexpr uint32_t Side = 512;
constexpr int Units = 1000;
constexpr int Objects = 1800;
constexpr int Bridges = 10;

struct Scene
{
	WorldBenchEngine engine; // before the world, which goes first
	World world;
	L_MeshData deck; // 8 x 2 units, walkable, 3 above its object
	CPlaceableCatalog catalog;
	std::vector<L_Vector> places; // every item's (x, y), for the peer
	const L_Terrain& Terrain() const { return *world.GetTerrain(); }
};

Scene& TheScene()
{
	static Scene* scene = []
	{
		auto* made = new Scene;
		TerrainWriters::TerrainBuild build;
		build.columns = build.rows = Side;
		build.shape = TerrainWriters::TerrainShape::Noise;
		build.amplitude = 20.0f;
		build.seed = 7;
		WorldBenchEngine::GiveTerrain(made->world, build);
		if (made->world.GetTerrain() == nullptr)
			std::abort();

		ModelWriters::MeshDescription deck = ModelSamples::QuadGrid(8, 2);
		deck.flags = L_MeshData::FlagWalkable;
		for (L_Vector& p : deck.positions)
			p.z = 3.0f;
		const std::vector<uint8_t> bytes = ModelWriters::WriteMesh(deck, 2.0f);
		L_File file;
		if (!file.OpenMemory(bytes.data(), bytes.size(), false) || !made->deck.Load(file))
			std::abort();

		std::mt19937 random(5);
		std::uniform_real_distribution<float> across(4.0f, float(Side) - 12.0f);
		uint32_t id = 1;
		std::vector<L_Vector> bridges;
		for (int i = 0; i < Objects; ++i)
		{
			auto* object = new CMapObject();
			object->SetKind(PlaceableObject);
			object->SetId(++id);
			L_Vector place(across(random), across(random), 0.0f);
			place.z = made->Terrain().GetHeightAt(place.x, place.y); // a bridge's deck stands 3 above
			object->SetPosition(place);
			if (i < Bridges)
			{
				object->SetGroupId(-1);
				auto* surface = new WalkableSurface();
				surface->Build(made->deck, object, place, L_Quaternion(0.0f, 0.0f, 0.0f, 1.0f));
				object->SetWalkableSurface(surface);
				bridges.push_back(place);
			}
			made->catalog.AddItem(object);
			made->places.push_back(place);
		}
		for (int i = 0; i < Units; ++i)
		{
			auto* unit = new CMapObject();
			unit->SetKind(PlaceableUnit);
			unit->SetId(++id);
			L_Vector place(across(random), across(random), 0.0f);
			if (i % (Units / Bridges) == 0)
				place = bridges[size_t(i / (Units / Bridges))] + L_Vector(4.0f, 1.0f, 0.0f);
			unit->SetPosition(place);
			made->catalog.AddItem(unit);
			made->places.push_back(place);
		}
		return made;
	}();
	return *scene;
}

void DropItemsToTerrain(benchmark::State& state)
{
	Scene& scene = TheScene();
	float sink = 0.0f;
	BenchInterleaved::Race(
		state, [&]
		{ scene.catalog.DropItemsToTerrain(scene.Terrain()); },
		[&]
		{
			for (const L_Vector& place : scene.places)
				sink += scene.Terrain().GetHeightAt(place.x, place.y);
		});
	benchmark::DoNotOptimize(sink);
	state.counters["items"] = double(scene.places.size());
}
BENCHMARK(DropItemsToTerrain)->Unit(benchmark::kMicrosecond);
} // namespace
