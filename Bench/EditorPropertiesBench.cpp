// The Properties bar's page model and write-back on the full 512 x 512 world opened in the
// document on the recording device, with 1,800 objects placed over it:
//   ShowSelection: the item page of all 1,800 selected objects (every item fills the rows in
//     turn), against one object's page of the same document, as a share of the 10 ms tick.
//     The grid then changes only the rows whose texts differ, whatever the count.
//   ScaleWriteBack: one "ScaleX" edit written back to 1,000 selected objects, one transform
//     each, merged into one history entry; against the 10 ms tick.
#include "CHistoryEntry.h"
#include "CMapObject.h"
#include "CPlaceableCatalog.h"
#include "CUndoHistory.h"
#include "CWedDoc.h"
#include "FullWorldDocument.h"
#include "PropertyPageModel.h"
#include "PropertyWriteBack.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
using namespace FullWorldBench;

constexpr double TickSeconds = 0.010;
constexpr uint32_t Objects = 1800, Scaled = 1000;
constexpr int32_t WallType = 547; // sample content type

class PropertiesBench : public FullWorldDocumentBench
{
public:
	PropertiesBench() : FullWorldDocumentBench("TovaraPropertiesBench.wor", true)
	{
		CPlaceableCatalog& catalog = m_document->GetCatalog();
		uint32_t id = m_document->GetItemCounter();
		const L_Terrain& terrain = *m_document->GetWorld().GetTerrain();
		const CPlaceableType* type = catalog.GetTypeRecord(PlaceableObject, WallType);
		if (type == nullptr)
			std::abort();
		for (uint32_t i = 0; i < Objects; ++i)
		{
			CWorldItem* item = catalog.CreateItem(PlaceableObject, WallType, ++id, 1, type->model);
			if (item == nullptr)
				std::abort();
			const float x = 8.0f + float((i * 37) % 496), y = 8.0f + float((i * 91) % 496);
			item->SetPosition(L_Vector(x, y, terrain.GetHeightAt(x, y)));
		}
		m_document->SetItemCounter(id);
		m_document->SetToolMode(PropertyPageModel::ItemsMode);
	}

	CPlaceableCatalog& Catalog() { return m_document->GetCatalog(); }

	// The first count objects selected, in list order.
	void SelectObjects(uint32_t count)
	{
		Catalog().ClearSelection();
		uint32_t selected = 0;
		for (const L_PointerList::Node* node = Catalog().GetItemList(PlaceableObject)->GetHead(); node != nullptr && selected < count;
			 node = node->next, ++selected)
			Catalog().SelectItem(static_cast<CWorldItem*>(node->value));
	}
};

PropertiesBench& Bench()
{
	static PropertiesBench* bench = new PropertiesBench;
	return *bench;
}

void ShowSelection(benchmark::State& state)
{
	PropertiesBench& bench = Bench();
	bench.SelectObjects(Objects);
	L_PointerList one;
	one.PushBack(bench.Catalog().GetSelection().GetHead()->value);
	PropertyPageModel page(bench.Document());
	double many = 0.0, single = 0.0;
	for (auto _ : state)
	{
		double start = ThreadSeconds();
		page.ShowSelection(bench.Catalog().GetSelection());
		many += ThreadSeconds() - start;
		start = ThreadSeconds();
		page.ShowSelection(one);
		single += ThreadSeconds() - start;
	}
	one.ReleaseAll();
	const double iterations = double(state.iterations());
	state.counters["many_ms"] = many / iterations * 1e3;
	state.counters["one_ms"] = single / iterations * 1e3;
	state.counters["many_over_one"] = many / single;
	state.counters["share_of_10ms"] = many / iterations / TickSeconds;
	state.counters["selected"] = double(bench.Catalog().GetSelection().GetCount());
	bench.Catalog().ClearSelection();
}

void ScaleWriteBack(benchmark::State& state)
{
	PropertiesBench& bench = Bench();
	bench.SelectObjects(Scaled);
	PropertyPageModel page(bench.Document());
	PropertyWriteBack writeBack(bench.Document(), page, nullptr);
	page.SetWriteBack(&writeBack);
	page.ShowSelection(bench.Catalog().GetSelection());
	CUndoHistory& history = bench.Document().GetHistory();
	bool twice = false;
	double total = 0.0;
	uint32_t transforms = 0;
	for (auto _ : state)
	{
		// Between 1 and 2, so that every edit differs from the row's text.
		const L_String text(twice ? "1" : "2");
		const double start = ThreadSeconds();
		page.OnPropertyChanged(PropertyRow::ScaleX, page.GetRow(PropertyRow::ScaleX).text, text);
		total += ThreadSeconds() - start;
		twice = !twice;
		state.PauseTiming();
		const L_PointerList::Node* last = history.GetEntries().GetTail();
		transforms = last != nullptr ? static_cast<const CHistoryEntry*>(last->value)->GetSubActionCount() + 1 : 0;
		history.ResetHistory(false); // the entries of 1,000 transforms each are not what is measured
		state.ResumeTiming();
	}
	const double tick = total / double(state.iterations());
	state.counters["tick_ms"] = tick * 1e3;
	state.counters["share_of_10ms"] = tick / TickSeconds;
	state.counters["items"] = double(bench.Catalog().GetSelection().GetCount());
	state.counters["transforms"] = double(transforms); // in the edit's one entry
	page.SetWriteBack(nullptr);
	bench.Catalog().ClearSelection();
}
} // namespace

BENCHMARK(ShowSelection)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(ScaleWriteBack)->Unit(benchmark::kMillisecond)->Iterations(20);
