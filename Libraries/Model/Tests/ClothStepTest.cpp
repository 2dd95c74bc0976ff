#include "ClothWriters.h"
#include "L_ClothInstance.h"
#include "L_CPU.h"
#include "L_File.h"
#include "L_RigidBodyCapsule.h"
#include "L_RigidBodySphere.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using ModelWriters::ClothDescription;
using ModelWriters::ClothNodeDescription;

bool LoadCloth(const ClothDescription& description, L_ClothInstance& cloth, uint32_t version = 101)
{
	const ModelWriters::Bytes bytes = ModelWriters::WriteCloth(description, version);
	L_File file;
	file.OpenMemory(bytes.data(), bytes.size(), false);
	return cloth.Load(file, nullptr, 0x212);
}

// A cloth of lone nodes in a row: no springs, no pins.
ClothDescription LoneNodes(std::vector<ClothNodeDescription> nodes)
{
	ClothDescription cloth;
	cloth.parameters.width = uint16_t(nodes.size());
	cloth.parameters.height = 1;
	cloth.nodes = std::move(nodes);
	return cloth;
}

ClothNodeDescription FreeNode(L_Vector position)
{
	ClothNodeDescription node;
	node.position = position;
	return node;
}

bool SameParticles(const L_ClothInstance& a, const L_ClothInstance& b)
{
	for (uint32_t i = 0; i < a.GetNodeCount(); ++i)
	{
		const L_ClothParticle &p = a.GetNodes()[i].particle, &q = b.GetNodes()[i].particle;
		if (!p.position.IsNear(q.position, 0.0f) || !p.velocity.IsNear(q.velocity, 0.0f))
			return false;
	}
	return true;
}
}

TEST(ClothStep, SubStepsFollowTheLargestSubStep)
{
	const ClothDescription banner = ModelWriters::BannerCloth(5, 5, 103);
	L_ClothInstance whole, parts, unsplit;
	ASSERT_TRUE(LoadCloth(banner, whole, 103));
	ASSERT_TRUE(LoadCloth(banner, parts, 103));
	ASSERT_TRUE(LoadCloth(banner, unsplit, 103));

	// 0 ms does nothing.
	EXPECT_EQ(whole.Step(0, true), 0);
	EXPECT_EQ(whole.GetClock(), 0u);
	EXPECT_TRUE(SameParticles(whole, parts));

	// 250 ms with a largest sub-step of 100 run as 84, 84 and 82.
	EXPECT_EQ(whole.Step(250, true), 0);
	for (uint32_t d : {84u, 84u, 82u})
		parts.Step(d, false);
	unsplit.Step(250, false);
	EXPECT_EQ(whole.GetClock(), 250u);
	EXPECT_TRUE(SameParticles(whole, parts));
	EXPECT_FALSE(SameParticles(whole, unsplit));
	// 40 ms run as one.
	whole.Step(40, true);
	parts.Step(40, false);
	EXPECT_TRUE(SameParticles(whole, parts));

	// The pinned top row has not moved; the rest has fallen.
	for (uint32_t i = 0; i < 5; ++i)
		EXPECT_TRUE(whole.GetNodes()[i].particle.position.IsNear({float(i), 0, 0}, 0.0f)) << i;
	EXPECT_LT(whole.GetNodes()[24].particle.position.z, -4.0f);
}

TEST(ClothStep, GravityOnAFreeParticle)
{
	for (uint32_t d : {40u, 84u, 100u})
	{
		L_ClothInstance cloth;
		ASSERT_TRUE(LoadCloth(LoneNodes({FreeNode({0, 0, 0})}), cloth));
		EXPECT_EQ(cloth.Step(d, false), 0);
		const float dt = float(d) * 0.001f;
		EXPECT_NEAR(cloth.GetNodes()[0].particle.velocity.z, -0.2f * dt / (1.0f + dt * dt), 1e-7f) << d;
		EXPECT_EQ(cloth.GetNodes()[0].particle.velocity.x, 0.0f);
	}
	// An empty cloth steps without effect.
	L_ClothInstance empty;
	EXPECT_EQ(empty.Step(40, true), 0);
}

TEST(ClothStep, SpringForcesAreCappedAndAccelerationsClamped)
{
	// Two nodes that get no other forces, 1 apart with a rest length of 0.
	struct Case
	{
		float stiffness;
		uint32_t milliseconds;
		float acceleration;
		uint16_t clamped;
	};
	// A step of 10 s allows accelerations up to 100: the cap shows; one of 1 s clamps at 10.
	for (const Case& c : {Case{1000.0f, 10000, -100.0f, 0}, Case{50.0f, 10000, -50.0f, 0}, Case{50.0f, 1000, -10.0f, 1}})
	{
		SCOPED_TRACE(c.stiffness);
		ClothNodeDescription a = FreeNode({1, 0, 0}), b = FreeNode({0, 0, 0});
		a.dynamic = b.dynamic = 0;
		ClothDescription description = LoneNodes({a, b});
		description.springs.push_back({0, 0, 1, 0.0f, c.stiffness, 0.0f});
		L_ClothInstance cloth;
		ASSERT_TRUE(LoadCloth(description, cloth));
		EXPECT_EQ(cloth.Step(c.milliseconds, false), c.clamped);
		EXPECT_NEAR(cloth.GetNodes()[0].particle.acceleration.x, c.acceleration, 1e-3f);
		EXPECT_NEAR(cloth.GetNodes()[1].particle.acceleration.x, -c.acceleration, 1e-3f);
	}
}

TEST(ClothStep, SelfCollisionOnlyForAClothThatCanFold)
{
	// Nodes converge on the middle: any pair within reach is approaching.
	auto converging = [](bool twoSided)
	{
		ClothDescription banner = ModelWriters::BannerCloth(5, 5, 101);
		banner.parameters.selfCollisionRadius = 2.0f;
		for (ClothNodeDescription& node : banner.nodes)
			node.velocity = (node.position - L_Vector(2, 0, -2)) * -0.5f;
		if (twoSided)
			banner.nodes[0].normal = L_Vector(0, 1, 0);
		return banner;
	};
	for (bool twoSided : {false, true})
	{
		SCOPED_TRACE(twoSided);
		ClothDescription on = converging(twoSided), off = converging(twoSided);
		on.parameters.selfCollision = 1;
		L_ClothInstance withCollision, without;
		ASSERT_TRUE(LoadCloth(on, withCollision));
		ASSERT_TRUE(LoadCloth(off, without));
		withCollision.Step(40, false);
		without.Step(40, false);
		// Every normal of the one-sided cloth faces -y: the collision is skipped.
		EXPECT_EQ(SameParticles(withCollision, without), !twoSided);
	}
}

TEST(ClothStep, ParticlesArePushedOutOfRigidBodies)
{
	L_RigidBodySphere sphere;
	sphere.centre = {0, 0, -0.5f};
	L_RigidBodyCapsule capsule;
	capsule.centre = {10, 0, -1.5f}; // its top end's centre at (10, 0, -0.5)
	capsule.radius = 1.0f;
	capsule.squaredRadius = 1.0f;
	L_ClothInstance cloth;
	ASSERT_TRUE(LoadCloth(LoneNodes({FreeNode({0, 0, 0}), FreeNode({10, 0, 0}), FreeNode({20, 0, 0})}), cloth));
	cloth.AddCollisionShape(&sphere);
	cloth.AddCollisionShape(&capsule);
	cloth.Step(40, false);
	// Both particles end on the surface, a radius from the centre they were pushed from.
	EXPECT_NEAR(cloth.GetNodes()[0].particle.position.Distance(sphere.centre), 1.0f, 1e-4f);
	EXPECT_NEAR(cloth.GetNodes()[1].particle.position.Distance({10, 0, -0.5f}), 1.0f, 1e-4f);
	EXPECT_GT(cloth.GetNodes()[0].particle.velocity.z, 0.0f);
	// The third is far from both and falls freely.
	EXPECT_LT(cloth.GetNodes()[2].particle.position.z, 0.0f);
	EXPECT_LT(cloth.GetNodes()[2].particle.velocity.z, 0.0f);

	// With rigid-body collision off, the shapes are ignored.
	L_ClothInstance ignoring;
	ClothDescription description = LoneNodes({FreeNode({0, 0, 0})});
	description.parameters.collideWithBodies = 0;
	ASSERT_TRUE(LoadCloth(description, ignoring));
	ignoring.AddCollisionShape(&sphere);
	ignoring.Step(40, false);
	EXPECT_LT(ignoring.GetNodes()[0].particle.position.Distance(sphere.centre), 0.6f);
}

namespace
{
// The cloth step written out again plainly, for a banner with wind, gravity, damping and
// springs and no collisions: positions and velocities after each sub-step.
struct Transcription
{
	struct Particle
	{
		float p[3], v[3], a[3], n[3];
		bool dynamic;
	};
	std::vector<Particle> particles;
	std::vector<ModelWriters::ClothSpringDescription> springs;
	uint32_t w, h;

	explicit Transcription(const ClothDescription& banner) : springs(banner.springs), w(banner.parameters.width), h(banner.parameters.height)
	{
		for (const ClothNodeDescription& node : banner.nodes)
			particles.push_back({{node.position.x, node.position.y, node.position.z}, {0, 0, 0}, {0, 0, 0},
				{node.normal.x, node.normal.y, node.normal.z}, node.dynamic != 0});
	}

	static float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

	void Step(float dt)
	{
		for (Particle& q : particles)
			for (int c = 0; c < 3; ++c)
				q.a[c] = 0;
		for (Particle& q : particles)
		{
			if (!q.dynamic)
				continue;
			const float gravity[3] = {0, 0, -0.2f};
			float wind[3] = {q.v[0], q.v[1], q.v[2]};
			const float speed = std::sqrt(Dot(wind, wind));
			for (int c = 0; c < 3; ++c)
				q.a[c] = gravity[c] - 0.02f * q.v[c];
			if (speed > 0.0001f)
			{
				const float along = Dot(wind, q.n) * speed; // wind x |wind|, strength 1
				for (int c = 0; c < 3; ++c)
					q.a[c] -= along * q.n[c];
			}
		}
		for (const auto& s : springs)
		{
			// The file numbers a banner of version 102 column-major.
			Particle &a = particles[s.a / h + (s.a % h) * w], &b = particles[s.b / h + (s.b % h) * w];
			float d[3], dv[3];
			for (int c = 0; c < 3; ++c)
			{
				d[c] = a.p[c] - b.p[c];
				dv[c] = a.v[c] - b.v[c];
			}
			const float length = std::fmax(std::sqrt(Dot(d, d)), 0.001f);
			const float g = Dot(dv, d);
			const float h2 = g > 1 ? g * g : (g < -1 ? -g * g : g);
			const float f = std::fmax(-100.0f, std::fmin(100.0f, -((length - s.restLength) * s.stiffness + h2 * s.damping / length)));
			for (int c = 0; c < 3; ++c)
			{
				a.a[c] += f * d[c] / length;
				b.a[c] -= f * d[c] / length;
			}
		}
		for (uint32_t i = 0; i < w; ++i) // the pinned top row
			for (int c = 0; c < 3; ++c)
				particles[i].v[c] = particles[i].a[c] = 0;
		const float k = 1 + dt * dt;
		for (Particle& q : particles)
			for (int c = 0; c < 3; ++c)
			{
				const float a = std::fmax(-10 * dt, std::fmin(10 * dt, q.a[c]));
				q.v[c] = (q.v[c] + dt * a) / k;
				q.p[c] += dt * q.v[c];
			}
		// Normals from the first pair of dynamic neighbours: (left, down), (down, right),
		// (right, up), (up, left).
		for (uint32_t i = 0; i < particles.size(); ++i)
		{
			Particle& q = particles[i];
			if (!q.dynamic)
				continue;
			const uint32_t x = i % w, y = i / w;
			const int64_t self = i;
			const int64_t left = x > 0 ? self - 1 : -1, right = x + 1 < w ? self + 1 : -1, up = y > 0 ? self - w : -1, down = y + 1 < h ? self + w : -1;
			const int64_t pairs[4][2] = {{left, down}, {down, right}, {right, up}, {up, left}};
			float n[3] = {0, 0, 0};
			for (const auto& pair : pairs)
				if (pair[0] >= 0 && pair[1] >= 0 && particles[pair[0]].dynamic && particles[pair[1]].dynamic)
				{
					float e[3], f[3];
					for (int c = 0; c < 3; ++c)
					{
						e[c] = particles[pair[0]].p[c] - q.p[c];
						f[c] = particles[pair[1]].p[c] - q.p[c];
					}
					n[0] = e[1] * f[2] - e[2] * f[1];
					n[1] = e[2] * f[0] - e[0] * f[2];
					n[2] = e[0] * f[1] - e[1] * f[0];
					break;
				}
			const float length = std::sqrt(Dot(n, n));
			for (int c = 0; c < 3; ++c)
				q.n[c] = length > 0 ? n[c] / length : 0.0f;
		}
	}
};
}

TEST(ClothStep, BannerFollowsAPlainTranscriptionOfTheIntegrator)
{
	const ClothDescription banner = ModelWriters::BannerCloth(9, 9, 102);
	L_ClothInstance cloth;
	ASSERT_TRUE(LoadCloth(banner, cloth, 102));
	Transcription plain(banner);
	for (int step = 0; step < 50; ++step)
	{
		cloth.Step(40, true);
		plain.Step(0.04f);
	}
	float largest = 0.0f;
	for (uint32_t i = 0; i < 81; ++i)
	{
		const L_ClothParticle& p = cloth.GetNodes()[i].particle;
		const Transcription::Particle& q = plain.particles[i];
		EXPECT_TRUE(p.position.IsNear({q.p[0], q.p[1], q.p[2]}, 1e-3f)) << i;
		EXPECT_TRUE(p.velocity.IsNear({q.v[0], q.v[1], q.v[2]}, 1e-3f)) << i;
		largest = std::fmax(largest, std::fabs(p.position.z - banner.nodes[i].position.z));
	}
	EXPECT_GT(largest, 0.01f); // the banner did move
	EXPECT_EQ(cloth.GetClock(), 2000u);
}
