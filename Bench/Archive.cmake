# Opening a large archive, and name look-ups with a populated loose folder (indexed against the
# walk of the folder that each look-up would otherwise make).
tovara_benchmark(ArchiveBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ArchiveBench.cpp DEPS L_Standard V3xPack)
