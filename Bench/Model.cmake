# Posing a 60-bone chain through the running channel, with the SIMD switches on and off in the
# same run: the ratio is what the SSE matrix product and fast slerp buy.
tovara_benchmark(ModelBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ModelBench.cpp DEPS Model ModelWriters)
# StepAll(40) of 300 banner cloths, self-collision off and on, as a share of the 40 ms tick.
tovara_benchmark(ClothBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ClothBench.cpp DEPS Model ModelWriters)
# Mesh adjacency of grid meshes of 1,000, 5,000 and 20,000 triangles: the edge index against
# the search of earlier triangles in the same run.
tovara_benchmark(MeshAdjacencyBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/MeshAdjacencyBench.cpp DEPS Model)
# A whole mesh load with adjacency (grids of 1,000, 5,000 and 20,000 triangles) raced against
# the same load linked by the search of earlier triangles.
tovara_benchmark(MeshLoadBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/MeshLoadBench.cpp DEPS Model ModelWriters)
# Skinning 6,100 positions of four influences each, SSE and plain, against a per-vertex
# reference loop and against memcpy of the output bytes.
tovara_benchmark(ModelSkinningBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ModelSkinningBench.cpp DEPS Model ModelWriters)
# 10,000 acquires over a cache of 2,000 entries: the cache's search against the sorted list walk.
tovara_benchmark(ModelCacheBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ModelCacheBench.cpp DEPS Model ModelWriters)
target_include_directories(ModelCacheBench PRIVATE ${PROJECT_SOURCE_DIR}/Libraries/Model/Tests)
# A frame of 500 animated instances with a child, channels and an event: SetWorldMatrix and
# Render into the editor's draw list, against the 16.7 ms frame.
tovara_benchmark(ModelInstanceBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ModelInstanceBench.cpp DEPS Model ModelWriters)
target_include_directories(ModelInstanceBench PRIVATE ${PROJECT_SOURCE_DIR}/Libraries/L_Standard/Tests)
# Rebuilding the shadow volumes of 100 animated casters against memcpy of the bytes written,
# and the shadow edge data of closed meshes of 1,000, 5,000 and 20,000 triangles: the edge
# index against the ordered search in the same run.
tovara_benchmark(ShadowVolumeBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ShadowVolumeBench.cpp DEPS Model ModelWriters)
