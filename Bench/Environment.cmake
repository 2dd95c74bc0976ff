# The grass of a frame over 100 tiles at density 8, and the cloud-shadow map rewritten from
# 512 x 512 and 1024 x 1024 sources, each raced against memcpy of the bytes it writes.
tovara_benchmark(EnvironmentBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/EnvironmentBench.cpp DEPS Terrain TerrainWriters)
