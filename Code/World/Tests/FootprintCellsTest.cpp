// The cells under a turned box's footprint against brute force on random boxes, and the small
// and edge cases.
#include "FootprintCells.h"
#include "L_OrientedBox.h"
#include "WorldTestSupport.h"

#include <cmath>
#include <random>
#include <set>

namespace
{
using Cell = std::pair<uint32_t, uint32_t>;

std::set<Cell> Listed(const L_ValueList<FootprintCell>& cells)
{
	std::set<Cell> listed;
	for (auto* node = cells.GetHead(); node != nullptr; node = node->next)
		listed.insert({node->element.x, node->element.y});
	return listed;
}

L_OrientedBox TurnedBox(float x, float y, float halfX, float halfY, float degrees)
{
	L_OrientedBox box;
	box.centre = L_Vector(x, y, 3.0f);
	box.extent = L_Vector(halfX, halfY, 2.0f);
	L_Quaternion::FromAxisAngleDegrees(EngineAxisZ, box.rotation, degrees);
	return box;
}

// The footprint as the rectangle c0 + s (c1 - c0) + t (c2 - c0), s and t in [0, 1].
struct Rectangle
{
	double ox, oy, ux, uy, vx, vy;

	explicit Rectangle(const L_OrientedBox& box)
	{
		L_Vector c[4];
		box.GetFootprintCorners(c, 0.0f);
		ox = c[0].x;
		oy = c[0].y;
		ux = c[1].x - ox;
		uy = c[1].y - oy;
		vx = c[2].x - ox;
		vy = c[2].y - oy;
	}

	bool Contains(double x, double y) const
	{
		const double s = ((x - ox) * ux + (y - oy) * uy) / (ux * ux + uy * uy);
		const double t = ((x - ox) * vx + (y - oy) * vy) / (vx * vx + vy * vy);
		return s >= 0.0 && s <= 1.0 && t >= 0.0 && t <= 1.0;
	}

	// Separating axes of the cell square and the rectangle, with a little slack for rounding.
	bool Meets(double x0, double y0, double x1, double y1) const
	{
		const double corners[4][2] = {{ox, oy}, {ox + ux, oy + uy}, {ox + vx, oy + vy}, {ox + ux + vx, oy + uy + vy}};
		const double square[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
		const double axes[4][2] = {{1, 0}, {0, 1}, {ux, uy}, {vx, vy}};
		for (const auto& axis : axes)
		{
			double aMin = 1e30, aMax = -1e30, bMin = 1e30, bMax = -1e30;
			for (int i = 0; i < 4; ++i)
			{
				const double a = corners[i][0] * axis[0] + corners[i][1] * axis[1];
				const double b = square[i][0] * axis[0] + square[i][1] * axis[1];
				aMin = std::min(aMin, a);
				aMax = std::max(aMax, a);
				bMin = std::min(bMin, b);
				bMax = std::max(bMax, b);
			}
			const double slack = 1e-4 * std::sqrt(axis[0] * axis[0] + axis[1] * axis[1]);
			if (aMax < bMin - slack || bMax < aMin - slack)
				return false;
		}
		return true;
	}
};
}

TEST_F(WorldTest, FootprintCellsMatchBruteForceOnRandomTurnedBoxes)
{
	const float spacing = 2.0f;
	GiveTerrain(FlatField(40, 40, spacing));
	const L_Terrain& terrain = *TheWorld().GetTerrain();
	std::mt19937 random(46);
	std::uniform_real_distribution<float> position(20.0f, 60.0f), half(0.2f, 9.0f), angle(0.0f, 360.0f);
	L_ValueList<FootprintCell> cells;
	for (int round = 0; round < 300; ++round)
	{
		const L_OrientedBox box = TurnedBox(position(random), position(random), half(random), half(random), angle(random));
		SCOPED_TRACE(testing::Message() << "round " << round);
		GetFootprintCells(cells, box, terrain);
		const std::set<Cell> listed = Listed(cells);
		const Rectangle rectangle(box);
		for (uint32_t y = 0; y < 40; ++y)
			for (uint32_t x = 0; x < 40; ++x)
			{
				const double x0 = x * spacing, y0 = y * spacing;
				const bool isListed = listed.count({x, y}) != 0;
				if (rectangle.Contains(x0 + spacing * 0.5, y0 + spacing * 0.5))
				{
					EXPECT_TRUE(isListed) << "cell " << x << ", " << y << " has its centre in the box";
				}
				if (isListed)
				{
					EXPECT_TRUE(rectangle.Meets(x0, y0, x0 + spacing, y0 + spacing)) << "cell " << x << ", " << y;
				}
			}
	}
}

TEST_F(WorldTest, FootprintCellsOfSmallAndEdgeBoxes)
{
	GiveTerrain(FlatField(16, 16));
	const L_Terrain& terrain = *TheWorld().GetTerrain();
	L_ValueList<FootprintCell> cells;
	cells.PushBack({9, 9}); // emptied first

	// Under half a cell: its corners only, one cell.
	GetFootprintCells(cells, TurnedBox(5.5f, 7.5f, 0.1f, 0.2f, 30.0f), terrain);
	EXPECT_EQ(Listed(cells), (std::set<Cell>{{5, 7}}));

	// A box of no size at all still gives its cell.
	GetFootprintCells(cells, TurnedBox(2.5f, 3.5f, 0.0f, 0.0f, 0.0f), terrain);
	EXPECT_EQ(Listed(cells), (std::set<Cell>{{2, 3}}));

	// Hanging off the low edges: the first column and row, never the far side of the map.
	GetFootprintCells(cells, TurnedBox(-2.0f, 1.0f, 2.9f, 0.4f, 0.0f), terrain);
	EXPECT_EQ(Listed(cells), (std::set<Cell>{{0, 0}, {0, 1}}));
	// And off the high edges: the last ones.
	GetFootprintCells(cells, TurnedBox(17.0f, 15.5f, 1.2f, 0.2f, 0.0f), terrain);
	EXPECT_EQ(Listed(cells), (std::set<Cell>{{15, 15}}));

	// Newest first: the last point walked heads the list.
	GetFootprintCells(cells, TurnedBox(4.0f, 4.5f, 1.0f, 0.1f, 0.0f), terrain);
	EXPECT_EQ(cells.GetHead()->element.x, 5u);
	EXPECT_EQ(cells.GetTail()->element.x, 3u);
}
