// StormLib's implode and explode, called on memory buffers: an independent implementation of
// the same stream format that tests check our codec against and benchmarks race it against.
// Never linked into the engine.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

extern "C"
{
	// The two entry points StormLib exports, in the library's own calling form.
	unsigned int implode(unsigned int (*readBuffer)(char* buffer, unsigned int* size, void* param),
		void (*writeBuffer)(char* buffer, unsigned int* size, void* param), char* workBuffer, void* param, unsigned int* type,
		unsigned int* dictionarySize);
	unsigned int explode(unsigned int (*readBuffer)(char* buffer, unsigned int* size, void* param),
		void (*writeBuffer)(char* buffer, unsigned int* size, void* param), char* workBuffer, void* param);
}

namespace StormLibOracle
{
struct Stream
{
	const uint8_t* input = nullptr;
	size_t inputSize = 0;
	size_t readPosition = 0;
	std::vector<uint8_t>* output = nullptr;
};

inline unsigned int Read(char* buffer, unsigned int* size, void* param)
{
	Stream& stream = *static_cast<Stream*>(param);
	size_t count = stream.inputSize - stream.readPosition;
	if (count > *size)
		count = *size;
	std::memcpy(buffer, stream.input + stream.readPosition, count);
	stream.readPosition += count;
	return unsigned(count);
}

inline void Write(char* buffer, unsigned int* size, void* param)
{
	Stream& stream = *static_cast<Stream*>(param);
	stream.output->insert(stream.output->end(), reinterpret_cast<uint8_t*>(buffer), reinterpret_cast<uint8_t*>(buffer) + *size);
}

// Work buffers larger than either direction needs.
constexpr size_t WORK_BUFFER_SIZE = 64 * 1024;

// type 0 binary, 1 ASCII; dictionary 1024, 2048 or 4096. False when the library reports an error.
inline bool Implode(const uint8_t* data, size_t size, unsigned type, unsigned dictionarySize, std::vector<uint8_t>& packed)
{
	std::vector<char> work(WORK_BUFFER_SIZE);
	packed.clear();
	Stream stream{data, size, 0, &packed};
	return implode(Read, Write, work.data(), &stream, &type, &dictionarySize) == 0;
}

inline bool Explode(const uint8_t* data, size_t size, std::vector<uint8_t>& unpacked)
{
	std::vector<char> work(WORK_BUFFER_SIZE);
	unpacked.clear();
	Stream stream{data, size, 0, &unpacked};
	return explode(Read, Write, work.data(), &stream) == 0;
}
}
