// Implode and explode of the PKWARE Data Compression Library stream format: a two-byte head
// (literal coding, dictionary size) and a bit stream of literals and back-references that ends
// with a length code of 519. The codec pulls its input and pushes its output through callbacks,
// so neither side has to hold the whole stream; every call keeps its own state, so calls on
// different threads do not share anything.
#pragma once

#include <cstdint>

enum class DclType : uint8_t
{
	Binary = 0, // literals stored as plain bytes
	Ascii = 1, // literals Huffman-coded for text
};

enum class DclResult
{
	Ok,
	BadArguments, // unknown type or dictionary size
	BadHeader, // the stream does not start with a known type and dictionary size
	BadData, // a code, distance or the end of the input that the stream cannot have
	OutputRefused, // the write callback asked to stop
};

// Fills up to size bytes of buffer and returns how many it gave; 0 means the input is used up.
using DclReadFn = uint32_t (*)(uint8_t* buffer, uint32_t size, void* context);
// Takes size bytes of output; false stops the codec at once (a full destination, say).
using DclWriteFn = bool (*)(const uint8_t* data, uint32_t size, void* context);

// The decoder asks for input in chunks of this many bytes.
constexpr uint32_t DCL_INPUT_CHUNK = 4096;
constexpr uint32_t DCL_MIN_MATCH = 2;
constexpr uint32_t DCL_MAX_MATCH = 518;

// Packs everything the read callback gives until it returns 0. The dictionary size is 1024, 2048
// or 4096. The output depends only on the input bytes, never on how the callback splits them.
DclResult DclImplode(DclReadFn read, DclWriteFn write, void* context, DclType type, uint32_t dictionarySize);

// Unpacks one stream of any type and dictionary size. The input must end with the end code's
// byte: any further byte is BadData. After the end code the decoder asks for input once more
// (the read callback must return 0), so a caller can tell that its whole input was taken.
DclResult DclExplode(DclReadFn read, DclWriteFn write, void* context);

// The same unpacking for a stream held whole in memory, written straight into destination: no
// callbacks and no window in between. The same checks as DclExplode; a stream that would unpack
// to more than capacity bytes stops with OutputRefused. written gets the bytes unpacked.
DclResult DclExplodeInto(const uint8_t* source, uint32_t sourceSize, uint8_t* destination, uint32_t capacity, uint32_t& written);
