# The passability of two layers on a 512 x 512 map of hills with a lake, against a pass that
# only reads each cell's two plane normals and writes its bit.
tovara_benchmark(WorldBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/WorldBench.cpp DEPS World TerrainWriters)
