// The lake tool's water fill in the program's document, on a headless rasterizer with the
// engine's terrain and lake pools started as the view starts them, over a 128 x 128 New world:
//   PaintLakesTick: one "Paint Lakes" tick (the footprint of a 30 x 30 brush, the action's
//     capture and Do) that grows a lake of 100 x 100 members, as a share of the 10 ms tick.
//   HeightStrokeTick: one raise tick of a 30 x 30 brush across that lake's shore, with the lake
//     repair every height action owns.
//   SplitThinLake: the fill over the vertices that cut a 4 x 120 lake in five places, which
//     splits it into six; against the 10 ms tick.
//   PlainReflood: the same six lakes found by a four-connected flood over every member vertex
//     of the terrain, the baseline the split is measured against ("same_lakes" 1 when both
//     found the same parts).
// Every iteration starts from the same water: the action's Undo (untimed) puts it back.
#include "CLakeManager.h"
#include "CLakeTool.h"
#include "CWedDoc.h"
#include "DocumentEngine.h"
#include "DocumentPrompts.h"
#include "L_Rasterizer.h"
#include "L_Terrain.h"
#include "LakeActions.h"
#include "TerrainFootprint.h"
#include "TerrainHeightActions.h"
#include "TerrainLakeRepair.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <memory>
#include <set>
#include <vector>

namespace
{
constexpr double TickSeconds = 0.010;
constexpr int32_t WorldCells = 128;
constexpr uint32_t BrushSide = 30;
constexpr float Ground = 5.0f, Bed = 2.0f;

double ThreadSeconds()
{
	timespec now;
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
	return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

class NewLevelPrompts final : public DocumentPrompts
{
public:
	Answer AskYesNoCancel(const L_String&) override { return AnswerNo; }
	bool AskSavePath(const L_String&, L_String&) override { return false; }
	bool AskNewLevel(CNewLevelAnswers& shown) override
	{
		shown.sizeChoice = CNewLevelAnswers::SizeCustom;
		shown.customWidth = shown.customHeight = WorldCells;
		shown.textureSetName = "Grassland";
		shown.textureSetRow = 0;
		return true;
	}
};

class FillBench
{
public:
	FillBench()
	{
		L_DisplaySettings settings;
		settings.displayMode = 1;
		static int window = 0;
		CWedDocSetup setup;
		setup.programFolder.SetNarrow(TOVARA_SAMPLE_CONTENT);
		if (!L_Rasterizer::Init(settings, &window))
			std::abort();
		m_document = std::make_unique<CWedDoc>(setup);
		if (!StartTerrainAndLakes(*m_document))
			std::abort();
		m_document->SetPrompts(&m_prompts);
		m_document->OnNewDocument();
		if (!m_document->OnNewDocument() || m_document->GetWorld().GetTerrain() == nullptr)
			std::abort();
		CEditBrush& brush = m_document->GetBrush();
		brush.width = brush.height = BrushSide;
		brush.rate = 0.02f;
		brush.ComputeWeights();
		InstallLakeRepair();
	}
	~FillBench()
	{
		SetTerrainLakeRepairMaker(nullptr);
		m_document.reset();
		StopTerrainAndLakes();
		L_Rasterizer::Kill();
	}

	CWedDoc& Document() { return *m_document; }
	L_Terrain& Terrain() { return *m_document->GetWorld().GetTerrain(); }
	CLakeManager& Lakes() { return m_document->GetLakes(); }

	// One lake over members [c0, c1] x [r0, r1] at the bed's height, ringed by shore on the
	// ground; the rest of the terrain is dry ground without a lake.
	void MakeLake(uint32_t c0, uint32_t c1, uint32_t r0, uint32_t r1)
	{
		Lakes().RemoveAllLakes();
		L_Terrain& terrain = Terrain();
		CLake& lake = *Lakes().NewLake();
		lake.SetWaterLevel(Ground - CLake::DrainDepth);
		for (uint32_t r = 0; r <= terrain.GetCellRows(); ++r)
			for (uint32_t c = 0; c < terrain.GetWidth(); ++c)
			{
				const bool member = c >= c0 && c <= c1 && r >= r0 && r <= r1;
				const bool shore = !member && c + 1 >= c0 && c <= c1 + 1 && r + 1 >= r0 && r <= r1 + 1;
				terrain.SetHeight(c, r, member ? Bed : Ground);
				uint32_t& word = terrain.GetVertex(r * terrain.GetWidth() + c)->water;
				word = member ? LakeWord::With(word, lake.GetId(), LakeWord::Member)
					: shore   ? LakeWord::With(word, lake.GetId(), LakeWord::Shore)
							  : LakeWord::Cleared(word);
			}
		terrain.BuildCellPlanes();
		Lakes().RebuildLakeVertexLists(terrain);
		Lakes().RefreshAllLakes(terrain);
	}

	// The footprint of the brush centred on a vertex, as the view's pick leaves it.
	void PlaceBrush(uint32_t column, uint32_t row)
	{
		const float spacing = Terrain().GetSpacing();
		UpdateBrushFootprint(*m_document, L_Vector(float(column) * spacing, float(row) * spacing, Ground));
	}

private:
	NewLevelPrompts m_prompts;
	std::unique_ptr<CWedDoc> m_document;
};

FillBench& Bench()
{
	static FillBench* bench = new FillBench;
	return *bench;
}

void Report(benchmark::State& state, double total)
{
	const double tick = total / double(state.iterations());
	state.counters["tick_ms"] = tick * 1e3;
	state.counters["share_of_10ms"] = tick / TickSeconds;
}

void PaintLakesTick(benchmark::State& state)
{
	FillBench& bench = Bench();
	bench.MakeLake(14, 113, 14, 113);
	CLake& lake = *bench.Lakes().GetLakesInUse().front();
	state.counters["members"] = double(lake.Members().size());
	double total = 0.0;
	for (auto _ : state)
	{
		const double start = ThreadSeconds();
		bench.PlaceBrush(113, 64); // half over the lake, half over its shore and beyond
		CPaintLakesAction action;
		action.Capture(bench.Document());
		action.Do();
		total += ThreadSeconds() - start;
		action.Undo();
	}
	Report(state, total);
}

void HeightStrokeTick(benchmark::State& state)
{
	FillBench& bench = Bench();
	bench.MakeLake(14, 113, 14, 113);
	double total = 0.0;
	for (auto _ : state)
	{
		const double start = ThreadSeconds();
		bench.PlaceBrush(113, 64);
		CPaintHeightAction action;
		action.Capture(bench.Document(), false); // lowering opens the shore to the ground beyond
		action.Do();
		total += ThreadSeconds() - start;
		action.Undo();
	}
	Report(state, total);
}

// The four-connected parts of the member vertices, each as its sorted vertex list.
std::set<std::vector<uint32_t>> FloodParts(const L_Terrain& terrain)
{
	const uint32_t columns = terrain.GetWidth(), rows = terrain.GetCellRows() + 1;
	std::vector<uint8_t> seen(size_t(columns) * rows, 0);
	std::set<std::vector<uint32_t>> parts;
	std::deque<uint32_t> queue;
	const auto member = [&](uint32_t n)
	{ return (terrain.GetVertex(n)->water & LakeWord::Member) != 0; };
	for (uint32_t n = 0; n < columns * rows; ++n)
	{
		if (seen[n] != 0 || !member(n))
			continue;
		std::vector<uint32_t> part;
		queue.push_back(n);
		seen[n] = 1;
		while (!queue.empty())
		{
			const uint32_t v = queue.front();
			queue.pop_front();
			part.push_back(v);
			const uint32_t c = v % columns, r = v / columns;
			const uint32_t around[4] = {c > 0 ? v - 1 : v, c + 1 < columns ? v + 1 : v, r > 0 ? v - columns : v, r + 1 < rows ? v + columns : v};
			for (uint32_t next : around)
				if (seen[next] == 0 && member(next))
				{
					seen[next] = 1;
					queue.push_back(next);
				}
		}
		std::sort(part.begin(), part.end());
		parts.insert(part);
	}
	return parts;
}

// A 4 x 120 lake with two rows raised above the water in five places.
std::vector<FootprintVertex> CutThinLake(FillBench& bench)
{
	bench.MakeLake(62, 65, 4, 123);
	L_Terrain& terrain = bench.Terrain();
	std::vector<FootprintVertex> cut;
	for (uint32_t row : {24u, 44u, 64u, 84u, 104u})
		for (uint32_t r = row; r <= row + 1; ++r)
			for (uint32_t c = 62; c <= 65; ++c)
			{
				terrain.SetHeight(c, r, Ground + 1.0f);
				cut.push_back({1.0f, int32_t(r * terrain.GetWidth() + c), int32_t(c), int32_t(r), 0});
			}
	terrain.BuildCellPlanes();
	return cut;
}

void SplitThinLake(benchmark::State& state)
{
	FillBench& bench = Bench();
	const std::vector<FootprintVertex> cut = CutThinLake(bench);
	std::vector<CLake> saved;
	bench.Lakes().CopyLakeList(saved);
	double total = 0.0;
	size_t lakes = 0;
	bool same = true;
	for (auto _ : state)
	{
		std::vector<uint32_t> touched;
		LakeVertexRecord undo;
		const double start = ThreadSeconds();
		bench.Lakes().ReevaluateMembership(&bench.Terrain(), touched, true, cut.data(), uint32_t(cut.size()), uint32_t(cut.size()), undo);
		total += ThreadSeconds() - start;
		lakes = bench.Lakes().GetLakesInUse().size();
		std::set<std::vector<uint32_t>> split;
		for (const CLake* lake : bench.Lakes().GetLakesInUse())
		{
			std::vector<uint32_t> members = lake->Members();
			std::sort(members.begin(), members.end());
			split.insert(members);
		}
		same = same && split == FloodParts(bench.Terrain());
		undo.WriteBack(bench.Terrain());
		bench.Lakes().RestoreLakeSet(saved);
		bench.Lakes().RebuildLakeVertexLists(bench.Terrain());
	}
	Report(state, total);
	state.counters["lakes"] = double(lakes);
	state.counters["same_lakes"] = same ? 1.0 : 0.0;
}

void PlainReflood(benchmark::State& state)
{
	FillBench& bench = Bench();
	const std::vector<FootprintVertex> cut = CutThinLake(bench);
	// The cut vertices are out of the water, as the fill leaves them.
	std::vector<uint32_t> touched;
	LakeVertexRecord undo;
	bench.Lakes().ReevaluateMembership(&bench.Terrain(), touched, true, cut.data(), uint32_t(cut.size()), uint32_t(cut.size()), undo);
	double total = 0.0;
	size_t parts = 0;
	for (auto _ : state)
	{
		const double start = ThreadSeconds();
		const std::set<std::vector<uint32_t>> found = FloodParts(bench.Terrain());
		total += ThreadSeconds() - start;
		parts = found.size();
	}
	Report(state, total);
	state.counters["lakes"] = double(parts);
}
} // namespace

BENCHMARK(PaintLakesTick)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(HeightStrokeTick)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(SplitThinLake)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(PlainReflood)->Unit(benchmark::kMillisecond)->Iterations(20);
