#!/usr/bin/env bash
# The test command's summary read from sample logs: CTest's and GoogleTest's skips counted apart
# from the passes, every CTest run of a stage counted; the display tests listed from a CTest
# tree, and a stage failed with a line that says why when it has none, when all of them
# skipped, or in CI when any one of them skipped. The threads stage: a race and a time-out named
# in the summary, a real race's report read as ThreadSanitizer writes it, each program's tests
# picked from a CTest tree and its line on the console, and
# a stage run beside another telling the console, not that stage's log. And the run command's
# build: configured once, then left to the build, which still configures again after a
# CMakeLists.txt changed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../dev.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
expect() {
	local what=$1 wanted=$2 got=$3
	if [ "$got" != "$wanted" ]; then
		printf 'FAILED: %s\n  wanted: %s\n  got:    %s\n' "$what" "$wanted" "$got"
		failures=$((failures + 1))
	fi
}

# Two CTest runs in one stage (the tests, then the soak alone): 5 tests, 1 failed, 3 skipped
# (a disabled test is not among them).
cat >"$work/ctest.log" <<'LOG'
1/4 Test #1: Unit.Passes ........................   Passed    0.09 sec
2/4 Test #2: Gui.First ..........................***Skipped   0.15 sec
75% tests passed, 1 tests failed out of 4

Label Time Summary:
gui     =   0.21 sec*proc (2 tests)

The following tests did not run:
	  2 - Gui.First (Skipped)
	  4 - Gui.Second (Skipped)
	  5 - Unit.Disabled (Disabled)

The following tests FAILED:
	  3 - Unit.Fails (Failed)
Errors while running CTest
LOG
cat >"$work/soak.log" <<'LOG'
1/1 Test #1: EditorShellWx_EditorSoakSlowTest ...***Skipped   1.02 sec

100% tests passed, 0 tests failed out of 1

The following tests did not run:
	  1 - EditorShellWx_EditorSoakSlowTest (Skipped)
LOG
cat "$work/ctest.log" "$work/soak.log" >"$work/stage.log"
expect "CTest counts" "1 1 3" "$(stage_counts "$work/stage.log")"

# One GoogleTest program alone.
cat >"$work/gtest.log" <<'LOG'
[==========] 7 tests from 2 test suites ran. (12 ms total)
[  PASSED  ] 4 tests.
[  SKIPPED ] 2 tests, listed below:
[  SKIPPED ] Voices.One
[  SKIPPED ] Voices.Two
[  FAILED  ] 1 test, listed below:
[  FAILED  ] Voices.Three
LOG
expect "GoogleTest counts" "4 1 2" "$(stage_counts "$work/gtest.log")"
printf '[  PASSED  ] 3 tests.\n' >"$work/clean.log"
expect "GoogleTest counts without skips" "3 0 0" "$(stage_counts "$work/clean.log")"
# Programs run one after another in one stage: each one's summary counts.
cat "$work/gtest.log" "$work/clean.log" "$work/gtest.log" >"$work/programs.log"
expect "GoogleTest counts of three programs" "11 2 4" "$(stage_counts "$work/programs.log")"

# The display tests a tree lists: those labelled gui alone (a slow test on the display has
# both labels), from a small CTest tree of the form CMake writes.
mkdir "$work/tree"
cat >"$work/tree/CTestTestfile.cmake" <<'TREE'
add_test(Unit.Passes "true")
set_tests_properties(Unit.Passes PROPERTIES LABELS "unit")
add_test(Gui.First "true")
set_tests_properties(Gui.First PROPERTIES LABELS "gui")
add_test(Guide.Reads "true")
set_tests_properties(Guide.Reads PROPERTIES LABELS "guide")
add_test(EditorShellWx_EditorSoakSlowTest "true")
set_tests_properties(EditorShellWx_EditorSoakSlowTest PROPERTIES LABELS "slow;gui")
TREE
expect "the display tests listed" "Gui.First EditorShellWx_EditorSoakSlowTest" "$(cd "$work/tree" && display_tests | paste -sd ' ')"
sed -i 's/LABELS "gui"/LABELS "display"/; s/"slow;gui"/"slow;display"/' "$work/tree/CTestTestfile.cmake"
expect "a tree without the label lists none" "" "$(cd "$work/tree" && display_tests)"

# A stage's display tests against its logs. CI is set by the cases that ask for it alone (the
# test may itself run in CI).
unset CI
ran() {
	local said status
	said=$(display_ran "$@") && status=0 || status=$?
	echo "$status: $said"
}
printf 'Gui.First\nGui.Second\nEditorShellWx_EditorSoakSlowTest\n' >"$work/display.list"
printf 'Gui.First\nGui.Second\nGui.Third\n' >"$work/ran.list"
: >"$work/none.list"
expect "all display tests skipped" "1: The display did not start: all 3 display tests skipped." \
	"$(ran "$work/display.list" "$work/ctest.log" "$work/soak.log")"
expect "some skipped, outside CI" "0: " "$(ran "$work/ran.list" "$work/ctest.log" "$work/soak.log")"
expect "some skipped, in CI" "1: The display tests must all run in CI: 2 of 3 skipped: Gui.First Gui.Second" \
	"$(CI=true ran "$work/ran.list" "$work/ctest.log" "$work/soak.log")"
expect "none skipped, in CI" "0: " "$(CI=true ran "$work/ran.list" "$work/soak.log")"
expect "no display tests" "1: The display tests were not found: CTest lists no test labelled gui." \
	"$(ran "$work/none.list" "$work/ctest.log")"

# The summary: each stage's counts and the totals; the failed stage names its failures and the
# display line its log holds.
stage_logs="$work/stages"
mkdir -p "$stage_logs"
{
	cat "$work/stage.log"
	echo "The display did not start: all 3 display tests skipped."
} >"$stage_logs/0.log"
cp "$work/gtest.log" "$stage_logs/1.log"
stage_names=("Main" "Thread")
stage_results=(1 0)
stage_seconds=(125 3)
summary=$(print_summary) && status=0 || status=$?
expect "the summary's status" 1 "$status"
expect "the failed stage" "FAIL  Main (exit status 1; 1 tests passed, 1 failed, 3 skipped; 2 min 5 s)" "$(grep '^FAIL' <<<"$summary")"
expect "the passed stage" "PASS  Thread (4 tests passed, 1 failed, 2 skipped; 0 min 3 s)" "$(grep '^PASS' <<<"$summary")"
expect "the display line" "      The display did not start: all 3 display tests skipped." "$(grep 'display did not start' <<<"$summary")"
expect "the failed test" "      3 - Unit.Fails (Failed)" "$(grep 'Unit.Fails' <<<"$summary")"
expect "the totals" "tests: 5 passed, 2 failed, 5 skipped" "$(tail -n 1 <<<"$summary")"

# The threads stage runs its programs' tests through CTest. A race halts the test it happened in:
# CTest counts it failed, and the summary gives the program it happened in and the race's two
# places, each the top frame of one side's stack, with its path in the tree; a test that hangs fails at CTest's timeout. Real
# output, trimmed: a program built with -fsanitize=thread whose thread and main read and write a
# counter, run by CTest with a test beside it, and a test that outlived a timeout of 3 s; before
# them, the line the stage tells of a program, which counts nothing.
cat >"$work/threads.log" <<'LOG'
Threads stage: Voices_Test passed (2 tests passed, 0 failed, 0 skipped; 0 min 1 s)
Test project /tmp/race/b
    Start 1: Sweep.CountsRows
    Start 3: Sweep.Passes
1/2 Test #3: Sweep.Passes .....................   Passed    0.04 sec
2/2 Test #1: Sweep.CountsRows .................***Failed    0.32 sec
==================
WARNING: ThreadSanitizer: data race (pid=7104)
  Write of size 4 at 0x55a8d8672094 by thread T1:
    #0 SweepBand /tmp/race/Race.cpp:7 (race+0x1248)
    #1 void std::__invoke_impl<void, void (*)()>(std::__invoke_other, void (*&&)()) /usr/include/c++/12/bits/invoke.h:61 (race+0x13c7)

  Previous read of size 4 at 0x55a8d8672094 by main thread:
    #0 main /tmp/race/Race.cpp:13 (race+0x130c)

  Location is global 'rowsSwept' of size 4 at 0x55a8d8672094 (race+0x4094)

  Thread T1 (tid=7107, running) created by main thread at:
    #0 pthread_create ../../../../src/libsanitizer/tsan/tsan_interceptors_posix.cpp:1001 (libtsan.so.2+0x5e686)

SUMMARY: ThreadSanitizer: data race /tmp/race/Race.cpp:7 in SweepBand
==================


50% tests passed, 1 tests failed out of 2

Total Test time (real) =   0.32 sec

The following tests FAILED:
	  1 - Sweep.CountsRows (Failed)
Errors while running CTest
Test project /tmp/race/b
    Start 2: Sweep.Waits
1/1 Test #2: Sweep.Waits ......................***Timeout   3.01 sec


0% tests passed, 1 tests failed out of 1

Total Test time (real) =   3.01 sec

The following tests FAILED:
	  2 - Sweep.Waits (Timeout)
Errors while running CTest
LOG
cp "$work/threads.log" "$stage_logs/0.log"
stage_names=("Threads") stage_results=(8) stage_seconds=(75)
summary=$(root=/tmp/race print_summary) || true
expect "the threads stage's summary" "FAIL  Threads (exit status 8; 1 tests passed, 2 failed, 0 skipped; 1 min 15 s)
      1 - Sweep.CountsRows (Failed)
      2 - Sweep.Waits (Timeout)
      race: ThreadSanitizer: data race: write in SweepBand (Race.cpp:7); previous read in main (Race.cpp:13)
      1/1 Test #2: Sweep.Waits ......................***Timeout   3.01 sec" "$(sed -n '/^FAIL/,/^stages:/p' <<<"$summary" | sed '$d')"
# A race that failed several tests, their threads numbered anew in each, is said once; a path
# outside the tree stays whole.
{
	cat "$work/threads.log"
	sed 's/by thread T1:/by thread T4:/; s/by main thread:/by thread T2:/' "$work/threads.log"
} >"$work/races.log"
expect "a race in several tests" "race: ThreadSanitizer: data race: write in SweepBand (/tmp/race/Race.cpp:7); previous read in main (/tmp/race/Race.cpp:13)" \
	"$(failure_reasons "$work/races.log" | grep ThreadSanitizer)"

# A real report, where the compiler has ThreadSanitizer, so that a change in the report's form is
# seen: a race of ten lines built with -fsanitize=thread, whose band reads the counter through
# std::max after main wrote it. The band's side is named by its first frame in the tree's own code,
# not by the standard header its top frame is in.
race="$work/race"
mkdir "$race"
cat >"$race/Race.cpp" <<'RACE'
#include <algorithm>
#include <atomic>
#include <thread>
int rowsSwept = 0;
std::atomic<bool> started{false};
void SweepBand()
{
	while (!started.load(std::memory_order_relaxed))
		;
	rowsSwept = std::max(rowsSwept, 2);
}
int main()
{
	std::thread band(SweepBand);
	rowsSwept = 1;
	started.store(true, std::memory_order_relaxed);
	band.join();
}
RACE
if echo 'int main() {}' | g++ -x c++ -fsanitize=thread - -o "$race/probe" 2>/dev/null; then
	g++ -std=c++20 -fsanitize=thread -g -O1 "$race/Race.cpp" -o "$race/race"
	TSAN_OPTIONS=halt_on_error=1 "$race/race" >"$race/report.log" 2>&1 || true
	expect "a real race" "race: ThreadSanitizer: data race: read in SweepBand() (Race.cpp:10); previous write in main (Race.cpp:15)" \
		"$(root=$race failure_reasons "$race/report.log")"
else
	echo "DevSummaryTest: the compiler has no ThreadSanitizer here; no real race was built"
fi

# Each program's tests are its suites' in the CTest tree, whatever other programs' suites begin
# with the same name, and a program that lists none fails; how they ended goes to the console
# (fd 3) in one line as well as to the output, with the failed tests and CTest's word for how.
mkdir "$work/programs"
cat >"$work/programs/CTestTestfile.cmake" <<'TREE'
add_test(Sweep.Rows "true")
add_test(Sweep.Bands "false")
add_test(SweepBands.Rows "false")
add_test(Voices/0.Tick "true")
TREE
printf '#!/bin/sh\nprintf "Sweep.\\n  Rows\\n  Bands\\n"\n' >"$work/programs/Sweep_Test"
printf '#!/bin/sh\nprintf "Voices/0.  # TypeParam = int\\n  Tick\\n"\n' >"$work/programs/Voices_Test"
printf '#!/bin/sh\nexit 1\n' >"$work/programs/Broken_Test"
chmod +x "$work/programs/"*_Test
ctest_args=(--output-on-failure -j 2 --timeout 900)
program() {
	local status
	(cd "$work/programs" && run_program "$work/programs/$1") 3>"$work/console.out" >"$work/program.out" && status=0 || status=$?
	echo "$status $(sed -E 's/; 0 min [0-9]+ s\)/; T)/' "$work/console.out")"
}
while IFS='|' read -r name wanted; do
	expect "the program $name" "$wanted" "$(program "$name")"
	expect "its line in the output too" "$(cat "$work/console.out")" "$(tail -n 1 "$work/program.out")"
done <<'CASES'
Sweep_Test|8 Threads stage: Sweep_Test FAILED (1 tests passed, 1 failed, 0 skipped; T): Sweep.Bands (Failed)
Voices_Test|0 Threads stage: Voices_Test passed (1 tests passed, 0 failed, 0 skipped; T)
Broken_Test|8 Threads stage: Broken_Test FAILED (0 tests passed, 0 failed, 0 skipped; T)
CASES

# A stage run beside another's tests is entered as a stage of its own, with its status, its
# counts and its log; one that nothing started (the main build failed first) runs in its turn.
# Its errors stop it as a stage's do. What it tells goes to the console at once, not into the
# output of the stage it runs beside.
beside_threads() {
	echo "[  PASSED  ] 3 tests."
	tell "Threads stage: one program passed"
	false
	echo "not reached"
}
stage_logs="$work/beside"
mkdir -p "$stage_logs"
stage_names=() stage_results=() stage_seconds=()
exec {console}>"$work/console.out"
start_beside beside_threads >"$work/main.out"
finish_beside
record_beside "Threads" beside_threads >"$work/beside.out"
expect "the stage beside" "Threads 1" "${stage_names[*]} ${stage_results[*]}"
expect "its counts" "3 0 0" "$(stage_counts "$stage_logs/0.log")"
expect "its output, shown once entered" "not reached: absent" "not reached: $(grep -q 'not reached' "$work/beside.out" && echo shown || echo absent)"
expect "its heading" "== Threads (run beside the main stage's tests)" "$(head -n 1 "$work/beside.out")"
expect "what it told, on the console and in its log but not beside" "1 1 0" \
	"$(grep -c 'one program passed' "$work/console.out" "$work/beside.out" "$work/main.out" | cut -d: -f2 | paste -sd ' ')"
rm -rf "$stage_logs" && mkdir -p "$stage_logs"
stage_names=() stage_results=() stage_seconds=()
record_beside "Threads" beside_threads >"$work/alone.out"
expect "a stage nothing started runs in its turn" "== Threads 1 3 0 0" \
	"$(head -n 1 "$work/alone.out") ${stage_results[*]} $(stage_counts "$stage_logs/0.log")"
expect "what it tells, once in its turn" "1" "$(grep -c 'one program passed' "$work/alone.out")"

# The run command's build of a small project that counts its configures.
root="$work/source" build="$work/build" jobs=1
mkdir -p "$root"
cat >"$root/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(Probe NONE)
file(APPEND "${CMAKE_BINARY_DIR}/configures" "configured\n")
CMAKE
configures() {
	build_tree "$work/build.log" >/dev/null || echo "build failed"
	wc -l <"$build/configures"
}
expect "the first run configures" 1 "$(configures)"
expect "a run with nothing changed does not" 1 "$(configures)"
echo "# changed" >>"$root/CMakeLists.txt"
expect "a run after a CMakeLists.txt changed does" 2 "$(configures)"

[ "$failures" -eq 0 ] && echo "DevSummaryTest: all checks passed"
exit "$failures"
