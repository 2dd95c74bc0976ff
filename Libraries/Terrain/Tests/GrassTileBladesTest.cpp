// A tile's blades written several at a time against the plain one-blade loop below, on random
// tiles: every vertex and index byte, the triangle count and the blades' motion must match.
#include "GrassTileBlades.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{
// The frame's loop over a tile's blades, one blade at a time, as the grass first drew them.
uint32_t PlainTileBlades(const GrassTileFrame& tile, GrassBladeVertex* vertices, uint16_t* indices, uint32_t n, uint32_t capacity)
{
	const GrassBladeSeats& seats = *tile.seats;
	GrassBladeMotion& motion = *tile.motion;
	const float H = tile.forces.maxHeight;
	const L_Vector L = tile.sun, e = tile.lean, w = tile.width;
	for (uint32_t j = 0; j < tile.blades && n < capacity; ++j)
	{
		const uint32_t u = j % tile.E, v = j / tile.E;
		float fade = 1.0f;
		if (tile.partly)
		{
			const float fu = tile.fractions[u], fv = tile.fractions[v];
			fade = (tile.fades[0] * (1.0f - fu) + tile.fades[1] * fu) * (1.0f - fv) + (tile.fades[2] * (1.0f - fu) + tile.fades[3] * fu) * fv;
		}
		float h = fade * tile.density[v][u] * H;
		if (h <= 0.0002f * H || seats.standing[j] == 0)
			continue;
		h *= seats.lift[j];
		L_Vector o(motion.offset[0][j], motion.offset[1][j], motion.offset[2][j]);
		L_Vector q(motion.velocity[0][j], motion.velocity[1][j], motion.velocity[2][j]);
		GrassBladeSwing(tile.forces, seats.windSine[j], o, q, h, tile.dt);
		for (uint32_t axis = 0; axis < 3; ++axis)
		{
			motion.offset[axis][j] = (&o.x)[axis];
			motion.velocity[axis][j] = (&q.x)[axis];
		}
		const float f = H != 0.0f ? h / H : 0.0f;
		float bend = std::sqrt(o.x * o.x + o.y * o.y);
		if (h < bend)
			bend = h - 0.01f;
		const float t = h - bend + o.z;
		const L_Vector A(-L.x - h * o.x - e.x, -L.y - h * o.y - e.y, bend - (h + L.z) - t - e.z);
		const L_Vector B(L.x - h * o.x - e.x, L.y - h * o.y - e.y, bend + (L.z - h) - t - e.z);
		L_Vector blade;
		blade.Cross(A, B);
		blade.z *= 0.15f;
		const float length = blade.Length();
		if (length != 0.0f)
			blade *= 1.0f / length;
		h *= H;
		const float x = seats.x[j], y = seats.y[j], ground = seats.ground[j];
		const float positions[3][3] = {{x - w.x * f, y - w.y * f, ground - w.z * f},
			{x + h * o.x + e.x, y + h * o.y + e.y, h + (h * o.z + ground) - bend + (e.z - 1.0f)}, {x + w.x * f, y + w.y * f, ground + w.z * f}};
		for (uint32_t k = 0; k < 3; ++k)
		{
			vertices[3 * n + k] = {positions[k][0], positions[k][1], positions[k][2], blade.x, blade.y, blade.z, seats.colour[j], 0xFF000000u,
				tile.corners->u[k][j], tile.corners->v[k][j], seats.detailU[j], seats.detailV[j]};
			indices[3 * n + k] = uint16_t(3 * n + k);
		}
		++n;
	}
	return n;
}

// One random tile with all it reads; the motion is copied so that both forms start alike.
struct RandomTile
{
	explicit RandomTile(uint32_t seed)
	{
		std::mt19937 random(seed);
		auto uniform = [&random](float low, float high)
		{ return std::uniform_real_distribution<float>(low, high)(random); };
		auto chance = [&random](float p)
		{ return std::uniform_real_distribution<float>(0.0f, 1.0f)(random) < p; };
		const uint32_t density = 1 + random() % 8;
		frame.E = 4 * density;
		frame.blades = frame.E * frame.E;
		// Heights that skip blades and reaches that cut the offsets; a zero or negative height
		// now and then, and times held at both ends.
		const float heights[] = {1.0f, 2.5f, 0.0f, -1.0f, 0.3f};
		frame.forces.maxHeight = chance(0.8f) ? heights[random() % 2] : heights[random() % 5];
		frame.forces.wind = L_Vector(uniform(-4.0f, 4.0f), uniform(-4.0f, 4.0f), uniform(-0.5f, 0.5f));
		frame.forces.springiness = uniform(0.0f, 3.0f);
		frame.forces.motionResistance = uniform(0.0f, 3.0f);
		frame.forces.windResponse = uniform(0.0f, 3.0f);
		const int32_t times[] = {40, 16, 0, -7, 1500, 999};
		frame.dt = times[random() % 6];
		frame.sun = L_Vector(uniform(-1.0f, 1.0f), uniform(-1.0f, 1.0f), uniform(-1.0f, 1.0f));
		frame.width = L_Vector(uniform(-0.7f, 0.7f), uniform(-0.7f, 0.7f), uniform(-0.2f, 0.2f));
		frame.lean = L_Vector(uniform(-0.3f, 0.3f), uniform(-0.3f, 0.3f), uniform(0.5f, 1.0f));
		frame.partly = chance(0.5f);
		for (float& fade : frame.fades)
			fade = frame.partly ? uniform(0.0f, 1.0f) : 1.0f;
		for (uint32_t u = 0; u < frame.E; ++u)
			fractions[u] = float(u) / float(frame.E);
		for (auto& row : densities)
			for (float& value : row)
				value = chance(0.2f) ? 0.0f : uniform(0.0f, 1.0f);
		for (uint32_t k = 0; k < 3; ++k)
			for (uint32_t j = 0; j < GrassMaxBlades; ++j)
			{
				corners->u[k][j] = uniform(0.0f, 1.0f);
				corners->v[k][j] = uniform(0.0f, 1.0f);
			}
		for (uint32_t j = 0; j < frame.blades; ++j)
		{
			seats->x[j] = uniform(0.0f, 40.0f);
			seats->y[j] = uniform(0.0f, 40.0f);
			seats->ground[j] = uniform(-5.0f, 5.0f);
			seats->lift[j] = uniform(0.0f, 0.9f);
			seats->windSine[j] = uniform(-1.0f, 1.0f);
			seats->detailU[j] = uniform(0.0f, 8.0f);
			seats->detailV[j] = uniform(0.0f, 8.0f);
			seats->colour[j] = uint32_t(random());
			seats->standing[j] = chance(0.15f) ? 0u : ~0u;
			// Still blades, blades within reach and blades far past it.
			const float reach = chance(0.2f) ? 0.0f : (chance(0.3f) ? 4.0f : 0.3f);
			for (uint32_t axis = 0; axis < 3; ++axis)
			{
				motion->offset[axis][j] = uniform(-reach, reach);
				motion->velocity[axis][j] = reach == 0.0f ? 0.0f : uniform(-0.05f, 0.05f);
			}
		}
		frame.fractions = fractions;
		frame.density = densities;
		frame.corners = corners.get();
		frame.seats = seats.get();
		frame.motion = motion.get();
	}

	GrassTileFrame frame;
	float fractions[GrassTableSide] = {};
	float densities[GrassTableSide][GrassTableSide] = {};
	std::unique_ptr<GrassBladeCorners> corners = std::make_unique<GrassBladeCorners>();
	std::unique_ptr<GrassBladeSeats> seats = std::make_unique<GrassBladeSeats>();
	std::unique_ptr<GrassBladeMotion> motion = std::make_unique<GrassBladeMotion>();
};

struct Written
{
	std::vector<GrassBladeVertex> vertices;
	std::vector<uint16_t> indices;
	GrassBladeMotion motion;
	uint32_t next = 0;
};

template <typename Form>
std::unique_ptr<Written> WriteWith(const RandomTile& tile, Form&& form, uint32_t first, uint32_t capacity)
{
	auto written = std::make_unique<Written>();
	written->motion = *tile.motion;
	GrassTileFrame frame = tile.frame;
	frame.motion = &written->motion;
	// Past the triangles written the buffers keep their pattern.
	written->vertices.resize(3 * size_t(capacity) + 3);
	std::memset(written->vertices.data(), 0xA5, written->vertices.size() * sizeof(GrassBladeVertex));
	written->indices.assign(3 * size_t(capacity) + 3, 0x5A5A);
	written->next = form(frame, written->vertices.data(), written->indices.data(), first, capacity);
	return written;
}
}

TEST(GrassTileBladesTest, RandomTilesWriteWhatThePlainLoopWrites)
{
	for (uint32_t seed = 1; seed <= 400; ++seed)
	{
		SCOPED_TRACE(seed);
		const RandomTile tile(seed);
		// Room for every blade, or a buffer that fills in the middle of the tile (the blades
		// after the last that fits keep their motion); triangles already written before it.
		const uint32_t first = seed % 3 == 0 ? 0 : seed % 61;
		const uint32_t capacity = seed % 4 == 1 ? first + tile.frame.blades / 3 + seed % 5 : first + tile.frame.blades;
		const auto ours = WriteWith(tile, WriteGrassTileBlades, first, capacity);
		const auto plain = WriteWith(tile, PlainTileBlades, first, capacity);
		ASSERT_EQ(ours->next, plain->next);
		ASSERT_EQ(std::memcmp(ours->vertices.data(), plain->vertices.data(), ours->vertices.size() * sizeof(GrassBladeVertex)), 0);
		ASSERT_TRUE(ours->indices == plain->indices);
		ASSERT_EQ(std::memcmp(&ours->motion, &plain->motion, sizeof(GrassBladeMotion)), 0);
	}
}
