/*
 * Caches whole sound files in memory for the voices that play them. Register makes one list entry
 * per archive and member name, and the entry's node is the handle; Acquire loads the file on its
 * first use and counts uses, and Release gives a use back. The buffer is cut into blocks listed in
 * offset order. An entry and its block point at each other, so whoever drops one side must clear
 * the other. The state is one static object without a lock of its own, so callers must keep calls
 * from overlapping.
 */
#include "L_SoundEffectLibrary.h"

#include "L_Memory.h"

namespace
{
using Block = L_SoundEffectLibrary::Block;
using Entry = L_SoundEffectLibrary::Entry;
using BlockNode = L_ValueList<Block>::Node;
using EntryNode = L_ValueList<Entry>::Node;

struct Library
{
	uint32_t bufferSize = 0;
	uint8_t* buffer = nullptr; // owned
	L_ValueList<Entry> entries;
	L_ValueList<Block> blocks;
	// Raised with each load into the buffer and copied to the block, so a lower stamp means an
	// older load; a block with stamp 0 holds no file.
	uint32_t stamp = 0;
};

Library& TheLibrary()
{
	static Library library;
	return library;
}

// Drops every entry's link to its data but leaves the blocks alone; the callers then clear the
// blocks or take their owners away.
void ForgetLoads(Library& library)
{
	for (EntryNode* node = library.entries.GetHead(); node != nullptr; node = node->next)
	{
		Entry& entry = node->element;
		FreeMemory(entry.heapCopy);
		entry.heapCopy = nullptr;
		entry.heapUses = 0;
		entry.block = nullptr;
		entry.inUse = 0;
	}
}
}

bool L_SoundEffectLibrary::Init(uint32_t bufferSize)
{
	Library& library = TheLibrary();
	if (CountUses() != 0)
		return false;
	// Entries point at block nodes, so they are cut loose before the block list is cleared. The
	// registrations survive, and their files load again at the next Acquire.
	ForgetLoads(library);
	FreeMemory(library.buffer);
	library.buffer = nullptr;
	library.blocks.Clear();
	library.bufferSize = bufferSize;
	// Without a buffer there are no blocks, so FindBlock finds nothing and each load goes to the
	// heap.
	if (bufferSize == 0)
		return true;
	library.buffer = static_cast<uint8_t*>(EngineAllocate(bufferSize));
	Block whole;
	whole.size = bufferSize;
	library.blocks.PushBack(whole);
	return true;
}

bool L_SoundEffectLibrary::Kill()
{
	Library& library = TheLibrary();
	if (CountUses() != 0)
		return false;
	ForgetLoads(library);
	library.entries.Clear();
	// The blocks keep describing the buffer, but none has an owner any more.
	for (BlockNode* node = library.blocks.GetHead(); node != nullptr; node = node->next)
		node->element.owner = nullptr;
	return true;
}

// Does not check for uses as Kill does: data pointers handed out by Acquire are dead afterwards.
void L_SoundEffectLibrary::Clear()
{
	Library& library = TheLibrary();
	ForgetLoads(library);
	FreeMemory(library.buffer);
	library.buffer = nullptr;
	library.bufferSize = 0;
	library.entries.Clear();
	library.blocks.Clear();
}

uint32_t L_SoundEffectLibrary::CountUses()
{
	uint32_t uses = 0;
	for (EntryNode* node = TheLibrary().entries.GetHead(); node != nullptr; node = node->next)
	{
		const Entry& entry = node->element;
		if (entry.inUse)
			uses += entry.block != nullptr ? entry.block->element.uses : entry.heapUses;
	}
	return uses;
}

uint32_t L_SoundEffectLibrary::BufferSize()
{
	return TheLibrary().bufferSize;
}

const L_ValueList<Block>& L_SoundEffectLibrary::Blocks()
{
	return TheLibrary().blocks;
}

const Entry* L_SoundEffectLibrary::GetEntry(Handle handle)
{
	return TheLibrary().entries.GetElement(handle);
}

L_SoundEffectLibrary::Handle L_SoundEffectLibrary::Register(L_SoundArchive* archive, uint32_t memberNumber)
{
	if (archive == nullptr)
		return nullptr;
	Library& library = TheLibrary();
	Entry entry;
	entry.archive = archive;
	// An empty member gets no handle, so no load ever asks FindBlock for zero bytes.
	if (!archive->MemberInfo(memberNumber, entry.name, entry.size) || entry.size == 0)
		return nullptr;
	// A second registration returns the first node, so all holders share one copy and one use
	// count.
	for (EntryNode* node = library.entries.GetHead(); node != nullptr; node = node->next)
		if (node->element.archive == archive && node->element.name == entry.name)
			return node;
	return library.entries.PushBack(entry);
}

bool L_SoundEffectLibrary::Acquire(Handle handle, const uint8_t*& data, uint32_t& size)
{
	Library& library = TheLibrary();
	Entry* entry = library.entries.GetElement(handle);
	if (entry == nullptr)
		return false;
	if (entry->block != nullptr)
	{
		// This also picks up a file that stayed in the buffer after its last use, without reading
		// it again.
		++entry->block->element.uses;
		entry->inUse = 1;
	}
	else if (entry->heapCopy != nullptr)
		++entry->heapUses;
	else if (!LoadIntoBuffer(handle) && !LoadIntoHeap(handle))
		return false; // a load counts the first use
	if (entry->block != nullptr)
	{
		data = library.buffer + entry->block->element.offset;
		size = entry->block->element.size;
	}
	else
	{
		data = entry->heapCopy;
		size = entry->size;
	}
	return true;
}

bool L_SoundEffectLibrary::Release(Handle handle)
{
	Entry* entry = TheLibrary().entries.GetElement(handle);
	if (entry == nullptr)
		return false;
	if (entry->block != nullptr)
	{
		Block& block = entry->block->element;
		// At zero uses the file stays in its block for a later Acquire; the block only becomes
		// open to eviction.
		if (block.uses > 0 && --block.uses == 0)
			entry->inUse = 0;
		return true;
	}
	if (entry->heapCopy != nullptr)
	{
		if (entry->heapUses > 0 && --entry->heapUses == 0)
		{
			FreeMemory(entry->heapCopy);
			entry->heapCopy = nullptr;
			entry->inUse = 0;
		}
		return true;
	}
	return false;
}

bool L_SoundEffectLibrary::LoadIntoBuffer(Handle handle)
{
	Library& library = TheLibrary();
	Entry& entry = handle->element;
	BlockNode* block = FindBlock(entry.size);
	if (block == nullptr)
		return false;
	// FindBlock has already evicted the former files, so a failed read leaves an ownerless block
	// with stamp 0, the first choice for the next load.
	if (!entry.archive->ReadMember(entry.name, library.buffer + block->element.offset, entry.size))
		return false;
	block->element.uses = 1;
	block->element.stamp = ++library.stamp;
	block->element.owner = handle;
	entry.block = block;
	entry.inUse = 1;
	return true;
}

bool L_SoundEffectLibrary::LoadIntoHeap(Handle handle)
{
	Entry& entry = handle->element;
	uint8_t* copy = static_cast<uint8_t*>(EngineAllocate(entry.size));
	if (!entry.archive->ReadMember(entry.name, copy, entry.size))
	{
		FreeMemory(copy);
		return false;
	}
	entry.heapCopy = copy;
	entry.heapUses = 1;
	entry.inUse = 1;
	return true;
}

L_ValueList<Block>::Node* L_SoundEffectLibrary::FindBlock(uint32_t bytes)
{
	Library& library = TheLibrary();
	BlockNode* best = nullptr;
	uint32_t bestAge = 0;
	for (BlockNode* start = library.blocks.GetHead(); start != nullptr; start = start->next)
	{
		if (start->element.uses != 0)
			continue;
		uint64_t runSize = start->element.size;
		uint32_t age = start->element.stamp;
		// A run grows only across neighbours without uses and takes the stamp of its newest file.
		// Unused blocks of 100, 200 and 300 bytes with stamps 3, 1 and 2, asked for 250, give runs
		// of age 3, 2 and 2; the second block wins, as a tie keeps the earlier start.
		for (BlockNode* next = start->next; runSize < bytes && next != nullptr && next->element.uses == 0; next = next->next)
		{
			runSize += next->element.size;
			if (next->element.stamp > age)
				age = next->element.stamp;
		}
		if (runSize >= bytes && (best == nullptr || age < bestAge))
		{
			best = start;
			bestAge = age;
		}
	}
	if (best == nullptr)
		return nullptr;

	// Evict the run's files and merge its blocks into the first.
	Block& block = best->element;
	if (block.owner != nullptr)
		block.owner->element.block = nullptr;
	block.owner = nullptr;
	while (block.size < bytes)
	{
		BlockNode* next = best->next;
		if (next->element.owner != nullptr)
			next->element.owner->element.block = nullptr;
		block.size += next->element.size;
		library.blocks.RemoveNode(next);
	}
	// The surplus becomes an ownerless block right behind, which keeps the list in offset order:
	// 200 + 300 merged for 250 bytes leaves 250 over.
	if (block.size > bytes)
	{
		Block rest;
		rest.offset = block.offset + bytes;
		rest.size = block.size - bytes;
		library.blocks.InsertAfter(rest, best);
		block.size = bytes;
	}
	block.stamp = 0;
	return best;
}
