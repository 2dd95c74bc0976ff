// The region builder cuts a layer's passable cells into large rectangles and links them into
// the pathfinding graph (Regions). Its steps come in the order a build runs them; so far the
// rectangle score.
#pragma once

#include <cstdint>

class RegionBuilder
{
public:
	// The score of an a x b rectangle: the larger area wins and, for equal areas, the squarer
	// shape. Evaluated as the game does, in single precision with every operation rounded toward
	// zero (so 2 x 6 scores 101, not 102), whatever the process's rounding mode; never 0.
	static uint32_t Score(uint32_t a, uint32_t b);
};
