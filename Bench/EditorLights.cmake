# The terrain shadow bake on a 256 x 256 cell noise terrain (257^2 vertices): the rays towards a
# low sun on worker threads against one thread, and the softening at smoothing 0 and 4.
tovara_benchmark(EditorLightsBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/EditorLightsBench.cpp DEPS Terrain TerrainWriters)
