# The marker tool's preview on the full 512 x 512 world opened in the document: one mouse move's
# spot search in its worst case, a water-limited type far from any lake, where every one of the
# 20 widening squares fails, against the 10 ms input tick.
tovara_benchmark(MarkerSpotSearchBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/MarkerSpotSearchBench.cpp DEPS EditorDocument TerrainWriters)
target_compile_definitions(MarkerSpotSearchBench PRIVATE TOVARA_SAMPLE_CONTENT="${CMAKE_BINARY_DIR}/Content")
add_dependencies(MarkerSpotSearchBench SampleContent)
