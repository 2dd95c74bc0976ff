// Writers of sound files for tests, benchmarks and the sample content: RIFF WAVE with PCM (our
// own writer) and with Microsoft ADPCM (encoded by libsndfile, which also decodes it as the
// reference our decoder is checked against), and Ogg Vorbis (libvorbisenc). Files are built in
// memory; WriteFile saves one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using SoundBytes = std::vector<uint8_t>;

// A deterministic test signal: two tones and a little noise, interleaved, full-scale safe.
std::vector<int16_t> MakeTestSignal(uint32_t frames, uint32_t channels, uint32_t rate, uint32_t seed = 1);

// PCM WAVE of 8-bit (samples shifted down and made unsigned) or 16-bit samples.
SoundBytes WriteWavePcm(const std::vector<int16_t>& samples, uint32_t channels, uint32_t rate, uint32_t bits);

// Microsoft ADPCM WAVE through libsndfile; empty on failure.
SoundBytes WriteWaveMsAdpcm(const std::vector<int16_t>& samples, uint32_t channels, uint32_t rate);

// libsndfile's decoding of any WAVE it reads, as 16-bit interleaved samples; empty on failure.
std::vector<int16_t> DecodeWithSndfile(const SoundBytes& file, uint32_t* channels = nullptr);

// Ogg Vorbis at a variable-bit-rate quality of -0.1 .. 1.0; empty on failure.
SoundBytes WriteOggVorbis(const std::vector<int16_t>& samples, uint32_t channels, uint32_t rate, float quality = 0.4f);

// Saves through a temporary file (path is a system path); failure, when given, gets the message.
bool WriteFile(const std::string& path, const SoundBytes& bytes, std::string* failure = nullptr);
