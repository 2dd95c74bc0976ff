# The editor's placed sounds at the map's limit of 32: a tick's instance and emitter update with
# every sound a path of 20 nodes (the nearest point of each path against the listener, every
# tick) against the same sounds on one node each, and both against the frame timers' 10 ms tick.
tovara_benchmark(EditorSoundsBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/EditorSoundsBench.cpp DEPS EditorDocument Sound SoundFixtures)
target_include_directories(EditorSoundsBench PRIVATE ${PROJECT_SOURCE_DIR}/Libraries/Sound/Tests)
