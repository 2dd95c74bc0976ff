// The process-wide set of open archives: one L_Archive per absolute path, shared by every loader
// that asks for it and closed when the last of them releases it. A node is the handle that
// L_File and the loaders take.
#pragma once

#include "L_String.h"

#include <cstdint>
#include <string>
#include <vector>

class L_Archive;

struct L_ArchiveRegistryNode
{
	L_Archive* archive = nullptr;
	uint32_t references = 0;
};

class L_ArchiveRegistry
{
public:
	static L_ArchiveRegistry& Instance();

	// The node of the archive at path (made absolute; compared case-sensitively) with one more
	// reference, opening it on first use; null when it cannot be opened, with failure (when
	// given) naming the file as the system does and saying why.
	L_ArchiveRegistryNode* Open(const L_String& path, bool nameOnlyLookup, std::string* failure = nullptr);
	// One reference less; at none the archive is closed. Nothing for null, an unknown node or
	// after Clear.
	void Release(L_ArchiveRegistryNode* node);
	L_Archive* GetArchive(const L_ArchiveRegistryNode* node) const;
	// At exit: closes every archive whatever its count; later releases do nothing.
	void Clear();

	uint32_t GetOpenCount() const { return uint32_t(m_nodes.size()); }

private:
	L_ArchiveRegistry() = default;
	bool IsOurNode(const L_ArchiveRegistryNode* node) const;

	std::vector<L_ArchiveRegistryNode*> m_nodes;
	bool m_cleared = false;
};
