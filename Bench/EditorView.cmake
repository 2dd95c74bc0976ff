# The 3D view on llvmpipe at 1024 x 768: a frame of the world-file benchmarks' full 512 x 512
# world against the 10 ms tick and against the same frame with models and effects hidden; a
# frame with the passability overlays kept against rebuilt; an idle tick of both timers
# against their 10 ms period.
tovara_benchmark(EditorViewBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/EditorViewBench.cpp DEPS EditorShell EditorDocument RenderGL TerrainWriters)
target_compile_definitions(EditorViewBench PRIVATE TOVARA_SAMPLE_CONTENT="${CMAKE_BINARY_DIR}/Content")
add_dependencies(EditorViewBench SampleContent)
