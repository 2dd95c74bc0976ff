# Build conventions shared by every folder of the tree.
#
#   tovara_library(NAME [DEPS libs...])
#       One static library from every *.cpp of the calling folder (Tests/ excluded), with the
#       folder itself on the include path; tests in Tests/ are added with tovara_tests().
#   tovara_library_part(NAME)
#       Adds every *.cpp of the calling folder to the library NAME that a parent folder made,
#       with the folder on its include path: a folder that holds one part of a larger library's
#       classes (the editor document's kinds).
#   tovara_tests(TARGET [DEPS libs...] [ON_DISPLAY stems...])
#       One GoogleTest executable per Tests/*Test.cpp. The label comes from the file name:
#       *GlTest.cpp -> gl, *GuiTest.cpp -> gui, *PluginTest.cpp -> plugin, *SlowTest.cpp -> slow,
#       any other *Test.cpp -> unit. A slow test named in ON_DISPLAY drives the program on a
#       display: one CTest test labelled both slow and gui, which waits for the display's turn.
#   tovara_fuzzer(NAME MAX_LEN bytes [CONTENT_SEEDS] SOURCES... [DEPS libs...])
#       A libFuzzer target (only with TOVARA_FUZZ and clang), registered with CTest under the
#       label "fuzz" for a bounded run. MAX_LEN, the largest input it tries, covers the largest
#       real file of its form with room to spare. CONTENT_SEEDS writes the largest real files of
#       its form from the sample content into its corpus whenever it is built (contentgen
#       --fuzz-seeds, which fails when one is longer than MAX_LEN). Every build lists those
#       targets with their MAX_LEN in <build>/SeededFuzzers.inc.
#   tovara_benchmark(NAME SOURCES... [DEPS libs...])
#       A Google Benchmark program under Bench/.
#   tovara_add_subdirectories()
#       add_subdirectory() for every child folder that has a CMakeLists.txt.

set(TOVARA_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter)
# The fuzz build uses clang, whose warnings differ; -Werror is the g++ build's job.
if(NOT TOVARA_FUZZ)
  list(APPEND TOVARA_WARNINGS -Werror)
endif()

if(TOVARA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(TOVARA_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# In the fuzz build every library is instrumented for coverage and checked by the sanitizers,
# not only the fuzz programs: the code under test lives in the libraries.
if(TOVARA_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

set(TOVARA_FUZZ_SECONDS 20 CACHE STRING "How long each fuzz target runs under CTest")

function(tovara_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

function(tovara_warnings target)
  target_compile_options(${target} PRIVATE ${TOVARA_WARNINGS})
endfunction()

function(tovara_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  tovara_warnings(${name})
endfunction()

function(tovara_library_part name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  target_sources(${name} PRIVATE ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

function(tovara_tests prefix)
  if(NOT TOVARA_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPS;ON_DISPLAY" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Tests/*Test.cpp)
  foreach(test IN LISTS tests)
    get_filename_component(stem ${test} NAME_WE)
    set(label unit)
    if(stem MATCHES "GlTest$")
      set(label gl)
    elseif(stem MATCHES "GuiTest$")
      set(label gui)
    elseif(stem MATCHES "PluginTest$")
      set(label plugin)
    elseif(stem MATCHES "SlowTest$")
      set(label slow)
    endif()
    set(target ${prefix}_${stem})
    # A label left out of the build is still a whole target (folders adjust their own tests, and
    # it builds by name), but not built by default nor registered.
    set(excluded)
    if(NOT label IN_LIST TOVARA_TEST_LABELS)
      set(excluded EXCLUDE_FROM_ALL)
    endif()
    add_executable(${target} ${excluded} ${test})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} Tovara_ExecutableRuntime GTest::gtest GTest::gmock TovaraTestMain)
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Tests)
    target_compile_definitions(${target} PRIVATE TOVARA_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TOVARA_BINARY_DIR="${PROJECT_BINARY_DIR}")
    target_compile_options(${target} PRIVATE ${TOVARA_TEST_COMPILE_OPTIONS})
    tovara_warnings(${target})
    if(excluded)
      continue()
    endif()
    # Each GUI test brings up an X server and a software renderer of its own; several at once
    # starved one another's input and drawing on a loaded machine. So the GUI programs take turns
    # in three lanes, in turn as they are declared (which splits their time about evenly), and
    # everything else runs beside them: one lane alone was the main stage's longest path.
    set(lock)
    if(label STREQUAL "gui")
      get_property(declared GLOBAL PROPERTY TOVARA_GUI_PROGRAMS)
      list(LENGTH declared lane)
      math(EXPR lane "${lane} % 3")
      set_property(GLOBAL APPEND PROPERTY TOVARA_GUI_PROGRAMS ${target})
      set(lock RESOURCE_LOCK gui-display-${lane})
    endif()
    # The discovered tests take one label only; a slow run on the display is one test of its own.
    # It does a fixed amount of work, which took 230 to 510 s under the sanitizers on a busy
    # 8-core machine: its timeout, there only to end a hung run, leaves a slower machine room.
    # It brings up an X server of its own, so it runs beside the GUI tests rather than in their
    # turn, and it starts first (its cost): the longest test, started mid-queue, ended every run
    # alone. CI goes further and starts it while the rest of the tree still builds.
    if(label STREQUAL "slow" AND stem IN_LIST ARG_ON_DISPLAY)
      add_test(NAME ${target} COMMAND ${target} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set_tests_properties(${target} PROPERTIES LABELS "slow;gui" COST 100000 TIMEOUT 3600
        SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
      continue()
    endif()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS ${label} ${lock}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endforeach()
endfunction()

function(tovara_fuzzer name)
  cmake_parse_arguments(ARG "CONTENT_SEEDS" "MAX_LEN" "SOURCES;DEPS" ${ARGN})
  # Without it libFuzzer would take the largest seed's size, at least 4 KB: a target whose seeds
  # are small would never try a file of a real size.
  if(NOT ARG_MAX_LEN MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "tovara_fuzzer(${name}): MAX_LEN, the largest input in bytes, is required")
  endif()
  # Every build knows the targets seeded from the sample content, fuzzers built or not: the
  # seeds' test holds each one's seeds to the content and to its MAX_LEN.
  if(ARG_CONTENT_SEEDS)
    set_property(GLOBAL APPEND PROPERTY TOVARA_SEEDED_FUZZERS "{\"${name}\", ${ARG_MAX_LEN}},")
  endif()
  if(NOT TOVARA_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  if(NOT TARGET tovara_fuzzers)
    add_custom_target(tovara_fuzzers)
  endif()
  add_dependencies(tovara_fuzzers ${name})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  file(MAKE_DIRECTORY ${corpus})
  if(ARG_CONTENT_SEEDS)
    add_dependencies(${name} SampleContent contentgen)
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND contentgen --fuzz-seeds ${name} ${ARG_MAX_LEN} ${PROJECT_BINARY_DIR}/Content ${corpus}
      COMMENT "${name} seeds from the sample content")
  endif()
  # Without -len_control=0 libFuzzer starts its length limit at the largest seed and raises it a
  # few bytes at a time as coverage stalls, so a bounded run would stay near the seeds' sizes;
  # with it, every mutation may grow an input up to MAX_LEN from the start.
  add_test(NAME ${name} COMMAND ${name} -max_total_time=${TOVARA_FUZZ_SECONDS} -max_len=${ARG_MAX_LEN} -len_control=0 -rss_limit_mb=2048
    ${corpus})
  set_tests_properties(${name} PROPERTIES LABELS fuzz)
endfunction()

# The targets seeded from the sample content, one "{"Name", MAX_LEN}," line each, in
# <build>/SeededFuzzers.inc for the seeds' test to include. Written once every folder has
# declared its targets, and only when it changes, so that a configure alone rebuilds nothing.
function(tovara_write_seeded_fuzzers)
  get_property(rows GLOBAL PROPERTY TOVARA_SEEDED_FUZZERS)
  list(JOIN rows "\n" rows)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/SeededFuzzers.inc CONTENT "${rows}\n" @ONLY)
endfunction()
cmake_language(DEFER CALL tovara_write_seeded_fuzzers)

function(tovara_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} Tovara_ExecutableRuntime benchmark::benchmark benchmark::benchmark_main)
  tovara_warnings(${name})
endfunction()
include(TovaraPlugin)
