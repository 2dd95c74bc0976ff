#include "CScriptNameRegistry.h"

#include "L_WideString.h"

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
	Remove(oldName);
	return Add(newName);
}

bool CScriptNameRegistry::AddLoadedName(L_String& name)
{
	const L_String stored(name);
	const uint32_t limit = name.IsGrowable() ? L_String::MaxCapacity : name.GetCapacity();
	bool free = !IsInUse(name);
	while (!free && !stored.IsEmpty() && name.GetLength() + stored.GetLength() <= limit)
	{
		name.Append(stored);
		free = !IsInUse(name);
	}
	Add(name);
	return free;
}

bool CScriptNameRegistry::AddNumberedName(const L_String& typeName, L_String& name)
{
	for (uint32_t n = 0;; ++n)
	{
		name.Copy(typeName);
		name.AppendChar(u' ');
		const L_String number(n);
		const uint32_t whole = name.GetLength() + number.GetLength();
		name.Append(number);
		// A name cut at the string limit loses its number, and no later number would fit either.
		if (name.GetLength() != whole)
			return false;
		if (!IsInUse(name))
			return Add(name);
	}
}
