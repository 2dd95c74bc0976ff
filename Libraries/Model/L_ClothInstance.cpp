/*
 * Moves a cloth's nodes through time and keeps the look of its material. Step cuts a time span
 * into sub-steps; each gathers forces into the nodes' accelerations, stills the pinned nodes,
 * integrates, pushes nodes out of bodies if asked, and recomputes the normals that the next
 * sub-step's wind and self-collision read. It also advances m_clock, which times the stage
 * animations. The colour setters store their values and raise m_materialDirty. Reset gives the
 * empty state that construction, destruction and loading share.
 */
#include "L_ClothInstance.h"

#include "EffectCaches.h"
#include "L_ClothSystem.h"
#include "L_IndexBuffer.h"
#include "L_Material.h"
#include "L_MaterialManager.h"
#include "L_RigidBodyCollision.h"
#include "L_RigidBodyShape.h"
#include "L_SharedConstants.h"
#include "L_UVAnimation.h"
#include "L_VertexBuffer.h"

#include <cmath>

namespace
{
constexpr float SpringForceLimit = 100.0f;
constexpr float SelfCollisionReach = 1.41f;
// Negative, so that the factor computed from it in ApplySelfCollision drives two approaching nodes
// apart.
constexpr float SelfCollisionResponse = -3.0f;
constexpr float IntegrationDamping = 1.0f;
constexpr float AccelerationLimit = 10.0f; // per second of the sub-step
}

L_ClothInstance::L_ClothInstance()
{
	Reset();
}

L_ClothInstance::~L_ClothInstance()
{
	Reset();
}

void L_ClothInstance::Reset()
{
	// Buffers, animations and the material are released while their handles are still known; the
	// members are cleared afterwards.
	ReleaseBuffers();
	ReleaseUVAnimations();
	L_MaterialManager::ReleaseMaterial(m_material);
	m_material = nullptr;
	m_format = L_VertexFormat();
	m_indexCount = m_vertexCount = m_headerValue = 0;
	m_headerByte = 0;
	m_loaded = m_materialDirty = false;
	m_springs.reset();
	m_springCount = 0;
	m_nodes.reset();
	m_nodeCount = 0;
	m_serial = 0;
	m_springScale = 1.0f;
	m_pins.Clear();
	// The cursor points into the list just cleared, so it must not survive it.
	m_pinCursor = nullptr;
	m_shapes.ReleaseAll();
	m_parameters = L_ClothParameters();
	m_colour = L_Vector(1.0f, 1.0f, 1.0f, 1.0f);
	m_colourValue = m_materialValue = 0;
	for (L_ColorFloat& colour : m_materialColours)
		colour = L_ColorFloat(1.0f, 1.0f, 1.0f, 1.0f);
	m_materialPower = 0.0f;
	for (L_Color& colour : m_packedColours)
		colour = L_Color(0xFFFFFFFFu);
	m_colourScale = 1.0f;
	m_clock = 0;
	m_bounds.Reset();
	for (int stage = 0; stage < Stages; ++stage)
	{
		m_uvNumbers[stage] = -1;
		m_uvInstances[stage].Init();
	}
	m_stageCount = 0;
	m_materialNumber = 0;
}

void L_ClothInstance::ReleaseUVAnimations()
{
	for (int stage = 0; stage < Stages; ++stage)
	{
		// The instance is cleared before the cache node it was bound to is released.
		m_uvInstances[stage].Init();
		ReleaseUVAnimation(m_uvNodes[stage]);
		m_uvNodes[stage] = nullptr;
	}
}

// Stepping

uint16_t L_ClothInstance::Step(uint32_t milliseconds, bool subdivide)
{
	// The result counts the sub-steps in which an acceleration had to be limited. An empty cloth
	// stops here, which UpdateBounds relies on when it reads node 0.
	if (milliseconds == 0 || m_nodeCount == 0)
		return 0;
	uint32_t step = milliseconds;
	if (subdivide)
	{
		// The load refuses a largest sub-step of 0 or less.
		const uint32_t largest = uint32_t(m_parameters.largestSubStep);
		// Rounds up twice to get nearly equal sub-steps. 50 ms with a largest sub-step of 20 gives
		// a count of 3 and a step of 17, run as 17, 17 and 16.
		const uint32_t count = (milliseconds + largest - 1) / largest;
		step = (milliseconds + count - 1) / count;
		step = step < 1 ? 1 : (step > largest ? largest : step);
	}
	uint16_t clamped = 0;
	for (uint32_t remaining = milliseconds; remaining > 0;)
	{
		const uint32_t d = step < remaining ? step : remaining;
		ComputeForces();
		// The load checked every pin; the bound guards a grid whose size was changed since.
		for (L_ValueList<L_ClothPin>::Node* pin = m_pins.GetHead(); pin != nullptr; pin = pin->next)
		{
			// Done after the forces and before the integration: with velocity and acceleration
			// both zero, Integrate leaves the node's position as it was, however hard the springs
			// pull.
			const uint64_t node = ClothRowMajorIndex(pin->element.index, m_parameters.width, m_parameters.height);
			if (node < m_nodeCount)
				m_nodes[node].particle.velocity = m_nodes[node].particle.acceleration = L_Vector(0.0f, 0.0f, 0.0f);
		}
		if (!Integrate(d))
			++clamped;
		m_clock += d;
		// The box must follow the positions just integrated, because CollideWithBodies gathers its
		// shapes from it.
		if (m_parameters.selfCollision != 0 || m_parameters.collideWithBodies != 0)
			UpdateBounds();
		if (m_parameters.collideWithBodies != 0)
			CollideWithBodies();
		// Last, so that the normals match the positions after any push by a body.
		UpdateNormals();
		remaining -= d;
	}
	return clamped;
}

void L_ClothInstance::ComputeForces()
{
	// Must be first: it assigns each acceleration, while the springs and the self-collision add to
	// it.
	ApplyExternalForces();
	// At level 4 all four spring kinds, 0 to 3, apply.
	ApplySprings(4);
	if (m_parameters.selfCollision != 0)
		ApplySelfCollision();
}

void L_ClothInstance::ApplyExternalForces()
{
	const L_ClothParameters& p = m_parameters;
	const L_Vector& systemWind = L_ClothSystem::GetWind();
	for (uint32_t i = 0; i < m_nodeCount; ++i)
	{
		L_ClothNode& node = m_nodes[i];
		L_ClothParticle& particle = node.particle;
		// A node that gets no forces starts from none, so springs do not pile up on it.
		if (!node.dynamic)
		{
			particle.acceleration = L_Vector(0.0f, 0.0f, 0.0f);
			continue;
		}
		// Weight scales gravity here, and Integrate does not divide by it, so it is not an inverse
		// mass.
		particle.acceleration = p.gravity * particle.weight;
		if (p.velocityDamping > 0.0f)
			particle.acceleration -= particle.velocity * p.velocityDamping;
		if (p.windOn != 0)
		{
			L_Vector v = particle.velocity;
			if (p.addSystemWind != 0)
				v += systemWind;
			if (p.addOwnWind != 0)
				v += p.ownWind;
			const float speed = v.Length();
			if (speed > 0.0001f)
			{
				// Multiplying by its own length makes the wind grow with the square of the speed:
				// a length of 3 becomes 9. Just the part along the normal acts, and flipping the
				// normal gives the same push.
				v *= speed;
				particle.acceleration -= node.normal * (v.Dot(node.normal) * p.windStrength);
			}
		}
	}
}

void L_ClothInstance::ApplySprings(int level)
{
	for (uint32_t s = 0; s < m_springCount; ++s)
	{
		const L_ClothSpring& spring = m_springs[s];
		// Kinds 0 and 3 apply at every level, kind 2 from level 2 and kind 1 from level 3.
		const bool applies = spring.kind == 0 || spring.kind == 3 || (spring.kind == 2 && level >= 2) || (spring.kind == 1 && level >= 3);
		if (!spring.active || !applies)
			continue;
		L_ClothParticle& a = m_nodes[spring.nodeA].particle;
		L_ClothParticle& b = m_nodes[spring.nodeB].particle;
		L_Vector d = a.position - b.position;
		float length = d.Length();
		// The damping term divides by the length, so two ends at the same place need this floor.
		if (length < 0.001f)
			length = 0.001f;
		// Uses d before it is normalized, so the closing or parting speed is scaled by the
		// spring's length.
		const float g = (a.velocity - b.velocity).Dot(d);
		// Squares the value beyond 1 in size but keeps its sign: -3 becomes -9, while 0.5 stays
		// 0.5.
		const float h = g > 1.0f ? g * g : (g < -1.0f ? -(g * g) : g);
		// A spring of rest length 1 stretched to 1.5 with stiffness 10 and no relative motion
		// gives -5, which pulls a towards b; b gets the opposite.
		float f = -((length - spring.restLength) * spring.stiffness + h * spring.damping / length);
		f = f < -SpringForceLimit ? -SpringForceLimit : (f > SpringForceLimit ? SpringForceLimit : f);
		d.Normalize();
		a.acceleration += d * f;
		b.acceleration -= d * f;
	}
}

void L_ClothInstance::ApplySelfCollision()
{
	// A cloth whose normals all lean into one half-space cannot fold onto itself.
	bool open[ClothSampleDirectionCount];
	// Counts the sample directions that every normal so far leans towards. One left over at the
	// end proves the half-space and skips the pair test, whose cost grows with the square of the
	// node count.
	int remaining = ClothSampleDirectionCount;
	for (bool& o : open)
		o = true;
	for (uint32_t i = 0; i < m_nodeCount && remaining > 0; ++i)
		for (int k = 0; k < ClothSampleDirectionCount; ++k)
			if (open[k] && !(ClothSampleDirections[k].Dot(m_nodes[i].normal) > 0.0f))
			{
				open[k] = false;
				--remaining;
			}
	if (remaining > 0)
		return;

	const float reach = m_parameters.selfCollisionRadius * SelfCollisionReach;
	const float r2 = reach * reach;
	// Signed and 64 bits wide, so that i - 2 * w can go below zero in the first rows instead of
	// wrapping.
	const int64_t w = m_parameters.width;
	for (int64_t i = 0; i < int64_t(m_nodeCount); ++i)
	{
		L_ClothParticle& pi = m_nodes[i].particle;
		for (int64_t s = 0; s < i; ++s)
		{
			// Grid neighbours hold each other apart through their springs.
			const int64_t gap = i - s;
			// With a width of 10, node 25 skips 24 and 23, 14 to 16 in the row above, and 5 two
			// rows above.
			if (gap <= 2 || s == i - 2 * w || s == i + 2 * w || (s >= i - w - 1 && s <= i - w + 1) || (s >= i + w - 1 && s <= i + w + 1))
				continue;
			L_ClothParticle& ps = m_nodes[s].particle;
			const float q = r2 - ps.position.DistanceSquared(pi.position);
			if (!(q > 0.0f))
				continue;
			L_Vector u = ps.position - pi.position;
			u.Normalize();
			// u points from node i to node s, so a negative value means that the two are
			// approaching. Pairs already parting are left alone.
			const float p = (ps.velocity - pi.velocity).Dot(u);
			if (p < 0.0f)
			{
				// q is positive and p negative, so k is negative: s is pushed along u and i
				// against it, harder the closer and faster they are.
				const float k = (ps.weight + pi.weight) * (q - p) * SelfCollisionResponse;
				ps.acceleration -= u * k;
				pi.acceleration += u * k;
			}
		}
	}
}

bool L_ClothInstance::Integrate(uint32_t milliseconds)
{
	const float dt = float(milliseconds) * 0.001f;
	const float limit = AccelerationLimit * dt;
	// With a damping of 1, the two formulas below amount to a new velocity of (velocity +
	// acceleration * dt) / k and a move of dt times that new velocity. For 20 ms, dt is 0.02, k is
	// 1.0004 and the acceleration limit is 0.2 on each axis.
	const float k = 1.0f + IntegrationDamping * dt * dt;
	const float w = dt / k;
	const float a = dt * dt / k;
	bool unclamped = true;
	L_ClothParticle* scratch = L_ClothSystem::GetScratchParticles(m_nodeCount);
	for (uint32_t i = 0; i < m_nodeCount; ++i)
	{
		const L_ClothParticle& from = m_nodes[i].particle;
		L_ClothParticle& to = scratch[i];
		L_Vector acceleration = from.acceleration;
		for (float* c : {&acceleration.x, &acceleration.y, &acceleration.z})
			if (*c < -limit || *c > limit)
			{
				*c = *c < -limit ? -limit : limit;
				unclamped = false;
			}
		// Copies the whole particle first, so fields the step does not compute, such as the
		// weight, survive the copy back.
		to = from;
		to.acceleration = acceleration;
		to.position = from.position + from.velocity * w + acceleration * a;
		to.velocity = from.velocity * (1.0f - a * IntegrationDamping) + acceleration * w;
	}
	for (uint32_t i = 0; i < m_nodeCount; ++i)
		m_nodes[i].particle = scratch[i];
	return unclamped;
}

void L_ClothInstance::UpdateBounds()
{
	// Starts from a small box around the first node, so even a single node or a flat cloth at rest
	// has some extent to begin with.
	const L_Vector& first = m_nodes[0].particle.position;
	L_Vector low(first.x - 0.01f, first.y - 0.01f, first.z - 0.01f);
	L_Vector high(first.x + 0.01f, first.y + 0.01f, first.z + 0.01f);
	for (uint32_t i = 1; i < m_nodeCount; ++i)
	{
		const L_Vector& p = m_nodes[i].particle.position;
		low = L_Vector(std::fmin(low.x, p.x), std::fmin(low.y, p.y), std::fmin(low.z, p.z));
		high = L_Vector(std::fmax(high.x, p.x), std::fmax(high.y, p.y), std::fmax(high.z, p.z));
	}
	m_bounds.Reset();
	m_bounds.extent = (high - low) * 0.5f;
	m_bounds.centre = (high + low) * 0.5f;
}

void L_ClothInstance::CollideWithBodies()
{
	if (!GatherCollisionShapes(m_bounds, m_shapes))
		return;
	for (uint32_t i = 0; i < m_nodeCount; ++i)
	{
		L_ClothParticle& particle = m_nodes[i].particle;
		L_Vector push, velocity;
		if (CollideWithShapes(particle.position, particle.velocity, push, velocity))
		{
			particle.position += push;
			particle.velocity = velocity;
		}
	}
}

void L_ClothInstance::UpdateNormals()
{
	for (uint32_t i = 0; i < m_nodeCount; ++i)
	{
		L_ClothNode& node = m_nodes[i];
		if (!node.dynamic)
			continue;
		// The pairs go round the node in one direction, so whichever is used first, the cross
		// product faces the same side. A pair counts when both neighbours exist and are dynamic,
		// which lets edge and corner nodes use the pair they have.
		const L_ClothNode* pairs[4][2] = {{node.left, node.down}, {node.down, node.right}, {node.right, node.up}, {node.up, node.left}};
		L_Vector normal(0.0f, 0.0f, 0.0f);
		for (const auto& pair : pairs)
			if (pair[0] != nullptr && pair[1] != nullptr && pair[0]->dynamic && pair[1]->dynamic)
			{
				const L_Vector& p = node.particle.position;
				normal = CrossProduct(pair[0]->particle.position - p, pair[1]->particle.position - p);
				break;
			}
		normal.NormalizeSIMD();
		node.normal = normal;
	}
}

// Pins and shapes

bool L_ClothInstance::FirstPin(uint32_t& node, uint32_t& value)
{
	m_pinCursor = m_pins.GetHead();
	return NextPin(node, value);
}

bool L_ClothInstance::NextPin(uint32_t& node, uint32_t& value)
{
	// At the end the outputs are left untouched. The cursor belongs to the cloth, so two walks
	// over its pins cannot be interleaved.
	if (m_pinCursor == nullptr)
		return false;
	node = uint32_t(ClothRowMajorIndex(m_pinCursor->element.index, m_parameters.width, m_parameters.height));
	value = m_pinCursor->element.value;
	m_pinCursor = m_pinCursor->next;
	return true;
}

void L_ClothInstance::AddCollisionShape(L_RigidBodyShape* shape)
{
	if (shape != nullptr)
		m_shapes.PushBack(shape);
}

void L_ClothInstance::SetSpringScale(float scale)
{
	// Refuses zero, negative, infinite and NaN scales, so the stored scale can always be divided
	// by.
	if (!(scale > 0.0f) || !std::isfinite(scale))
		return;
	// The scale is measured from the loaded lengths, not from the last call: going from 1 to 2 and
	// then to 3 multiplies by 2 and 1.5, taking a rest length of 10 to 20 and then 30.
	const float factor = scale / m_springScale;
	for (uint32_t s = 0; s < m_springCount; ++s)
		m_springs[s].restLength *= factor;
	m_springScale = scale;
}

// The look

void L_ClothInstance::SetColour(const L_Vector& colour, int32_t value)
{
	m_colour = colour;
	m_colourValue = value;
	if (L_Material* material = L_MaterialManager::GetMaterial(m_material))
		material->diffuse = L_ColorFloat(colour.x, colour.y, colour.z, colour.w);
	m_materialDirty = true;
}

void L_ClothInstance::SetMaterialValue(int32_t value)
{
	m_materialValue = value;
	m_materialDirty = true;
}

void L_ClothInstance::SetAlpha(float alpha)
{
	// Alpha is kept in the packed colours, the cloth's colour and the material's diffuse colour,
	// and all three are changed together.
	for (L_Color& colour : m_packedColours)
		colour.SetAlpha(alpha);
	m_colour.w = alpha;
	if (L_Material* material = L_MaterialManager::GetMaterial(m_material))
		material->diffuse.a = alpha;
	m_materialDirty = true;
}

void L_ClothInstance::SetPackedColour(uint32_t i, L_Color colour)
{
	if (i > TextureFactorColour)
		return;
	m_packedColours[i] = colour;
	m_materialDirty = true;
}

void L_ClothInstance::SetColourScale(float value)
{
	m_colourScale = value;
	m_materialDirty = true;
}

void L_ClothInstance::RefreshMaterial(bool takeColours)
{
	if (m_material == nullptr)
		m_material = L_MaterialManager::CreateMaterial();
	L_Material* material = L_MaterialManager::GetMaterial(m_material);
	// Makes the material's present colours the cloth's base, and returns the packed colours and
	// the scale to neutral.
	if (takeColours && material != nullptr)
	{
		m_materialColours[0] = material->diffuse;
		m_materialColours[1] = material->specular;
		m_materialColours[2] = material->ambient;
		m_materialColours[3] = material->emissive;
		m_materialPower = material->power;
		for (L_Color& colour : m_packedColours)
			colour = L_Color(0xFFFFFFFFu);
		m_colourScale = 1.0f;
	}
	for (int stage = 0; stage < Stages; ++stage)
	{
		if (m_uvNumbers[stage] == -1)
			continue;
		// Each stage holds one reference of the cache: the old one goes before the new one.
		L_UVAnimationInstance& animation = m_uvInstances[stage];
		// The new reference is taken before the old one is given back, so a stage that binds the
		// same number again does not drop its own entry in between.
		L_PointerListNode* node = AcquireUVAnimation(uint32_t(m_uvNumbers[stage]));
		ReleaseUVAnimation(m_uvNodes[stage]);
		m_uvNodes[stage] = node;
		if (!animation.Bind(node))
			continue;
		// The animation starts at the cloth's present time, not at its clock's zero.
		animation.SetStartTime(m_clock);
		if (material != nullptr && animation.GetTexture() != nullptr)
			material->SetStageTexture(uint32_t(stage), animation.GetTexture());
	}
}

void L_ClothInstance::SetStageUVAnimation(int32_t number, uint32_t stage)
{
	if (stage >= uint32_t(Stages))
		return;
	// With -1 the number is stored and the animation is left as it is; RefreshMaterial then passes
	// over the stage.
	m_uvNumbers[stage] = number;
	if (number != -1)
	{
		L_UVAnimationInstance& animation = m_uvInstances[stage];
		L_PointerListNode* node = AcquireUVAnimation(uint32_t(number));
		ReleaseUVAnimation(m_uvNodes[stage]);
		m_uvNodes[stage] = node;
		animation.Bind(node);
		animation.SetStartTime(m_clock);
		animation.Update(m_clock);
	}
	// Covers the highest stage set so far: setting stage 2 alone gives 3, and FillTexCoords then
	// visits stages 0 to 2.
	if (m_stageCount < stage + 1)
		m_stageCount = stage + 1;
}
