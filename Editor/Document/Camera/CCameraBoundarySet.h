// A camera boundary set: a named rectangle inside the map that limits where the game's camera
// may go. A mission switches between sets by name; the default set stands for the world's own
// camera boundary and minimap. The rectangle is four margins measured inward from the map's
// edges: Left from the low-x edge, Top from the high-y edge, Right from the high-x edge, Bottom
// from the low-y edge.
#pragma once

#include "L_String.h"

#include <cstdint>
#include <vector>

class CCameraBoundarySet
{
public:
	static constexpr uint32_t DefaultId = 0xFFFFFFFFu; // sorts after every item id
	enum Side : uint32_t
	{
		Left,
		Top,
		Right,
		Bottom,
		SideCount
	};

	CCameraBoundarySet(uint32_t id, const L_String& name) : m_id(id), m_name(name) {}

	uint32_t GetId() const { return m_id; }
	bool IsDefault() const { return m_id == DefaultId; }
	const L_String& GetName() const { return m_name; }
	void SetName(const L_String& name) { m_name = name; }

	float GetMargin(Side side) const { return m_margins[side]; }
	void SetMargin(Side side, float value) { m_margins[side] = value; }
	const float* GetMargins() const { return m_margins; } // Left, Top, Right, Bottom

	// The 128 x 128 picture (5-6-5) the set was loaded with; empty for a blank one. A save
	// renders it again where the shell can draw.
	const std::vector<uint16_t>& GetLoadedMinimap() const { return m_loadedMinimap; }
	void SetLoadedMinimap(std::vector<uint16_t> minimap) { m_loadedMinimap = std::move(minimap); }

private:
	uint32_t m_id;
	L_String m_name;
	float m_margins[SideCount] = {};
	std::vector<uint16_t> m_loadedMinimap;
};
