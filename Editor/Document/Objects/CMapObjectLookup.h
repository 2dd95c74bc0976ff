// How a placed object finds the other objects of its join group: by id among the placed
// objects (kind 2). The catalogue answers it; tests give a table of their own.
#pragma once

#include <cstdint>

class CMapObject;

class CMapObjectLookup
{
public:
	// Null when no placed object has the id.
	virtual CMapObject* FindObjectById(uint32_t id) const = 0;

protected:
	~CMapObjectLookup() = default;
};
