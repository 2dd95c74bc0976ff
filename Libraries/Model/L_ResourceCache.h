// A name-keyed cache of loaded model data (definitions, skeletons, meshes or weights): the
// first request for a key loads the object, every later one hands out the same object and
// counts one more user. Releasing never unloads; objects stay until Clear. The cache owns its
// entries and the objects in them. The entries are kept sorted by key, and found by a binary
// search over that order, so a look-up costs a logarithmic number of comparisons and no walk.
// The meshes cache also holds the draw list the meshes build their streams for and the scratch
// arrays that mesh instances skin and blend into.
#pragma once

#include "L_CacheEntry.h"
#include "L_File.h"
#include "L_MeshData.h"
#include "L_MeshScratch.h"

#include <type_traits>
#include <cstdint>
#include <unordered_map>
#include <vector>

class L_DrawList;
class L_VertexFormat;

// The draw list's vertex format, null without a draw list: the meshes cache builds streams for it.
const L_VertexFormat* GetDrawListFormat(const L_DrawList* drawList);

// The sorted entries, whatever object they hold.
class L_ResourceCacheBase
{
public:
	uint32_t GetCount() const { return uint32_t(m_entries.size()); }
	// In key order.
	const L_CacheEntryBase& GetEntry(uint32_t index) const { return *m_entries[index]; }
	const L_CacheEntryBase* FindEntry(const L_CacheKey& key) const;

protected:
	// True with the key's position; false with the position a new entry of that key takes.
	bool Find(const L_CacheKey& key, size_t& position) const;

	std::vector<L_CacheEntryBase*> m_entries; // sorted by key
};

template <typename T>
struct L_CacheExtra
{
};

template <>
struct L_CacheExtra<L_MeshData>
{
	L_DrawList* drawList = nullptr;
	L_MeshScratch scratch;
};

template <typename T>
class L_ResourceCache : public L_ResourceCacheBase, private L_CacheExtra<T>
{
public:
	static constexpr bool MeshCache = std::is_same_v<T, L_MeshData>;

	L_ResourceCache() = default;
	~L_ResourceCache() { Clear(); }
	L_ResourceCache(const L_ResourceCache&) = delete;
	L_ResourceCache& operator=(const L_ResourceCache&) = delete;

	// The cached object of the path's file name, or of the entry number, loading it on first
	// use; null when it cannot be loaded, and then nothing is cached.
	T* Acquire(const L_String& path);
	T* AcquireEntry(uint32_t entry, L_ArchiveStreamSource* archive);
	// One user less; the object stays. An object the cache does not hold is ignored.
	void Release(const T* object);
	// Destroys every entry and its object.
	void Clear();
	// How many users hold the object; 0 for one the cache does not hold.
	uint32_t GetReferenceCount(const T* object) const;

	// The meshes cache only: meshes build their streams for the draw list's format, and the
	// scratch holds capacity vertices of it (it grows for larger meshes when they are bound).
	void InitMeshes(L_DrawList* drawList, uint32_t scratchCapacity)
	{
		static_assert(MeshCache, "the meshes cache only");
		this->drawList = drawList;
		if (const L_VertexFormat* format = GetDrawListFormat(drawList))
			this->scratch.Init(*format, scratchCapacity);
	}
	void FreeScratch()
	{
		static_assert(MeshCache, "the meshes cache only");
		this->scratch.Free();
	}
	L_DrawList* GetDrawList() const
	{
		static_assert(MeshCache, "the meshes cache only");
		return this->drawList;
	}
	L_MeshScratch& GetScratch()
	{
		static_assert(MeshCache, "the meshes cache only");
		return this->scratch;
	}
	// Refills every cached mesh's vertex and index buffers from its arrays, after a device reset.
	void RestoreMeshBuffers()
	{
		static_assert(MeshCache, "the meshes cache only");
		for (L_CacheEntryBase* entry : m_entries)
			static_cast<L_CacheEntry<T>*>(entry)->object.FillStreams();
	}

private:
	bool Load(T& object, L_File& file) const;
	T* Add(const L_CacheKey& key, L_File& file);

	std::unordered_map<const T*, L_CacheEntry<T>*> m_byObject;
};

template <typename T>
T* L_ResourceCache<T>::Acquire(const L_String& path)
{
	const L_CacheKey key = L_CacheKey::FromPath(path);
	size_t position = 0;
	if (Find(key, position))
	{
		++m_entries[position]->references;
		return &static_cast<L_CacheEntry<T>*>(m_entries[position])->object;
	}
	L_File file;
	if (!file.Open(path))
		return nullptr;
	return Add(key, file);
}

template <typename T>
T* L_ResourceCache<T>::AcquireEntry(uint32_t entry, L_ArchiveStreamSource* archive)
{
	const L_CacheKey key = L_CacheKey::FromEntry(entry);
	size_t position = 0;
	if (Find(key, position))
	{
		++m_entries[position]->references;
		return &static_cast<L_CacheEntry<T>*>(m_entries[position])->object;
	}
	L_File file;
	if (archive == nullptr || !file.OpenArchiveEntry(archive, entry))
		return nullptr;
	return Add(key, file);
}

template <typename T>
bool L_ResourceCache<T>::Load(T& object, L_File& file) const
{
	if constexpr (MeshCache)
		return object.Load(file, GetDrawListFormat(this->drawList));
	else
		return object.Load(file);
}

template <typename T>
T* L_ResourceCache<T>::Add(const L_CacheKey& key, L_File& file)
{
	L_CacheEntry<T>* entry = new L_CacheEntry<T>;
	const bool loaded = Load(entry->object, file);
	file.Close();
	if (!loaded)
	{
		delete entry;
		return nullptr;
	}
	entry->references = 1;
	entry->key = key;
	size_t position = 0;
	Find(key, position);
	m_entries.insert(m_entries.begin() + std::ptrdiff_t(position), entry);
	m_byObject.emplace(&entry->object, entry);
	return &entry->object;
}

template <typename T>
void L_ResourceCache<T>::Release(const T* object)
{
	const auto found = m_byObject.find(object);
	if (found != m_byObject.end() && found->second->references > 0)
		--found->second->references;
}

template <typename T>
uint32_t L_ResourceCache<T>::GetReferenceCount(const T* object) const
{
	const auto found = m_byObject.find(object);
	return found != m_byObject.end() ? found->second->references : 0;
}

template <typename T>
void L_ResourceCache<T>::Clear()
{
	for (L_CacheEntryBase* entry : m_entries)
		delete static_cast<L_CacheEntry<T>*>(entry);
	m_entries.clear();
	m_byObject.clear();
}
