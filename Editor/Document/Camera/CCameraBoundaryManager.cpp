/*
 * Keeps the camera boundary sets in one vector sorted by id and carries them between the world and
 * the editor. CreateDefaultSet has to run first: it stores the registry and counter that AddSet
 * uses, and BuildFromWorld does nothing without a default set. Insert keeps the id order that both
 * FindSet's bisection and GetDefaultSet, which takes the last element, rest on. BuildFromWorld
 * spreads the world's header and records over the sets, and Gather writes both back, with the
 * pictures from DrawMinimap.
 */
#include "CCameraBoundaryManager.h"

#include "CNameList.h"
#include "World.h"

#include <algorithm>

uint16_t MinimapPixel565(uint32_t xrgb)
{
	const uint32_t red = (xrgb >> 16) & 0xFFu, green = (xrgb >> 8) & 0xFFu, blue = xrgb & 0xFFu;
	// Each channel loses its low bits and moves to its place: 0xFF8040 gives red 31, green 32 and
	// blue 8, packed as 0xFC08.
	return uint16_t(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}

bool CCameraBoundaryManager::CreateDefaultSet(CScriptNameRegistry& names, uint32_t& itemCounter)
{
	if (m_initialised)
		return true;
	m_names = &names;
	m_itemCounter = &itemCounter;
	m_sets.clear();
	auto set = std::make_unique<CCameraBoundarySet>(CCameraBoundarySet::DefaultId, L_String(DefaultSetName));
	names.Add(set->GetName());
	// The raw pointers are taken before the move empties set. They stay good afterwards, because
	// the vector shifts the owning pointers and not the sets themselves.
	m_current = m_active = set.get();
	Insert(std::move(set));
	m_initialised = true;
	return true;
}

void CCameraBoundaryManager::RemoveUserSets()
{
	std::erase_if(m_sets, [](const std::unique_ptr<CCameraBoundarySet>& set)
		{ return !set->IsDefault(); });
	// Either pointer may refer to a set just freed, so both are reset unconditionally; on an empty
	// list they become null.
	m_current = m_active = GetDefaultSet();
}

bool CCameraBoundaryManager::RemoveAll()
{
	if (!m_initialised)
		return false;
	// With the flag down, AddSet refuses to work and CreateDefaultSet can build a new default set.
	m_initialised = false;
	m_sets.clear();
	m_current = m_active = nullptr;
	return true;
}

void CCameraBoundaryManager::Insert(std::unique_ptr<CCameraBoundarySet> set)
{
	// Finds the first set with a greater id: with 3, 7 and DefaultId held, id 5 goes in before 7.
	// DefaultId is the largest value, so the default set stays at the back.
	const auto after = std::find_if(m_sets.begin(), m_sets.end(), [&](const std::unique_ptr<CCameraBoundarySet>& other)
		{ return other->GetId() > set->GetId(); });
	m_sets.insert(after, std::move(set));
}

CCameraBoundarySet* CCameraBoundaryManager::AddSet(const L_String& name)
{
	if (!m_initialised)
		return nullptr;
	// The counter is raised before use, so a counter at 41 gives id 42 and stays at 42.
	auto set = std::make_unique<CCameraBoundarySet>(++*m_itemCounter, name);
	m_names->Add(name);
	m_current = set.get();
	Insert(std::move(set));
	return m_current;
}

void CCameraBoundaryManager::DeleteSet(uint32_t id)
{
	CCameraBoundarySet* set = FindSet(id);
	// The default set stands for the world's own boundary: it goes only with the manager.
	if (set == nullptr || set->IsDefault())
		return;
	// Both pointers move to the default set before the erase below frees the set they may refer
	// to.
	if (m_current == set)
		m_current = GetDefaultSet();
	if (m_active == set)
		m_active = GetDefaultSet();
	// The name is read from the set itself, so it has to be unregistered while the set still
	// exists.
	m_names->Remove(set->GetName());
	std::erase_if(m_sets, [&](const std::unique_ptr<CCameraBoundarySet>& held)
		{ return held.get() == set; });
}

void CCameraBoundaryManager::RenameSet(CCameraBoundarySet& set, const L_String& name)
{
	if (m_names != nullptr)
	{
		// The old name goes before the new one is added, so renaming a set to the name it already
		// has leaves that name registered.
		m_names->Remove(set.GetName());
		m_names->Add(name);
	}
	set.SetName(name);
}

CCameraBoundarySet* CCameraBoundaryManager::FindSet(uint32_t id) const
{
	// On an empty list size() - 1 would wrap round to a huge index.
	if (m_sets.empty())
		return nullptr;
	// Bisection over the id-sorted list, then the two sets it closed in on.
	size_t lo = 0, hi = m_sets.size() - 1;
	// Stops at neighbours, where mid would round down to lo and lo = mid would loop for good. With
	// ids 3, 7, 9 and DefaultId, a search for 9 tries index 1, then finds it at index 2.
	while (lo != hi && hi - lo != 1)
	{
		const size_t mid = (lo + hi) / 2;
		const uint32_t midId = m_sets[mid]->GetId();
		if (midId == id)
			return m_sets[mid].get();
		if (id < midId)
			hi = mid;
		else
			lo = mid;
	}
	if (m_sets[lo]->GetId() == id)
		return m_sets[lo].get();
	if (m_sets[hi]->GetId() == id)
		return m_sets[hi].get();
	return nullptr;
}

void CCameraBoundaryManager::DeleteAll()
{
	RemoveUserSets();
	CCameraBoundarySet* set = GetDefaultSet();
	if (set == nullptr)
		return;
	// Otherwise a save without a renderer would write the closed world's picture into the next
	// one.
	set->SetLoadedMinimap({});
	// New and Open empty the registry before the kinds: the default set, which stays, takes its
	// name back, so no item of the next world can take it.
	if (m_names != nullptr)
		m_names->Add(set->GetName());
}

namespace
{
// A loaded picture as kept: none when every pixel is 0, so that blank sets cost nothing.
std::vector<uint16_t> KeptMinimap(const uint16_t* pixels)
{
	if (std::all_of(pixels, pixels + MinimapPixelCount, [](uint16_t pixel)
			{ return pixel == 0; }))
		return {};
	return std::vector<uint16_t>(pixels, pixels + MinimapPixelCount);
}
}

void CCameraBoundaryManager::BuildFromWorld(World& world, CItemBuildContext& context)
{
	CCameraBoundarySet* defaultSet = GetDefaultSet();
	if (defaultSet == nullptr)
		return;
	for (uint32_t side = 0; side < CCameraBoundarySet::SideCount; ++side)
		defaultSet->SetMargin(CCameraBoundarySet::Side(side), world.CameraBoundary[side]);
	// The map's own minimap is the default set's; a record of the default set, which a save
	// writes with the same picture, gives only its rectangle.
	defaultSet->SetLoadedMinimap(KeptMinimap(world.Minimap));
	if (world.CameraBoundaries.GetCount() == 0)
		return;
	for (const CameraBoundaryRecord& record : world.CameraBoundaries)
	{
		L_String name;
		CItemBuildContext::ResolveName(world, record.NameIndex, name);
		// A record that bears the default set's name keeps this value, so its margins replace
		// those read from the header.
		CCameraBoundarySet* set = defaultSet;
		if (name.Compare(defaultSet->GetName(), true) != 0)
		{
			context.RegisterLoadedName(name);
			// Cannot be null here: a default set exists only while the manager is initialised.
			set = AddSet(name);
			set->SetLoadedMinimap(KeptMinimap(record.Minimap));
		}
		const float values[CCameraBoundarySet::SideCount] = {record.Left, record.Top, record.Right, record.Bottom};
		for (uint32_t side = 0; side < CCameraBoundarySet::SideCount; ++side)
			set->SetMargin(CCameraBoundarySet::Side(side), values[side]);
	}
	// AddSet made each loaded set current in turn, so the choice goes back to the default set.
	m_current = defaultSet;
	world.FreeCameraBoundaries();
}

void CCameraBoundaryManager::AddNames(CNameList& names) const
{
	for (const std::unique_ptr<CCameraBoundarySet>& set : m_sets)
		names.Add(set->GetName());
}

void CCameraBoundaryManager::DrawMinimap(const CCameraBoundarySet& set, uint16_t* pixels) const
{
	std::fill(pixels, pixels + MinimapPixelCount, uint16_t(0));
	if (m_renderer)
	{
		// A renderer that fails may have drawn part of the picture, so the buffer is blanked
		// again; the loaded picture is not used in its place.
		if (!m_renderer(set, pixels))
			std::fill(pixels, pixels + MinimapPixelCount, uint16_t(0));
		return;
	}
	// Headless nothing draws: the picture the set came with goes back unchanged.
	const std::vector<uint16_t>& loaded = set.GetLoadedMinimap();
	// A blank set holds an empty vector and keeps the zeros filled in above.
	if (loaded.size() == MinimapPixelCount)
		std::copy(loaded.begin(), loaded.end(), pixels);
}

void CCameraBoundaryManager::Gather(World& world, const L_SortedStringTable& table) const
{
	world.CameraBoundaries.Allocate(uint32_t(m_sets.size()));
	for (uint32_t i = 0; i < m_sets.size(); ++i)
	{
		const CCameraBoundarySet& set = *m_sets[i];
		CameraBoundaryRecord& record = world.CameraBoundaries[i];
		record.NameIndex = NameIndexIn(table, set.GetName());
		record.Left = set.GetMargin(CCameraBoundarySet::Left);
		record.Top = set.GetMargin(CCameraBoundarySet::Top);
		record.Right = set.GetMargin(CCameraBoundarySet::Right);
		record.Bottom = set.GetMargin(CCameraBoundarySet::Bottom);
		DrawMinimap(set, record.Minimap);
		// The header repeats the default set's record, and BuildFromWorld takes the default
		// picture from the header alone.
		if (set.IsDefault())
		{
			world.SetCameraBoundaryLeft(record.Left);
			world.SetCameraBoundaryTop(record.Top);
			world.SetCameraBoundaryRight(record.Right);
			world.SetCameraBoundaryBottom(record.Bottom);
			std::copy(record.Minimap, record.Minimap + MinimapPixelCount, world.Minimap);
		}
	}
}
