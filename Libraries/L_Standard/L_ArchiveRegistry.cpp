/*
 * Keeps one L_Archive per absolute path in a vector of nodes, each counting its users. Open finds
 * the node by path or makes one with a count of 1; Release takes back one Open and destroys
 * archive and node together at zero. Pointers passed in are looked up in the vector before they
 * are followed, so an unknown one is compared but not dereferenced.
 */
#include "L_ArchiveRegistry.h"

#include "L_Archive.h"
#include "L_Path.h"
#include "L_WideString.h"

#include <algorithm>

L_ArchiveRegistry& L_ArchiveRegistry::Instance()
{
	static L_ArchiveRegistry registry;
	return registry;
}

bool L_ArchiveRegistry::IsOurNode(const L_ArchiveRegistryNode* node) const
{
	return node != nullptr && std::find(m_nodes.begin(), m_nodes.end(), node) != m_nodes.end();
}

L_ArchiveRegistryNode* L_ArchiveRegistry::Open(const L_String& path, bool nameOnlyLookup, std::string* failure)
{
	L_String absolute(path);
	MakeAbsolutePath(absolute);
	L_String archivePath;
	for (L_ArchiveRegistryNode* node : m_nodes)
	{
		if (node->archive->GetPath(archivePath) && WideCompare(archivePath.GetText(), absolute.GetText()) == 0)
		{
			// A shared archive keeps the look-up mode of its first Open; nameOnlyLookup has no
			// effect on this path.
			++node->references;
			return node;
		}
	}
	auto* archive = new L_Archive;
	if (!archive->Open(absolute, nameOnlyLookup))
	{
		if (failure != nullptr)
			*failure = ShownPath(absolute) + ": " + archive->GetOpenFailure();
		delete archive;
		return nullptr;
	}
	auto* node = new L_ArchiveRegistryNode{archive, 1};
	m_nodes.push_back(node);
	m_cleared = false;
	return node;
}

void L_ArchiveRegistry::Release(L_ArchiveRegistryNode* node)
{
	if (m_cleared || !IsOurNode(node))
		return;
	if (--node->references > 0)
		return;
	m_nodes.erase(std::find(m_nodes.begin(), m_nodes.end(), node));
	delete node->archive;
	delete node;
}

L_Archive* L_ArchiveRegistry::GetArchive(const L_ArchiveRegistryNode* node) const
{
	return IsOurNode(node) ? node->archive : nullptr;
}

void L_ArchiveRegistry::Clear()
{
	for (L_ArchiveRegistryNode* node : m_nodes)
	{
		delete node->archive;
		delete node;
	}
	m_nodes.clear();
	m_cleared = true;
}
