# A fully visible 256 x 256 lake: its visible list rebuilt, and a frame drawn on a quiet
# recording device, against memcpy of the same vertex and index bytes.
tovara_benchmark(LakeBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/LakeBench.cpp DEPS Terrain TerrainWriters)
