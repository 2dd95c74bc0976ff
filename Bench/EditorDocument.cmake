# Opening the world-file benchmark's full 512 x 512 world in the document against World::Load
# of the same file and a plain read of it, with the item build and the passability timed apart;
# saving it against World::Save of the same world and a plain write of the same bytes.
tovara_benchmark(EditorDocumentBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/EditorDocumentBench.cpp DEPS EditorDocument TerrainWriters)
target_compile_definitions(EditorDocumentBench PRIVATE TOVARA_SAMPLE_CONTENT="${CMAKE_BINARY_DIR}/Content")
add_dependencies(EditorDocumentBench SampleContent)

# Re-seating the placed items after a terrain edit (the catalogue's DropItemsToTerrain with
# units, objects and walkable bridges) against plain terrain height look-ups at the same places.
tovara_benchmark(CatalogReseatBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/CatalogReseatBench.cpp DEPS EditorDocument World ModelWriters TerrainWriters)
