/*
 * Turns one tile's blades into triangles: a blade that grows is swung by one time step, its motion
 * is stored back, and its three vertices and indices go after the n triangles already written.
 * WriteGrassTileBlades takes eight blades at a time where the processor and the tile's shape
 * allow, then finishes with WriteOneBlade. Both paths do the same arithmetic, so a change to one,
 * or to GrassBladeSwing, must be made in the other as well. A blade that does not grow takes no
 * room in the buffers and keeps its old motion. Seats are only read here; motion is the state
 * carried between calls.
 */
#include "GrassTileBlades.h"

#include "L_Simd.h"

#if L_HAVE_SSE && defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t Specular = 0xFF000000u;

// Blade j of the tile at (u, v); false when it does not grow.
inline bool WriteOneBlade(const GrassTileFrame& tile, uint32_t j, uint32_t u, uint32_t v, GrassBladeVertex* vertices, uint16_t* indices, uint32_t n)
{
	const GrassBladeSeats& seats = *tile.seats;
	GrassBladeMotion& motion = *tile.motion;
	const float H = tile.forces.maxHeight;
	float fade = 1.0f;
	if (tile.partly)
	{
		const float fu = tile.fractions[u], fv = tile.fractions[v];
		// Blends the four corner fades across the tile, u first, then v. With fades 1, 1, 0, 0 and
		// fv = 0.25 the blade gets 0.75 whatever its u.
		fade = (tile.fades[0] * (1.0f - fu) + tile.fades[1] * fu) * (1.0f - fv) + (tile.fades[2] * (1.0f - fu) + tile.fades[3] * fu) * fv;
	}
	float h = fade * tile.density[v][u] * H;
	// Returns before any motion is stored, so a blade faded out resumes later from the offset and
	// velocity it had.
	if (h <= 0.0002f * H || seats.standing[j] == 0)
		return false;
	// Applied after the test above, so lift has no say in whether a blade grows. The swing then
	// holds h to 0 .. H, which cuts off a lift that would pass the greatest height.
	h *= seats.lift[j];
	const float x = seats.x[j], y = seats.y[j], ground = seats.ground[j];
	L_Vector o(motion.offset[0][j], motion.offset[1][j], motion.offset[2][j]);
	L_Vector q(motion.velocity[0][j], motion.velocity[1][j], motion.velocity[2][j]);
	GrassBladeSwing(tile.forces, seats.windSine[j], o, q, h, tile.dt);
	motion.offset[0][j] = o.x;
	motion.offset[1][j] = o.y;
	motion.offset[2][j] = o.z;
	motion.velocity[0][j] = q.x;
	motion.velocity[1][j] = q.y;
	motion.velocity[2][j] = q.z;
	// The share of the full height also narrows the foot: a blade at half height is half as wide.
	const float f = H != 0.0f ? h / H : 0.0f;
	// How far the tip has moved sideways, taken off its height below. The swing lets the offset
	// reach nearly 1.2 h, so bend can pass h and is then held just under it: with h = 1 and a
	// sideways offset of 1.1, bend becomes 0.99.
	float bend = std::sqrt(o.x * o.x + o.y * o.y);
	if (h < bend)
		bend = h - 0.01f;
	// The blade's normal leans from the sun's side; flattened so that blades light evenly.
	const L_Vector& L = tile.sun;
	const L_Vector& e = tile.lean;
	const float t = h - bend + o.z;
	// B - A is twice the sun vector, so their cross product stands at right angles to the sun
	// until its z is flattened.
	const L_Vector A(-L.x - h * o.x - e.x, -L.y - h * o.y - e.y, bend - (h + L.z) - t - e.z);
	const L_Vector B(L.x - h * o.x - e.x, L.y - h * o.y - e.y, bend + (L.z - h) - t - e.z);
	L_Vector blade;
	blade.Cross(A, B);
	blade.z *= 0.15f;
	const float length = blade.Length();
	// A normal of no length stays zero instead of being divided by zero.
	if (length != 0.0f)
		blade *= 1.0f / length;
	// Only the tip's position uses this second scaling; f, bend and the normal must take h before
	// it.
	h *= H;
	const L_Vector& w = tile.width;
	const GrassBladeCorners& corners = *tile.corners;
	const uint32_t diffuse = seats.colour[j];
	const float detailU = seats.detailU[j], detailV = seats.detailV[j];
	GrassBladeVertex* out = vertices + 3 * n;
	// Foot, tip, foot: the two feet lie on either side of the seat along the width, and only the
	// tip follows the offset and lean.
	out[0] = {x - w.x * f, y - w.y * f, ground - w.z * f, blade.x, blade.y, blade.z, diffuse, Specular, corners.u[0][j], corners.v[0][j], detailU, detailV};
	out[1] = {x + h * o.x + e.x, y + h * o.y + e.y, h + (h * o.z + ground) - bend + (e.z - 1.0f), blade.x, blade.y, blade.z, diffuse, Specular,
		corners.u[1][j], corners.v[1][j], detailU, detailV};
	out[2] = {x + w.x * f, y + w.y * f, ground + w.z * f, blade.x, blade.y, blade.z, diffuse, Specular, corners.u[2][j], corners.v[2][j], detailU, detailV};
	// Vertex numbers fit 16 bits while n is at most 21844, whose last vertex is 65534.
	indices[3 * n] = uint16_t(3 * n);
	indices[3 * n + 1] = uint16_t(3 * n + 1);
	indices[3 * n + 2] = uint16_t(3 * n + 2);
	return true;
}

#if L_HAVE_SSE && defined(__GNUC__) && defined(__x86_64__)
#define GRASS_AVX2 1
// The one-blade form eight lanes wide, with AVX2 where the processor has it (the build assumes
// SSE2 only): the same operations on the same operands in the same order, each correctly
// rounded as the scalar ones are and no fused multiply-add, so every lane's bits match. Eight
// blades' chains of square roots and divisions overlap where one blade's would stall.
#define GRASS_WIDE __attribute__((target("avx2"), always_inline)) inline

GRASS_WIDE __m256 Select(__m256 mask, __m256 yes, __m256 no)
{
	// The blend takes its second operand where the mask's top bit is set, hence the swapped order.
	return _mm256_blendv_ps(no, yes, mask);
}

// std::clamp(value, low, high) lane by lane as the library computes it, min(max(value, low),
// high), which also settles a high below low.
GRASS_WIDE __m256 Clamp(__m256 value, __m256 low, __m256 high)
{
	// The operand order matters: the minimum gives its second operand when either is NaN, so a NaN
	// value passes through as it does in std::clamp.
	return _mm256_min_ps(high, Select(_mm256_cmp_ps(value, low, _CMP_LT_OS), low, value));
}

// Four values of eight lanes to four values per lane: lane i's in the low half of r[i], lane
// i + 4's in its high half.
GRASS_WIDE void Transpose(__m256 (&r)[4])
{
	// These unpacks and shuffles work within each 128-bit half, which is why lanes i and i + 4 end
	// up sharing a register.
	const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
	const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
	r[0] = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
	r[1] = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
	r[2] = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
	r[3] = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
}

// One blade's three vertices from the transposed blocks: lane i of the low halves, or of the
// high halves (the blade four lanes on).
GRASS_WIDE void StoreBlade(GrassBladeVertex* vertices, const __m256 (&blocks)[7][4], uint32_t i, bool high)
{
	// The lambda needs its own target, since it does not take on that of the function around it.
	auto half = [high](__m256 value) __attribute__((target("avx2"))) { return high ? _mm256_extractf128_ps(value, 1) : _mm256_castps256_ps128(value); };
	// Treats a vertex as twelve packed floats, written as three blocks of four; the order of
	// GrassBladeVertex's fields must match the blocks.
	float* out = reinterpret_cast<float*>(vertices);
	// The normal's y and z and the colours are the same at all three corners.
	const __m128 middle = half(blocks[3][i]);
	for (uint32_t c = 0; c < 3; ++c)
	{
		_mm_storeu_ps(out + 12 * c, half(blocks[c][i]));
		_mm_storeu_ps(out + 12 * c + 4, middle);
		_mm_storeu_ps(out + 12 * c + 8, half(blocks[4 + c][i]));
	}
}

// Four floats at (u, v) of a table with rows of the given stride for lanes 0 to 3, and at the
// next four blades (which may start the next row) for lanes 4 to 7.
GRASS_WIDE __m256 Pair(const float* table, uint32_t stride, uint32_t u, uint32_t v, uint32_t E)
{
	// With E = 12, u = 8 and v = 2, lanes 0 to 3 read columns 8 to 11 of row 2 and lanes 4 to 7
	// read columns 0 to 3 of row 3. This needs E to be a multiple of 4, or a group of four would
	// run over the row's end.
	const uint32_t u2 = u + 4 == E ? 0 : u + 4, v2 = u + 4 == E ? v + 1 : v;
	return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(table + v * stride + u)), _mm_loadu_ps(table + v2 * stride + u2), 1);
}

// Blades j on while eight more triangles surely fit, eight at a time; gives the next blade and
// triangle.
__attribute__((target("avx2"))) void WriteEightsOfBlades(const GrassTileFrame& tile, GrassBladeVertex* vertices, uint16_t* indices, uint32_t& j,
	uint32_t& n, uint32_t capacity)
{
	const GrassBladeForces& forces = tile.forces;
	const GrassBladeSeats& seats = *tile.seats;
	GrassBladeMotion& motion = *tile.motion;
	const GrassBladeCorners& corners = *tile.corners;
	// The same limits as in GrassBladeSwing: 0 becomes 1 and 5000 becomes 1000.
	const int32_t held = tile.dt > 1000 ? 1000 : (tile.dt <= 0 ? 1 : tile.dt);
	const __m256 H = _mm256_set1_ps(forces.maxHeight), least = _mm256_set1_ps(0.0002f * forces.maxHeight);
	const __m256 heldRate = _mm256_set1_ps(float(held) * 0.02f);
	const __m256 windX = _mm256_set1_ps(forces.wind.x), windY = _mm256_set1_ps(forces.wind.y), windZ = _mm256_set1_ps(forces.wind.z);
	const __m256 resistance = _mm256_set1_ps(forces.motionResistance), response = _mm256_set1_ps(forces.windResponse);
	const __m256 spring = _mm256_set1_ps(0.02f * forces.springiness);
	const bool hasHeight = forces.maxHeight != 0.0f;
	const __m256 sunX = _mm256_set1_ps(tile.sun.x), sunY = _mm256_set1_ps(tile.sun.y), sunZ = _mm256_set1_ps(tile.sun.z);
	const __m256 awayX = _mm256_set1_ps(-tile.sun.x), awayY = _mm256_set1_ps(-tile.sun.y);
	const __m256 leanX = _mm256_set1_ps(tile.lean.x), leanY = _mm256_set1_ps(tile.lean.y), leanZ = _mm256_set1_ps(tile.lean.z);
	// Summed beforehand because the one-blade form brackets e.z - 1 too; adding the parts
	// separately could round differently.
	const __m256 leanDown = _mm256_set1_ps(tile.lean.z - 1.0f);
	const __m256 widthX = _mm256_set1_ps(tile.width.x), widthY = _mm256_set1_ps(tile.width.y), widthZ = _mm256_set1_ps(tile.width.z);
	const __m256 one = _mm256_set1_ps(1.0f), zero = _mm256_setzero_ps();
	const __m256 specular = _mm256_castsi256_ps(_mm256_set1_epi32(int32_t(Specular)));
	const uint32_t E = tile.E;
	// The room test counts all eight as growing, though fewer may. With n = 93 and a capacity of
	// 100 it stops, and the one-blade loop fills what is left.
	for (uint32_t u = j % E, v = j / E; j < tile.blades && n + 8 <= capacity; j += 8)
	{
		__m256 fade = one;
		if (tile.partly)
		{
			// A stride of 0 makes every row the same one, as the fractions are a single line
			// shared by all rows.
			const __m256 fu = Pair(tile.fractions, 0, u, v, E);
			const __m256 fv = _mm256_insertf128_ps(_mm256_set1_ps(tile.fractions[v]), _mm_set1_ps(tile.fractions[u + 4 == E ? v + 1 : v]), 1);
			const __m256 restU = _mm256_sub_ps(one, fu), restV = _mm256_sub_ps(one, fv);
			const __m256 low = _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(tile.fades[0]), restU), _mm256_mul_ps(_mm256_set1_ps(tile.fades[1]), fu));
			const __m256 high = _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(tile.fades[2]), restU), _mm256_mul_ps(_mm256_set1_ps(tile.fades[3]), fu));
			fade = _mm256_add_ps(_mm256_mul_ps(low, restV), _mm256_mul_ps(high, fv));
		}
		__m256 h = _mm256_mul_ps(_mm256_mul_ps(fade, Pair(&tile.density[0][0], GrassTableSide, u, v, E)), H);
		const uint32_t at = j;
		// Stepped before the skip below, so that eight ungrown blades still move u and v on. With
		// E = 4 one step passes two rows, hence the loop.
		u += 8;
		while (u >= E)
		{
			u -= E;
			++v;
		}
		const __m256i standing = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(seats.standing + at));
		const __m256 fallen = _mm256_castsi256_ps(_mm256_cmpeq_epi32(standing, _mm256_setzero_si256()));
		// Not-less-or-equal is also true for NaN, matching the one-blade test, which turns a blade
		// away only when h <= least holds.
		const __m256 grows = _mm256_andnot_ps(fallen, _mm256_cmp_ps(h, least, _CMP_NLE_UQ));
		const uint32_t lanes = uint32_t(_mm256_movemask_ps(grows));
		if (lanes == 0)
			continue;
		h = _mm256_mul_ps(h, _mm256_loadu_ps(seats.lift + at));

		// The swing (GrassBladeSwing).
		__m256 ox = _mm256_loadu_ps(motion.offset[0] + at), oy = _mm256_loadu_ps(motion.offset[1] + at), oz = _mm256_loadu_ps(motion.offset[2] + at);
		__m256 qx = _mm256_loadu_ps(motion.velocity[0] + at), qy = _mm256_loadu_ps(motion.velocity[1] + at),
			   qz = _mm256_loadu_ps(motion.velocity[2] + at);
		// Uses the height before it is clamped, as GrassBladeSwing does. For h = 1 and 50 ms, kk
		// is 1. With a wind sine of 1, wind 10, and resistance, response and springiness 1, a
		// blade at rest gains velocity 0.002 and moves 0.002; the next step drags that to 0.00184,
		// adds 0.002 and pulls back 0.00004, giving 0.0038.
		const __m256 kk = _mm256_mul_ps(heldRate, h);
		const __m256 gust = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(seats.windSine + at), _mm256_set1_ps(0.3f)), _mm256_set1_ps(0.7f));
		const __m256 push = _mm256_mul_ps(_mm256_set1_ps(0.0001f), _mm256_mul_ps(_mm256_mul_ps(gust, kk), _mm256_set1_ps(2.0f)));
		// Drag grows with the sideways offset, up to tenfold: an offset of (1, 2) gives 1 + 4 + 1
		// = 6.
		const __m256 stretch =
			Clamp(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(ox, ox), _mm256_mul_ps(oy, oy)), one), one, _mm256_set1_ps(10.0f));
		const __m256 drag = _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(stretch, _mm256_set1_ps(0.08f)), resistance), kk);
		qx = _mm256_sub_ps(qx, _mm256_mul_ps(qx, drag));
		qy = _mm256_sub_ps(qy, _mm256_mul_ps(qy, drag));
		qz = _mm256_sub_ps(qz, _mm256_mul_ps(qz, drag));
		qx = _mm256_add_ps(qx, _mm256_mul_ps(_mm256_mul_ps(windX, push), response));
		qy = _mm256_add_ps(qy, _mm256_mul_ps(_mm256_mul_ps(windY, push), response));
		qz = _mm256_add_ps(qz, _mm256_mul_ps(_mm256_mul_ps(windZ, push), response));
		const __m256 pull = _mm256_mul_ps(spring, kk);
		qx = _mm256_sub_ps(qx, _mm256_mul_ps(ox, pull));
		qy = _mm256_sub_ps(qy, _mm256_mul_ps(oy, pull));
		qz = _mm256_sub_ps(qz, _mm256_mul_ps(oz, pull));
		// Moves by the velocity just updated, so drag, wind and spring all act within this step;
		// the pull above had to read the old offset.
		ox = _mm256_add_ps(ox, qx);
		oy = _mm256_add_ps(oy, qy);
		oz = _mm256_add_ps(oz, qz);
		h = Clamp(h, zero, H);
		const __m256 reach = _mm256_sub_ps(_mm256_mul_ps(h, _mm256_set1_ps(1.2f)), _mm256_set1_ps(0.0002f));
		const __m256 squared = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(ox, ox), _mm256_mul_ps(oy, oy)), _mm256_mul_ps(oz, oz));
		const __m256 current = _mm256_sqrt_ps(squared);
		const __m256 cut =
			_mm256_and_ps(_mm256_cmp_ps(squared, _mm256_mul_ps(reach, reach), _CMP_GT_OS), _mm256_cmp_ps(current, zero, _CMP_NEQ_UQ));
		// Every lane is divided, but only those in cut take the result, so a zero offset stays as
		// it was. For h = 1 the reach is 1.1998, and an offset of length 2 is scaled by 0.5999.
		// The velocity is not shortened.
		const __m256 toReach = _mm256_div_ps(reach, current);
		ox = Select(cut, _mm256_mul_ps(ox, toReach), ox);
		oy = Select(cut, _mm256_mul_ps(oy, toReach), oy);
		oz = Select(cut, _mm256_mul_ps(oz, toReach), oz);
		float* const moved[6] = {motion.offset[0] + at, motion.offset[1] + at, motion.offset[2] + at, motion.velocity[0] + at, motion.velocity[1] + at,
			motion.velocity[2] + at};
		const __m256 values[6] = {ox, oy, oz, qx, qy, qz};
		// Lanes that do not grow get their old motion written back, as WriteOneBlade would leave
		// it; a full eight needs no reload.
		for (uint32_t m = 0; m < 6; ++m)
			_mm256_storeu_ps(moved[m], lanes == 0xFF ? values[m] : Select(grows, values[m], _mm256_loadu_ps(moved[m])));

		// The lean and the light.
		const __m256 f = hasHeight ? _mm256_div_ps(h, H) : zero;
		__m256 bend = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(ox, ox), _mm256_mul_ps(oy, oy)));
		bend = Select(_mm256_cmp_ps(h, bend, _CMP_LT_OS), _mm256_sub_ps(h, _mm256_set1_ps(0.01f)), bend);
		const __m256 t = _mm256_add_ps(_mm256_sub_ps(h, bend), oz);
		const __m256 hx = _mm256_mul_ps(h, ox), hy = _mm256_mul_ps(h, oy);
		const __m256 ax = _mm256_sub_ps(_mm256_sub_ps(awayX, hx), leanX), ay = _mm256_sub_ps(_mm256_sub_ps(awayY, hy), leanY);
		const __m256 az = _mm256_sub_ps(_mm256_sub_ps(_mm256_sub_ps(bend, _mm256_add_ps(h, sunZ)), t), leanZ);
		const __m256 bx = _mm256_sub_ps(_mm256_sub_ps(sunX, hx), leanX), by = _mm256_sub_ps(_mm256_sub_ps(sunY, hy), leanY);
		const __m256 bz = _mm256_sub_ps(_mm256_sub_ps(_mm256_add_ps(bend, _mm256_sub_ps(sunZ, h)), t), leanZ);
		__m256 nx = _mm256_sub_ps(_mm256_mul_ps(ay, bz), _mm256_mul_ps(az, by));
		__m256 ny = _mm256_sub_ps(_mm256_mul_ps(az, bx), _mm256_mul_ps(ax, bz));
		__m256 nz = _mm256_mul_ps(_mm256_sub_ps(_mm256_mul_ps(ax, by), _mm256_mul_ps(ay, bx)), _mm256_set1_ps(0.15f));
		const __m256 length = _mm256_sqrt_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(nx, nx), _mm256_mul_ps(ny, ny)), _mm256_mul_ps(nz, nz)));
		const __m256 longer = _mm256_cmp_ps(length, zero, _CMP_NEQ_UQ);
		// Multiplying by the inverse, not dividing by the length, keeps the rounding of the
		// one-blade form. Lanes of zero length divide by zero here, and the selects below discard
		// the result.
		const __m256 inverse = _mm256_div_ps(one, length);
		nx = Select(longer, _mm256_mul_ps(nx, inverse), nx);
		ny = Select(longer, _mm256_mul_ps(ny, inverse), ny);
		nz = Select(longer, _mm256_mul_ps(nz, inverse), nz);
		h = _mm256_mul_ps(h, H);

		// The three corners, lane by lane into vertex order.
		const __m256 x = _mm256_loadu_ps(seats.x + at), y = _mm256_loadu_ps(seats.y + at), ground = _mm256_loadu_ps(seats.ground + at);
		const __m256 wx = _mm256_mul_ps(widthX, f), wy = _mm256_mul_ps(widthY, f), wz = _mm256_mul_ps(widthZ, f);
		// Per corner c: its position and the normal's x, then (blocks[3]) the normal's y and z
		// and the colours, then (blocks[4 + c]) its (u, v) and the detail's.
		__m256 blocks[7][4];
		blocks[0][0] = _mm256_sub_ps(x, wx);
		blocks[0][1] = _mm256_sub_ps(y, wy);
		blocks[0][2] = _mm256_sub_ps(ground, wz);
		blocks[1][0] = _mm256_add_ps(_mm256_add_ps(x, _mm256_mul_ps(h, ox)), leanX);
		blocks[1][1] = _mm256_add_ps(_mm256_add_ps(y, _mm256_mul_ps(h, oy)), leanY);
		// Grouped just as in WriteOneBlade, since floating-point sums depend on their order.
		blocks[1][2] = _mm256_add_ps(_mm256_sub_ps(_mm256_add_ps(h, _mm256_add_ps(_mm256_mul_ps(h, oz), ground)), bend), leanDown);
		blocks[2][0] = _mm256_add_ps(x, wx);
		blocks[2][1] = _mm256_add_ps(y, wy);
		blocks[2][2] = _mm256_add_ps(ground, wz);
		blocks[0][3] = blocks[1][3] = blocks[2][3] = nx;
		blocks[3][0] = ny;
		blocks[3][1] = nz;
		// The colours are only moved about as floats, never computed with, so their bits survive.
		blocks[3][2] = _mm256_loadu_ps(reinterpret_cast<const float*>(seats.colour + at));
		blocks[3][3] = specular;
		const __m256 detailU = _mm256_loadu_ps(seats.detailU + at), detailV = _mm256_loadu_ps(seats.detailV + at);
		for (uint32_t c = 0; c < 3; ++c)
		{
			blocks[4 + c][0] = _mm256_loadu_ps(corners.u[c] + at);
			blocks[4 + c][1] = _mm256_loadu_ps(corners.v[c] + at);
			blocks[4 + c][2] = detailU;
			blocks[4 + c][3] = detailV;
		}
		// Afterwards blocks[b][i] holds four neighbouring floats of lane i's vertex in its low
		// half and of lane i + 4's in its high half.
		for (auto& block : blocks)
			Transpose(block);
		uint32_t next = n;
		// A full eight goes straight to triangles n to n + 7. Otherwise the growing lanes are
		// packed in blade order: if only lanes 0, 5 and 7 grow, they become triangles n, n + 1 and
		// n + 2, lane 5 being taken from the high half at index 1.
		if (lanes == 0xFF)
			for (uint32_t lane = 0; lane < 4; ++lane)
			{
				StoreBlade(vertices + 3 * (n + lane), blocks, lane, false);
				StoreBlade(vertices + 3 * (n + 4 + lane), blocks, lane, true);
			}
		else
			for (uint32_t lane = 0; lane < 8; ++lane)
				if ((lanes >> lane & 1) != 0)
					StoreBlade(vertices + 3 * (next++), blocks, lane & 3, lane >= 4);
		if (lanes == 0xFF)
			next = n + 8;
		if (lanes == 0xFF)
		{
			// Twenty-four indices counting up from 3 n, wrapping as the 16-bit index does.
			const __m128i first = _mm_add_epi16(_mm_set1_epi16(int16_t(uint16_t(3 * n))), _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7));
			for (uint32_t m = 0; m < 3; ++m)
				_mm_storeu_si128(reinterpret_cast<__m128i*>(indices + 3 * n + 8 * m), _mm_add_epi16(first, _mm_set1_epi16(int16_t(8 * m))));
		}
		else
			for (uint32_t m = n; m < next; ++m)
			{
				indices[3 * m] = uint16_t(3 * m);
				indices[3 * m + 1] = uint16_t(3 * m + 1);
				indices[3 * m + 2] = uint16_t(3 * m + 2);
			}
		// Counts only the blades written, so the next eight follow without a gap.
		n = next;
	}
}

bool HasAvx2()
{
	// The processor is asked once and the answer kept. One without AVX2 cannot run the eight-wide
	// function, so this must be checked before calling it.
	static const bool has = __builtin_cpu_supports("avx2") != 0;
	return has;
}
#else
#define GRASS_AVX2 0
#endif
}

// Returns the triangle count including this tile, fit to pass as n for the next tile in the same
// buffers. When capacity is reached, the blades left over are neither drawn nor swung.
uint32_t WriteGrassTileBlades(const GrassTileFrame& tile, GrassBladeVertex* vertices, uint16_t* indices, uint32_t n, uint32_t capacity)
{
	const uint32_t E = tile.E;
	uint32_t j = 0, u = 0, v = 0;
#if GRASS_AVX2
	// Rows must split into fours for Pair, and the tile into eights so that no load runs past its
	// last blade. A side of 6 fails this and goes blade by blade.
	if (E != 0 && E % 4 == 0 && tile.blades % 8 == 0 && HasAvx2())
		WriteEightsOfBlades(tile, vertices, indices, j, n, capacity);
	// Picks up the place where the eights stopped; the maximum avoids dividing by zero when E is
	// 0.
	u = j % std::max(E, 1u);
	v = j / std::max(E, 1u);
#endif
	// Blade j stands at u = j mod E, v = j / E, counted along without dividing.
	for (; j < tile.blades && n < capacity; ++j, u = u + 1 == E ? 0 : u + 1, v += u == 0 ? 1 : 0)
		if (WriteOneBlade(tile, j, u, v, vertices, indices, n))
			++n;
	return n;
}
