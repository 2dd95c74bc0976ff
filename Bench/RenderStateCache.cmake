# Cost of a render-state set through the rasterizer's cache, hit and miss, against a plain
# device call.
tovara_benchmark(RenderStateCacheBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/RenderStateCacheBench.cpp DEPS Render)
