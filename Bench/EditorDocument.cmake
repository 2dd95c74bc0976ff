# Re-seating the placed items after a terrain edit (the catalogue's DropItemsToTerrain with
# units, objects and walkable bridges) against plain terrain height look-ups at the same places.
tovara_benchmark(EditorDocumentBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/EditorDocumentBench.cpp DEPS EditorDocument World ModelWriters TerrainWriters)
