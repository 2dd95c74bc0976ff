// One texture of the engine: two-dimensional, dynamic (a system-memory copy drawn through a
// video copy), cube map or depth buffer, created at run time or loaded from a TGA or DDS file.
// Records live in L_TextureManager's pool and are reached through HLTEXTURE handles.
#pragma once

#include "L_ResourcePool.h"
#include "RenderDevice.h"

#include <cstddef>

class L_File;
class L_String;
class L_ArchiveStreamSource;

// The sides of a cube map, with the device's face numbers.
enum L_CUBE_MAP_SIDE : uint32_t
{
	L_CUBE_MAP_POSITIVE_X = 0,
	L_CUBE_MAP_NEGATIVE_X = 1,
	L_CUBE_MAP_POSITIVE_Y = 2,
	L_CUBE_MAP_NEGATIVE_Y = 3,
	L_CUBE_MAP_POSITIVE_Z = 4,
	L_CUBE_MAP_NEGATIVE_Z = 5,
};

class L_Texture
{
public:
	enum Kind : int32_t
	{
		KindNone = -1,
		KindTexture = 0,
		KindCubeMap = 1,
		KindDepthBuffer = 2,
	};

	// Life.
	void Reset();
	bool Create(uint32_t width, uint32_t height, D3DFORMAT format, bool renderTarget, uint32_t levels);
	bool CreateDynamic(uint32_t width, uint32_t height, D3DFORMAT format);
	bool CreateCubeMap(uint32_t edge, D3DFORMAT format, bool renderTarget);
	bool CreateZBuffer(D3DFORMAT depthFormat, uint32_t width, uint32_t height);
	void ReleaseBuffer();
	void Kill(); // release and reset

	// Files: TGA (uncompressed true colour, lower-left origin) and DDS (DXT1 to DXT5).
	bool LoadFromFile(const L_String& name, L_ArchiveStreamSource* archive);
	bool LoadFromArchive(uint32_t member, L_ArchiveStreamSource* archive);
	bool ReadTgaFile(L_File& file, bool makeDynamic);
	bool LoadFromFileData(L_File& file, const L_String& name, bool makeDynamic);

	// Pixels. A dynamic texture locks and reads its system-memory copy.
	bool Lock(D3DLOCKED_RECT& locked, bool readOnly, uint32_t level = 0);
	void Unlock();
	bool Lock(L_CUBE_MAP_SIDE face, D3DLOCKED_RECT& locked, bool readOnly);
	void Unlock(L_CUBE_MAP_SIDE face);
	void UpdateDynamic();
	void Copy(HLTEXTURE source);
	void CopyFiltered(HLTEXTURE source, uint32_t filter);

	// The texture materials bind: the video copy of a dynamic texture, else the texture.
	RenderTexture* GetDrawTexture() const { return dynamic ? videoTexture : texture; }

	// The "L_Texture Error" message of a failed creation or load (reasons 0 to 6).
	static void ReportCreateError(uint32_t reason, HRESULT result, const L_String& fileName);
	// Whether a created or loaded texture may have this format, and its column in the
	// rasterizer's format tables (-1 for none).
	static int32_t FormatColumn(D3DFORMAT format);

	int32_t tableIndex = -1;
	int32_t kind = KindNone;
	uint32_t width = 0;
	uint32_t height = 0;
	D3DFORMAT format = D3DFMT_UNKNOWN;
	D3DFORMAT depthFormat = D3DFMT_D16;
	bool renderTarget = false;
	bool dynamic = false;
	int32_t lockedLevel = -1;
	RenderTexture* texture = nullptr; // the system-memory copy of a dynamic texture
	RenderTexture* videoTexture = nullptr; // dynamic textures only
	RenderCubeTexture* cubeTexture = nullptr;
	RenderSurface* depthSurface = nullptr; // depth-buffer textures only

private:
	bool CheckDescription(const L_String& fileName);
	bool CreateFromDdsImage(const uint8_t* image, size_t size, const L_String& fileName);
};
