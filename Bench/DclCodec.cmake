# Implode and explode speed and packed size, ours against StormLib on the same inputs.
tovara_benchmark(DclCodecBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/DclCodecBench.cpp DEPS L_Standard StormLibOracle)
