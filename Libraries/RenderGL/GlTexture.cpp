/*
 * Keeps a texture's levels as a GL texture, as CPU bytes, or as both, depending on the pool, and
 * moves data between them. The flat and cube classes add their interface on top and pass locks and
 * surface requests to the shared storage, a flat texture as face 0. A lock hands out a pointer
 * into a level's bytes and the matching unlock uploads that level, so what is written shows in GL
 * after the unlock. Levels and surfaces are both indexed face by face, each face with its whole
 * chain.
 */
#include "GlTexture.h"

#include "GlDevice.h"
#include "GlSurface.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

GlTextureStorage::GlTextureStorage(GlDevice& device, uint32_t faces, uint32_t width, uint32_t height, uint32_t levels,
	uint32_t usage, const GlFormat& format, D3DPOOL pool)
	: m_device(&device), m_faces(faces), m_usage(usage), m_format(format), m_pool(pool)
{
	// Counts the levels down to 1x1 by halving the longer side: 64x16 gives 64, 32, 16, 8, 4, 2,
	// 1, so seven.
	uint32_t chain = 1;
	for (uint32_t size = std::max(width, height); size > 1; size /= 2)
		++chain;
	// Zero asks for the full chain, and a request for more levels than the chain has is cut to it.
	const uint32_t count = levels == 0 ? chain : std::min(levels, chain);
	// Each side halves on its own and stops at 1, so 8x2 goes 8x2, 4x1, 2x1, 1x1.
	for (uint32_t level = 0; level < count; ++level)
		m_levels.push_back({std::max(width >> level, 1u), std::max(height >> level, 1u)});
	m_subresources.resize(size_t(faces) * count);

	// System-memory and scratch textures are staging images only; the others live in GL.
	if (pool != D3DPOOL_SYSTEMMEM && pool != D3DPOOL_SCRATCH)
	{
		glCreateTextures(faces == 6 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, 1, &m_name);
		glTextureStorage2D(m_name, GLsizei(count), format.internalFormat, GLsizei(width), GLsizei(height));
		glTextureParameteriv(m_name, GL_TEXTURE_SWIZZLE_RGBA, format.swizzle);
		glTextureParameteri(m_name, GL_TEXTURE_MAX_LEVEL, GLint(count - 1));
	}
	for (uint32_t face = 0; face < faces; ++face)
		for (uint32_t level = 0; level < count; ++level)
		{
			D3DSURFACE_DESC desc;
			GetLevelDesc(level, &desc);
			// The description comes from m_levels, so the sizes must be filled in before the
			// surfaces are made.
			m_surfaces.push_back(new GlSurface(this, face, level, desc));
			if (KeepsImage())
				At(face, level).image.assign(GlLevelBytes(format, m_levels[level].width, m_levels[level].height), 0);
		}
	// GL leaves the contents of new storage undefined, so uncompressed default-pool levels are
	// zeroed here.
	if (pool == D3DPOOL_DEFAULT)
		ClearContents();
	device.TrackTexture(this, true);
}

GlTextureStorage::~GlTextureStorage()
{
	// The pointer is null once ForgetDevice has run, which lets a texture be destroyed after its
	// device.
	if (m_device != nullptr)
		m_device->TrackTexture(this, false);
	for (GlSurface* surface : m_surfaces)
	{
		// Someone may still hold a reference to the surface, so it must lose its owner before the
		// storage goes; its locks then fail instead of reaching freed memory.
		surface->Orphan();
		surface->Release();
	}
	if (m_name != 0)
		glDeleteTextures(1, &m_name);
}

HRESULT GlTextureStorage::GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) const
{
	if (desc == nullptr || level >= m_levels.size())
		return D3DERR_INVALIDCALL;
	*desc = D3DSURFACE_DESC{};
	desc->Format = m_format.format;
	desc->Type = D3DRTYPE_SURFACE;
	desc->Usage = m_usage;
	desc->Pool = m_pool;
	desc->MultiSampleType = D3DMULTISAMPLE_NONE;
	desc->Width = m_levels[level].width;
	desc->Height = m_levels[level].height;
	return D3D_OK;
}

GlSurface* GlTextureStorage::Surface(uint32_t face, uint32_t level)
{
	if (face >= m_faces || level >= m_levels.size())
		return nullptr;
	// With four levels, face 2 level 1 is entry 2 * 4 + 1 = 9.
	return m_surfaces[face * m_levels.size() + level];
}

HRESULT GlTextureStorage::Lock(uint32_t face, uint32_t level, D3DLOCKED_RECT* locked, const D3DRECT* rect, uint32_t flags)
{
	if (locked == nullptr || face >= m_faces || level >= m_levels.size())
		return D3DERR_INVALIDCALL;
	Subresource& sub = At(face, level);
	if (sub.locked)
		return D3DERR_INVALIDCALL;
	const Level& size = m_levels[level];
	// Rectangles exclude their right and bottom edges, so x2 may equal the width, and an empty or
	// inverted one is refused.
	if (rect != nullptr && (rect->x1 < 0 || rect->y1 < 0 || rect->x2 > int32_t(size.width) || rect->y2 > int32_t(size.height) || rect->x1 >= rect->x2 || rect->y1 >= rect->y2))
		return D3DERR_INVALIDCALL;
	if (!KeepsImage())
	{
		// A discarding lock overwrites the level anyway: no read-back.
		if ((flags & D3DLOCK_DISCARD) != 0)
			sub.image.assign(GlLevelBytes(m_format, size.width, size.height), 0);
		else if (!ReadLevel(face, level, sub.image))
			return D3DERR_INVALIDCALL;
	}
	// The pitch is that of the whole level even for a partial lock, so the caller steps over the
	// pixels outside its rectangle.
	const uint32_t pitch = GlRowPitch(m_format, size.width);
	size_t offset = 0;
	if (rect != nullptr)
	{
		const bool blocks = m_format.blockBytes != 0;
		// Compressed levels are stored in rows of 4x4 blocks, so coordinates are divided by 4
		// first. With 8-byte blocks and a pitch of 16, a rectangle starting at (4, 4) gives 1 * 16
		// + 8 = 24.
		const uint32_t row = blocks ? uint32_t(rect->y1) / 4 : uint32_t(rect->y1);
		const uint32_t column = blocks ? uint32_t(rect->x1) / 4 * m_format.blockBytes : uint32_t(rect->x1) * m_format.bytesPerPixel;
		offset = size_t(row) * pitch + column;
	}
	sub.locked = true;
	sub.lockFlags = flags;
	locked->Pitch = int32_t(pitch);
	locked->pBits = sub.image.data() + offset;
	return D3D_OK;
}

HRESULT GlTextureStorage::Unlock(uint32_t face, uint32_t level)
{
	if (face >= m_faces || level >= m_levels.size() || !At(face, level).locked)
		return D3DERR_INVALIDCALL;
	Subresource& sub = At(face, level);
	sub.locked = false;
	// The whole level is uploaded even if a rectangle was locked; a read-only lock uploads
	// nothing.
	if ((sub.lockFlags & D3DLOCK_READONLY) == 0)
		Upload(face, level, sub.image.data());
	// Swapping with an empty vector gives the memory back, which clear() need not do.
	if (!KeepsImage())
		std::vector<uint8_t>().swap(sub.image);
	return D3D_OK;
}

bool GlTextureStorage::ReadLevel(uint32_t face, uint32_t level, std::vector<uint8_t>& bytes)
{
	if (face >= m_faces || level >= m_levels.size())
		return false;
	if (KeepsImage())
	{
		bytes = At(face, level).image;
		return true;
	}
	const Level& size = m_levels[level];
	const uint32_t total = GlLevelBytes(m_format, size.width, size.height);
	bytes.assign(total, 0);
	// The z offset picks the cube face, since GL addresses the faces as layers; for a flat texture
	// it is 0.
	if (m_format.blockBytes != 0)
		glGetCompressedTextureSubImage(m_name, GLint(level), 0, 0, GLint(face), GLsizei(size.width), GLsizei(size.height), 1,
			GLsizei(total), bytes.data());
	else
		glGetTextureSubImage(m_name, GLint(level), 0, 0, GLint(face), GLsizei(size.width), GLsizei(size.height), 1,
			m_format.pixelFormat, m_format.pixelType, GLsizei(total), bytes.data());
	return true;
}

// The caller must supply a full level of bytes, as both the copy and the upload read that much.
void GlTextureStorage::WriteLevel(uint32_t face, uint32_t level, const uint8_t* bytes)
{
	if (face >= m_faces || level >= m_levels.size())
		return;
	if (KeepsImage())
		std::memcpy(At(face, level).image.data(), bytes, At(face, level).image.size());
	Upload(face, level, bytes);
}

void GlTextureStorage::Upload(uint32_t face, uint32_t level, const uint8_t* bytes)
{
	// System-memory and scratch textures have no GL name, so their CPU image is all there is to
	// update.
	if (m_name == 0)
		return;
	const Level& size = m_levels[level];
	const GLsizei width = GLsizei(size.width);
	const GLsizei height = GLsizei(size.height);
	if (m_format.blockBytes != 0)
	{
		const GLsizei total = GLsizei(GlLevelBytes(m_format, size.width, size.height));
		if (m_faces == 6)
			glCompressedTextureSubImage3D(m_name, GLint(level), 0, 0, GLint(face), width, height, 1, m_format.internalFormat, total, bytes);
		else
			glCompressedTextureSubImage2D(m_name, GLint(level), 0, 0, width, height, m_format.internalFormat, total, bytes);
	}
	else if (m_faces == 6)
		glTextureSubImage3D(m_name, GLint(level), 0, 0, GLint(face), width, height, 1, m_format.pixelFormat, m_format.pixelType, bytes);
	else
		glTextureSubImage2D(m_name, GLint(level), 0, 0, width, height, m_format.pixelFormat, m_format.pixelType, bytes);
}

void GlTextureStorage::ClearContents()
{
	// glClearTexImage does not accept compressed formats, so those levels are left alone; a null
	// data pointer fills the others with zeros.
	if (m_name == 0 || m_format.blockBytes != 0)
		return;
	for (uint32_t level = 0; level < m_levels.size(); ++level)
		glClearTexImage(m_name, GLint(level), m_format.pixelFormat, m_format.pixelType, nullptr);
}

GlTexture::GlTexture(GlDevice& device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, const GlFormat& format, D3DPOOL pool)
	: m_storage(device, 1, width, height, levels, usage, format, pool)
{
}

GlTexture::~GlTexture() = default;

HRESULT GlTexture::GetSurfaceLevel(uint32_t level, RenderSurface** surface)
{
	GlSurface* found = m_storage.Surface(0, level);
	if (surface == nullptr || found == nullptr)
		return D3DERR_INVALIDCALL;
	// The caller gets a reference of its own to release; the storage keeps the one it made the
	// surface with.
	found->AddRef();
	*surface = found;
	return D3D_OK;
}

HRESULT GlTexture::LockRect(uint32_t level, D3DLOCKED_RECT* locked, const D3DRECT* rect, uint32_t flags)
{
	return m_storage.Lock(0, level, locked, rect, flags);
}

GlCubeTexture::GlCubeTexture(GlDevice& device, uint32_t edge, uint32_t levels, uint32_t usage, const GlFormat& format, D3DPOOL pool)
	: m_storage(device, 6, edge, edge, levels, usage, format, pool)
{
}

GlCubeTexture::~GlCubeTexture() = default;

HRESULT GlCubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES face, uint32_t level, RenderSurface** surface)
{
	GlSurface* found = m_storage.Surface(face, level);
	if (surface == nullptr || found == nullptr)
		return D3DERR_INVALIDCALL;
	found->AddRef();
	*surface = found;
	return D3D_OK;
}

HRESULT GlCubeTexture::LockRect(D3DCUBEMAP_FACES face, uint32_t level, D3DLOCKED_RECT* locked, const D3DRECT* rect, uint32_t flags)
{
	return m_storage.Lock(face, level, locked, rect, flags);
}

HRESULT GlCubeTexture::UnlockRect(D3DCUBEMAP_FACES face, uint32_t level)
{
	return m_storage.Unlock(face, level);
}

// The casts rest on GetType alone, so the texture must be one of this backend's classes.
GlTextureStorage* GlStorageOf(RenderBaseTexture* texture)
{
	if (texture == nullptr)
		return nullptr;
	if (texture->GetType() == D3DRTYPE_CUBETEXTURE)
		return &static_cast<GlCubeTexture*>(texture)->Storage();
	return &static_cast<GlTexture*>(texture)->Storage();
}
