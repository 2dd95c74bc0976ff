# Open Resource: filling the file list for one folder of a 5,000-row "Textures" table written by
# rdbgen, against reading the table's rows alone.
tovara_benchmark(OpenResourceBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/OpenResourceBench.cpp DEPS EditorShell RdbGen)
