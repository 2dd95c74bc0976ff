// The pool of texture records, the table of textures loaded by number from the Textures
// archive (shared and use-counted), the scratch buffer TGA decoding goes through, and the
// texture lock that keeps loaders on different threads from creating at the same time.
#pragma once

#include "L_Texture.h"

class L_TextureManager
{
public:
	static constexpr uint32_t PoolSize = 2048;
	static constexpr uint32_t ScratchEdge = 512; // the normal scratch size, each edge
	static constexpr uint32_t MaxScratchEdge = 4096;

	static void Init();
	static void Kill();
	static void InitTextureTable(uint32_t count, L_ArchiveStreamSource* archive);
	static void FreeTextureTable();

	static HLTEXTURE LoadTexture(const L_String& fileName);
	static HLTEXTURE GetTexture(uint32_t index);
	static HLTEXTURE CreateTexture(uint32_t width, uint32_t height, D3DFORMAT format, bool renderTarget);
	static HLTEXTURE CreateDynamicTexture(uint32_t width, uint32_t height, D3DFORMAT format);
	static HLTEXTURE CreateCubeMap(uint32_t edge, D3DFORMAT format, bool renderTarget);
	static void ReleaseTexture(HLTEXTURE handle);
	static L_Texture* GetObject(HLTEXTURE handle);
	static uint32_t GetUseCount(uint32_t index);
	static uint32_t GetUsedCount();

	// Around a device reset: default-pool textures are released and re-created empty.
	static void ReleaseAllBuffers();
	static void RestoreAllBuffers();

	// Each edge taken as 1..4096; nothing when the buffer is that large already.
	static void ReserveScratchBuffer(uint32_t width, uint32_t height);
	static void FreeScratchBuffer();
	static uint8_t* GetScratchBuffer();
	static void GetScratchSize(uint32_t& width, uint32_t& height);

	// Called with every texture handle that goes away, so that caches holding it forget it.
	using ForgetTextureCallback = void (*)(HLTEXTURE handle);
	static void SetForgetTextureCallback(ForgetTextureCallback callback);
};
