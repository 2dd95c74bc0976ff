# The sample level's frame in the 3D view on llvmpipe with the shader slots' programs (the
# rippled water, the normal-mapped and cloud-mapped stones) against the same frame drawn
# fixed-function, as on a driver without GLSL.
tovara_benchmark(ShaderFrameBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ShaderFrameBench.cpp
  DEPS EditorLakeTool EditorLightTool EditorShell EditorDocument RenderGL WorldWriters)
target_compile_definitions(ShaderFrameBench PRIVATE TOVARA_SAMPLE_CONTENT="${CMAKE_BINARY_DIR}/Content")
add_dependencies(ShaderFrameBench SampleContent)
