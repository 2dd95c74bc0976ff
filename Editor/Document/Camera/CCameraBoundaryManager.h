// Every camera boundary set of the world, owned by the document: the default set
// "DEFAULT_CAMERA_BOUNDARY" (id DefaultId), which lives from CreateDefaultSet to RemoveAll, and
// the designer's sets. The sets are kept in ascending id order, so the default set is always
// last. The current set is the one the boundary dialog edits; the active set is the one the 3D
// view draws. Neither is ever a deleted set.
#pragma once

#include "CCameraBoundarySet.h"
#include "CCarriedKind.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A 32-bit X8R8G8B8 pixel as the 5-6-5 pixel a world file's minimap holds: the top 5 bits of
// red, the top 6 of green and the top 5 of blue.
uint16_t MinimapPixel565(uint32_t xrgb);

class CCameraBoundaryManager : public CCarriedKind
{
public:
	static constexpr const char* DefaultSetName = "DEFAULT_CAMERA_BOUNDARY";
	// Draws the 128 x 128 picture of the area inside the set's margins into pixels (5-6-5);
	// false when nothing could be drawn. The shell installs one where it can render.
	using MinimapRenderer = std::function<bool(const CCameraBoundarySet& set, uint16_t* pixels)>;

	CCameraBoundaryManager() = default;
	~CCameraBoundaryManager() override { RemoveAll(); }
	CCameraBoundaryManager(const CCameraBoundaryManager&) = delete;
	CCameraBoundaryManager& operator=(const CCameraBoundaryManager&) = delete;

	// Life cycle. The default set is made once, its name registered; the registry and the item
	// counter are the document's and outlive the manager.
	bool CreateDefaultSet(CScriptNameRegistry& names, uint32_t& itemCounter);
	// Every user set goes (their names stay registered: a new or opened world renews the
	// registry); the default set becomes current and active.
	void RemoveUserSets();
	// Every set goes, the default one too; false when there was none.
	bool RemoveAll();

	// Edits. AddSet takes the next item id, registers the name and makes the set current.
	// DeleteSet unregisters the set's name; a current or active set that goes gives way to the
	// default set. The default set cannot be deleted. RenameSet moves the registry to the new
	// name.
	CCameraBoundarySet* AddSet(const L_String& name);
	void DeleteSet(uint32_t id);
	void RenameSet(CCameraBoundarySet& set, const L_String& name);

	// Queries.
	CCameraBoundarySet* FindSet(uint32_t id) const;
	CCameraBoundarySet* GetDefaultSet() const { return m_sets.empty() ? nullptr : m_sets.back().get(); }
	uint32_t GetSetCount() const { return uint32_t(m_sets.size()); }
	CCameraBoundarySet* GetSet(uint32_t index) const { return index < m_sets.size() ? m_sets[index].get() : nullptr; }
	CCameraBoundarySet* GetCurrentSet() const { return m_current; }
	CCameraBoundarySet* GetActiveSet() const { return m_active; }
	void SetCurrentSet(CCameraBoundarySet* set) { m_current = set != nullptr ? set : GetDefaultSet(); }
	void SetActiveSet(CCameraBoundarySet* set) { m_active = set != nullptr ? set : GetDefaultSet(); }

	void SetMinimapRenderer(MinimapRenderer renderer) { m_renderer = std::move(renderer); }

	// CCarriedKind. The build gives the default set the world's boundary and makes a set of
	// every other record; the gather writes one record per set in list order, each with its
	// picture (the loaded one while no renderer is installed), and the default set's rectangle
	// and picture into the world's header too.
	void BuildFromWorld(World& world, CItemBuildContext& context) override;
	void AddNames(CNameList& names) const override;
	void Gather(World& world, const L_SortedStringTable& table) const override;
	// The user sets go; the default set stays, without its loaded picture, its name registered.
	void DeleteAll() override;

private:
	void Insert(std::unique_ptr<CCameraBoundarySet> set);
	void DrawMinimap(const CCameraBoundarySet& set, uint16_t* pixels) const;

	bool m_initialised = false;
	CScriptNameRegistry* m_names = nullptr; // the document's
	uint32_t* m_itemCounter = nullptr; // the document's
	std::vector<std::unique_ptr<CCameraBoundarySet>> m_sets; // ascending unsigned id, default last
	CCameraBoundarySet* m_current = nullptr;
	CCameraBoundarySet* m_active = nullptr;
	MinimapRenderer m_renderer;
};
