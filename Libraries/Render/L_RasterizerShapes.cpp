// Shape drawing of L_Rasterizer: screen rectangles, lines, triangles, boxes, spheres, capsules
// and splines, each written into its own predefined dynamic buffer and drawn at once. Spheres
// and capsules keep the last shape they built and draw it again without rewriting the buffer
// while their parameters and colour stay the same.
#include "L_HermiteSpline.h"
#include "L_IndexBuffer.h"
#include "L_OrientedBox.h"
#include "L_Rasterizer.h"
#include "L_VertexBuffer.h"
#include "L_VertexFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr float Pi = 3.1415927f;
constexpr float TwoPi = 6.2831855f;

// Predefined buffers, one per routine, so a cached shape stays in its buffer.
enum : uint32_t
{
	// These numbers are positions in the tables of InitPredefinedBuffers, and the format and size
	// there must suit the routine. Two routines that share a number would overwrite each other's
	// cached shape.
	RectangleBuffer = 1,
	LineBuffer = 2,
	WireBoxBuffer = 7,
	SolidBoxBuffer = 9,
	TriangleBuffer = 13,
	SplineBuffer = 14,
	WireSphereBuffer = 15,
	// Separate from WireSphereBuffer so that drawing many spheres does not destroy the single
	// cached one. With 65536 vertices it takes many spheres per fill.
	WireSpheresBuffer = 25,
	SolidSphereBuffer = 16,
	CapsuleBuffer = 23,
	WireGridBuffer = 11,
	SolidGridBuffer = 12,
	WireCylinderBuffer = 19,
	SolidCylinderBuffer = 20,
	WireBoxIndices = 0,
	SolidBoxIndices = 2,
	SolidSphereIndices = 3,
	CapsuleIndices = 8,
	WireCylinderIndices = 7,
	SolidCylinderIndices = 9,
};

// Has to match the vertex count of predefined buffers 14 and 15, because writes are bounded by
// this constant and not by the buffer's own size.
constexpr uint32_t LineVertexLimit = 1024; // of the spline and wire-sphere buffers
constexpr uint32_t WireSphereLineLimit = LineVertexLimit / 2;
constexpr uint32_t CapsuleMinSegments = 3;
// At 32 segments a capsule has 2 + 2 * 32 * 30 = 1922 vertices and 2016 lines, exactly the size of
// its two buffers. A higher limit needs larger buffers.
constexpr uint32_t CapsuleMaxSegments = 32;
// Cylinders: two cap centres and two rings fill buffers of 256 and 512 vertices.
constexpr uint32_t CylinderMinSegments = 3;
// 2 + 2 * 126 = 254 vertices, within the 256 of the wire buffer.
constexpr uint32_t WireCylinderMaxSegments = 126;
// 2 + 2 * 254 = 510 vertices, within the 512 of the solid buffer.
constexpr uint32_t SolidCylinderMaxSegments = 254;
// Grids: a wire grid's lines fill the 1024-vertex buffer at 255 + 1 a side; the solid grid's
// buffer holds 64 x 64 cells of two triangles.
constexpr uint32_t WireGridMaxCells = 255;
// 64 * 64 cells of six vertices make 24576, the full size of predefined buffer 12.
constexpr uint32_t SolidGridMaxCells = 64;

// The unit-sphere tessellations, levels 1 to 4 (level 0 is empty).
struct SphereLevel
{
	std::vector<L_Vector> vertices;
	std::vector<uint16_t> indices;
	// Parallel to vertices: entry i of u and v belongs to vertex i.
	std::vector<float> u, v;
};
// Indexed by level, so slot 0 stays empty. After InitSphereMeshes the contents do not change,
// which lets GetSphereMesh hand out pointers into them.
SphereLevel g_spheres[5];
bool g_spheresBuilt = false;

// The parameters of the sphere now in WireSphereBuffer, and its line count so that a repeat can be
// drawn without recomputing it.
struct WireSphereCache
{
	float radius;
	uint32_t bands, meridians, segments;
	uint32_t color;
	uint32_t lines;
};

struct SolidSphereCache
{
	int32_t level;
	float radius;
	uint32_t diffuse, specular;
};

struct CapsuleCache
{
	float radius, length;
	uint32_t segments;
	uint32_t color;
	uint32_t lines;
};

// Used for the wire and the solid cylinder, one instance each. primitives counts lines in the
// first and triangles in the second; 0 means nothing is cached.
struct CylinderCache
{
	uint32_t segments;
	float radius, height;
	uint32_t color;
	bool fromBase;
	uint32_t primitives;
};

struct GridCache
{
	uint32_t columns, rows;
	float spacing;
	uint32_t color;
	uint32_t primitives;
};

WireSphereCache g_wireSphere{};
CylinderCache g_wireCylinder{};
CylinderCache g_solidCylinder{};
GridCache g_wireGrid{};
GridCache g_solidGrid{};
// Level -1 marks an empty cache, since DrawSolidSphere compares it with levels 1 to 4 only.
SolidSphereCache g_solidSphere{-1, 0.0f, 0, 0};
CapsuleCache g_capsule{};

// A vertex of position and diffuse colour (0x42), as a buffer of that format holds it.
struct PointVertex
{
	float x, y, z;
	uint32_t color;
};

// A locked predefined vertex buffer with its layout; unlocked when it goes out of scope.
class LockedVertices
{
public:
	// Leaves m_data null when the buffer does not exist or cannot be locked, so a user has to test
	// IsLocked before writing or calling Buffer.
	explicit LockedVertices(uint32_t number) : m_buffer(L_VertexBufferManager::GetPredefined(number))
	{
		if (m_buffer == nullptr)
			return;
		// D3DLOCK_DISCARD drops the old contents, so the whole shape has to be written again after
		// each lock.
		m_data = m_buffer->Lock(D3DLOCK_DISCARD);
		m_format.Set(m_buffer->fvf);
	}
	~LockedVertices()
	{
		if (m_data != nullptr)
			m_buffer->Unlock();
	}
	LockedVertices(const LockedVertices&) = delete;
	LockedVertices& operator=(const LockedVertices&) = delete;

	bool IsLocked() const { return m_data != nullptr; }
	uint32_t Capacity() const { return m_buffer->vertexCount; }
	L_VertexBuffer& Buffer() { return *m_buffer; }
	void Unlock()
	{
		if (m_data != nullptr)
			m_buffer->Unlock();
		// Clearing the pointer keeps the destructor from unlocking a second time. Buffer still
		// works afterwards, which is how the routines draw after unlocking.
		m_data = nullptr;
	}

	// The vertices of a buffer of positions and diffuse colours alone, as they lie in memory.
	PointVertex* PointVertices() { return static_cast<PointVertex*>(m_data); }
	void Point(uint32_t i, const L_Vector& p, uint32_t color)
	{
		m_format.SetPosition(m_data, i, p.x, p.y, p.z);
		m_format.SetDiffuse(m_data, i, color);
	}
	void Normal(uint32_t i, const L_Vector& n) { m_format.SetNormal(m_data, i, n.x, n.y, n.z); }
	void Specular(uint32_t i, uint32_t color) { m_format.SetSpecular(m_data, i, color); }
	void TexCoord(uint32_t i, float u, float v) { m_format.SetTexCoord2(m_data, i, 0, u, v); }
	// The reciprocal w of a pre-transformed vertex follows its z.
	void ReciprocalW(uint32_t i, float rhw) { std::memcpy(static_cast<uint8_t*>(m_data) + size_t(i) * m_format.stride + 12, &rhw, 4); }

private:
	L_VertexBuffer* m_buffer;
	void* m_data = nullptr;
	L_VertexFormat m_format;
};

// Writes count indices into a predefined index buffer; false when it cannot be locked.
bool FillIndices(L_IndexBuffer* buffer, const uint16_t* indices, uint32_t count)
{
	// The size test comes before the lock, so a list that is too long leaves the old indices in
	// place.
	if (buffer == nullptr || count > buffer->indexCount)
		return false;
	uint16_t* data = buffer->Lock(D3DLOCK_DISCARD);
	if (data == nullptr)
		return false;
	std::memcpy(data, indices, size_t(count) * sizeof(uint16_t));
	buffer->Unlock();
	return true;
}

L_Vector Normalized(L_Vector v)
{
	v.Normalize();
	return v;
}

// The midpoint of a chord lies inside the unit sphere; normalizing pushes it out to the surface.
L_Vector Midpoint(const L_Vector& a, const L_Vector& b)
{
	L_Vector m((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
	m.Normalize();
	return m;
}

// The vertex number of a midpoint: an equal vertex already listed is reused.
uint16_t FindOrAdd(std::vector<L_Vector>& vertices, const L_Vector& point)
{
	for (size_t i = 0; i < vertices.size(); ++i)
		if (vertices[i] == point)
			return uint16_t(i);
	vertices.push_back(point);
	return uint16_t(vertices.size() - 1);
}

// Splits each triangle into four by its edge midpoints. Levels 1 to 4 thus have 20, 80, 320 and
// 1280 triangles, with 12, 42, 162 and 642 vertices.
void Subdivide(const SphereLevel& from, SphereLevel& to)
{
	// The parent's vertices are copied first and keep their numbers, so the parent's indices can
	// be used on the new list directly.
	to.vertices = from.vertices;
	to.indices.clear();
	for (size_t t = 0; t + 2 < from.indices.size(); t += 3)
	{
		const uint16_t a = from.indices[t], b = from.indices[t + 1], c = from.indices[t + 2];
		// The neighbour across this edge gets the same midpoint, because adding the ends in either
		// order gives the same sum. FindOrAdd therefore returns one shared vertex.
		const uint16_t ab = FindOrAdd(to.vertices, Midpoint(to.vertices[a], to.vertices[b]));
		const uint16_t bc = FindOrAdd(to.vertices, Midpoint(to.vertices[b], to.vertices[c]));
		const uint16_t ca = FindOrAdd(to.vertices, Midpoint(to.vertices[c], to.vertices[a]));
		// Three corner triangles and the middle one, listed in the winding of the parent so that
		// culling treats them alike.
		for (uint16_t index : {a, ab, ca, ab, bc, ca, ab, b, bc, bc, c, ca})
			to.indices.push_back(index);
	}
}

void TextureCoordinates(SphereLevel& level)
{
	const L_Vector south(0.0f, -1.0f, 0.0f);
	level.u.clear();
	level.v.clear();
	for (const L_Vector& p : level.vertices)
	{
		// Runs from 0 at z = 1 to 1 at z = -1; a point on the equator gets 0.5.
		level.v.push_back(1.0f - (p.z + 1.0f) * 0.5f);
		// The factor is 1 / (2 pi), which turns an angle in radians into a fraction of a full
		// turn. z is set to 0 so that only the direction around the axis counts.
		level.u.push_back(AngleBetweenVectors(L_Vector(p.x, p.y, 0.0f), south, false) * 0.15915494f);
	}
}

// The point of a circle about the x axis at x, of the given radius, at step i of n.
L_Vector AboutXAxis(float x, float radius, uint32_t i, uint32_t n)
{
	// Step 0 lies on +y and a quarter turn on +z: with n = 4, i = 1 and radius 2 the point is (x,
	// 0, 2).
	const float angle = TwoPi * float(i) / float(n);
	return {x, radius * std::cos(angle), radius * std::sin(angle)};
}
}

// Builds the four levels once, each from the one before it. They live in system memory, so
// creating the device buffers again does not require a rebuild.
void L_Rasterizer::InitSphereMeshes()
{
	if (g_spheresBuilt)
		return;
	static const float icosahedron[12][3] = {
		{0.0f, 0.0f, 1.0f}, {-0.5257311f, -0.7236068f, 0.4472136f}, {0.5257311f, -0.7236068f, 0.4472136f},
		{0.8506508f, 0.2763932f, 0.4472136f}, {0.0f, 0.8944272f, 0.4472136f}, {-0.8506508f, 0.2763932f, 0.4472136f},
		{-0.8506508f, -0.2763932f, -0.4472136f}, {0.0f, -0.8944272f, -0.4472136f}, {0.8506508f, -0.2763932f, -0.4472136f},
		{0.5257311f, 0.7236068f, -0.4472136f}, {-0.5257311f, 0.7236068f, -0.4472136f}, {0.0f, 0.0f, -1.0f}};
	static const uint16_t faces[60] = {0, 1, 2, 0, 5, 1, 0, 4, 5, 0, 3, 4, 0, 2, 3, 1, 6, 7, 6, 1, 5, 5, 10, 6, 10, 5, 4, 4, 9, 10,
		9, 4, 3, 3, 8, 9, 8, 3, 2, 2, 7, 8, 7, 2, 1, 9, 8, 11, 10, 9, 11, 6, 10, 11, 7, 6, 11, 8, 7, 11};
	SphereLevel& first = g_spheres[1];
	first.vertices.clear();
	for (const auto& p : icosahedron)
		first.vertices.push_back(Normalized(L_Vector(p[0], p[1], p[2])));
	first.indices.assign(faces, faces + 60);
	// Must run in ascending order, since each level reads the finished one below it.
	for (int level = 2; level <= 4; ++level)
		Subdivide(g_spheres[level - 1], g_spheres[level]);
	for (int level = 1; level <= 4; ++level)
		TextureCoordinates(g_spheres[level]);
	g_spheresBuilt = true;
}

// Gives read-only access to a level without copying. A level outside 1 to 4, or a call before
// InitSphereMeshes, gives an empty mesh.
L_SphereMesh L_Rasterizer::GetSphereMesh(int32_t level)
{
	if (level < 1 || level > 4 || !g_spheresBuilt)
		return {};
	const SphereLevel& s = g_spheres[level];
	return {s.vertices.data(), s.u.data(), s.v.data(), s.indices.data(), uint32_t(s.vertices.size()), uint32_t(s.indices.size())};
}

// Has to run whenever the predefined buffers are created anew; otherwise a repeated shape would be
// drawn from a buffer that does not hold it.
void L_Rasterizer::ResetShapeCache()
{
	g_wireSphere = {};
	g_solidSphere = {-1, 0.0f, 0, 0};
	g_capsule = {};
	g_wireCylinder = {};
	g_solidCylinder = {};
	g_wireGrid = {};
	g_solidGrid = {};
}

void L_Rasterizer::DrawScreenRectangle(L_Color color, float x, float y, float width, float height, HLMATERIAL material)
{
	// Written as a negated comparison so that NaN is rejected along with zero and negative sizes.
	if (!(width > 0.0f) || !(height > 0.0f))
		return;
	LockedVertices vertices(RectangleBuffer);
	if (!vertices.IsLocked())
		return;
	// Strip order: lower left, lower right, upper left, upper right.
	const float corners[4][4] = {{x, y + height, 0.0f, 1.0f}, {x + width, y + height, 1.0f, 1.0f}, {x, y, 0.0f, 0.0f}, {x + width, y, 1.0f, 0.0f}};
	// Screen y grows downward: x 10, y 20, width 100, height 50 gives (10, 70), (110, 70), (10,
	// 20), (110, 20).
	for (uint32_t i = 0; i < 4; ++i)
	{
		vertices.Point(i, L_Vector(corners[i][0], corners[i][1], 0.0001f), color.value);
		vertices.ReciprocalW(i, 1.0000010f);
		vertices.TexCoord(i, corners[i][2], corners[i][3]);
	}
	vertices.Unlock();
	SetMaterial(material);
	DrawTriangleStrip(vertices.Buffer(), 2);
}

void L_Rasterizer::DrawLine3D(const L_Vector& a, const L_Vector& b, L_Color color)
{
	DrawLine3DTwoColors(a, b, color, color);
}

// Draws a strip of one line; with different end colours, Gouraud shading blends between them.
void L_Rasterizer::DrawLine3DTwoColors(const L_Vector& a, const L_Vector& b, L_Color colorA, L_Color colorB)
{
	LockedVertices vertices(LineBuffer);
	if (!vertices.IsLocked())
		return;
	vertices.Point(0, a, colorA.value);
	vertices.Point(1, b, colorB.value);
	vertices.Unlock();
	DrawLineStrip(vertices.Buffer(), 1);
}

// All three vertices share the face normal, whose direction follows the order p0, p1, p2: swapping
// two points flips it.
void L_Rasterizer::DrawTriangle3D(const L_Vector& p0, const L_Vector& p1, const L_Vector& p2, L_Color color)
{
	const L_Vector normal = Normalized(CrossProduct(Normalized(p1 - p0), Normalized(p2 - p0)));
	LockedVertices vertices(TriangleBuffer);
	if (!vertices.IsLocked())
		return;
	const L_Vector* points[3] = {&p0, &p1, &p2};
	for (uint32_t i = 0; i < 3; ++i)
	{
		vertices.Point(i, *points[i], color.value);
		vertices.Normal(i, normal);
	}
	vertices.Unlock();
	DrawTriangleStrip(vertices.Buffer(), 1);
}

namespace
{
// The eight corners of a box's half extent, x changing fastest.
L_Vector CornerOffset(const L_OrientedBox& box, uint32_t corner)
{
	// Bits 0, 1 and 2 of the corner number choose the sign of x, y and z. Corner 5 is binary 101,
	// so it lies at +x, -y, +z.
	return {(corner & 1) ? box.extent.x : -box.extent.x, (corner & 2) ? box.extent.y : -box.extent.y,
		(corner & 4) ? box.extent.z : -box.extent.z};
}

L_Vector Transformed(L_Vector point, const L_Matrix& matrix)
{
	point.w = 1.0f;
	point.TransformPoint(matrix);
	return point;
}
}

void L_Rasterizer::DrawBox(const L_OrientedBox& box, L_Color color)
{
	// The ends of an edge differ in one bit of the corner number: 1 and 3 differ in y, 0 and 4 in
	// z. This table depends on the numbering of CornerOffset.
	static const uint16_t edges[24] = {0, 1, 1, 3, 3, 2, 2, 0, 4, 5, 5, 7, 7, 6, 6, 4, 0, 4, 1, 5, 3, 7, 2, 6};
	const L_Matrix placement = L_Matrix::FromTranslationRotation(box.centre, box.rotation);
	LockedVertices vertices(WireBoxBuffer);
	if (!vertices.IsLocked())
		return;
	for (uint32_t corner = 0; corner < 8; ++corner)
		vertices.Point(corner, Transformed(CornerOffset(box, corner), placement), color.value);
	vertices.Unlock();
	L_IndexBuffer* indices = L_IndexBufferManager::GetPredefined(WireBoxIndices);
	if (FillIndices(indices, edges, 24))
		DrawLineList(vertices.Buffer(), *indices, 12);
}

void L_Rasterizer::DrawSolidBox(const L_OrientedBox& box, L_Color color, HLMATERIAL material)
{
	static const uint16_t triangles[36] = {0, 1, 4, 1, 5, 4, 1, 3, 5, 3, 7, 5, 3, 2, 7, 2, 6, 7, 2, 0, 6, 0, 4, 6, 4, 5, 6, 5, 7, 6, 2, 3, 0, 3, 1, 0};
	SetMaterial(material);
	const L_Matrix placement = L_Matrix::FromTranslationRotation(box.centre, box.rotation);
	// The normals need the rotation alone. Using the placement would add the box centre to them
	// and tilt them.
	const L_Matrix rotation = L_Matrix::FromQuaternion(box.rotation);
	LockedVertices vertices(SolidBoxBuffer);
	if (!vertices.IsLocked())
		return;
	for (uint32_t corner = 0; corner < 8; ++corner)
	{
		const L_Vector offset = CornerOffset(box, corner);
		vertices.Point(corner, Transformed(offset, placement), color.value);
		// The eight corners are shared by three faces each, so the normal points out along the
		// diagonal and lighting runs smoothly over the edges.
		vertices.Normal(corner, Normalized(Transformed(offset, rotation)));
	}
	vertices.Unlock();
	L_IndexBuffer* indices = L_IndexBufferManager::GetPredefined(SolidBoxIndices);
	if (FillIndices(indices, triangles, 36))
		DrawTriangleList(12, vertices.Buffer(), *indices);
}

namespace
{
// The wire sphere's lines in model space, the latitude circles and then the meridians, each
// handed to emit(number, a, b). The sphere's buffer holds 512 lines: a sphere that asks for
// more is cut at its last whole line rather than written past the buffer. Returns the count.
template <typename Line>
uint32_t WireSphereLines(uint32_t bands, float radius, uint32_t meridians, uint32_t segments, Line&& emit)
{
	uint32_t lines = 0;
	auto line = [&](const L_Vector& a, const L_Vector& b)
	{
		// The count stops here and not at the loops, so later lines are dropped while the returned
		// number still matches what was emitted.
		if (lines >= WireSphereLineLimit)
			return;
		emit(lines, a, b);
		++lines;
	};
	// Skips both poles, where a circle would shrink to a point. bands = 5 gives three circles, at
	// 45, 90 and 135 degrees from the pole.
	for (uint32_t k = 1; k + 1 < bands; ++k)
	{
		const float polar = float(k) * Pi / float(bands - 1);
		const float ring = radius * std::sin(polar);
		const float z = radius * std::cos(polar);
		for (uint32_t j = 0; j < segments; ++j)
		{
			const float a0 = TwoPi * float(j) / float(segments);
			const float a1 = TwoPi * float(j + 1) / float(segments);
			line({ring * std::cos(a0), ring * std::sin(a0), z}, {ring * std::cos(a1), ring * std::sin(a1), z});
		}
	}
	// A meridian covers half a turn, so it takes half the segments, rounded up to an even number
	// so that a step falls on the equator: 10 segments give 5, then 6.
	uint32_t steps = segments / 2;
	if (steps % 2 == 1)
		++steps;
	for (uint32_t m = 0; m < meridians; ++m)
	{
		const float azimuth = TwoPi * float(m) / float(meridians);
		const float c = std::cos(azimuth), s = std::sin(azimuth);
		for (uint32_t i = 0; i < steps; ++i)
		{
			const float p0 = Pi * float(i) / float(steps);
			const float p1 = Pi * float(i + 1) / float(steps);
			line({radius * std::sin(p0) * c, radius * std::sin(p0) * s, radius * std::cos(p0)},
				{radius * std::sin(p1) * c, radius * std::sin(p1) * s, radius * std::cos(p1)});
		}
	}
	return lines;
}
}

// Draws a sphere about the origin of the current space, refilling the buffer only when a parameter
// changed. bands = 5, 8 meridians and 16 segments make 3 * 16 + 8 * 8 = 112 lines.
void L_Rasterizer::DrawWireSphere(uint32_t bands, float radius, L_Color color, uint32_t meridians, uint32_t segments)
{
	if (bands < 3 || meridians == 0 || segments == 0)
		return;
	L_VertexBuffer* buffer = L_VertexBufferManager::GetPredefined(WireSphereBuffer);
	if (buffer == nullptr)
		return;
	WireSphereCache& cache = g_wireSphere;
	// The zeroed cache cannot match, because bands is at least 3 here. A sphere that reached the
	// 512-line limit is rebuilt on each call.
	if (cache.lines < WireSphereLineLimit && cache.radius == radius && cache.bands == bands &&
		cache.meridians == meridians && cache.segments == segments && cache.color == color.value)
	{
		DrawLineList(*buffer, cache.lines);
		return;
	}

	LockedVertices vertices(WireSphereBuffer);
	if (!vertices.IsLocked())
		return;
	const uint32_t lines = WireSphereLines(bands, radius, meridians, segments,
		[&](uint32_t line, const L_Vector& a, const L_Vector& b)
		{
			vertices.Point(2 * line, a, color.value);
			vertices.Point(2 * line + 1, b, color.value);
		});
	vertices.Unlock();
	cache = {radius, bands, meridians, segments, color.value, lines};
	DrawLineList(*buffer, lines);
}

// Draws the same sphere at many centres with few draw calls. The trigonometry is done once, and
// each copy is then a plain addition per point.
void L_Rasterizer::DrawWireSpheres(uint32_t bands, float radius, L_Color color, uint32_t meridians, uint32_t segments, float scale,
	std::span<const L_Vector> centres)
{
	if (bands < 3 || meridians == 0 || segments == 0 || centres.empty())
		return;
	L_VertexBuffer* buffer = L_VertexBufferManager::GetPredefined(WireSpheresBuffer);
	// The vertices are written as PointVertex structures further down, so the buffer's stride must
	// be exactly that size.
	if (buffer == nullptr || buffer->stride != sizeof(PointVertex))
		return;
	// The scaled sphere's points, line after line; each sphere's are these moved to its centre.
	std::vector<L_Vector> points;
	points.reserve(2 * WireSphereLineLimit);
	const uint32_t lines = WireSphereLines(bands, radius, meridians, segments,
		[&](uint32_t, const L_Vector& a, const L_Vector& b)
		{
			points.push_back(a * scale);
			points.push_back(b * scale);
		});
	if (lines == 0)
		return;
	// Whole spheres per fill. A 112-line sphere has 224 points, so 65536 / 224 = 292 fit; even one
	// at the line limit fits 64 times, so the loop step is not zero.
	const size_t perFill = buffer->vertexCount / points.size();
	for (size_t first = 0; first < centres.size(); first += perFill)
	{
		LockedVertices vertices(WireSpheresBuffer);
		if (!vertices.IsLocked())
			return;
		const size_t count = std::min(perFill, centres.size() - first);
		PointVertex* out = vertices.PointVertices();
		for (const L_Vector& centre : centres.subspan(first, count))
			for (const L_Vector& point : points)
				*out++ = {point.x + centre.x, point.y + centre.y, point.z + centre.z, color.value};
		vertices.Unlock();
		DrawLineList(vertices.Buffer(), uint32_t(count) * lines);
	}
}

void L_Rasterizer::DrawSolidSphere(int32_t level, float radius, L_Color color, HLMATERIAL material)
{
	if (level < 0 || level > 4 || !(radius > 0.0f))
		return;
	// Comes before the level test, so level 0 draws nothing but still makes the material current.
	SetMaterial(material);
	if (level == 0 || !g_spheresBuilt)
		return;
	const SphereLevel& sphere = g_spheres[level];
	L_VertexBuffer* buffer = L_VertexBufferManager::GetPredefined(SolidSphereBuffer);
	L_IndexBuffer* indices = L_IndexBufferManager::GetPredefined(SolidSphereIndices);
	if (buffer == nullptr || indices == nullptr)
		return;
	SolidSphereCache& cache = g_solidSphere;
	if (cache.level != level || cache.radius != radius || cache.diffuse != color.value || cache.specular != 0)
	{
		LockedVertices vertices(SolidSphereBuffer);
		if (!vertices.IsLocked())
			return;
		for (uint32_t i = 0; i < sphere.vertices.size(); ++i)
		{
			const L_Vector& unit = sphere.vertices[i];
			vertices.Point(i, unit * radius, color.value);
			vertices.Normal(i, unit);
			vertices.Specular(i, 0);
			vertices.TexCoord(i, sphere.u[i], sphere.v[i]);
		}
		vertices.Unlock();
		if (!FillIndices(indices, sphere.indices.data(), uint32_t(sphere.indices.size())))
			return;
		cache = {level, radius, color.value, 0};
	}
	// The index count comes from the level table, not from the cache, and is the same whether or
	// not the buffers were refilled.
	DrawTriangleList(uint32_t(sphere.indices.size() / 3), *buffer, *indices);
}

// The capsule lies along x, centred on the origin, and length runs from tip to tip. It must exceed
// the two radii, so that a straight middle part remains.
void L_Rasterizer::DrawWireCapsule(float radius, float length, uint32_t segments, L_Color color)
{
	if (!(radius > 0.0f) || !(length > 2.0f * radius))
		return;
	// Clamped before the cache test, so requests for 40 and for 32 segments share one cached
	// shape.
	segments = segments < CapsuleMinSegments ? CapsuleMinSegments : (segments > CapsuleMaxSegments ? CapsuleMaxSegments : segments);
	L_VertexBuffer* buffer = L_VertexBufferManager::GetPredefined(CapsuleBuffer);
	L_IndexBuffer* indices = L_IndexBufferManager::GetPredefined(CapsuleIndices);
	if (buffer == nullptr || indices == nullptr)
		return;
	CapsuleCache& cache = g_capsule;
	if (cache.lines != 0 && cache.radius == radius && cache.length == length && cache.segments == segments && cache.color == color.value)
	{
		DrawLineList(*buffer, *indices, cache.lines);
		return;
	}

	// Vertices: the two tips, the end circles at +h and -h, then for each cap latitude its
	// circle on the + side and on the - side.
	const uint32_t n = segments;
	// Half the straight part: radius 1 and length 6 give h = 2 and tips at +3 and -3.
	const float h = (length - 2.0f * radius) * 0.5f;
	const uint32_t latitudes = n - 3;
	// First vertex of a circle. With n = 8 the end circles start at 2 and 10 and the next latitude
	// at 18 and 26.
	auto circle = [&](uint32_t latitude, uint32_t side)
	{ return 2 + (2 * latitude + side) * n; }; // latitude 0: end circle
	{
		LockedVertices vertices(CapsuleBuffer);
		if (!vertices.IsLocked())
			return;
		vertices.Point(0, {length * 0.5f, 0.0f, 0.0f}, color.value);
		vertices.Point(1, {-length * 0.5f, 0.0f, 0.0f}, color.value);
		for (uint32_t latitude = 0; latitude <= latitudes; ++latitude)
		{
			// Falls from 90 degrees at the end circle towards 0 at the tip. For n = 8 the step is
			// 15 degrees and the last circle stands at 15; the tip itself is a single vertex.
			const float a = Pi * 0.5f - float(latitude) * (Pi * 0.5f) / float(n - 2);
			const float x = h + radius * std::cos(a);
			const float ring = radius * std::sin(a);
			for (uint32_t i = 0; i < n; ++i)
			{
				// Latitude 0 uses h and radius as they are, because the cosine of a rounded pi / 2
				// is not exactly 0.
				vertices.Point(circle(latitude, 0) + i, AboutXAxis(latitude == 0 ? h : x, latitude == 0 ? radius : ring, i, n), color.value);
				vertices.Point(circle(latitude, 1) + i, AboutXAxis(latitude == 0 ? -h : -x, latitude == 0 ? radius : ring, i, n), color.value);
			}
		}
	}

	std::vector<uint16_t> lines;
	// 2n * n - n lines: n along the sides, 2n in the end circles and 2n * (n - 2) over the caps. n
	// = 8 makes 120.
	lines.reserve(size_t(2) * (2 * n * n - n));
	auto add = [&](uint32_t a, uint32_t b)
	{
		lines.push_back(uint16_t(a));
		lines.push_back(uint16_t(b));
	};
	for (uint32_t i = 0; i < n; ++i)
		add(circle(0, 0) + i, circle(0, 1) + i);
	for (uint32_t side = 0; side < 2; ++side)
		for (uint32_t i = 0; i < n; ++i)
			add(circle(0, side) + i, circle(0, side) + (i + 1) % n);
	for (uint32_t side = 0; side < 2; ++side)
		for (uint32_t i = 0; i < n; ++i)
		{
			for (uint32_t latitude = 0; latitude < latitudes; ++latitude)
				add(circle(latitude, side) + i, circle(latitude + 1, side) + i);
			// side is also the vertex number of the tip, 0 for + and 1 for -. With n = 3 there are
			// no cap latitudes, and this line alone closes the cap.
			add(circle(latitudes, side) + i, side); // on to that end's tip
		}
	const uint32_t lineCount = uint32_t(lines.size() / 2);
	if (!FillIndices(indices, lines.data(), uint32_t(lines.size())))
		return;
	cache = {radius, length, segments, color.value, lineCount};
	DrawLineList(*buffer, *indices, lineCount);
}

// Samples each span between keys at steps points and joins them into one strip. 3 keys and 4 steps
// give up to 1 + 2 * (4 + 1) = 11 points.
void L_Rasterizer::DrawSpline(uint32_t steps, const L_HermiteSpline& spline, L_Color color)
{
	const uint32_t keys = spline.GetKeyCount();
	const L_SplineKey* first = spline.FindKey(0);
	if (steps == 0 || keys < 2 || first == nullptr)
		return;
	std::vector<L_Vector> strip;
	strip.reserve(LineVertexLimit);
	// A full buffer is drawn and the strip goes on from its last point.
	auto flush = [&]
	{
		// A single point makes no line. This is also the state right after a full buffer was
		// drawn, so the last flush may have nothing to do.
		if (strip.size() < 2)
			return;
		LockedVertices vertices(SplineBuffer);
		if (!vertices.IsLocked())
			return;
		for (uint32_t i = 0; i < strip.size(); ++i)
			vertices.Point(i, strip[i], color.value);
		vertices.Unlock();
		DrawLineStrip(vertices.Buffer(), uint32_t(strip.size() - 1));
	};
	auto add = [&](const L_Vector& point)
	{
		strip.push_back(point);
		if (strip.size() == LineVertexLimit)
		{
			flush();
			// Copied out first because assign replaces the contents of the vector. Starting again
			// from this point keeps the curve free of a gap.
			const L_Vector last = strip.back();
			strip.assign(1, last);
		}
	};
	add(first->position);
	for (uint32_t k = 0; k + 1 < keys; ++k)
	{
		for (uint32_t i = 0; i < steps; ++i)
		{
			L_Vector point;
			if (spline.Evaluate(point, float(k) + float(i) / float(steps)))
				add(point);
		}
		// The key's own position closes the span, since the samples stop one step short of it.
		if (const L_SplineKey* next = spline.FindKey(int(k + 1)))
			add(next->position);
	}
	flush();
}

namespace
{
uint32_t ClampCount(uint32_t value, uint32_t low, uint32_t high)
{
	return value < low ? low : (value > high ? high : value);
}

// Expects the segment count after clamping, the way it is stored. A primitives value of 0 rejects
// a cache that was not filled yet.
bool SameCylinder(const CylinderCache& cache, uint32_t segments, float radius, float height, L_Color color, bool fromBase)
{
	return cache.primitives != 0 && cache.segments == segments && cache.radius == radius && cache.height == height &&
		cache.color == color.value && cache.fromBase == fromBase;
}

bool SameGrid(const GridCache& cache, uint32_t columns, uint32_t rows, float spacing, L_Color color)
{
	return cache.primitives != 0 && cache.columns == columns && cache.rows == rows && cache.spacing == spacing && cache.color == color.value;
}

// The cylinder's vertices: cap centres 0 (top) and 1 (bottom), the top ring from 2 and the
// bottom ring from 2 + n. The angle is accumulated step by step in single precision.
template <typename Emit>
void CylinderVertices(uint32_t n, float radius, float height, bool fromBase, Emit emit)
{
	// With fromBase the body stands on z = 0; otherwise it is centred there. Height 2 gives z from
	// 0 to 2, or from -1 to 1.
	const float top = fromBase ? height : height * 0.5f;
	const float bottom = fromBase ? 0.0f : -height * 0.5f;
	emit(0u, L_Vector(0.0f, 0.0f, top));
	emit(1u, L_Vector(0.0f, 0.0f, bottom));
	const float step = TwoPi / float(n);
	float angle = 0.0f;
	for (uint32_t i = 0; i < n; ++i, angle += step)
	{
		const float x = radius * std::cos(angle), y = radius * std::sin(angle);
		emit(2 + i, L_Vector(x, y, top));
		emit(2 + n + i, L_Vector(x, y, bottom));
	}
}
}

void L_Rasterizer::DrawWireCylinder(uint32_t segments, float radius, float height, L_Color color, bool fromBase)
{
	const uint32_t n = ClampCount(segments, CylinderMinSegments, WireCylinderMaxSegments);
	L_VertexBuffer* buffer = L_VertexBufferManager::GetPredefined(WireCylinderBuffer);
	L_IndexBuffer* indices = L_IndexBufferManager::GetPredefined(WireCylinderIndices);
	if (buffer == nullptr || indices == nullptr)
		return;
	CylinderCache& cache = g_wireCylinder;
	if (!SameCylinder(cache, n, radius, height, color, fromBase))
	{
		{
			LockedVertices vertices(WireCylinderBuffer);
			if (!vertices.IsLocked())
				return;
			CylinderVertices(n, radius, height, fromBase, [&](uint32_t i, const L_Vector& p)
				{ vertices.Point(i, p, color.value); });
		}
		// Verticals, spokes of the two caps, then the two ring loops.
		std::vector<uint16_t> lines;
		// Five groups of n lines with two indices each; 126 segments need 1260 of the 1536
		// indices.
		lines.reserve(size_t(10) * n);
		auto add = [&](uint32_t a, uint32_t b)
		{
			lines.push_back(uint16_t(a));
			lines.push_back(uint16_t(b));
		};
		for (uint32_t i = 0; i < n; ++i)
			add(2 + i, 2 + n + i);
		for (uint32_t i = 0; i < n; ++i)
			add(0, 2 + i);
		for (uint32_t i = 0; i < n; ++i)
			add(1, 2 + n + i);
		// The remainder joins the last ring vertex to the first and so closes the loop.
		for (uint32_t i = 0; i < n; ++i)
			add(2 + i, 2 + (i + 1) % n);
		for (uint32_t i = 0; i < n; ++i)
			add(2 + n + i, 2 + n + (i + 1) % n);
		if (!FillIndices(indices, lines.data(), uint32_t(lines.size())))
			return;
		cache = {n, radius, height, color.value, fromBase, uint32_t(lines.size() / 2)};
	}
	DrawLineList(*buffer, *indices, cache.primitives);
}

void L_Rasterizer::DrawSolidCylinder(uint32_t segments, float radius, float height, L_Color color, bool fromBase, HLMATERIAL material)
{
	const uint32_t n = ClampCount(segments, CylinderMinSegments, SolidCylinderMaxSegments);
	// Set on each call, because the cache covers the geometry and not the material.
	SetMaterial(material);
	L_VertexBuffer* buffer = L_VertexBufferManager::GetPredefined(SolidCylinderBuffer);
	L_IndexBuffer* indices = L_IndexBufferManager::GetPredefined(SolidCylinderIndices);
	if (buffer == nullptr || indices == nullptr)
		return;
	CylinderCache& cache = g_solidCylinder;
	if (!SameCylinder(cache, n, radius, height, color, fromBase))
	{
		{
			// Each vertex's normal points away from the body's middle, as the solid box's do.
			const L_Vector middle(0.0f, 0.0f, fromBase ? height * 0.5f : 0.0f);
			LockedVertices vertices(SolidCylinderBuffer);
			if (!vertices.IsLocked())
				return;
			CylinderVertices(n, radius, height, fromBase,
				[&](uint32_t i, const L_Vector& p)
				{
					vertices.Point(i, p, color.value);
					vertices.Normal(i, Normalized(p - middle));
				});
		}
		// Per segment: the top cap's triangle, the bottom cap's and the two of the side,
		// clockwise seen from outside.
		std::vector<uint16_t> triangles;
		triangles.reserve(size_t(12) * n);
		auto add = [&](uint32_t a, uint32_t b, uint32_t c)
		{
			for (uint32_t index : {a, b, c})
				triangles.push_back(uint16_t(index));
		};
		for (uint32_t i = 0; i < n; ++i)
		{
			// The next vertex around the ring; for the last segment it wraps to 0, so the side
			// closes without a duplicate seam.
			const uint32_t j = (i + 1) % n;
			add(0, 2 + j, 2 + i);
			add(1, 2 + n + i, 2 + n + j);
			add(2 + i, 2 + j, 2 + n + i);
			add(2 + j, 2 + n + j, 2 + n + i);
		}
		if (!FillIndices(indices, triangles.data(), uint32_t(triangles.size())))
			return;
		cache = {n, radius, height, color.value, fromBase, uint32_t(triangles.size() / 3)};
	}
	DrawTriangleList(cache.primitives, *buffer, *indices);
}

// Draws a grid in the z = 0 plane centred on the origin. Counts are cells, so 0 is raised to 1 and
// more than 255 is cut.
void L_Rasterizer::DrawWireGrid(uint32_t columns, uint32_t rows, float spacing, L_Color color)
{
	columns = ClampCount(columns, 1, WireGridMaxCells);
	rows = ClampCount(rows, 1, WireGridMaxCells);
	L_VertexBuffer* buffer = L_VertexBufferManager::GetPredefined(WireGridBuffer);
	if (buffer == nullptr)
		return;
	GridCache& cache = g_wireGrid;
	if (!SameGrid(cache, columns, rows, spacing, color))
	{
		LockedVertices vertices(WireGridBuffer);
		if (!vertices.IsLocked())
			return;
		const float halfX = spacing * float(columns) * 0.5f;
		const float halfY = spacing * float(rows) * 0.5f;
		uint32_t v = 0;
		// n cells need n + 1 lines, hence the <=. 4 columns and 2 rows make 3 + 5 = 8 lines.
		for (uint32_t row = 0; row <= rows; ++row)
		{
			const float y = -halfY + spacing * float(row);
			vertices.Point(v++, {-halfX, y, 0.0f}, color.value);
			vertices.Point(v++, {halfX, y, 0.0f}, color.value);
		}
		for (uint32_t column = 0; column <= columns; ++column)
		{
			const float x = -halfX + spacing * float(column);
			vertices.Point(v++, {x, -halfY, 0.0f}, color.value);
			vertices.Point(v++, {x, halfY, 0.0f}, color.value);
		}
		// v counted vertices, two to a line. The lock ends with this block, before the draw below.
		cache = {columns, rows, spacing, color.value, v / 2};
	}
	DrawLineList(*buffer, cache.primitives);
}

// Like the wire grid, but filled. Mind the parameter order, in which the colour stands between
// columns and rows.
void L_Rasterizer::DrawSolidGrid(uint32_t columns, L_Color color, uint32_t rows, float spacing, HLMATERIAL material)
{
	columns = ClampCount(columns, 1, SolidGridMaxCells);
	rows = ClampCount(rows, 1, SolidGridMaxCells);
	SetMaterial(material);
	L_VertexBuffer* buffer = L_VertexBufferManager::GetPredefined(SolidGridBuffer);
	if (buffer == nullptr)
		return;
	GridCache& cache = g_solidGrid;
	if (!SameGrid(cache, columns, rows, spacing, color))
	{
		LockedVertices vertices(SolidGridBuffer);
		if (!vertices.IsLocked())
			return;
		const L_Vector up(0.0f, 0.0f, 1.0f);
		const float left = -spacing * float(columns) * 0.5f;
		const float bottom = -spacing * float(rows) * 0.5f;
		uint32_t v = 0;
		// Appends one vertex and moves v on, so the order of the calls below is the order of the
		// triangles.
		auto corner = [&](float x, float y, float u, float t)
		{
			vertices.Point(v, {x, y, 0.0f}, color.value);
			vertices.Normal(v, up);
			vertices.TexCoord(v, u, t);
			++v;
		};
		for (uint32_t row = 0; row < rows; ++row)
			for (uint32_t column = 0; column < columns; ++column)
			{
				const float x0 = left + spacing * float(column), x1 = x0 + spacing;
				const float y0 = bottom + spacing * float(row), y1 = y0 + spacing;
				// Two triangles per cell, clockwise seen from +z. Their shared corners are written
				// twice because no index buffer is used, and each cell shows the whole texture
				// once.
				corner(x0, y0, 0.0f, 1.0f);
				corner(x0, y1, 0.0f, 0.0f);
				corner(x1, y1, 1.0f, 0.0f);
				corner(x0, y0, 0.0f, 1.0f);
				corner(x1, y1, 1.0f, 0.0f);
				corner(x1, y0, 1.0f, 1.0f);
			}
		cache = {columns, rows, spacing, color.value, v / 3};
	}
	// The buffer comes first in this overload, which draws without indices; the one that starts
	// with the count takes an index buffer.
	DrawTriangleList(*buffer, cache.primitives);
}
