// The skin weights that bind a mesh to a skeleton, loaded from a "0LWT" file and shared by
// every mesh part that uses them. Table A has one range per distinct mesh position (its first
// influence and how many follow), table B one influence per entry (a bone and its weight), and
// the pivot table one point per bone, about which the bone's matrix turns the positions.
#pragma once

#include "L_Vector.h"

#include <cstdint>
#include <vector>

class L_ArchiveStreamSource;
class L_File;
class L_String;

struct L_WeightsRange
{
	uint32_t firstInfluence = 0;
	uint32_t influenceCount = 0;
};

struct L_WeightsInfluence
{
	uint32_t bone = 0;
	float weight = 0.0f;
};

class L_WeightsDefinition
{
public:
	static constexpr char FileTag[] = "0LWT";
	static constexpr float OldestVersion = 1.0f;

	// Life cycle. Load reads from an open file and closes it; a range reaching past table B or
	// an influence naming a bone without a pivot fails the load, so skinning can trust the
	// tables. The file entry points empty the weights first and again on failure.
	bool Load(L_File& file);
	bool LoadFromFile(const L_String& path);
	bool LoadFromArchive(L_ArchiveStreamSource* archive, uint32_t entry);
	void Free() { *this = L_WeightsDefinition(); }

	// The tables.
	uint32_t GetPositionCount() const { return uint32_t(m_ranges.size()); }
	uint32_t GetInfluenceCount() const { return uint32_t(m_influences.size()); }
	uint32_t GetPivotCount() const { return uint32_t(m_pivots.size()); }
	const L_WeightsRange& GetRange(uint32_t position) const { return m_ranges[position]; }
	const L_WeightsInfluence& GetInfluence(uint32_t influence) const { return m_influences[influence]; }
	const L_Vector& GetPivot(uint32_t bone) const { return m_pivots[bone]; }

private:
	bool ReadTables(L_File& file);

	std::vector<L_WeightsRange> m_ranges; // table A
	std::vector<L_WeightsInfluence> m_influences; // table B
	std::vector<L_Vector> m_pivots; // one per bone
};
