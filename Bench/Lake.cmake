# A fully visible 256 x 256 lake: its visible list rebuilt, and a frame drawn on a quiet
# recording device, against memcpy of the same vertex and index bytes.
tovara_benchmark(LakeBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/LakeBench.cpp DEPS Terrain TerrainWriters)
# Animate of the same lake with two waves and random drops, against a plain loop writing the
# same vertices' heights and normals.
tovara_benchmark(LakeAnimateBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/LakeAnimateBench.cpp DEPS Terrain TerrainWriters)
