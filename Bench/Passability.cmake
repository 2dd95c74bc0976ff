# Passability painting on the full 512 x 512 world of the world-file benchmarks, opened in the
# document: one input tick of a stroke with a 30 x 30 brush (the pick, the footprint and the dab
# merged into the stroke, with the shown layer's refresh) and the end-of-stroke
# refresh of layers 0, 1 and the shown one, against the 10 ms input tick and a 60 Hz frame.
tovara_benchmark(PassabilityRefreshBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/PassabilityRefreshBench.cpp DEPS EditorPassabilityTool EditorTerrainTool TerrainWriters)
target_compile_definitions(PassabilityRefreshBench PRIVATE TOVARA_SAMPLE_CONTENT="${CMAKE_BINARY_DIR}/Content")
add_dependencies(PassabilityRefreshBench SampleContent)
