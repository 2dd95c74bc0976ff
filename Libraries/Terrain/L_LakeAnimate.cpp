// The animation of L_Lake: ripples and waves added into the height offsets of the visible
// patches, the disturbances the editor pushes in, and the ripple queries.
#include "L_Lake.h"
#include "L_LakeDesc.h"
#include "L_LakeManager.h"
#include "L_LakePatch.h"

#include <algorithm>
#include <cmath>

namespace
{
// v clamped to 0 .. extent - 0.01; a lake thinner than 0.01 keeps every point at 0.
float ClampIntoExtent(float v, float extent)
{
	return ClampLakeValue(v, 0.0f, std::max(0.0f, extent - 0.01f));
}
}

void L_Lake::Animate(uint32_t time)
{
	if (vertices == nullptr)
		return;
	const uint32_t elapsed = time - animationTime;
	animationTime = time;

	// Each visible patch's (P + 1)^2 vertices, those inside the grid.
	auto forEachVisibleVertex = [this](auto visit)
	{
		for (L_PointerListNode* node = visible.GetHead(); node != nullptr; node = node->next)
		{
			const L_LakePatch& patch = *static_cast<const L_LakePatch*>(node->value);
			const uint32_t c0 = patch.FirstColumn(), r0 = patch.FirstRow();
			const uint32_t c1 = std::min(c0 + patchVertices, vertexColumns), r1 = std::min(r0 + patchVertices, vertexRows);
			for (uint32_t r = r0; r < r1; ++r)
				for (uint32_t c = c0; c < c1; ++c)
					visit(c, r, vertices[c + r * vertexColumns]);
		}
	};

	if (ripples.IsEnabled() != 0)
	{
		ripples.Update(time);
		forEachVisibleVertex([this](uint32_t c, uint32_t r, L_LakeVertex& v)
			{ v.heightOffset = ripples.GetHeight(c, r); });
	}
	else
	{
		forEachVisibleVertex([](uint32_t, uint32_t, L_LakeVertex& v)
			{ v.heightOffset = 0.0f; });
	}

	const float wind = L_LakeManager::GetWindStrength();
	for (uint32_t n = 0; n < waveCount; ++n)
	{
		waves[n].Advance(elapsed);
		waves[n].Apply(wind);
	}

	// The surface never sinks to the lake bottom.
	forEachVisibleVertex([this](uint32_t c, uint32_t r, L_LakeVertex& v)
		{
		v.heightOffset = ClampLakeValue(v.heightOffset, -2.0f, 2.0f);
		const L_Vector at = GetVertexPosition(c, r);
		const float depth = ClampLakeValue(L_LakeManager::GetWaterDepth(at.x, at.y) - 0.1f, 0.0f, 3.4028235e38f);
		if (v.heightOffset < -depth)
			v.heightOffset = 0.01f - depth; });

	UpdateVisibleNormals();
}

void L_Lake::DisturbWater(float x, float y, float radius, float strength)
{
	// A radius of 0 would divide 0 by 0 at the centre and spread NaN through the ripples.
	if (vertices == nullptr || !(radius > 0.0f))
		return;
	const float loX = ClampIntoExtent(x - originX - radius, extentX), hiX = ClampIntoExtent(x - originX + radius, extentX);
	const float loY = ClampIntoExtent(y - originY - radius, extentY), hiY = ClampIntoExtent(y - originY + radius, extentY);
	const uint32_t c0 = std::min(vertexColumns - 1, uint32_t(loX * inverseSpacing));
	const uint32_t c1 = std::min(vertexColumns - 1, uint32_t(hiX * inverseSpacing));
	const uint32_t r0 = std::min(vertexRows - 1, uint32_t(loY * inverseSpacing));
	const uint32_t r1 = std::min(vertexRows - 1, uint32_t(hiY * inverseSpacing));
	const float radiusSquared = radius * radius;
	float sampleY = originY + loY;
	for (uint32_t r = r0; r < r1; ++r, sampleY += spacing)
	{
		float sampleX = originX + loX;
		for (uint32_t c = c0; c < c1; ++c, sampleX += spacing)
		{
			// The two outermost bands stay still: the simulation reads one band further out.
			if (c <= 1 || c + 2 >= vertexColumns || r <= 1 || r + 2 >= vertexRows ||
				(VertexAt(c, r).flags & (LakeVertexDry | LakeVertexEdge)) != 0)
				continue;
			const float dx = x - sampleX, dy = y - sampleY;
			const float distanceSquared = dx * dx + dy * dy;
			if (radiusSquared >= distanceSquared)
				ripples.SetHeight(c, r, -(strength * (radius - std::sqrt(distanceSquared)) / radius));
		}
	}
}

void L_Lake::RippleVertexAt(float x, float y, uint32_t& col, uint32_t& row) const
{
	const float dx = ClampIntoExtent(x - originX, extentX), dy = ClampIntoExtent(y - originY, extentY);
	col = std::min(vertexColumns - 1, uint32_t(dx * inverseSpacing));
	row = std::min(vertexRows - 1, uint32_t(dy * inverseSpacing));
}

float L_Lake::GetRippleHeightAt(float x, float y) const
{
	if (vertices == nullptr)
		return 0.0f;
	uint32_t col, row;
	RippleVertexAt(x, y, col, row);
	return ripples.GetHeight(col, row);
}

float L_Lake::GetRippleVelocityAt(float x, float y) const
{
	if (vertices == nullptr)
		return 0.0f;
	uint32_t col, row;
	RippleVertexAt(x, y, col, row);
	return ripples.GetVelocity(col, row);
}
