// Races our code against its peer inside one benchmark: every iteration runs both, in turns
// that swap which goes first, and times each by the thread's own processor time, so the time
// the thread waits for a core on a busy shared machine counts for neither. What the load still
// does (cold caches, a slower clock) hits both alike. The counters give the ratio directly:
//   ours_us, peer_us   mean time of one run of each;
//   ratio              ours / peer over the whole run (below 1: ours is faster);
//   best_ratio         the fastest run of ours over the fastest run of the peer.
// peerScale turns one run of the peer into the work of one run of ours, when the peer is too
// slow to do the same amount (a peer run doing a tenth of the work has peerScale 10).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <limits>

namespace BenchInterleaved
{
template <typename Ours, typename Peer>
void Race(benchmark::State& state, Ours&& ours, Peer&& peer, double peerScale = 1.0)
{
	double oursTotal = 0.0, peerTotal = 0.0;
	double oursBest = std::numeric_limits<double>::max(), peerBest = std::numeric_limits<double>::max();
	auto seconds = []
	{
		timespec now;
		clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
		return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
	};
	auto timed = [&seconds](auto&& run)
	{
		const double start = seconds();
		run();
		return seconds() - start;
	};
	bool oursFirst = true;
	for (auto _ : state)
	{
		double oursTime, peerTime;
		if (oursFirst)
		{
			oursTime = timed(ours);
			peerTime = timed(peer);
		}
		else
		{
			peerTime = timed(peer);
			oursTime = timed(ours);
		}
		oursFirst = !oursFirst;
		peerTime *= peerScale;
		oursTotal += oursTime;
		peerTotal += peerTime;
		oursBest = std::min(oursBest, oursTime);
		peerBest = std::min(peerBest, peerTime);
	}
	const double runs = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
	state.counters["ours_us"] = oursTotal / runs * 1e6;
	state.counters["peer_us"] = peerTotal / runs * 1e6;
	state.counters["ratio"] = peerTotal > 0.0 ? oursTotal / peerTotal : 0.0;
	state.counters["best_ratio"] = peerBest > 0.0 ? oursBest / peerBest : 0.0;
}

// The same, the ratio also printed under the name a goal gives it (vs_plain, vs_memcpy, ...).
template <typename Ours, typename Peer>
void Race(benchmark::State& state, const char* ratioName, Ours&& ours, Peer&& peer, double peerScale = 1.0)
{
	Race(state, ours, peer, peerScale);
	state.counters[ratioName] = state.counters["ratio"];
}
}
