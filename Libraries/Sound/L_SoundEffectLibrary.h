// Keeps the sound files that sound instances play in memory. A sound is registered once by
// archive and member number and named by a handle; acquiring it loads the whole file into one
// fixed cache buffer or, when no room can be made there, into a heap block of its own. Files
// in the buffer stay after their last use and are evicted only when another file needs the
// room: the run of unused blocks whose newest load is oldest goes first.
#pragma once

#include "L_SoundArchive.h"
#include "L_String.h"
#include "L_ValueList.h"

#include <cstdint>

class L_SoundEffectLibrary
{
public:
	struct Block;
	struct Entry
	{
		L_String name;
		L_SoundArchive* archive = nullptr;
		uint32_t size = 0;
		uint8_t inUse = 0;
		L_ValueList<Block>::Node* block = nullptr; // where the file sits in the buffer
		uint8_t* heapCopy = nullptr; // owned
		uint32_t heapUses = 0;
	};
	struct Block
	{
		uint32_t offset = 0;
		uint32_t size = 0;
		uint32_t uses = 0;
		uint32_t stamp = 0;
		L_ValueList<Entry>::Node* owner = nullptr;
	};
	using Handle = L_ValueList<Entry>::Node*;

	// Life cycle. Init and Kill refuse while any sound is in use.
	static bool Init(uint32_t bufferSize);
	static bool Kill();
	static void Clear();

	// Sounds.
	static Handle Register(L_SoundArchive* archive, uint32_t memberNumber);
	static bool Acquire(Handle handle, const uint8_t*& data, uint32_t& size);
	static bool Release(Handle handle);

	// Queries.
	static uint32_t CountUses();
	static uint32_t BufferSize();
	static const L_ValueList<Block>& Blocks();
	static const Entry* GetEntry(Handle handle);

private:
	static bool LoadIntoBuffer(Handle handle);
	static bool LoadIntoHeap(Handle handle);
	static L_ValueList<Block>::Node* FindBlock(uint32_t bytes);
};

using HLSOUNDEFFECT = L_SoundEffectLibrary::Handle;
