// The document's registry of script names: the names that the world's items of every kind
// carry, so that a mission script finds each item by its name. Names keep the spelling the
// designer gave them, but a name counts as in use when a registered name equals it ignoring the
// case of ASCII letters: the world's string table finds names without regard to case, so
// "Gate" and "gate" would become one name on save.
#pragma once

#include "CNameList.h"
#include "L_String.h"

#include <cstdint>

// The answer to a typed name another item holds: the name, then this suffix.
inline constexpr char NameInUseSuffix[] = " is already being used, please enter another.";
L_String NameInUseRefusal(const L_String& name);

class CScriptNameRegistry
{
public:
	static constexpr uint32_t InitialCapacity = 100;
	static constexpr uint32_t GrowthStep = 10;

	// Life cycle. New, Open and Close empty the registry.
	CScriptNameRegistry();
	void Clear();

	// Queries.
	bool IsInUse(const L_String& name) const; // in any spelling
	const CNameList& GetNames() const { return m_names; } // the exact spellings, in order added

	// Edits. Add is true when the name is registered afterwards: added, or present already in
	// this spelling; false (nothing added) when another spelling of it is in use. Remove takes
	// the exact spelling.
	bool Add(const L_String& name);
	bool Remove(const L_String& name);
	// A rename, and its undo with the names swapped: refused (false, nothing changed) when the
	// new name is in use by a name other than the old one; else the old name goes and the new
	// one comes. A change of case alone is allowed.
	bool Rename(const L_String& oldName, const L_String& newName);
	// The rule for the names of a world being loaded: while the name is in use it is written
	// once more (Gate, GateGate, GateGateGate), then registered. An empty name stays empty; a
	// name that cannot grow by another copy within the string limit keeps the name in use.
	// True when the name was registered as a name of its own.
	bool AddLoadedName(L_String& name);
	// A new item's name: "<base> n" with the lowest n from 0 that is not in use, registered.
	// Every list that creates items names them so.
	L_String AddNumberedName(const L_String& base);

private:
	static void Fold(const L_String& name, L_String& folded);

	CNameList m_names; // exact spellings
	CNameList m_foldedNames; // the same names with ASCII letters lowered, at the same indices
};
