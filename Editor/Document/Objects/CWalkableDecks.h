// The walkable objects a re-seating pass seats items on, in the order they are asked, each with
// the box of its walkable surface beside it. A seating ray is straight down, so most decks are
// ruled out by their boxes in a few vector compares, and only a deck whose box holds the item's
// place follows the object to its surface and tests triangles. A surface built again during
// the pass must be reported with Refresh, so that it is asked as it stands now. The boxes stay
// good between passes while no map object's surface is set, built again or dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class CMapObject;
class WalkableSurface;
class WalkableTriangle;

class CWalkableDecks
{
public:
	// The objects (those of the object list with a surface, in list order) and their boxes.
	void Assign(std::span<const CMapObject* const> objects);
	// Whether the decks are these objects and every box is as their surfaces are now.
	bool IsCurrent(std::span<const CMapObject* const> objects) const;
	// The object's surface was built again (or is gone): its box as the surface is now. An
	// object that is not one of the decks is ignored.
	void Refresh(const CMapObject& object);

	// The top triangle under a ray from (x, y, top) straight down of the first deck whose surface
	// has one, with that surface; null when none has.
	const WalkableTriangle* FirstTriangleUnder(float x, float y, float top, const WalkableSurface*& surface) const;

	bool IsEmpty() const { return m_objects.empty(); }

private:
	// Decks are tested 32 at a time, four lanes a step; the arrays are padded to whole steps
	// with boxes nothing passes.
	static constexpr size_t Chunk = 32;
	static constexpr size_t Lanes = 4;
	void SetBox(size_t n, const CMapObject& object);
	// Bit k: a ray straight down from (x, y, top) can meet deck first + k's surface, which
	// takes x and y within its box and top not below it.
	uint32_t DecksUnder(size_t first, float x, float y, float top) const;

	std::vector<const CMapObject*> m_objects;
	bool m_assigned = false;
	uint32_t m_surfaceGeneration = 0; // CMapObject's, when the boxes were read
	// The boxes, one array a side.
	std::vector<float> m_minX, m_minY, m_maxX, m_maxY, m_minZ;
};
