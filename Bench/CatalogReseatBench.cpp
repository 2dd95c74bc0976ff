// Re-seating the placed items after a terrain edit, with 1,000 units, 1,800 objects and 10
// walkable bridges on a 512 x 512 noise terrain. DropItemsToTerrain (the whole pass) races
// the same number of plain L_Terrain::GetHeightAt calls at the items' places, which is the
// least any whole re-seating costs. ReseatAfterStroke re-seats after one stroke of a brush 16
// cells across, eight dabs in a row over the first bridge, racing plain look-ups of the items
// under the stroke (those whose ground the stroke changed). Every hundredth unit stands on a
// bridge. The bridges are not joinable, so they keep their surfaces (models are not set up
// here) while the units on them are seated on their decks.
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
		state, "vs_plain", [&]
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

// Eight dabs of a brush 16 cells across (17 x 17 vertices), 6 vertices apart along x, centred
// on the first bridge.
std::vector<TerrainVertexRect> StrokeOverFirstBridge(const Scene& scene)
{
	constexpr uint32_t Brush = 16, Step = 6, Dabs = 8;
	const L_Vector& bridge = scene.places[0];
	const uint32_t centreColumn = uint32_t(bridge.x), centreRow = uint32_t(bridge.y);
	std::vector<TerrainVertexRect> dabs;
	for (uint32_t dab = 0; dab < Dabs; ++dab)
	{
		const uint32_t column = centreColumn + dab * Step - (Dabs - 1) * Step / 2;
		dabs.push_back(TerrainVertexRect{column - Brush / 2, centreRow - Brush / 2, column + Brush / 2, centreRow + Brush / 2});
	}
	return dabs;
}

void ReseatAfterStroke(benchmark::State& state)
{
	Scene& scene = TheScene();
	const L_Terrain& terrain = scene.Terrain();
	scene.catalog.DropItemsToTerrain(terrain); // seated before the stroke
	const std::vector<TerrainVertexRect> stroke = StrokeOverFirstBridge(scene);
	// The items whose ground the stroke changed: their ground vertex's planes read an edited
	// height, so it lies in a dab or one column or row before it.
	std::vector<L_Vector> under;
	for (const L_Vector& place : scene.places)
	{
		uint32_t c, r;
		terrain.GetHeightVertex(place.x, place.y, c, r);
		for (const TerrainVertexRect& dab : stroke)
			if (c + 1 >= dab.firstColumn && c <= dab.lastColumn && r + 1 >= dab.firstRow && r <= dab.lastRow)
			{
				under.push_back(place);
				break;
			}
	}
	scene.catalog.DropItemsToTerrain(terrain, stroke); // the index is built once, before the race
	// Each run repeats its work, so that reading the thread's clock weighs little beside it.
	constexpr int Repeats = 20;
	float sink = 0.0f;
	BenchInterleaved::Race(
		state, "vs_plain", [&]
		{
			for (int n = 0; n < Repeats; ++n)
				scene.catalog.DropItemsToTerrain(terrain, stroke); },
		[&]
		{
			for (int n = 0; n < Repeats; ++n)
				for (const L_Vector& place : under)
					sink += terrain.GetHeightAt(place.x, place.y);
		});
	benchmark::DoNotOptimize(sink);
	state.counters["items_under"] = double(under.size());
	state.counters["stroke_us"] = state.counters["ours_us"] / Repeats;
}
BENCHMARK(ReseatAfterStroke)->Unit(benchmark::kMicrosecond);
} // namespace
