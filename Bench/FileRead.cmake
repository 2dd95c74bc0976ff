# Reading a 10 MB disk file in 4-byte items: L_File against the C library's buffered fread.
tovara_benchmark(FileReadBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/FileReadBench.cpp DEPS L_Standard)
