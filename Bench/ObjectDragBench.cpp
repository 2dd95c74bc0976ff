// The object tool on the full 512 x 512 world (its terrain, 250 effects and 250 decals) opened
// in the document on the recording device, with 1,800 objects and 1,000 units placed over it,
// seen whole from high above so that every item is a visible one:
//   DragTick: one move tick of a drag with 500 items selected (each item's placement check
//     against every visible item, the move along the ground and the Properties bar's refresh)
//     as a share of the 10 ms input tick.
//   RubberBandTick: one input tick of a rubber band over the middle of the view as the view
//     runs the tool: the band's far corner moved a few pixels (so that items come into it and
//     go out), the pick along the cursor's ray, the tool's walk for a walkable surface under it,
//     every item of every kind tested against the selection volume and the highlight under the
//     cursor; as a share of the same tick; at the scene's 3,300 items and at four times as many
//     (each item copied three times, a little aside), so that the two shares say how the tick
//     grows with the count.
#include "CMapObject.h"
#include "CPlaceableCatalog.h"
#include "CTerrainTool.h"
#include "CWedDoc.h"
#include "FullWorldDocument.h"
#include "L_ArchiveRegistry.h"
#include "L_Rasterizer.h"
#include "L_ResourceDatabase.h"
#include "ObjectTool.h"
#include "ViewTickBench.h"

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
	ObjectBench()
		: FullWorldDocumentBench("TovaraObjectDragBench.wor", true),
		  m_view(*m_document, L_Rasterizer::GetViewport().Width, L_Rasterizer::GetViewport().Height)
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
		// The whole map in view from high above its south edge, every point of it within the
		// reach of the view's pick along the cursor's ray.
		L_Projection projection;
		projection.Set(1.2f, 1.25f, 1.0f, 5000.0f);
		L_Rasterizer::SetProjectionMatrix(projection);
		m_camera = L_Vector(256.0f, -100.0f, 550.0f);
		m_view.Camera().Get().projection = projection;
		m_view.Camera().Place(m_camera, L_Vector(256.0f, 256.0f, 0.0f));
		catalog.UpdateVisibleItems();
		// The view's select sub-mode with the tools of the program: the terrain tool's
		// registration gives every mode's tick its footprint.
		m_document->SetToolMode(CWedDoc::ToolModeObjects);
		m_document->SetEditSubMode(CWedDoc::SubModeSelect);
		RegisterTerrainTool();
		RegisterObjectTool();
	}

	CPlaceableCatalog& Catalog() { return m_document->GetCatalog(); }
	const L_Vector& Camera() const { return m_camera; }
	ViewTickBench& View() { return m_view; }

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
	ViewTickBench m_view;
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
	ViewTickBench& view = bench.View();
	const L_Viewport& viewport = L_Rasterizer::GetViewport();
	const int32_t width = int32_t(viewport.Width), height = int32_t(viewport.Height);
	// The band starts a quarter into the view, at the first place along its diagonal where the
	// press picks no item: a press over one would drag it instead.
	int32_t startX = width / 4, startY = height / 4;
	for (int32_t tries = 0; tries < 16; ++tries, startX += 3, startY += 2)
	{
		view.Tick(startX, startY, false); // the highlight follows the cursor
		view.Tick(startX, startY, true);
		if (view.Input().GetRubberBand().IsShown())
			break;
		view.Tick(startX, startY, false);
		catalog.ClearSelection();
	}
	if (!view.Input().GetRubberBand().IsShown())
	{
		state.SkipWithError("every press picked an item");
		return;
	}
	// The far corner moves to and fro by four pixels a tick about three quarters into the view.
	const int32_t cornerX = width * 3 / 4, cornerY = height * 3 / 4, Reach = 40, Step = 4;
	int32_t offset = -Reach, step = Step;
	double total = 0.0;
	for (auto _ : state)
	{
		offset += step;
		step = offset <= -Reach || offset >= Reach ? -step : step;
		const double start = ThreadSeconds();
		view.Tick(cornerX + offset, cornerY + offset / 2, true);
		total += ThreadSeconds() - start;
	}
	const bool banded = view.Input().GetRubberBand().IsShown();
	state.counters["selected"] = double(catalog.GetSelection().GetCount());
	view.Tick(cornerX + offset, cornerY + offset / 2, false); // the release ends the band
	if (!banded)
		state.SkipWithError("the band ended before the ticks did");
	const double tick = total / double(state.iterations());
	state.counters["tick_ms"] = tick * 1e3;
	state.counters["share_of_10ms"] = tick / TickSeconds;
	state.counters["visible"] = double(bench.VisibleMapObjects());
	state.counters["items"] = double(bench.ItemCount());
	catalog.ClearSelection();
}
} // namespace

BENCHMARK(DragTick)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(RubberBandTick)->Unit(benchmark::kMillisecond)->Iterations(50)->Arg(1)->Arg(4);
