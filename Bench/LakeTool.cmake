# The lake tool's water fill in the document on a headless rasterizer, a 128 x 128 New world:
# a "Paint Lakes" tick growing a 100 x 100-member lake and a height-stroke tick across its
# shore (each with its footprint) against the 10 ms input tick; the fill that splits a long thin
# lake cut in five places, against the tick and against a plain re-flood of the members that
# finds the same lakes.
tovara_benchmark(LakeFillBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/LakeFillBench.cpp DEPS EditorLakeTool)
target_include_directories(LakeFillBench PRIVATE ${PROJECT_SOURCE_DIR}/Editor/Document/Tests)
target_compile_definitions(LakeFillBench PRIVATE TOVARA_SAMPLE_CONTENT="${CMAKE_BINARY_DIR}/Content")
add_dependencies(LakeFillBench SampleContent)
