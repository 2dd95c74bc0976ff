// One update of the multi-selection tree's rubber band with Ctrl held: 1,800 shown items (the
// map's object limit, as the object panel lists them), every second one selected before the
// press and so kept. Each iteration moves the band's free corner between two rows, so every
// update selects, toggles and restores items as a designer's drag does. No peer does this
// work; the figure that matters is the share of the 10 ms a mouse move may take, reported as
// `budget_share` (1.0 would spend the whole budget).
#include "MemoryTree.h"
#include "MultiSelectModel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace
{
constexpr int Items = 1800;
constexpr double BudgetSeconds = 0.010;

void BandUpdateWithCtrl(benchmark::State& state)
{
	MemoryTree tree;
	for (int i = 0; i < Items; ++i)
		tree.Add(nullptr, "Object " + std::to_string(i));
	// Tall enough that every item is on screen: the band never scrolls.
	tree.SetClientSize(300, Items * MemoryTree::RowHeight + MemoryTree::RowHeight);
	MultiSelectModel model(tree);
	int index = 0;
	for (TreeItem item = tree.GetFirstRoot(); item != nullptr; item = tree.GetNextShown(item), ++index)
		if (index % 2 == 0)
			tree.SetSelected(item, true);

	// Pressed right of the labels near the top, then dragged down past the drag distance.
	MultiSelectModel::Modifiers ctrl;
	ctrl.ctrl = true;
	const TreePoint press{290, 5};
	model.Press(MultiSelectModel::ButtonLeft, press, MultiSelectModel::HitElsewhere, nullptr, ctrl);
	model.Move({200, 40});
	const TreePoint corners[2] = {{120, Items * MemoryTree::RowHeight / 2}, {120, Items * MemoryTree::RowHeight / 4}};

	double seconds = 0.0;
	int turn = 0;
	for (auto _ : state)
	{
		const auto start = std::chrono::steady_clock::now();
		model.Move(corners[turn]);
		seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		turn ^= 1;
	}
	model.Release(corners[turn]);
	state.counters["budget_share"] = seconds / double(state.iterations()) / BudgetSeconds;
}
}

BENCHMARK(BandUpdateWithCtrl)->Unit(benchmark::kMicrosecond);
