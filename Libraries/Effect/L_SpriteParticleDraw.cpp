// What a sprite gives the draw queue: its render description, facing rotation and geometry.
#include "EffectFacing.h"
#include "EffectMath.h"
#include "L_EffectDrawQueue.h"
#include "L_EffectInstance.h"
#include "L_Quaternion.h"
#include "L_Rasterizer.h"
#include "L_SpriteParticle.h"
#include "L_SpriteRecord.h"
#include "SpriteKey.h"

#include <cmath>

namespace
{
// GetFacingMatrix handles the two Too values exactly like the value before each. A number outside
// this list leaves the sprite unrotated.
enum FacingMode : uint32_t
{
	FacingBillboard = 0,
	FacingBillboardToo = 1,
	FacingAxialTravel = 2,
	FacingAxialForward = 3,
	FacingPlane = 4,
	FacingPlaneToo = 5,
	FacingAlignedTravel = 6,
	FacingAlignedForward = 7,
	FacingFromCentre = 8
};

// Rows (x, y, z) of a rotation with no translation.
void SetRows(L_Matrix& out, const L_Vector& x, const L_Vector& y, const L_Vector& z)
{
	out.SetIdentity();
	out.SetAxes(x, y, z);
}
} // namespace

// restDirection keeps the last travel direction, so a sprite that comes to a halt holds its facing
// although a zero velocity has no direction.
L_Vector L_SpriteParticle::TravelDirection()
{
	if (motion.velocity.IsZero())
		return restDirection;
	restDirection = Unit(motion.velocity);
	return restDirection;
}

L_Vector L_SpriteParticle::InstanceForward() const
{
	L_Vector forward = EngineAxisY;
	if (instance != nullptr)
		L_Quaternion::Rotate(instance->rotation, forward);
	return forward;
}

// Lays the sprite on the plane square to normal. A normal that points down is flipped first, so it
// gives the same rotation as its opposite. A mesh takes the third axis with the opposite sign to a
// quad.
void L_SpriteParticle::FlatFacing(L_Vector normal, L_Matrix& out) const
{
	if (normal.Dot(EngineAxisY) < 0.0f)
		normal = normal.Negated();
	const L_Vector a = Unit(CrossOf(EngineAxisX, normal));
	L_Vector b = Unit(CrossOf(a, normal));
	if (drawMode == SpriteKey::DrawMesh)
		b = b.Negated();
	SetRows(out, a, normal, b);
}

// Puts the local x axis on direction, so the width of a quad runs along it. For a quad, b changes
// sign when direction points downward; a mesh takes its whole rotation from DirectionRotation
// instead.
void L_SpriteParticle::AlignedFacing(const L_Vector& direction, L_Matrix& out) const
{
	if (drawMode == SpriteKey::DrawMesh)
	{
		out = L_Matrix::FromQuaternion(DirectionRotation(direction));
		return;
	}
	const L_Vector a = Unit(CrossOf(EngineAxisX, direction));
	L_Vector b = Unit(CrossOf(direction, a));
	if (direction.Dot(EngineAxisY) < 0.0f)
		b = b.Negated();
	SetRows(out, direction, a, b);
}

void L_SpriteParticle::GetFacingMatrix(L_Matrix& out)
{
	out.SetIdentity();
	// Contact with the ground overrides the sprite's own mode: it then lies on planeNormal.
	const uint32_t mode = motion.IsGrounded() ? FacingPlane : facingMode;
	switch (mode)
	{
	case FacingBillboard:
	case FacingBillboardToo:
		out = L_Rasterizer::GetBillboardRotation();
		break;
	case FacingAxialTravel:
	case FacingAxialForward:
	{
		// The x axis stays on d and the sprite turns about it toward the camera. side is square to
		// both d and the eye direction, and crossing it with d again leaves the part of the eye
		// direction that is square to d, which becomes the normal.
		const L_Vector d = mode == FacingAxialTravel ? TravelDirection() : InstanceForward();
		const L_Vector toEye = Unit(L_Rasterizer::GetCameraEye() - motion.worldPosition);
		const L_Vector side = Unit(CrossOf(d, toEye));
		SetRows(out, d, Unit(CrossOf(side, d)), side);
		break;
	}
	case FacingPlane:
	case FacingPlaneToo:
		if (drawMode == SpriteKey::DrawMesh)
			AlignedFacing(planeNormal, out);
		else
			FlatFacing(planeNormal, out);
		break;
	case FacingAlignedTravel:
		AlignedFacing(TravelDirection(), out);
		break;
	case FacingAlignedForward:
		AlignedFacing(InstanceForward(), out);
		break;
	case FacingFromCentre:
	{
		const L_Vector centre = instance != nullptr ? instance->position : L_Vector();
		const L_Vector away = motion.worldPosition - centre;
		// A sprite exactly on the centre has no outward direction, so it keeps the last one.
		if (!away.IsZero())
			restDirection = Unit(away);
		FlatFacing(restDirection, out);
		break;
	}
	default:
		return; // unrotated
	}
	// The spin goes on top of the finished facing. An unknown mode has returned before this and
	// gets no spin.
	out.RotateAboutAxis(motion.facingAxis, motion.spinAngle1);
}

void L_SpriteParticle::GetRenderSetup(uint32_t now, EffectBatch& out)
{
	L_EffectParticle::GetRenderSetup(now, out);
	// The draw mode and blend mode come from the key at the sprite's present age. Without a record
	// or key the sprite is drawn textured and not additive.
	const SpriteKey* key = record != nullptr ? record->keys.track.Find<SpriteKey>(LifeFraction(now - startTime, life)) : nullptr;
	if (key != nullptr && key->drawMode == SpriteKey::DrawMesh)
	{
		out.mesh = 1;
		out.depthWrite = 1;
	}
	else
	{
		out.texture = uv.GetTexture();
		const L_UVAnimation* animation = uv.GetDefinition();
		out.addressing = animation != nullptr ? uint32_t(animation->option) : uint32_t(EffectBatch::WrapBoth);
	}
	out.additive = key != nullptr ? key->blendMode : 0;
	out.secondColor = instance != nullptr ? instance->secondColor.value : 0u;
}

void L_SpriteParticle::GetTransform(EffectBatch& out)
{
	// A mesh is scaled evenly by size.z; the width and height in size.x and size.y play no part
	// here.
	const float scale = size.z * (instance != nullptr ? instance->sizeScale : 1.0f);
	GetFacingMatrix(out.world);
	out.world.ScaleBy(scale, scale, scale);
	out.world.SetTranslation(motion.worldPosition);
	out.modelColor = color;
	out.modelNode = modelNode;
	// Scaling also stretches the normals. A scale of 1.05 is near enough to 1 to leave them alone,
	// while 1.5 asks for them to be normalized.
	out.normalizeNormals = std::fabs(scale - 1.0f) >= 0.1f ? 1 : 0;
}

void L_SpriteParticle::WriteVertices(EffectVertex* vertices, uint16_t* indices, uint32_t firstIndex)
{
	const float scale = instance != nullptr ? instance->sizeScale : 1.0f;
	const float blend = instance != nullptr ? instance->blend : 1.0f;
	const float hx = size.x * scale * 0.5f;
	const float hy = size.y * scale * 0.5f;
	// The instance's blend fades the colour's own alpha, and the result is truncated: alpha 255
	// with blend 0.5 gives 127.
	const uint32_t alpha = uint32_t(float(color.GetAlpha()) / 255.0f * blend * 255.0f) & 0xFFu;
	const uint32_t diffuse = (color.value & 0x00FFFFFFu) | (alpha << 24);
	const uint32_t second = instance != nullptr ? instance->secondColor.value : 0u;

	L_Matrix facing;
	GetFacingMatrix(facing);
	const uint32_t layout = uv.GetVertexLayout();
	if (layout == L_UVAnimation::LayoutTrianglePair)
		facing.SetTranslation(L_Vector(-hx * 0.5f, -hy * 0.5f, 0.0f));
	const bool quad = GetPrimitiveCount() == 2;
	// The corners lie in the local X-Z plane, in the order of uv.corners: a size of 4 by 2 at
	// scale 1 gives x of -2 and 2, z of -1 and 1. A triangle uses the first three, and the apex
	// layout moves the third to the middle of the width.
	const L_Vector corners[4] = {{-hx, 0.0f, -hy}, {hx, 0.0f, -hy},
		layout == L_UVAnimation::LayoutApexTriangle ? L_Vector(0.0f, 0.0f, hy) : L_Vector(-hx, 0.0f, hy), {hx, 0.0f, hy}};
	const uint32_t count = quad ? 4 : 3;
	for (uint32_t i = 0; i < count; ++i)
	{
		L_Vector p = corners[i];
		p.TransformPoint(facing);
		p = p + motion.worldPosition;
		vertices[i] = {p.x, p.y, p.z, diffuse, second, uv.corners[i].x, uv.corners[i].y};
	}
	// firstIndex is the number of the sprite's first vertex. A quad at 8 writes 8, 9, 10 and 9,
	// 11, 10: two triangles of equal winding that share an edge. Indices have 16 bits, so the base
	// must leave room for the three vertices after it.
	const uint16_t base = uint16_t(firstIndex);
	indices[0] = base;
	indices[1] = uint16_t(base + 1);
	indices[2] = uint16_t(base + 2);
	if (quad)
	{
		indices[3] = uint16_t(base + 1);
		indices[4] = uint16_t(base + 3);
		indices[5] = uint16_t(base + 2);
	}
}
