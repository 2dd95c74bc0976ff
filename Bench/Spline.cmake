# Building the arc-length tables of a 50-key camera path, against the same sums taken through
# the public evaluation, which looks both keys up in the list for each of the 490,000 samples.
tovara_benchmark(SplineBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/SplineBench.cpp DEPS L_Standard)
