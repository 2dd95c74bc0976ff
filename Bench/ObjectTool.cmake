# The object tool on the full 512 x 512 world opened in the document, with 1,800 objects and 1,000 units placed:
# one drag tick of 500 selected items and one input tick of a moving rubber band over the middle of
# the map as the view runs the tool, against the 10 ms input tick.
tovara_benchmark(ObjectDragBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ObjectDragBench.cpp DEPS EditorObjectTool EditorTerrainTool TerrainWriters)
target_compile_definitions(ObjectDragBench PRIVATE TOVARA_SAMPLE_CONTENT="${CMAKE_BINARY_DIR}/Content")
add_dependencies(ObjectDragBench SampleContent)
