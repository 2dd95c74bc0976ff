# Terrain picking on a 1024 x 1024 grid against a plain loop over the triangles under each
# segment, and the partial geometry rebuild of a brush against a plain loop and a full rebuild.
tovara_benchmark(TerrainBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/TerrainBench.cpp DEPS Terrain TerrainWriters)
