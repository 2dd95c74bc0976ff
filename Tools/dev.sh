#!/usr/bin/env bash
# Set-up, build, run and test in one place, for a fresh Debian 12 machine (as root) or a
# developer's machine that has the packages already.
#
#   bash Tools/dev.sh run    install what is missing, build, start the main program
#   bash Tools/dev.sh test   install what is missing, build, run every test
#
# Packages are listed one per line in Tools/packages/*.txt ('#' starts a comment).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TOVARA_BUILD_DIR:-$root/build}
jobs=${TOVARA_JOBS:-$(nproc)}

install_packages() {
	local wanted missing=()
	wanted=$(cat "$root"/Tools/packages/*.txt | sed 's/#.*//' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)
	for package in $wanted; do
		if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$'; then
			missing+=("$package")
		fi
	done
	[ ${#missing[@]} -eq 0 ] && return 0
	echo "Installing: ${missing[*]}"
	local sudo=""
	[ "$(id -u)" -ne 0 ] && sudo=sudo
	$sudo apt-get update -qq
	DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# One line per stage; what the stage prints goes to log. A failed stage shows the end of the log.
quiet_stage() {
	local title=$1 log=$2
	shift 2
	printf '%s ... ' "$title"
	if "$@" >>"$log" 2>&1; then
		echo "done"
		return 0
	fi
	echo "FAILED"
	tail -n 25 "$log" | sed 's/^/    /'
	echo "The whole output is in $log"
	return 1
}

# build_tree LOG: configures the run command's tree when it has not been configured yet, then
# builds it. CMake called with -S and -B configures the whole tree again even when nothing
# changed (about 15 s, most of it the wxWidgets look-ups of the editor's folders), so a
# configured tree is left to the build: Ninja runs CMake again by itself when a CMakeLists.txt,
# a file it includes or a folder it searched has changed.
build_tree() {
	local log=$1
	if [ -f "$build/build.ninja" ]; then
		echo "Configured already: $build (the build configures again when a CMake file changed)"
	else
		quiet_stage "Configuring $build" "$log" cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo || return 1
	fi
	quiet_stage "Building (${jobs} jobs)" "$log" cmake --build "$build" -j "$jobs"
}

run_main() {
	mkdir -p "$build"
	local log="$build/dev-run.log"
	: >"$log"
	echo "Build output goes to $log"
	build_tree "$log" || exit 1
	# The sample content opened as the editor will open it, one line per archive and table.
	if [ -x "$build/Tools/contentgen/contentgen" ]; then
		echo
		echo "== The sample content (${build#"$root"/}/Content)"
		"$build/Tools/contentgen/contentgen" --check "$build/Content" || exit 1
	fi
	local editor="$build/Editor/Shell/Wx/TovaraEditor"
	if [ ! -x "$editor" ]; then
		echo "The editor did not build; the tests show what works: bash Tools/dev.sh test"
		exit 1
	fi
	echo
	if [ -n "${DISPLAY:-}" ]; then
		echo "== The world editor (${editor#"$root"/}) on the sample level Levels/Sample.wor"
		exec "$editor" Sample.wor
	fi
	# No display: the editor runs a few seconds on a virtual one and leaves a picture of its
	# window. Mesa draws the 3D view in software; there is no sound device to open.
	local shot="$build/TovaraEditor.png"
	echo "== No display: the world editor (${editor#"$root"/}) runs on a virtual display (Xvfb)"
	echo "   for 300 ticks (about 3 seconds) on the sample level Levels/Sample.wor, then closes."
	rm -f "$shot"
	local status=0
	LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe SDL_AUDIODRIVER=dummy \
		xvfb-run -a -s "-screen 0 1280x1024x24" "$editor" --quit-after 300 --screenshot "$shot" Sample.wor || status=$?
	if [ -f "$shot" ]; then
		echo "   The editor's window as it stood before closing: ${shot#"$root"/}"
	fi
	[ "$status" -eq 0 ] || echo "   The editor ended with status $status (1: it showed a message, written above)."
	exit "$status"
}

# The test command runs every stage even when one fails, so that one failure never hides the
# rest of the run; a summary at the end names each stage's result and the exit status is
# non-zero if any stage failed.
stage_names=()
stage_results=()
stage_seconds=()
stage_logs=""

# run_stage NAME COMMAND...: runs COMMAND with errexit in a subshell, its output shown and kept.
# Its output is the console already, so what it tells the console (tell) goes nowhere else.
run_stage() {
	local name=$1; shift
	local log="$stage_logs/${#stage_names[@]}.log"
	echo "== $name"
	local started=$SECONDS
	set +e
	( set -e; "$@" ) 2>&1 3>/dev/null | tee "$log"
	local status=${PIPESTATUS[0]}
	set -e
	stage_names+=("$name")
	stage_results+=("$status")
	stage_seconds+=($((SECONDS - started)))
}

# The tests a stage's log reports: "passed failed skipped", from CTest's or GoogleTest's summary
# lines. A skipped test is not a passed one: CTest counts it among its "tests passed", so its
# skips are taken from the list of the tests that did not run.
stage_counts() {
	local log=$1 passed=0 failed=0 skipped line
	# A stage may run CTest more than once (the soak runs on its own wherever it runs): every run counts.
	line=$(sed -nE 's/^[0-9]+% tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1 \2/p' "$log" |
		awk '{ failed += $1; total += $2 } END { if (NR) print failed, total }')
	if [ -n "$line" ]; then
		set -- $line
		skipped=$(grep -cE '^[[:space:]]+[0-9]+ - .* \(Skipped\)$' "$log" || true)
		echo "$(($2 - $1 - skipped)) $1 $skipped"
		return
	fi
	# GoogleTest programs run one after another: each one's summary counts.
	passed=$(sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?\..*/\1/p' "$log" | awk '{ n += $1 } END { print n + 0 }')
	failed=$(sed -nE 's/^\[  FAILED  \] ([0-9]+) tests?, listed below.*/\1/p' "$log" | awk '{ n += $1 } END { print n + 0 }')
	skipped=$(sed -nE 's/^\[  SKIPPED \] ([0-9]+) tests?, listed below.*/\1/p' "$log" | awk '{ n += $1 } END { print n + 0 }')
	echo "$passed $failed $skipped"
}

# The display's tests (label gui) of the tree in the current folder, one name a line.
display_tests() {
	ctest -N -L '^gui$' | sed -nE 's/^ *Test +#[0-9]+: //p'
}

# display_ran LIST LOG...: false, with a line that says why, when the display tests named in
# LIST did not run as a stage's must: LIST is empty (a renamed label or a listing that found
# nothing would pass a run that tried nothing on the display), every one of them skipped in
# the CTest logs (the display did not start), or, in CI (CI set), any one of them skipped: a
# CI machine has the display, and a test that skipped there met an X server or a window
# manager that did not start.
display_ran() {
	local list=$1 skipped missed total count names
	shift
	if [ ! -s "$list" ]; then
		echo "The display tests were not found: CTest lists no test labelled gui."
		return 1
	fi
	skipped=$(sed -nE 's/^[[:space:]]+[0-9]+ - (.*) \(Skipped\)$/\1/p' "$@")
	missed=$(grep -xF -f <(printf '%s\n' "$skipped") "$list" || true)
	total=$(wc -l <"$list")
	[ -n "$missed" ] || return 0
	count=$(wc -l <<<"$missed")
	if [ "$count" -eq "$total" ]; then
		echo "The display did not start: all $total display tests skipped."
		return 1
	fi
	[ -n "${CI:-}" ] || return 0
	names=$(head -n 5 <<<"$missed" | paste -sd ' ')
	[ "$count" -le 5 ] || names+=" ..."
	echo "The display tests must all run in CI: $count of $total skipped: $names"
	return 1
}

# The same for the tree in the current folder and its CTest logs.
require_display() {
	local list="$stage_logs/display-${#stage_names[@]}.list"
	if ! display_tests >"$list"; then
		echo "The display tests were not found: CTest could not list the tree."
		return 1
	fi
	display_ran "$list" "$@"
}

# A finished stage's build tree is removed so that the stages never need the disk for all of
# them at once; TOVARA_KEEP_BUILDS=1 keeps them (a rerun then builds only what changed).
discard_build() {
	[ "${TOVARA_KEEP_BUILDS:-0}" = 1 ] && return 0
	rm -rf "$1"
}

# The failed tests a stage's log names, one a line. CTest names a parameterised test with the
# parameter's value after it ("X/BandCount2  # GetParam() = 2"), which its name says already.
failed_tests() {
	local log=$1 names
	names=$(sed -n '/^The following tests FAILED:/,/^[^[:space:]]/p' "$log" | grep -E '^[[:space:]]+[0-9]+ - ' || true)
	# A stage that runs one test program (no CTest) names its failures GoogleTest's way.
	[ -n "$names" ] || names=$(sed -nE 's/^\[  FAILED  \] ([^ ]+\.[^ ]+).*/\1/p' "$log" | sort -u | head -n 20 || true)
	[ -z "$names" ] || sed -E 's/^[[:space:]]*//; s/  # .* \(/ (/' <<<"$names"
}

# The lines of a stage's log that say why its tests failed: sanitizer reports, failed assertions,
# time-outs, crashes, a display that did not start; each once. ThreadSanitizer calls its reports
# warnings and says where only in the stacks below: a report becomes one line with the program it
# happened in (the module of a top frame that is not a shared library), its kind and, for each of
# the first two accesses (the two sides of a race), what it did and the first frame of its stack
# in the tree's own code (its top frame when none is: a race met inside a standard header, such as
# a read through std::max, is the tree's caller's). The threads' numbers are left out, so that a
# race that failed several tests is one line.
failure_reasons() {
	local log=$1
	awk -v root="$root/" '
		function say(line) { if (!said[line]++) print line }
		# The stack of the side being read has ended.
		function end_side() {
			if (side == "")
				return
			report = report (sides == 1 ? ": " : "; ") side " in " (own != "" ? own : top)
			side = ""; own = ""; top = ""
			if (sides == 2) { say((program != "" ? program ": " : "") report); report = "" }
		}
		/runtime error:|ERROR: [A-Za-z]+Sanitizer|: Failure$|\*\*\*Timeout|Subprocess (aborted|killed)|^The display/ { say($0); next }
		/^WARNING: ThreadSanitizer: / {
			report = substr($0, 10); sub(/ \(pid=[0-9]+\)$/, "", report); sides = 0; program = ""; side = ""; next
		}
		report == "" { next }
		# "  Write of size 4 at 0x7b04... by thread T1 (mutexes: write M1):" -> "write"
		/^  [^ ].*:$/ {
			end_side()
			if (report == "")
				next
			side = substr($0, 3, length($0) - 3)
			sub(/ of size [0-9]+/, "", side); sub(/ at 0x[0-9a-f]+/, "", side); sub(/ \(mutexes: [^)]*\)/, "", side)
			sub(/ by (main thread|thread T[0-9]+)$/, "", side)
			side = tolower(substr(side, 1, 1)) substr(side, 2); sides++; next
		}
		# "    #1 SweepBand() /src/Race.cpp:7 (race+0x1248)": the function may hold spaces, the place
		# does not.
		side != "" && /^    #[0-9]+ / {
			frame = $0; sub(/^    #[0-9]+ /, "", frame); module = ""
			if (match(frame, / \([^ ]*\+0x[0-9a-f]+\)$/)) {
				module = substr(frame, RSTART + 2, RLENGTH - 3); sub(/\+0x[0-9a-f]+$/, "", module); sub(/.*\//, "", module)
				frame = substr(frame, 1, RSTART - 1)
			}
			match(frame, / [^ ]+$/); where = substr(frame, RSTART + 1); name = substr(frame, 1, RSTART - 1)
			own_code = index(where, root) == 1
			if (own_code) where = substr(where, length(root) + 1)
			if (top == "") {
				top = name " (" where ")"
				if (program == "" && module != "" && module !~ /\.so(\.[0-9]+)*$/) program = module
			}
			if (own == "" && own_code) own = name " (" where ")"
			next
		}
		side != "" { end_side() }
		/^SUMMARY: ThreadSanitizer: / { if (report != "") say((program != "" ? program ": " : "") report); report = "" }
	' "$log"
}

# The failed tests a stage's log names and the first lines that say why, so that the summary at
# the end of a long run (all that a CI page may keep) tells which test to look at.
stage_failures() {
	failed_tests "$1" | sed 's/^/      /'
	failure_reasons "$1" | head -n 12 | sed 's/^/      /' || true
}

# A time in seconds as the summary gives it.
duration() {
	echo "$(($1 / 60)) min $(($1 % 60)) s"
}

print_summary() {
	local i passed=0 failed=0 skipped=0 stages_failed=0 counts took
	echo
	echo "== Summary"
	for i in "${!stage_names[@]}"; do
		counts=$(stage_counts "$stage_logs/$i.log")
		set -- $counts
		passed=$((passed + $1))
		failed=$((failed + $2))
		skipped=$((skipped + $3))
		took=$(duration "${stage_seconds[i]}")
		if [ "${stage_results[$i]}" -eq 0 ]; then
			printf 'PASS  %s (%s tests passed, %s failed, %s skipped; %s)\n' "${stage_names[$i]}" "$1" "$2" "$3" "$took"
		else
			stages_failed=$((stages_failed + 1))
			printf 'FAIL  %s (exit status %s; %s tests passed, %s failed, %s skipped; %s)\n' "${stage_names[$i]}" "${stage_results[$i]}" "$1" "$2" "$3" "$took"
			stage_failures "$stage_logs/$i.log"
		fi
	done
	echo "stages: ${#stage_names[@]} run, $stages_failed failed"
	echo "tests: $passed passed, $failed failed, $skipped skipped"
	[ "$stages_failed" -eq 0 ]
}

# The soak drives the editor for a fixed amount of work in one process: minutes that more cores
# do not shorten, and at the end of a stage it ran alone. So it starts as soon as its program is
# built and runs beside the rest of the build. It brings up an X server of its own.
# start_soak [env VAR=VALUE...] starts it in the current tree; finish_soak waits for it and shows
# its output.
soak=EditorShellWx_EditorSoakSlowTest
start_soak() {
	cmake --build . -j "$jobs" --target "$soak"
	soak_log="$stage_logs/soak-${#stage_names[@]}.log"
	# Its own session, so that a failed build can stop it and everything it started.
	setsid "$@" ctest "${ctest_args[@]}" -R "^$soak\$" >"$soak_log" 2>&1 &
	soak_pid=$!
	trap 'kill -- "-$soak_pid" 2>/dev/null || true' EXIT
}
finish_soak() {
	local status=0
	wait "$soak_pid" || status=$?
	trap - EXIT
	echo "== The soak, run beside the build and the tests above"
	cat "$soak_log"
	return "$status"
}

# Line tables are all a sanitizer report needs; full debug information made this tree three
# times larger (16 GB) and its links slower. The code under test is optimised a little (-O1, as
# the sanitizers' own guides advise): the tests spend their time in it, and under the sanitizers
# it even compiled faster than unoptimised. The test files stay unoptimised, which compiles their
# large functions in half the time -O1 takes here.
asan_stage() {
	local status=0
	local -a sanitizers=(env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
		LSAN_OPTIONS="suppressions=$root/Tools/sanitizers/lsan.supp")
	# The GUI and OpenGL tests run in the main stage only, so this tree does not build them.
	cmake -S "$root" -B "$build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVARA_SANITIZE=ON -DTOVARA_BENCH=OFF \
		"-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O1" "-DCMAKE_C_FLAGS_DEBUG=-g1 -O1" -DTOVARA_TEST_COMPILE_OPTIONS=-O0 \
		"-DTOVARA_TEST_LABELS=unit;plugin;slow" >/dev/null
	cd "$build-asan"
	# With the unit and plug-in tests, a minute of the editor's soak (its other slow tests run in
	# the main stage only).
	start_soak "${sanitizers[@]}" TOVARA_SOAK_SECONDS=60
	cmake --build . -j "$jobs"
	"${sanitizers[@]}" "${xvfb[@]}" ctest "${ctest_args[@]}" -L 'unit|plugin' -E 'StringSetFloatSlowTest' || status=$?
	finish_soak || status=$?
	require_display "$soak_log" || status=1
	return "$status"
}

# Line tables are all a fuzzer's report needs.
fuzz_stage() {
	CC=clang CXX=clang++ cmake -S "$root" -B "$build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVARA_FUZZ=ON \
		-DTOVARA_TESTS=OFF -DTOVARA_BENCH=OFF "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG" \
		"-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG" >/dev/null
	if cmake --build "$build-fuzz" --target help | grep -q '^tovara_fuzzers'; then
		cmake --build "$build-fuzz" -j "$jobs" --target tovara_fuzzers
		cd "$build-fuzz"
		ctest "${ctest_args[@]}" -L fuzz
	fi
}

# tell LINE: a line of the stage's output that the console shows at once. The output of a stage
# run beside another is kept apart until the end, and fd 3 is then the run's console (start_beside);
# in a stage run in its turn it leads nowhere (run_stage).
tell() {
	echo "$1"
	echo "$1" >&3
}

# A CTest -R pattern for the tests of one GoogleTest program: CTest knows them by their own names
# alone, so by the suites the program lists. The listing is bounded, as CTest's own (which comes
# next) is: a program that hangs before its tests start would otherwise hang the stage.
program_pattern() {
	local suites
	suites=$(timeout 60 "$1" --gtest_list_tests | sed -nE 's/^([^ ]+)\.( .*)?$/\1/p' | paste -sd '|')
	echo "^($suites)\\."
}

# run_program PROGRAM: the tests of a GoogleTest program of the tree in the current folder, run by
# CTest as every stage runs them, each within its timeout; then one line for the console that says
# how they ended, with the tests that failed and how (CTest's word: a time-out, a crash, a failure).
run_program() {
	local program=$1 started=$SECONDS log="$stage_logs/program.log" status=0 verdict=passed names
	ctest "${ctest_args[@]}" --no-tests=error -R "$(program_pattern "$program")" 2>&1 | tee "$log" || status=$?
	[ "$status" -eq 0 ] || verdict=FAILED
	names=$(failed_tests "$log" | sed -E 's/^[0-9]+ - //' | head -n 3 | paste -sd ' ' || true)
	set -- $(stage_counts "$log")
	tell "Threads stage: ${program##*/} $verdict ($1 tests passed, $2 failed, $3 skipped; $(duration $((SECONDS - started))))${names:+: $names}"
	return "$status"
}

# The tests of the threads the program starts: the sound streaming timer's, and the bands of the
# terrain's sweep over the whole grid (the terrain draw test and the height actions test, which
# set the band counts themselves, so the bands run on a machine of one processor too). Only these
# programs: a whole ThreadSanitizer build would double the CI time. Each program runs even when one
# failed, its tests through CTest: a deadlock ends at the timeout every stage's tests have, and a
# race fails the test it happened in while the program's other tests still run.
# Line tables and -O1, as in the sanitizer stage: a fifth less processor time to build than -O2
# with full debug information, and a fifth of the disk.
tsan_programs=(Libraries/Sound/Sound_VoicePoolThreadTest Libraries/Terrain/Terrain_TerrainDrawTest
	Editor/Tools/Terrain/EditorTerrainTool_TerrainHeightActionsTest)
tsan_stage() {
	local status=0 program
	cmake -S "$root" -B "$build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVARA_TSAN=ON -DTOVARA_BENCH=OFF \
		"-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" >/dev/null
	cmake --build "$build-tsan" -j "$jobs" --target "${tsan_programs[@]##*/}"
	cd "$build-tsan"
	for program in "${tsan_programs[@]}"; do
		TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" run_program "$build-tsan/$program" || status=$?
	done
	return "$status"
}

# A stage that runs beside the main stage's tests. While the display tests take their turns, the
# main stage keeps about half of the processors busy; the threads stage's build fills the rest
# instead of taking minutes of its own. start_beside FUNCTION starts it in the background, its
# output kept apart, once the main build is done; finish_beside waits for it; record_beside NAME
# FUNCTION enters it among the stages, with its log, its status and its own time, and runs it
# in its turn when nothing started it (the main build failed first). What it tells goes straight
# to the run's console (fd $console), not through the main stage's log, whose counts and
# failures are that stage's alone.
start_beside() {
	(
		started=$SECONDS
		set +e
		( set -e; "$1" ) 3>&"$console" >"$stage_logs/beside.log" 2>&1
		echo "$? $((SECONDS - started))" >"$stage_logs/beside.result"
	) &
	beside_pid=$!
}
finish_beside() {
	[ -z "${beside_pid:-}" ] || wait "$beside_pid" || true
}
record_beside() {
	local name=$1 function=$2 status seconds
	if [ ! -f "$stage_logs/beside.result" ]; then
		run_stage "$name" "$function"
		return
	fi
	echo "== $name (run beside the main stage's tests)"
	cat "$stage_logs/beside.log"
	cp "$stage_logs/beside.log" "$stage_logs/${#stage_names[@]}.log"
	read -r status seconds <"$stage_logs/beside.result"
	stage_names+=("$name")
	stage_results+=("$status")
	stage_seconds+=("$seconds")
}

# Line tables here too: full debug information at -O2 took half of the build's compile time
# (the test files' large functions most), and a failure's backtrace needs no more than lines.
# The test files themselves take -Og, which compiles them in about 60 % of the time -O2 takes.
main_stage() {
	local status=0
	cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVARA_TEST_COMPILE_OPTIONS=-Og \
		"-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" >/dev/null
	cd "$build"
	start_soak
	cmake --build . -j "$jobs"
	start_beside tsan_stage
	local tests="$stage_logs/tests-${#stage_names[@]}.log"
	"${xvfb[@]}" ctest "${ctest_args[@]}" -O "$tests" -LE fuzz -E "^$soak\$" || status=$?
	finish_soak || status=$?
	finish_beside
	require_display "$tests" "$soak_log" || status=1
	return "$status"
}

run_tests() {
	stage_logs=$(mktemp -d)
	trap 'rm -rf "$stage_logs"' EXIT
	# The console, for what a stage run beside another tells as it happens (start_beside).
	exec {console}>&1
	ctest_args=(--output-on-failure -j "$jobs" --timeout 900)
	# The OpenGL tests draw through EGL's surfaceless platform; Mesa's software rasterizer
	# gives the same pixels on every machine, with or without a GPU.
	export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
	xvfb=()
	# No key repeats on the virtual display: on a loaded machine the time between a simulated
	# key's press and release can pass the repeat delay, and a toggle key would fire twice.
	command -v xvfb-run >/dev/null && xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24 -ardelay 60000")

	run_stage "Format of the C++ sources" bash "$root/Tools/check-format.sh"
	# The plug-in tests run here too: they drive plug-ins with hostile event numbers.
	run_stage "Unit and plug-in tests under AddressSanitizer and UndefinedBehaviorSanitizer" asan_stage
	discard_build "$build-asan"
	run_stage "Fuzz targets, bounded, under AddressSanitizer" fuzz_stage
	discard_build "$build-fuzz"
	run_stage "Build and run every test" main_stage
	record_beside "Sound streaming and terrain sweep threads under ThreadSanitizer" tsan_stage
	discard_build "$build-tsan"
	print_summary
}

# Sourced (by the summary's test), only the functions above are wanted.
[ "${BASH_SOURCE[0]}" = "$0" ] || return 0

case "${1:-}" in
run) install_packages; run_main ;;
test) install_packages; run_tests ;;
*) echo "usage: bash Tools/dev.sh run|test" >&2; exit 2 ;;
esac
