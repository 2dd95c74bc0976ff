# The passability of two layers on a 512 x 512 map of hills with a lake, against a pass that
# only reads each cell's two plane normals and writes its bit.
tovara_benchmark(WorldBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/WorldBench.cpp DEPS World TerrainWriters)
# The region build of one layer on 512 x 512 maps against one histogram sweep of the grid, and
# the rectangle cut of a 64 x 64 map against a brute-force search.
tovara_benchmark(RegionBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/RegionBench.cpp DEPS World TerrainWriters)
# Save and Load of a full 512 x 512 world on the disk against one read of the file, and against
# a safe save of the same bytes plus the implode of the terrain's vertex block.
tovara_benchmark(WorldFileBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/WorldFileBench.cpp DEPS World TerrainWriters)
