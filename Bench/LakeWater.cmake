# The lakes' water in the 3D view on llvmpipe at 1024 x 768: one frame's water work (the tick's
# animation, the sky drawn into the reflection cube, every lake drawn with its reflections) with
# 100 surfaced lakes, against the same frame with Show Water off.
tovara_benchmark(LakeWaterFrameBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/LakeWaterFrameBench.cpp
  DEPS EditorLakeTool EditorShell EditorDocument RenderGL WorldWriters)
target_compile_definitions(LakeWaterFrameBench PRIVATE TOVARA_SAMPLE_CONTENT="${CMAKE_BINARY_DIR}/Content")
add_dependencies(LakeWaterFrameBench SampleContent)
