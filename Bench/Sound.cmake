# The streaming tick with 30 Ogg Vorbis voices (the editor's whole pool) against its 40 ms
# period, and decode speed: our Ogg source against libvorbisfile on its own, our MS-ADPCM
# decoder against libsndfile's.
tovara_benchmark(SoundBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/SoundBench.cpp DEPS Sound SoundFixtures)
