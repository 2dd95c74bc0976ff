// The object tool on the full 512 x 512 world (its terrain, 250 effects and 250 decals) opened
// in the document on the recording device, with 1,800 objects and 1,000 units placed over it,
// seen whole from high above so that every item is a visible one:
//   DragTick: one move tick of a drag with 500 items selected (each item's placement check
//     against every visible item, the move along the ground and the Properties bar's refresh)
//     as a share of the 10 ms input tick.
//   RubberBandTick: one tick of a rubber band over the middle of the view, every item of every
//     kind tested against the selection volume, as a share of the same tick; at the scene's
//     3,300 items and at four times as many (each item copied three times, a little aside), so
//     that the two shares say how the tick grows with the count.
#include "CMapObject.h"
#include "CPlaceableCatalog.h"
#include "CWedDoc.h"
#include "FullWorldDocument.h"
#include "L_ArchiveRegistry.h"
#include "L_Rasterizer.h"
#include "L_ResourceDatabase.h"
#include "ObjectTool.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

namespace
{
using namespace FullWorldBench;

constexpr double TickSeconds = 0.010;
constexpr uint32_t Objects = 1800, Units = 1000;
constexpr int32_t WallType = 547, SoldierType = 0; // sample content types
constexpr uint32_t Dragged = 500;

class ObjectBench : public FullWorldDocumentBench
{
public:
	ObjectBench() : FullWorldDocumentBench("TovaraObjectDragBench.wor", true)
	{
		CPlaceableCatalog& catalog = m_document->GetCatalog();
		uint32_t id = m_document->GetItemCounter();
		const L_Terrain& terrain = *m_document->GetWorld().GetTerrain();
		// The world file's own map objects name no strings, so the open leaves them out: the
		// scene's are made here, spread over the map.
		const int32_t kinds[2] = {PlaceableObject, PlaceableUnit};
		const int32_t types[2] = {WallType, SoldierType};
		const uint32_t counts[2] = {Objects, Units};
		for (int n = 0; n < 2; ++n)
		{
			const CPlaceableType* type = catalog.GetTypeRecord(kinds[n], types[n]);
			if (type == nullptr)
				std::abort();
			for (uint32_t i = 0; i < counts[n]; ++i)
			{
				CWorldItem* item = catalog.CreateItem(kinds[n], types[n], ++id, 1, type->model);
				if (item == nullptr)
					std::abort();
				const float x = 8.0f + float((i * 37 + uint32_t(n) * 11) % 496), y = 8.0f + float((i * 91 + uint32_t(n) * 5) % 496);
				item->SetPosition(L_Vector(x, y, terrain.GetHeightAt(x, y)));
			}
		}
		m_document->SetItemCounter(id);
		// The whole map in view from high above its south edge.
		L_Projection projection;
		projection.Set(1.2f, 1.25f, 1.0f, 5000.0f);
		L_Rasterizer::SetProjectionMatrix(projection);
		m_camera = L_Vector(256.0f, -300.0f, 900.0f);
		L_Rasterizer::SetViewMatrix(m_camera, L_Vector(256.0f, 256.0f, 0.0f), L_Vector(0.0f, 0.0f, 1.0f, 0.0f));
		catalog.UpdateVisibleItems();
	}

	CPlaceableCatalog& Catalog() { return m_document->GetCatalog(); }
	const L_Vector& Camera() const { return m_camera; }

	// Every item of the scene copied until there are scale times as many, each copy of the
	// same kind and type a little aside from its original.
	void Grow(uint32_t scale)
	{
		CPlaceableCatalog& catalog = Catalog();
		const L_Terrain& terrain = *m_document->GetWorld().GetTerrain();
		uint32_t id = m_document->GetItemCounter();
		for (; m_scale < scale; ++m_scale)
			for (int32_t kind = PlaceableUnit; kind <= int32_t(PlaceableDecal); ++kind)
			{
				std::vector<const CWorldItem*> originals;
				for (const L_PointerList::Node* node = catalog.GetItemList(kind)->GetHead(); node != nullptr; node = node->next)
					originals.push_back(static_cast<const CWorldItem*>(node->value));
				const uint32_t count = uint32_t(originals.size()) / m_scale;
				for (uint32_t i = 0; i < count; ++i)
				{
					const CWorldItem& original = *originals[i];
					CWorldItem* item = catalog.CreateItem(kind, CopyType(kind, original.GetTypeIndex()), ++id, 1,
						kind <= int32_t(PlaceableObject) ? catalog.GetTypeRecord(kind, original.GetTypeIndex())->model : 0);
					if (item == nullptr)
						std::abort();
					L_Vector at;
					original.GetPosition(at);
					at.x = std::min(at.x + 1.5f * float(m_scale), 510.0f);
					at.y = std::min(at.y + 1.0f * float(m_scale), 510.0f);
					at.z = terrain.GetHeightAt(at.x, at.y);
					item->SetPosition(at);
				}
			}
		m_document->SetItemCounter(id);
		catalog.UpdateVisibleItems();
	}

	// The world file's effects and decals name types the content's tables may not have: their
	// copies take the first type of their kind there is.
	int32_t CopyType(int32_t kind, int32_t type)
	{
		const auto known = [&](int32_t index)
		{
			return kind == PlaceableEffect ? Catalog().GetEffects().GetType(uint32_t(index)) != nullptr
				: kind == PlaceableDecal   ? Catalog().GetDecals().GetType(uint32_t(index)) != nullptr
										   : true;
		};
		for (int32_t index = 0; !known(type) && index < 4096; ++index)
			type = index;
		return type;
	}

	uint32_t ItemCount()
	{
		uint32_t count = 0;
		for (int32_t kind = PlaceableUnit; kind <= int32_t(PlaceableDecal); ++kind)
			count += Catalog().GetItemList(kind)->GetCount();
		return count;
	}

	uint32_t VisibleMapObjects()
	{
		uint32_t count = 0;
		for (int32_t kind = PlaceableUnit; kind <= int32_t(PlaceableObject); ++kind)
			for (const L_PointerList::Node* node = Catalog().GetItemList(kind)->GetHead(); node != nullptr; node = node->next)
				count += static_cast<const CWorldItem*>(node->value)->IsVisible() ? 1 : 0;
		return count;
	}

private:
	L_Vector m_camera;
	uint32_t m_scale = 1;
};

ObjectBench& Bench()
{
	static ObjectBench* bench = new ObjectBench;
	return *bench;
}

void DragTick(benchmark::State& state)
{
	ObjectBench& bench = Bench();
	CPlaceableCatalog& catalog = bench.Catalog();
	catalog.ClearSelection();
	uint32_t selected = 0;
	for (int32_t kind = PlaceableUnit; kind <= int32_t(PlaceableObject) && selected < Dragged; ++kind)
		for (const L_PointerList::Node* node = catalog.GetItemList(kind)->GetHead(); node != nullptr && selected < Dragged; node = node->next)
		{
			catalog.SelectItem(static_cast<CWorldItem*>(node->value));
			++selected;
		}
	catalog.translationMode = 0;
	catalog.dragTransform = 0;
	catalog.dragInProgress = true;
	ObjectToolState tool;
	ToolInput input;
	input.left = input.leftBefore = true;
	input.hit = true;
	input.dx = 1;
	input.clientWidth = 800;
	input.clientHeight = 600;
	input.pickDirection = L_Vector(0.0f, 0.6f, -0.8f, 0.0f);
	float step = 0.25f;
	double total = 0.0;
	for (auto _ : state)
	{
		input.hitChange = L_Vector(step, 0.0f, 0.0f, 0.0f);
		const double start = ThreadSeconds();
		DragObjects(bench.Document(), tool, input, bench.Camera());
		total += ThreadSeconds() - start;
		step = -step; // back and forth, so the items stay where the world put them
	}
	catalog.dragInProgress = false;
	catalog.ClearSelection();
	const double tick = total / double(state.iterations());
	state.counters["tick_ms"] = tick * 1e3;
	state.counters["share_of_10ms"] = tick / TickSeconds;
	state.counters["selected"] = double(selected);
	state.counters["visible"] = double(bench.VisibleMapObjects());
}

void RubberBandTick(benchmark::State& state)
{
	ObjectBench& bench = Bench();
	bench.Grow(uint32_t(state.range(0)));
	CPlaceableCatalog& catalog = bench.Catalog();
	catalog.ClearSelection();
	const L_Viewport& viewport = L_Rasterizer::GetViewport();
	const L_ScreenRect band{int(viewport.Width / 4), int(viewport.Height / 4), int(viewport.Width * 3 / 4), int(viewport.Height * 3 / 4)};
	double total = 0.0;
	for (auto _ : state)
	{
		const double start = ThreadSeconds();
		catalog.SelectInVolume(band, false, false);
		total += ThreadSeconds() - start;
	}
	const double tick = total / double(state.iterations());
	state.counters["tick_ms"] = tick * 1e3;
	state.counters["share_of_10ms"] = tick / TickSeconds;
	state.counters["selected"] = double(catalog.GetSelection().GetCount());
	state.counters["visible"] = double(bench.VisibleMapObjects());
	state.counters["items"] = double(bench.ItemCount());
	catalog.ClearSelection();
}
} // namespace

BENCHMARK(DragTick)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(RubberBandTick)->Unit(benchmark::kMillisecond)->Iterations(50)->Arg(1)->Arg(4);
