// Deterministic inputs for the compression tests and benchmarks: noise, text-like bytes, a mix
// of the two, a terrain-like stream of vertex records and a UTF-16 name table.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace CompressionSamples
{
inline std::vector<uint8_t> Random(size_t size, uint32_t seed)
{
	std::mt19937 random(seed);
	std::vector<uint8_t> bytes(size);
	for (uint8_t& b : bytes)
		b = uint8_t(random());
	return bytes;
}

// Words from a small vocabulary: repeats at every distance, like names and scripts.
inline std::vector<uint8_t> Text(size_t size, uint32_t seed)
{
	static const char* const WORDS[] = {"terrain", "lake ", "Models\\", "unit", ".mat", "the ", "Archives", "sound_", "effect", " ", "\r\n", "0", "17"};
	std::mt19937 random(seed);
	std::vector<uint8_t> bytes;
	bytes.reserve(size);
	while (bytes.size() < size)
	{
		const char* word = WORDS[random() % (sizeof(WORDS) / sizeof(WORDS[0]))];
		for (size_t i = 0; word[i] != 0 && bytes.size() < size; ++i)
			bytes.push_back(uint8_t(word[i]));
	}
	return bytes;
}

// Runs of text, noise and zeros of random lengths, so one stream has every kind of entropy.
inline std::vector<uint8_t> Mixed(size_t size, uint32_t seed)
{
	std::mt19937 random(seed);
	std::vector<uint8_t> bytes;
	bytes.reserve(size);
	while (bytes.size() < size)
	{
		const size_t run = std::min<size_t>(1 + random() % 3000, size - bytes.size());
		std::vector<uint8_t> part;
		switch (random() % 3)
		{
		case 0: part = Text(run, random()); break;
		case 1: part = Random(run, random()); break;
		default: part.assign(run, uint8_t(random() % 4)); break;
		}
		bytes.insert(bytes.end(), part.begin(), part.end());
	}
	return bytes;
}

// 20-byte vertex records (height, normal x and y, colour, flags) of a smooth height field, row
// by row: the data the world file packs most.
inline std::vector<uint8_t> TerrainRecords(size_t size)
{
	std::vector<uint8_t> bytes;
	bytes.reserve(size + 20);
	const int side = 512;
	for (int index = 0; bytes.size() < size; ++index)
	{
		const int x = index % side;
		const int y = (index / side) % side;
		const float height = 12.0f * std::sin(x * 0.021f) * std::cos(y * 0.017f) + 3.0f * std::sin((x + y) * 0.11f);
		const float normalX = std::round(std::cos(x * 0.021f) * 64.0f) / 64.0f;
		const float normalY = std::round(std::sin(y * 0.017f) * 64.0f) / 64.0f;
		const uint32_t colour = 0xFF808080u + uint32_t((x / 16) % 4) * 0x10101u;
		const uint32_t flags = (height < -8.0f) ? 1u : 0u;
		uint8_t record[20];
		std::memcpy(record, &height, 4);
		std::memcpy(record + 4, &normalX, 4);
		std::memcpy(record + 8, &normalY, 4);
		std::memcpy(record + 12, &colour, 4);
		std::memcpy(record + 16, &flags, 4);
		bytes.insert(bytes.end(), record, record + 20);
	}
	bytes.resize(size);
	return bytes;
}

// A sorted-string-table body as the archives store it: UTF-16LE paths, each ending in a 0 unit,
// in name order, so neighbours share long prefixes and every second byte is 0.
inline std::vector<uint8_t> Utf16Names(size_t size, uint32_t seed)
{
	static const char* const FOLDERS[] = {"Models\\Units\\", "Models\\Buildings\\", "Textures\\Terrain\\", "Sounds\\Effects\\", "Effects\\"};
	static const char* const STEMS[] = {"Archer", "Barracks", "Cliff", "Dust", "Explosion", "Footman", "Grass", "Harbour"};
	static const char* const EXTENSIONS[] = {".mdl", ".msh", ".dds", ".wav", ".eft"};
	std::mt19937 random(seed);
	std::vector<uint8_t> bytes;
	bytes.reserve(size + 128);
	for (uint32_t number = 0; bytes.size() < size; number += 1 + random() % 3)
	{
		char name[96];
		const uint32_t group = (number / 64) % 5;
		std::snprintf(name, sizeof name, "%s%s_%04u%s", FOLDERS[group], STEMS[(number / 8) % 8], unsigned(number % 10000), EXTENSIONS[group]);
		for (size_t i = 0; i <= std::strlen(name); ++i)
		{
			bytes.push_back(uint8_t(name[i]));
			bytes.push_back(0);
		}
	}
	bytes.resize(size);
	return bytes;
}
}
