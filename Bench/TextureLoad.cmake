# TGA and DDS loading from memory into textures of a headless rasterizer, against memcpy of the
# same bytes.
tovara_benchmark(TextureLoadBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextureLoadBench.cpp DEPS Render TextureWriters)
