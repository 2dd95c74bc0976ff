# Opening the world-file benchmark's full 512 x 512 world in the document against World::Load
# of the same file, with the item build and the passability timed apart.
tovara_benchmark(EditorDocumentBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/EditorDocumentBench.cpp DEPS EditorDocument TerrainWriters)
target_compile_definitions(EditorDocumentBench PRIVATE TOVARA_SAMPLE_CONTENT="${CMAKE_BINARY_DIR}/Content")
add_dependencies(EditorDocumentBench SampleContent)
