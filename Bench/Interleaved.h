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
// The seconds of a clock: the thread's processor time, or the whole process's when other
// threads do the work for us (a software GL driver's rasterizer threads).
inline double Seconds(clockid_t clock)
{
	timespec now;
	clock_gettime(clock, &now);
	return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Work inside a side's run that does not count for that side: what makes its input (the pick
// before each tick of a stroke whose recording is raced, the stroke an undo takes back). Its
// time is taken off the run's.
class Untimed
{
public:
	explicit Untimed(clockid_t clock) : m_clock(clock) {}
	template <typename Work>
	void operator()(Work&& work)
	{
		const double start = Seconds(m_clock);
		work();
		m_seconds += Seconds(m_clock) - start;
	}
	double GetSeconds() const { return m_seconds; }

private:
	clockid_t m_clock;
	double m_seconds = 0.0;
};

// The race on a given clock, each side a run that is given an Untimed for the work in it that
// does not count.
template <typename Ours, typename Peer>
void RaceInParts(clockid_t clock, benchmark::State& state, Ours&& ours, Peer&& peer, double peerScale)
{
	double oursTotal = 0.0, peerTotal = 0.0;
	double oursBest = std::numeric_limits<double>::max(), peerBest = std::numeric_limits<double>::max();
	auto timed = [clock](auto&& run)
	{
		Untimed untimed(clock);
		const double start = Seconds(clock);
		run(untimed);
		return Seconds(clock) - start - untimed.GetSeconds();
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

// The race on a given clock. readyOurs and readyPeer run before each run of their side, outside
// the timing (what makes that side's input as it was: a list to sort unsorted again, a draw
// list filled again).
template <typename Ours, typename Peer, typename ReadyOurs, typename ReadyPeer>
void RaceOn(clockid_t clock, benchmark::State& state, ReadyOurs&& readyOurs, ReadyPeer&& readyPeer, Ours&& ours, Peer&& peer,
	double peerScale)
{
	RaceInParts(
		clock, state,
		[&](Untimed& untimed)
		{
			untimed(readyOurs);
			ours();
		},
		[&](Untimed& untimed)
		{
			untimed(readyPeer);
			peer();
		},
		peerScale);
}

template <typename Ours, typename Peer>
void Race(benchmark::State& state, Ours&& ours, Peer&& peer, double peerScale = 1.0)
{
	RaceOn(
		CLOCK_THREAD_CPUTIME_ID, state, [] {}, [] {}, ours, peer, peerScale);
}

// The same, the ratio also printed under the name a goal gives it (vs_plain, vs_memcpy, ...).
template <typename Ours, typename Peer>
void Race(benchmark::State& state, const char* ratioName, Ours&& ours, Peer&& peer, double peerScale = 1.0)
{
	Race(state, ours, peer, peerScale);
	state.counters[ratioName] = state.counters["ratio"];
}

// Each side made ready again, untimed, before each of its runs.
template <typename Ours, typename Peer, typename ReadyOurs, typename ReadyPeer>
void RaceReady(benchmark::State& state, const char* ratioName, ReadyOurs&& readyOurs, ReadyPeer&& readyPeer, Ours&& ours, Peer&& peer)
{
	RaceOn(CLOCK_THREAD_CPUTIME_ID, state, readyOurs, readyPeer, ours, peer, 1.0);
	state.counters[ratioName] = state.counters["ratio"];
}

// Timed by the processor time of the whole process; ours made ready again, untimed, before
// each of its runs.
template <typename Ours, typename Peer, typename ReadyOurs>
void RaceWholeProcess(benchmark::State& state, const char* ratioName, ReadyOurs&& readyOurs, Ours&& ours, Peer&& peer)
{
	RaceOn(
		CLOCK_PROCESS_CPUTIME_ID, state, readyOurs, [] {}, ours, peer, 1.0);
	state.counters[ratioName] = state.counters["ratio"];
}

// Each side given an Untimed for the work in its run that does not count, on the thread's
// processor time.
template <typename Ours, typename Peer>
void RaceParts(benchmark::State& state, const char* ratioName, Ours&& ours, Peer&& peer)
{
	RaceInParts(CLOCK_THREAD_CPUTIME_ID, state, ours, peer, 1.0);
	state.counters[ratioName] = state.counters["ratio"];
}
}
