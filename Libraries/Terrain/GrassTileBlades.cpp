#include "GrassTileBlades.h"

#include "L_Simd.h"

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
		fade = (tile.fades[0] * (1.0f - fu) + tile.fades[1] * fu) * (1.0f - fv) + (tile.fades[2] * (1.0f - fu) + tile.fades[3] * fu) * fv;
	}
	float h = fade * tile.density[v][u] * H;
	if (h <= 0.0002f * H || seats.standing[j] == 0)
		return false;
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
	const float f = H != 0.0f ? h / H : 0.0f;
	float bend = std::sqrt(o.x * o.x + o.y * o.y);
	if (h < bend)
		bend = h - 0.01f;
	// The blade's normal leans from the sun's side; flattened so that blades light evenly.
	const L_Vector& L = tile.sun;
	const L_Vector& e = tile.lean;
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
	const L_Vector& w = tile.width;
	const GrassBladeCorners& corners = *tile.corners;
	const uint32_t diffuse = seats.colour[j];
	const float detailU = seats.detailU[j], detailV = seats.detailV[j];
	GrassBladeVertex* out = vertices + 3 * n;
	out[0] = {x - w.x * f, y - w.y * f, ground - w.z * f, blade.x, blade.y, blade.z, diffuse, Specular, corners.u[0][j], corners.v[0][j], detailU, detailV};
	out[1] = {x + h * o.x + e.x, y + h * o.y + e.y, h + (h * o.z + ground) - bend + (e.z - 1.0f), blade.x, blade.y, blade.z, diffuse, Specular,
		corners.u[1][j], corners.v[1][j], detailU, detailV};
	out[2] = {x + w.x * f, y + w.y * f, ground + w.z * f, blade.x, blade.y, blade.z, diffuse, Specular, corners.u[2][j], corners.v[2][j], detailU, detailV};
	indices[3 * n] = uint16_t(3 * n);
	indices[3 * n + 1] = uint16_t(3 * n + 1);
	indices[3 * n + 2] = uint16_t(3 * n + 2);
	return true;
}

#if L_HAVE_SSE
// The one-blade form four lanes wide: the same operations on the same operands in the same
// order, each correctly rounded as the scalar ones are, so every lane's bits match. Four
// blades' chains of square roots and divisions overlap where one blade's would stall.
struct FourWide
{
	explicit FourWide(const GrassTileFrame& tile)
	{
		const GrassBladeForces& forces = tile.forces;
		const int32_t held = tile.dt > 1000 ? 1000 : (tile.dt <= 0 ? 1 : tile.dt);
		H = _mm_set1_ps(forces.maxHeight);
		least = _mm_set1_ps(0.0002f * forces.maxHeight);
		heldRate = _mm_set1_ps(float(held) * 0.02f);
		windX = _mm_set1_ps(forces.wind.x);
		windY = _mm_set1_ps(forces.wind.y);
		windZ = _mm_set1_ps(forces.wind.z);
		resistance = _mm_set1_ps(forces.motionResistance);
		response = _mm_set1_ps(forces.windResponse);
		spring = _mm_set1_ps(0.02f * forces.springiness);
		hasHeight = forces.maxHeight != 0.0f;
		for (uint32_t k = 0; k < 4; ++k)
			fades[k] = _mm_set1_ps(tile.fades[k]);
		sunX = _mm_set1_ps(tile.sun.x);
		sunY = _mm_set1_ps(tile.sun.y);
		sunZ = _mm_set1_ps(tile.sun.z);
		awayX = _mm_set1_ps(-tile.sun.x);
		awayY = _mm_set1_ps(-tile.sun.y);
		leanX = _mm_set1_ps(tile.lean.x);
		leanY = _mm_set1_ps(tile.lean.y);
		leanZ = _mm_set1_ps(tile.lean.z);
		leanDown = _mm_set1_ps(tile.lean.z - 1.0f);
		widthX = _mm_set1_ps(tile.width.x);
		widthY = _mm_set1_ps(tile.width.y);
		widthZ = _mm_set1_ps(tile.width.z);
	}

	__m128 H, least, heldRate, windX, windY, windZ, resistance, response, spring;
	bool hasHeight = false;
	__m128 fades[4];
	__m128 sunX, sunY, sunZ, awayX, awayY, leanX, leanY, leanZ, leanDown, widthX, widthY, widthZ;
};

inline __m128 Select(__m128 mask, __m128 yes, __m128 no)
{
	return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
}

// std::clamp(value, low, high) lane by lane as the library computes it, min(max(value, low),
// high), which also settles a high below low.
inline __m128 Clamp(__m128 value, __m128 low, __m128 high)
{
	return _mm_min_ps(high, Select(_mm_cmplt_ps(value, low), low, value));
}

inline void StoreVertex(GrassBladeVertex* out, __m128 position, __m128 middle, __m128 coordinates)
{
	float* at = reinterpret_cast<float*>(out);
	_mm_storeu_ps(at, position);
	_mm_storeu_ps(at + 4, middle);
	_mm_storeu_ps(at + 8, coordinates);
}

// Blades j .. j + 3, which share the row v; returns the bits of the lanes that grow (written
// in order as triangles n on), the others untouched.
inline uint32_t WriteFourBlades(const GrassTileFrame& tile, const FourWide& k, uint32_t j, uint32_t u, uint32_t v, GrassBladeVertex* vertices,
	uint16_t* indices, uint32_t n)
{
	const GrassBladeSeats& seats = *tile.seats;
	const __m128 one = _mm_set1_ps(1.0f);
	__m128 fade = one;
	if (tile.partly)
	{
		const __m128 fu = _mm_loadu_ps(tile.fractions + u), fv = _mm_set1_ps(tile.fractions[v]);
		const __m128 restU = _mm_sub_ps(one, fu), restV = _mm_sub_ps(one, fv);
		const __m128 low = _mm_add_ps(_mm_mul_ps(k.fades[0], restU), _mm_mul_ps(k.fades[1], fu));
		const __m128 high = _mm_add_ps(_mm_mul_ps(k.fades[2], restU), _mm_mul_ps(k.fades[3], fu));
		fade = _mm_add_ps(_mm_mul_ps(low, restV), _mm_mul_ps(high, fv));
	}
	__m128 h = _mm_mul_ps(_mm_mul_ps(fade, _mm_loadu_ps(tile.density[v] + u)), k.H);
	const __m128i standing = _mm_load_si128(reinterpret_cast<const __m128i*>(seats.standing + j));
	const __m128 fallen = _mm_castsi128_ps(_mm_cmpeq_epi32(standing, _mm_setzero_si128()));
	const __m128 grows = _mm_andnot_ps(fallen, _mm_cmpnle_ps(h, k.least));
	const uint32_t lanes = uint32_t(_mm_movemask_ps(grows));
	if (lanes == 0)
		return 0;
	h = _mm_mul_ps(h, _mm_load_ps(seats.lift + j));

	// The swing (GrassBladeSwing).
	GrassBladeMotion& motion = *tile.motion;
	__m128 ox = _mm_load_ps(motion.offset[0] + j), oy = _mm_load_ps(motion.offset[1] + j), oz = _mm_load_ps(motion.offset[2] + j);
	__m128 qx = _mm_load_ps(motion.velocity[0] + j), qy = _mm_load_ps(motion.velocity[1] + j), qz = _mm_load_ps(motion.velocity[2] + j);
	const __m128 kk = _mm_mul_ps(k.heldRate, h);
	const __m128 gust = _mm_add_ps(_mm_mul_ps(_mm_load_ps(seats.windSine + j), _mm_set1_ps(0.3f)), _mm_set1_ps(0.7f));
	const __m128 push = _mm_mul_ps(_mm_set1_ps(0.0001f), _mm_mul_ps(_mm_mul_ps(gust, kk), _mm_set1_ps(2.0f)));
	const __m128 stretch = Clamp(_mm_add_ps(_mm_add_ps(_mm_mul_ps(ox, ox), _mm_mul_ps(oy, oy)), one), one, _mm_set1_ps(10.0f));
	const __m128 drag = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(stretch, _mm_set1_ps(0.08f)), k.resistance), kk);
	qx = _mm_sub_ps(qx, _mm_mul_ps(qx, drag));
	qy = _mm_sub_ps(qy, _mm_mul_ps(qy, drag));
	qz = _mm_sub_ps(qz, _mm_mul_ps(qz, drag));
	qx = _mm_add_ps(qx, _mm_mul_ps(_mm_mul_ps(k.windX, push), k.response));
	qy = _mm_add_ps(qy, _mm_mul_ps(_mm_mul_ps(k.windY, push), k.response));
	qz = _mm_add_ps(qz, _mm_mul_ps(_mm_mul_ps(k.windZ, push), k.response));
	const __m128 pull = _mm_mul_ps(k.spring, kk);
	qx = _mm_sub_ps(qx, _mm_mul_ps(ox, pull));
	qy = _mm_sub_ps(qy, _mm_mul_ps(oy, pull));
	qz = _mm_sub_ps(qz, _mm_mul_ps(oz, pull));
	ox = _mm_add_ps(ox, qx);
	oy = _mm_add_ps(oy, qy);
	oz = _mm_add_ps(oz, qz);
	h = Clamp(h, _mm_setzero_ps(), k.H);
	const __m128 reach = _mm_sub_ps(_mm_mul_ps(h, _mm_set1_ps(1.2f)), _mm_set1_ps(0.0002f));
	const __m128 flat = _mm_add_ps(_mm_mul_ps(ox, ox), _mm_mul_ps(oy, oy));
	const __m128 squared = _mm_add_ps(flat, _mm_mul_ps(oz, oz));
	const __m128 current = _mm_sqrt_ps(squared);
	const __m128 cut = _mm_and_ps(_mm_cmpgt_ps(squared, _mm_mul_ps(reach, reach)), _mm_cmpneq_ps(current, _mm_setzero_ps()));
	const __m128 toReach = _mm_div_ps(reach, current);
	ox = Select(cut, _mm_mul_ps(ox, toReach), ox);
	oy = Select(cut, _mm_mul_ps(oy, toReach), oy);
	oz = Select(cut, _mm_mul_ps(oz, toReach), oz);
	auto keep = [&grows](float* to, __m128 value)
	{ _mm_store_ps(to, Select(grows, value, _mm_load_ps(to))); };
	keep(motion.offset[0] + j, ox);
	keep(motion.offset[1] + j, oy);
	keep(motion.offset[2] + j, oz);
	keep(motion.velocity[0] + j, qx);
	keep(motion.velocity[1] + j, qy);
	keep(motion.velocity[2] + j, qz);

	// The lean and the light.
	const __m128 f = k.hasHeight ? _mm_div_ps(h, k.H) : _mm_setzero_ps();
	__m128 bend = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(ox, ox), _mm_mul_ps(oy, oy)));
	bend = Select(_mm_cmplt_ps(h, bend), _mm_sub_ps(h, _mm_set1_ps(0.01f)), bend);
	const __m128 t = _mm_add_ps(_mm_sub_ps(h, bend), oz);
	const __m128 hx = _mm_mul_ps(h, ox), hy = _mm_mul_ps(h, oy);
	const __m128 ax = _mm_sub_ps(_mm_sub_ps(k.awayX, hx), k.leanX), ay = _mm_sub_ps(_mm_sub_ps(k.awayY, hy), k.leanY);
	const __m128 az = _mm_sub_ps(_mm_sub_ps(_mm_sub_ps(bend, _mm_add_ps(h, k.sunZ)), t), k.leanZ);
	const __m128 bx = _mm_sub_ps(_mm_sub_ps(k.sunX, hx), k.leanX), by = _mm_sub_ps(_mm_sub_ps(k.sunY, hy), k.leanY);
	const __m128 bz = _mm_sub_ps(_mm_sub_ps(_mm_add_ps(bend, _mm_sub_ps(k.sunZ, h)), t), k.leanZ);
	__m128 nx = _mm_sub_ps(_mm_mul_ps(ay, bz), _mm_mul_ps(az, by));
	__m128 ny = _mm_sub_ps(_mm_mul_ps(az, bx), _mm_mul_ps(ax, bz));
	__m128 nz = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(ax, by), _mm_mul_ps(ay, bx)), _mm_set1_ps(0.15f));
	const __m128 length = _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, nx), _mm_mul_ps(ny, ny)), _mm_mul_ps(nz, nz)));
	const __m128 longer = _mm_cmpneq_ps(length, _mm_setzero_ps());
	const __m128 inverse = _mm_div_ps(one, length);
	nx = Select(longer, _mm_mul_ps(nx, inverse), nx);
	ny = Select(longer, _mm_mul_ps(ny, inverse), ny);
	nz = Select(longer, _mm_mul_ps(nz, inverse), nz);
	h = _mm_mul_ps(h, k.H);

	// The three corners, lane by lane into vertex order.
	const __m128 x = _mm_load_ps(seats.x + j), y = _mm_load_ps(seats.y + j), ground = _mm_load_ps(seats.ground + j);
	const __m128 wx = _mm_mul_ps(k.widthX, f), wy = _mm_mul_ps(k.widthY, f), wz = _mm_mul_ps(k.widthZ, f);
	__m128 left[4] = {_mm_sub_ps(x, wx), _mm_sub_ps(y, wy), _mm_sub_ps(ground, wz), nx};
	__m128 tip[4] = {_mm_add_ps(_mm_add_ps(x, _mm_mul_ps(h, ox)), k.leanX), _mm_add_ps(_mm_add_ps(y, _mm_mul_ps(h, oy)), k.leanY),
		_mm_add_ps(_mm_sub_ps(_mm_add_ps(h, _mm_add_ps(_mm_mul_ps(h, oz), ground)), bend), k.leanDown), nx};
	__m128 right[4] = {_mm_add_ps(x, wx), _mm_add_ps(y, wy), _mm_add_ps(ground, wz), nx};
	__m128 middle[4] = {ny, nz, _mm_load_ps(reinterpret_cast<const float*>(seats.colour + j)), _mm_castsi128_ps(_mm_set1_epi32(int32_t(Specular)))};
	const GrassBladeCorners& corners = *tile.corners;
	const __m128 detailU = _mm_load_ps(seats.detailU + j), detailV = _mm_load_ps(seats.detailV + j);
	__m128 uv[3][4];
	for (uint32_t c = 0; c < 3; ++c)
	{
		uv[c][0] = _mm_load_ps(corners.u[c] + j);
		uv[c][1] = _mm_load_ps(corners.v[c] + j);
		uv[c][2] = detailU;
		uv[c][3] = detailV;
		_MM_TRANSPOSE4_PS(uv[c][0], uv[c][1], uv[c][2], uv[c][3]);
	}
	_MM_TRANSPOSE4_PS(left[0], left[1], left[2], left[3]);
	_MM_TRANSPOSE4_PS(tip[0], tip[1], tip[2], tip[3]);
	_MM_TRANSPOSE4_PS(right[0], right[1], right[2], right[3]);
	_MM_TRANSPOSE4_PS(middle[0], middle[1], middle[2], middle[3]);
	uint32_t next = n;
	for (uint32_t lane = 0; lane < 4; ++lane)
	{
		if ((lanes >> lane & 1) == 0)
			continue;
		GrassBladeVertex* out = vertices + 3 * next;
		StoreVertex(out, left[lane], middle[lane], uv[0][lane]);
		StoreVertex(out + 1, tip[lane], middle[lane], uv[1][lane]);
		StoreVertex(out + 2, right[lane], middle[lane], uv[2][lane]);
		++next;
	}
	if (lanes == 0xF)
	{
		// Twelve indices counting up from 3 n, wrapping as the 16-bit index does.
		const __m128i first = _mm_add_epi16(_mm_set1_epi16(int16_t(uint16_t(3 * n))), _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7));
		_mm_storeu_si128(reinterpret_cast<__m128i*>(indices + 3 * n), first);
		_mm_storel_epi64(reinterpret_cast<__m128i*>(indices + 3 * n + 8), _mm_add_epi16(first, _mm_set1_epi16(8)));
	}
	else
		for (uint32_t m = n; m < next; ++m)
		{
			indices[3 * m] = uint16_t(3 * m);
			indices[3 * m + 1] = uint16_t(3 * m + 1);
			indices[3 * m + 2] = uint16_t(3 * m + 2);
		}
	return lanes;
}
#endif
}

uint32_t WriteGrassTileBlades(const GrassTileFrame& tile, GrassBladeVertex* vertices, uint16_t* indices, uint32_t n, uint32_t capacity)
{
	const uint32_t E = tile.E;
	uint32_t j = 0, u = 0, v = 0;
#if L_HAVE_SSE
	// Four at a time while four more triangles surely fit; the one-blade form takes the rest.
	if (E % 4 == 0 && tile.blades % 4 == 0)
	{
		const FourWide constants(tile);
		for (; j < tile.blades && n + 4 <= capacity; j += 4)
		{
			n += uint32_t(__builtin_popcount(WriteFourBlades(tile, constants, j, u, v, vertices, indices, n)));
			u += 4;
			if (u == E)
			{
				u = 0;
				++v;
			}
		}
	}
#endif
	// Blade j stands at u = j mod E, v = j / E, counted along without dividing.
	for (; j < tile.blades && n < capacity; ++j, u = u + 1 == E ? 0 : u + 1, v += u == 0 ? 1 : 0)
		if (WriteOneBlade(tile, j, u, v, vertices, indices, n))
			++n;
	return n;
}
