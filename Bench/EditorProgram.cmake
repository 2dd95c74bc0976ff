# The editor program's own costs: its start-up on the sample level through the headless pieces
# it runs (the document over the content, the view on llvmpipe, the level opened, the first
# frame drawn and finished) against loading the same database and archives alone; the save of
# the full 512 x 512 world against writing the same bytes with L_File.
tovara_benchmark(EditorProgramBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/EditorProgramBench.cpp DEPS EditorShell EditorDocument RenderGL TerrainWriters)
target_compile_definitions(EditorProgramBench PRIVATE TOVARA_SAMPLE_CONTENT="${CMAKE_BINARY_DIR}/Content")
add_dependencies(EditorProgramBench SampleContent)
