# Every mission's steps file run in process by the script host, as game seconds covered per
# wall-clock second, Brandmere_Gorge first.
tovara_benchmark(ScriptRunBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ScriptRunBench.cpp DEPS ScriptHostProgram)
target_compile_definitions(ScriptRunBench PRIVATE TOVARA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  ALL_PLUGINS="$<JOIN:$<GENEX_EVAL:$<TARGET_PROPERTY:TovaraPlugins,PLUGIN_FILES>>,:>")
target_include_directories(ScriptRunBench PRIVATE ${PROJECT_SOURCE_DIR}/Scripts/Framework/Fuzz)
add_dependencies(ScriptRunBench TovaraPlugins)
