// The drawing tests' texture of one colour: 4 x 4 A8R8G8B8 texels in every level it has. The
// caller releases it.
#pragma once

#include "L_Texture.h"
#include "L_TextureManager.h"

#include <cstdint>
#include <cstring>

inline HLTEXTURE SolidTexture(uint32_t color)
{
	HLTEXTURE handle = L_TextureManager::CreateTexture(4, 4, D3DFMT_A8R8G8B8, false);
	L_Texture* texture = L_TextureManager::GetObject(handle);
	// Only the levels it has: locking one more would report a failure.
	const uint32_t levels = texture != nullptr && texture->texture != nullptr ? texture->texture->GetLevelCount() : 0;
	D3DLOCKED_RECT locked;
	for (uint32_t level = 0, side = 4; level < levels && side > 0 && texture->Lock(locked, false, level); ++level, side /= 2)
	{
		for (uint32_t row = 0; row < side; ++row)
			for (uint32_t column = 0; column < side; ++column)
				std::memcpy(static_cast<uint8_t*>(locked.pBits) + row * uint32_t(locked.Pitch) + column * 4, &color, 4);
		texture->Unlock();
	}
	return handle;
}
