// A stroke's Undo, one history entry, raced against recording the stroke, in turns that swap
// which goes first (Interleaved.h) and on the same ground: the record side times the recording
// alone (each tick's footprint, the pick and the brush under it, is made untimed, as the undo
// has none) and takes it back untimed; the undo side records its stroke untimed first, and
// times its Redo apart. Counters record_ms, undo_ms, redo_ms, undo_vs_record, redo_vs_record.
#pragma once

#include "CWedDoc.h"
#include "FullWorldBench.h"
#include "Interleaved.h"

#include <benchmark/benchmark.h>

// stroke(footprint) records the stroke, each tick's footprint made inside footprint(work);
// undoAgain takes the redone stroke back, untimed, after each timed Redo (a benchmark may time
// the Undo command there with what it does besides the history's Undo).
template <typename Stroke, typename UndoAgain>
void RaceStrokeUndo(benchmark::State& state, CWedDoc& document, Stroke&& stroke, UndoAgain&& undoAgain)
{
	CUndoHistory& history = document.GetHistory();
	double redo = 0.0;
	BenchInterleaved::RaceParts(
		state, "undo_vs_record",
		[&](BenchInterleaved::Untimed& untimed)
		{
			untimed([&]
				{
					history.ResetHistory(false);
					stroke([](auto&& work)
						{ work(); }); });
			history.OnEditUndo();
			untimed([&]
				{
					const double start = FullWorldBench::ThreadSeconds();
					history.OnEditRedo();
					redo += FullWorldBench::ThreadSeconds() - start;
					undoAgain(); });
		},
		[&](BenchInterleaved::Untimed& untimed)
		{
			untimed([&]
				{ history.ResetHistory(false); });
			stroke(untimed);
			untimed([&]
				{ history.OnEditUndo(); });
		});
	history.ResetHistory(false);
	const double runs = double(state.iterations() > 0 ? state.iterations() : 1);
	const double record = state.counters["peer_us"];
	state.counters["record_ms"] = record / 1e3;
	state.counters["undo_ms"] = state.counters["ours_us"] / 1e3;
	state.counters["redo_ms"] = redo / runs * 1e3;
	state.counters["redo_vs_record"] = record > 0.0 ? redo / runs * 1e6 / record : 0.0;
}

template <typename Stroke>
void RaceStrokeUndo(benchmark::State& state, CWedDoc& document, Stroke&& stroke)
{
	RaceStrokeUndo(state, document, stroke, [&]
		{ document.GetHistory().OnEditUndo(); });
}
