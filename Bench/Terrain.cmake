# Terrain picking on a 1024 x 1024 grid against a plain loop over the triangles under each
# segment, and the partial geometry rebuild of a brush against a plain loop and a full rebuild.
tovara_benchmark(TerrainBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/TerrainBench.cpp DEPS Terrain TerrainWriters)

# Terrain drawing in both modes (Render per frame, draw calls per frame), RefillPatches after a
# brush against a plain loop into the same buffers, and the section's Save and Load of 512^2
# and 1024^2 terrains against CompressBlock and DecompressBlock of their vertex block.
tovara_benchmark(TerrainDrawBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/TerrainDrawBench.cpp DEPS Terrain TerrainWriters)
