# The Properties bar on the full 512 x 512 world opened in the document, with 1,800 objects placed:
# the page of all 1,800 selected against one object's page and the 10 ms tick, and one "ScaleX"
# edit written back to 1,000 selected items as one history entry.
tovara_benchmark(EditorPropertiesBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/EditorPropertiesBench.cpp DEPS EditorPropertiesTool TerrainWriters)
target_compile_definitions(EditorPropertiesBench PRIVATE TOVARA_SAMPLE_CONTENT="${CMAKE_BINARY_DIR}/Content")
add_dependencies(EditorPropertiesBench SampleContent)
