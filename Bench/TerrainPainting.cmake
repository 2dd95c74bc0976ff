# Texture painting on the full 512 x 512 world of the world-file benchmarks, opened in the
# document, with a 30 x 30 brush and a set of eight letters that lacks most three-letter tiles:
# a typical and a worst "Paint Textures" tick against the 10 ms input tick, and Undo and Redo
# of a 300-tick stroke against recording it; the sample tileset's texture loading against raw
# reads of the same archive entries.
tovara_benchmark(TexturePaintBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/TexturePaintBench.cpp DEPS EditorTerrainTool TerrainWriters)
target_compile_definitions(TexturePaintBench PRIVATE TOVARA_SAMPLE_CONTENT="${CMAKE_BINARY_DIR}/Content")
target_include_directories(TexturePaintBench PRIVATE ${PROJECT_SOURCE_DIR}/Libraries/Render/Tests)
add_dependencies(TexturePaintBench SampleContent)
