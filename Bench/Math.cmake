# The engine's innermost math: the table sine against the library's, and each SSE routine
# against its scalar form (normalise, matrix product, point transform, slerp), plus the
# oriented-box frustum test.
tovara_benchmark(MathBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/MathBench.cpp DEPS L_Standard)
