# Making a material current (unchanged, and with one stage changed) and a frame of the sorted
# draw list (1000 items over 50 materials), on a quiet recording device.
tovara_benchmark(MaterialDrawListBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/MaterialDrawListBench.cpp DEPS Render)
