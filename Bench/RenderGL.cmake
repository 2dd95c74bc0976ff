# The OpenGL backend on llvmpipe: draws per second of a 64 x 64-tile grid against the same
# draw in plain GL, and the cost of the fixed-function program look-up that every draw makes.
tovara_benchmark(RenderGLBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/RenderGLBench.cpp DEPS RenderGL)
