# The minimap's picture of the world-file benchmarks' full 512 x 512 world (drawn at 512,
# filtered to 128, read back) against one 3D-view frame of the same world opened in the
# document, in turns, on the same OpenGL backend (Mesa's llvmpipe).
tovara_benchmark(ToolWindowsBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ToolWindowsBench.cpp DEPS EditorShell RenderGL EditorDocument TerrainWriters)
target_compile_definitions(ToolWindowsBench PRIVATE TOVARA_SAMPLE_CONTENT="${CMAKE_BINARY_DIR}/Content")
add_dependencies(ToolWindowsBench SampleContent)
