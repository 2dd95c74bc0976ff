# Reading 1,000 effect definitions from memory against copying the same bytes, and the key
# track's look-up (forward-moving and random times) against a linear search from the first key.
tovara_benchmark(EffectBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/EffectBench.cpp DEPS Effect FxGen)
# The effect runtime: acquiring and releasing a cached definition against a plain array look-up,
# and one system update over 1,024 started instances against the 16.7 ms of a frame.
tovara_benchmark(EffectRuntimeBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/EffectRuntimeBench.cpp DEPS Effect FxGen)
target_include_directories(EffectRuntimeBench PRIVATE ${PROJECT_SOURCE_DIR}/Libraries/Effect/Tests
  ${PROJECT_SOURCE_DIR}/Libraries/Render/Tests)
# L_Decal::Update of 3,000 decals (a full pool) with nothing changed and with every decal moved
# each frame, against the 16.7 ms of a frame.
tovara_benchmark(DecalBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/DecalBench.cpp DEPS Effect TerrainWriters)

# The effect particle update rate: one system update of 50 smoke and 20 explosion instances with
# a ground plane, as particles per second and µs per frame against the 16.7 ms of a frame.
tovara_benchmark(EffectParticleBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/EffectParticleBench.cpp DEPS Effect FxGen)
target_include_directories(EffectParticleBench PRIVATE ${PROJECT_SOURCE_DIR}/Libraries/Effect/Tests
  ${PROJECT_SOURCE_DIR}/Libraries/L_Standard/Tests)

# L_DecalPool::Draw of a frame of 3,000 small and 50 large shadow decals on a 256 x 256-cell
# terrain (vertices, flushes and material switches per frame), against a memcpy of the same
# vertex bytes.
tovara_benchmark(DecalDrawBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/DecalDrawBench.cpp DEPS Effect TerrainWriters)

# Drawing effects: L_EffectSystem::Draw of 2,000 sprites in 1, 4 and 16 texture states on the
# recording device against memcpy of the bytes written, and the engine sort of 2,368 distances
# against std::sort.
tovara_benchmark(EffectDrawBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/EffectDrawBench.cpp DEPS Effect)

# Projectiles with tube trails: one system update and draw of 5 projectiles with 4-sided trails
# of 200 pieces each (the 1,024 trail pieces of the pool hold no more), on the recording device,
# as time per piece against the 16.7 ms of a frame.
tovara_benchmark(EffectTrailBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/EffectTrailBench.cpp DEPS Effect FxGen)
target_include_directories(EffectTrailBench PRIVATE ${PROJECT_SOURCE_DIR}/Libraries/L_Standard/Tests)

# A frame of the sample scene: 100 sample effect instances and the decal frame of DecalDrawBench
# (of the sample decal types), update and draw, on the recording device and on llvmpipe, against
# the 16.7 ms of a frame. The scene is the content tests' own.
tovara_benchmark(EffectFrameBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/EffectFrameBench.cpp DEPS ContentGen EditorDocument Effect RenderGL)
target_include_directories(EffectFrameBench PRIVATE ${PROJECT_SOURCE_DIR}/Tools/contentgen/Tests)
