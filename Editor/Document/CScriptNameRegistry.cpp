/*
 * Keeps the script names in two parallel lists, one in the exact spelling and one folded to lower
 * case, so a name can be refused in any spelling yet listed as typed. Whether a name is taken is
 * asked of the folded list. Numbering and loading try candidates until one is free, then register
 * it through Add.
 */
#include "CScriptNameRegistry.h"

#include "L_WideString.h"

#include <string>

L_String NameInUseRefusal(const L_String& name)
{
	std::u16string text(name.GetText(), name.GetLength());
	for (const char* c = NameInUseSuffix; *c != '\0'; ++c)
		text.push_back(char16_t(*c));
	return L_String(text.c_str());
}

CScriptNameRegistry::CScriptNameRegistry()
{
	m_names.Reset(InitialCapacity, GrowthStep);
	m_foldedNames.Reset(InitialCapacity, GrowthStep);
}

void CScriptNameRegistry::Clear()
{
	m_names.Allocate();
	m_foldedNames.Allocate();
}

void CScriptNameRegistry::Fold(const L_String& name, L_String& folded)
{
	folded.Copy(name);
	char16_t* text = folded.GetBuffer();
	for (uint32_t i = 0; i < folded.GetLength(); ++i)
		text[i] = WideToLower(text[i]);
}

bool CScriptNameRegistry::IsInUse(const L_String& name) const
{
	L_String folded;
	Fold(name, folded);
	uint32_t index;
	return m_foldedNames.Find(folded, index);
}

bool CScriptNameRegistry::Add(const L_String& name)
{
	uint32_t index;
	if (m_names.Find(name, index))
		return true;
	L_String folded;
	Fold(name, folded);
	if (m_foldedNames.Find(folded, index))
		return false;
	// Both lists hold unique names and change together, so their indices stay paired.
	m_names.Add(name);
	m_foldedNames.Add(folded);
	return true;
}

L_String CScriptNameRegistry::AddNumberedName(const L_String& base)
{
	// Among count + 1 numbers one is free, unless the string limit cut the number off; the
	// bound keeps that case from running for ever.
	L_String name;
	// With "Tree 0" and "tree 1" registered, n runs from 0 to 2 and "Tree 2" is taken.
	for (uint32_t n = 0; n <= m_names.GetCount(); ++n)
	{
		name = base;
		name.AppendChar(u' ');
		name.Append(L_String(n));
		if (!IsInUse(name))
			break;
	}
	Add(name);
	return name;
}

bool CScriptNameRegistry::Remove(const L_String& name)
{
	if (!m_names.Remove(name))
		return false;
	L_String folded;
	Fold(name, folded);
	m_foldedNames.Remove(folded);
	return true;
}

bool CScriptNameRegistry::Rename(const L_String& oldName, const L_String& newName)
{
	L_String oldFolded, newFolded;
	Fold(oldName, oldFolded);
	Fold(newName, newFolded);
	uint32_t index;
	if (newFolded != oldFolded && m_foldedNames.Find(newFolded, index))
		return false;
	// The old name goes first: with "Gate" still listed, Add would refuse "gate" for its equal
	// folded form.
	Remove(oldName);
	return Add(newName);
}

bool CScriptNameRegistry::AddLoadedName(L_String& name)
{
	// A copy, because name itself grows: each pass must append the original once, not double the
	// text.
	const L_String stored(name);
	const uint32_t limit = name.IsGrowable() ? L_String::MaxCapacity : name.GetCapacity();
	bool free = !IsInUse(name);
	while (!free && !stored.IsEmpty() && name.GetLength() + stored.GetLength() <= limit)
	{
		name.Append(stored);
		free = !IsInUse(name);
	}
	// When the loop gave up, the folded form is still listed, so this adds nothing.
	Add(name);
	return free;
}
