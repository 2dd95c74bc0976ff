# Loading a large synthetic resource database and reading all its rows as text, against reading
# the same files' bytes as the bandwidth limit.
tovara_benchmark(ResourceDatabaseBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ResourceDatabaseBench.cpp DEPS L_Standard RdbGen)
