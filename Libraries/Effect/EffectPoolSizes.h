// The fixed sizes of the effect runtime: every object it uses while effects run comes from a pool
// of one of these sizes, built when the 3-D view starts.
#pragma once

#include <cstdint>

struct EffectPoolSizes
{
	static constexpr uint32_t instances = 1024; // also the length of every system's running list
	static constexpr uint32_t definitions = 1024;
	static constexpr uint32_t uvAnimations = 2048;
	static constexpr uint32_t vertices = 1024;
	static constexpr uint32_t indices = 2048;
	static constexpr uint32_t textureAnimations = 64;
	static constexpr uint32_t emitters = 1024;
	static constexpr uint32_t subEmitters = 256;
	static constexpr uint32_t sprites = 2048;
	static constexpr uint32_t trails = 1024;
	static constexpr uint32_t projectiles = 256;
	static constexpr uint32_t lights = 64;
	static constexpr uint32_t batches = 1024;
	// The particles one frame may queue for drawing: every sprite, projectile and light.
	static constexpr uint32_t drawnParticles = sprites + projectiles + lights;
};
