// One appearance key of a sprite: a textured quad or triangle with its own UV animation, or a
// mesh (a model of the effect model pool, by index), with size, colour and blending from the
// key's time on.
#pragma once

#include "L_UVAnimation.h"
#include "L_Vector.h"

#include <cstdint>

struct L_PointerListNode;

struct SpriteKey
{
	static constexpr uint32_t FileBytes = 52;
	static constexpr uint32_t MinimumFileBytes = FileBytes;
	enum DrawMode : uint32_t
	{
		DrawTextured = 0,
		DrawMesh = 1
	};

	float version = 1.0f;
	uint8_t keyByte = 1; // kept, not used by the sprite
	uint8_t blend = 1; // toward the next key
	float time = 0.0f;
	uint32_t drawMode = DrawTextured;
	uint32_t modelIndex = 0; // a mesh key's model, 0 for none
	L_Vector size{0.25f, 0.25f, 1.0f, 1.0f}; // width, height, depth
	L_Vector sizeRange{0.0f, 0.0f, 0.0f, 1.0f};
	uint32_t color = 0xFFFFFFFF; // 0xAARRGGBB; the top byte is the key's alpha
	uint8_t useInstanceColor = 0;
	uint8_t blendMode = 0; // 1 additive
	L_UVAnimation uv; // textured keys only; its texture is the definition's to release
	// The effect model pool's node of the key's model, taken when the definition is read and
	// given back when it is reset; null when the model could not be had.
	L_PointerListNode* model = nullptr;

	template <typename Io>
	bool Transfer(Io& io);
};

template <typename Io>
bool SpriteKey::Transfer(Io& io)
{
	if (!io.Field("version", version))
		return false;
	if (version < 1.0f)
		return io.Refuse("sprite key version");
	if (!io.Field("keyByte", keyByte) || !io.Field("blend", blend) || !io.Pad(2) || !io.Field("time", time) ||
		!io.Field("drawMode", drawMode) || !io.Field("modelIndex", modelIndex) || !io.Vector3("size", size) ||
		!io.Vector3("sizeRange", sizeRange) || !io.Field("color", color) ||
		!io.Field("useInstanceColor", useInstanceColor) || !io.Field("blendMode", blendMode) || !io.Pad(2))
		return false;
	return drawMode != DrawTextured || io.Child("uv", [&]
										   { return uv.Transfer(io); });
}
