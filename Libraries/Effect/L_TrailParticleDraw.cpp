// What a trail piece gives the draw queue: the ribbon or tube segment between its cross-section
// and its older neighbour's.
//
// A cross-section of n sides holds n + 1 vertices: for a tube (n of 3 or more) the corners at
// angles 0, 2 pi / n, ... and a closing vertex that repeats angle 0 with the last u, so the
// texture wraps once around; for a ribbon (n of 1 or 2) the two edges at angles 0 and pi, and
// for n = 2 a closing vertex as well, which no triangle uses. The segment writes this piece's
// section first and the older neighbour's after it, and quad k joins corners k and k + 1 of
// both. Both segments that share a piece compute its section by the same routine from the same
// state, so their positions agree bit for bit and the streak has no seams.
#include "EffectFacing.h"
#include "EffectMath.h"
#include "L_EffectDrawQueue.h"
#include "L_EffectInstance.h"
#include "L_ProjectileParticle.h"
#include "L_ProjectileRecord.h"
#include "L_Rasterizer.h"
#include "L_SineTable.h"
#include "L_TrailParticle.h"
#include "L_TrailRecord.h"
#include "TrailKey.h"

#include <algorithm>

namespace
{
// The angle of corner k of a section of the given sides.
float CornerAngle(uint32_t k, uint32_t sides)
{
	if (sides <= 2)
		return k == 1 ? L_Pi : 0.0f;
	return k < sides ? float(k) * (L_TwoPi / float(sides)) : 0.0f;
}

float CornerU(uint32_t k, uint32_t sides, float firstU, float lastU)
{
	if (k == 0)
		return firstU;
	if (sides <= 2 || k >= sides)
		return lastU;
	return firstU + float(k) * ((lastU - firstU) / float(sides));
}
}

uint32_t L_TrailParticle::GetSides() const
{
	// The file stores a u32; its low 16 bits count the sides.
	return projectile != nullptr && projectile->record != nullptr ? (projectile->record->ribbonSides & 0xFFFFu) : 0;
}

uint32_t L_TrailParticle::GetVertexCount() const
{
	return older != nullptr ? 2 * SectionVertexCount(GetSides()) : 0;
}

uint32_t L_TrailParticle::GetIndexCount() const
{
	return older != nullptr ? 6 * QuadCount(GetSides()) : 0;
}

uint32_t L_TrailParticle::GetPrimitiveCount() const
{
	return older != nullptr ? 2 * QuadCount(GetSides()) : 0;
}

void L_TrailParticle::GetRenderSetup(uint32_t now, EffectBatch& out)
{
	L_EffectParticle::GetRenderSetup(now, out);
	if (projectile != nullptr)
	{
		out.texture = projectile->uv.GetTexture();
		const L_UVAnimation* animation = projectile->uv.GetDefinition();
		out.addressing = animation != nullptr ? uint32_t(animation->option) : uint32_t(EffectBatch::WrapBoth);
	}
	const TrailKey* key = record != nullptr ? record->keys.track.Find<TrailKey>(LifeFraction(now - startTime, life)) : nullptr;
	out.additive = key != nullptr ? key->blendMode : 0;
	// A closed tube hides its own far side.
	out.depthWrite = GetSides() > 2 ? 1 : 0;
	out.secondColor = instance != nullptr ? instance->secondColor.value : 0u;
}

void L_TrailParticle::SectionBasis(L_Vector& across, L_Vector& side) const
{
	if (projectile != nullptr && projectile->record != nullptr && projectile->record->cameraFacing)
	{
		// Across the line of sight: the billboard's side axis, and the up vector made square to
		// the direction toward the viewer.
		const L_Vector toward = Unit(L_Rasterizer::GetCameraEye() - motion.worldPosition);
		across = Unit(CrossOf(toward.Negated(), up));
		side = Unit(up - toward * up.Dot(toward));
		return;
	}
	across = EngineAxisX;
	side = EngineAxisZ;
	L_Quaternion::Rotate(sectionRotation, across);
	L_Quaternion::Rotate(sectionRotation, side);
}

L_Vector L_TrailParticle::SectionPoint(uint32_t k, uint32_t sides, const L_Vector& across, const L_Vector& side) const
{
	const float angle = CornerAngle(k, sides);
	return motion.worldPosition + across * (FastCosNearest(angle) * width) + side * (FastSinNearest(angle) * width);
}

void L_TrailParticle::GetSection(L_Vector* positions) const
{
	const uint32_t sides = GetSides();
	L_Vector across, side;
	SectionBasis(across, side);
	for (uint32_t k = 0; k < SectionVertexCount(sides); ++k)
		positions[k] = SectionPoint(k, sides, across, side);
}

float L_TrailParticle::TextureV(float firstV, float lastV) const
{
	float fraction = LifeFraction(lastUpdate - startTime, life);
	if (projectile != nullptr && projectile->record != nullptr)
	{
		if (projectile->record->textureAlongAge && (this == projectile->head || this == projectile->tail))
			fraction = textureFraction;
		else if (projectile->IsTargetMode() && instance != nullptr)
		{
			const float distance = std::max(instance->targetPosition.Distance(projectile->motion.worldPosition), SmallestSpan);
			fraction = motion.position.Length() / distance;
		}
	}
	return firstV + fraction * (lastV - firstV);
}

void L_TrailParticle::WriteSection(const L_TrailParticle& piece, EffectVertex* out, float firstU, float lastU, float v) const
{
	const uint32_t sides = GetSides();
	const float blend = instance != nullptr ? instance->blend : 1.0f;
	const uint32_t alpha = uint32_t(float(piece.color.GetAlpha()) / 255.0f * std::clamp(blend, 0.0f, 1.0f) * 255.0f) & 0xFFu;
	const uint32_t diffuse = (piece.color.value & 0x00FFFFFFu) | (alpha << 24);
	const uint32_t second = instance != nullptr ? instance->secondColor.value : 0u;
	L_Vector across, side;
	piece.SectionBasis(across, side);
	for (uint32_t k = 0; k < SectionVertexCount(sides); ++k)
	{
		const L_Vector p = piece.SectionPoint(k, sides, across, side);
		out[k] = {p.x, p.y, p.z, diffuse, second, CornerU(k, sides, firstU, lastU), v};
	}
}

void L_TrailParticle::WriteVertices(EffectVertex* vertices, uint16_t* indices, uint32_t firstIndex)
{
	const uint32_t sides = GetSides();
	if (older == nullptr || sides == 0 || projectile == nullptr)
		return;
	const L_Vector2* corners = projectile->uv.corners;
	const float firstU = corners[0].x, lastU = corners[1].x;
	const float firstV = corners[2].y, lastV = corners[0].y;
	const uint32_t count = SectionVertexCount(sides);
	WriteSection(*this, vertices, firstU, lastU, TextureV(firstV, lastV));
	WriteSection(*older, vertices + count, firstU, lastU, older->TextureV(firstV, lastV));
	for (uint32_t k = 0; k < QuadCount(sides); ++k)
	{
		const uint16_t a = uint16_t(firstIndex + k), b = uint16_t(firstIndex + count + k);
		uint16_t* quad = indices + 6 * k;
		quad[0] = a;
		quad[1] = b;
		quad[2] = uint16_t(a + 1);
		quad[3] = uint16_t(a + 1);
		quad[4] = b;
		quad[5] = uint16_t(b + 1);
	}
}
