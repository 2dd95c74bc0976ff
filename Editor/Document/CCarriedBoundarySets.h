// The camera boundary sets, carried as named rectangles with their minimaps until the camera
// tool's boundary manager exists. The default set lives from the document's construction on and
// is never deleted; it stands for the world's own camera boundary and minimap.
#pragma once

#include "CCarriedKind.h"

#include <vector>

struct CCarriedBoundarySet
{
	L_String name;
	int32_t id = -1; // -1 the default set
	float rectangle[4] = {}; // left, top, right, bottom margins
	std::vector<uint16_t> minimap; // MinimapPixelCount pixels as loaded, or none for a blank one
};

class CCarriedBoundarySets : public CCarriedKind
{
public:
	static constexpr const char* DefaultSetName = "DEFAULT_CAMERA_BOUNDARY";

	CCarriedBoundarySets();

	// The default set's name goes into the registry (the set itself always exists).
	void CreateDefaultSet(CScriptNameRegistry& names);
	void RemoveUserSets() { m_sets.resize(1); }

	// The default set takes the world's camera boundary and minimap; a record named as the
	// default set gives it its rectangle, every other record makes a set of its own with the
	// record's minimap.
	void BuildFromWorld(World& world, CItemBuildContext& context) override;
	void AddNames(CNameList& names) const override;
	// Every set, the default one first, with the minimap it was loaded with (until a renderer
	// draws them again); the default set's rectangle and minimap also go to the world's own.
	void Gather(World& world, const L_SortedStringTable& table) const override;
	// The user sets go; the default set stays, without a minimap.
	void DeleteAll() override;

	const std::vector<CCarriedBoundarySet>& GetSets() const { return m_sets; }
	CCarriedBoundarySet& GetDefaultSet() { return m_sets.front(); }

private:
	std::vector<CCarriedBoundarySet> m_sets; // the default set first
};
