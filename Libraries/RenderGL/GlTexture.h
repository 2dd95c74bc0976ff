// Textures of the OpenGL device. GlTextureStorage holds what flat and cube textures share: the
// GL texture, a CPU image of every level for the managed and system-memory pools (locks write
// there and the unlock uploads), and one surface per face and level. Default-pool textures
// (render targets, dynamic textures) have no CPU image; a lock reads the level back.
#pragma once

#include "GlFormats.h"
#include "RenderDevice.h"

#include <vector>

class GlDevice;
class GlSurface;

class GlTextureStorage
{
public:
	GlTextureStorage(GlDevice& device, uint32_t faces, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
		const GlFormat& format, D3DPOOL pool);
	~GlTextureStorage();

	// The device is going first: the texture keeps its CPU images but forgets the device.
	void ForgetDevice() { m_device = nullptr; }
	uint32_t Name() const { return m_name; }
	uint32_t LevelCount() const { return uint32_t(m_levels.size()); }
	uint32_t FaceCount() const { return m_faces; }
	D3DPOOL Pool() const { return m_pool; }
	const GlFormat& Format() const { return m_format; }
	HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) const;
	GlSurface* Surface(uint32_t face, uint32_t level);

	HRESULT Lock(uint32_t face, uint32_t level, D3DLOCKED_RECT* locked, const D3DRECT* rect, uint32_t flags);
	HRESULT Unlock(uint32_t face, uint32_t level);
	// The bytes of a level as the engine lays them out (rows of GlRowPitch), from the CPU image
	// or read back from the GL texture.
	bool ReadLevel(uint32_t face, uint32_t level, std::vector<uint8_t>& bytes);
	// Replaces a level: the CPU image if there is one, and the GL texture.
	void WriteLevel(uint32_t face, uint32_t level, const uint8_t* bytes);
	// Default-pool contents do not survive a reset: every level becomes zero.
	void ClearContents();

private:
	struct Level
	{
		uint32_t width, height;
	};
	struct Subresource
	{
		std::vector<uint8_t> image; // the CPU image, or the read-back copy while locked
		bool locked = false;
		uint32_t lockFlags = 0;
	};

	Subresource& At(uint32_t face, uint32_t level) { return m_subresources[face * m_levels.size() + level]; }
	void Upload(uint32_t face, uint32_t level, const uint8_t* bytes);
	bool KeepsImage() const { return m_pool != D3DPOOL_DEFAULT; }

	GlDevice* m_device;
	uint32_t m_faces;
	uint32_t m_usage;
	const GlFormat& m_format;
	D3DPOOL m_pool;
	uint32_t m_name = 0;
	std::vector<Level> m_levels;
	std::vector<Subresource> m_subresources; // face-major
	std::vector<GlSurface*> m_surfaces; // face-major
};

class GlTexture final : public RenderTexture
{
public:
	GlTexture(GlDevice& device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, const GlFormat& format, D3DPOOL pool);
	~GlTexture() override;

	uint32_t GetLevelCount() override { return m_storage.LevelCount(); }
	D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
	HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) override { return m_storage.GetLevelDesc(level, desc); }
	HRESULT GetSurfaceLevel(uint32_t level, RenderSurface** surface) override;
	HRESULT LockRect(uint32_t level, D3DLOCKED_RECT* locked, const D3DRECT* rect, uint32_t flags) override;
	HRESULT UnlockRect(uint32_t level) override { return m_storage.Unlock(0, level); }

	GlTextureStorage& Storage() { return m_storage; }

private:
	GlTextureStorage m_storage;
};

class GlCubeTexture final : public RenderCubeTexture
{
public:
	GlCubeTexture(GlDevice& device, uint32_t edge, uint32_t levels, uint32_t usage, const GlFormat& format, D3DPOOL pool);
	~GlCubeTexture() override;

	uint32_t GetLevelCount() override { return m_storage.LevelCount(); }
	D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
	HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) override { return m_storage.GetLevelDesc(level, desc); }
	HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, uint32_t level, RenderSurface** surface) override;
	HRESULT LockRect(D3DCUBEMAP_FACES face, uint32_t level, D3DLOCKED_RECT* locked, const D3DRECT* rect, uint32_t flags) override;
	HRESULT UnlockRect(D3DCUBEMAP_FACES face, uint32_t level) override;

	GlTextureStorage& Storage() { return m_storage; }

private:
	GlTextureStorage m_storage;
};

// The storage behind a texture of this backend, or null.
GlTextureStorage* GlStorageOf(RenderBaseTexture* texture);
