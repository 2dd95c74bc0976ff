# Open Resource: filling the file list for one folder of a 5,000-row "Textures" table written by
# rdbgen, against reading the table's rows alone.
tovara_benchmark(OpenResourceBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/OpenResourceBench.cpp DEPS EditorShell RdbGen)
# The Environment Settings dialog's grass: one ApplyGrassSettings over the 512 m map (what a
# dragged grass trackbar costs per tick) as a share of the editor's 10 ms tick.
tovara_benchmark(MapDialogsGrassBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/MapDialogsGrassBench.cpp DEPS Terrain TerrainWriters)
