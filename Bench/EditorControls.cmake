# One rubber-band update of the multi-selection tree with Ctrl held over the object limit's
# 1,800 shown items, half of them in the kept set, against the 10 ms a mouse move may take.
tovara_benchmark(EditorControlsBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/EditorControlsBench.cpp DEPS EditorControls EditorControlsTestSupport)
