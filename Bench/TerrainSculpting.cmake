# Terrain sculpting on the full 512 x 512 world of the world-file benchmarks, opened in the
# document with the 3D view started on llvmpipe and the History and MiniMap View windows shown,
# with a 30 x 30 brush: one raise tick as the view runs it (pick, footprint, Do with the patch
# rebuild and upload and the placed items dropped, the merge into the stroke's entry and the
# History window's refill) against the 10 ms input tick; one push/pull tick the same way with
# the whole terrain selected; Undo and Redo of a 500-tick stroke against recording it, and the
# Undo command with the minimap's redraw; the view's frame with the whole terrain selected.
tovara_benchmark(TerrainSculptingBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/TerrainSculptingBench.cpp
  DEPS EditorTerrainTool EditorShell EditorDocument RenderGL TerrainWriters)
target_compile_definitions(TerrainSculptingBench PRIVATE TOVARA_SAMPLE_CONTENT="${CMAKE_BINARY_DIR}/Content")
add_dependencies(TerrainSculptingBench SampleContent)
