# Reading 1,000 effect definitions from memory against copying the same bytes, and the key
# track's look-up (forward-moving and random times) against a linear search from the first key.
tovara_benchmark(EffectBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/EffectBench.cpp DEPS Effect FxGen)
