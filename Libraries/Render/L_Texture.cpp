/*
 * Creates, loads, locks, copies and releases the engine's textures on a Direct3D 9 device. The
 * loaders pick a reader by file extension; the readers check the header, create the texture and
 * fill it level by level or row by row. The creators for plain, dynamic and cube textures end in
 * CheckDescription, which copies the real size and format from the device into the record or
 * empties it again. A dynamic texture is written in system memory and reaches its video copy
 * through UpdateDynamic, which has to follow Unlock. The creators overwrite the resource pointers,
 * so a used record needs Kill first.
 */
#include "L_Texture.h"

#include "L_File.h"
#include "L_Rasterizer.h"
#include "L_String.h"
#include "L_TextureManager.h"
#include "MessagePresenter.h"
#include "RecordingDevice.h"
#include "TextureCodecs.h"

#include <cstring>
#include <iterator>
#include <vector>

namespace
{
// The formats a texture may have, in the column order of the rasterizer's format tables.
const D3DFORMAT g_acceptedFormats[] = {
	D3DFMT_R8G8B8,
	D3DFMT_A8R8G8B8,
	D3DFMT_X8R8G8B8,
	D3DFMT_R5G6B5,
	D3DFMT_X1R5G5B5,
	D3DFMT_A1R5G5B5,
	D3DFMT_A4R4G4B4,
	D3DFMT_A8,
	D3DFMT_R3G3B2,
	D3DFMT_A8R3G3B2,
	D3DFMT_X4R4G4B4,
	D3DFMT_A2B10G10R10,
	D3DFMT_G16R16,
	D3DFMT_A8P8,
	D3DFMT_P8,
	D3DFMT_L8,
	D3DFMT_A8L8,
	D3DFMT_A4L4,
	D3DFMT_V8U8,
	D3DFMT_Q8W8V8U8,
	D3DFMT_V16U16,
	D3DFMT_L6V5U5,
	D3DFMT_X8L8V8U8,
	D3DFMT_A2W10V10U10,
	D3DFMT_DXT1,
	D3DFMT_DXT2,
	D3DFMT_DXT3,
	D3DFMT_DXT4,
	D3DFMT_DXT5,
};

// Indexed by the reason number of ReportCreateError: CheckDescription passes 2, 3, 5 and 6,
// CreateFromDdsImage passes 1. Reordering the texts would mislabel the errors.
const char* const g_createReasons[] = {
	"File could not be loaded.",
	"Could not load texture from file data.",
	"Could not get file description.",
	"Render target texture could not be created.",
	"Texture is an invalid size.",
	"Texture format is not supported.",
	"Could not release texture after error.",
};

// TGA header fields the engine reads.
constexpr size_t TgaHeaderSize = 18;
constexpr uint8_t TgaTrueColor = 2;
constexpr uint8_t TgaOriginBits = 0x30; // right-to-left and top-to-bottom

// DDS: the magic, then a 124-byte header.
constexpr uint32_t DdsMagic = 0x20534444; // "DDS "
constexpr size_t DdsHeaderSize = 124;
// Counted from the end of the magic, not from the start of the file: the width at 12 is byte 16 of
// the file.
constexpr size_t DdsHeightOffset = 8, DdsWidthOffset = 12, DdsMipCountOffset = 24, DdsFourCCOffset = 80;
// A chain longer than the largest texture's cannot be real.
constexpr uint32_t MaxMipLevels = 13;

uint32_t ReadLE32(const uint8_t* p)
{
	// Put together byte by byte, so neither the alignment of p nor the byte order of the machine
	// matters. The bytes 44 44 53 20 (hex) give 0x20534444, the DDS magic.
	return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool IsDxt(uint32_t fourCC)
{
	return fourCC == D3DFMT_DXT1 || fourCC == D3DFMT_DXT2 || fourCC == D3DFMT_DXT3 || fourCC == D3DFMT_DXT4 || fourCC == D3DFMT_DXT5;
}

const L_String& NoName()
{
	// A static object, so the returned reference outlives the call; it is the file name for
	// textures created without a file.
	static const L_String empty;
	return empty;
}

template <typename T>
HRESULT ReleaseObject(T*& object)
{
	// A null pointer counts as success and a released one is set to null, so calling this twice on
	// the same pointer does nothing the second time.
	if (object == nullptr)
		return D3D_OK;
	const HRESULT result = object->Release();
	object = nullptr;
	return result;
}

bool HasExtension(const L_String& name, const char* extension)
{
	L_String found;
	name.GetExtension(found);
	return found.Compare(L_String(extension), false) == 0;
}
}

// Puts every field back to its default, tableIndex included, without releasing anything. The
// Direct3D objects have to be released before this, or their pointers are lost.
void L_Texture::Reset()
{
	*this = L_Texture();
}

int32_t L_Texture::FormatColumn(D3DFORMAT candidate)
{
	// The index found is the column number, so D3DFMT_R8G8B8 gives 0 and D3DFMT_DXT1 gives 24.
	// Inserting a format in the middle of the list shifts the columns after it, and the
	// rasterizer's tables would have to shift too.
	for (size_t i = 0; i < std::size(g_acceptedFormats); ++i)
		if (g_acceptedFormats[i] == candidate)
			return int32_t(i);
	return -1;
}

void L_Texture::ReportCreateError(uint32_t reason, HRESULT result, const L_String& fileName)
{
	L_String text("L_Texture::Create -- ");
	text.Append(fileName);
	text.AppendNarrow(" -- ");
	// A number beyond the table gets the general text instead of reading past the end.
	text.AppendNarrow(reason < std::size(g_createReasons) ? g_createReasons[reason] : "Unknown error.");
	GetDirect3DErrorText(result, text);
	text.AppendNarrow("\n");
	PresentMessage(text.GetText(), u"L_Texture Error", MB_OK);
}

// The last step of creation for everything but depth buffers. It needs kind and renderTarget set
// beforehand, because kind selects the object to query and renderTarget decides whether the usage
// flag is required. On failure it shows the message, releases the textures and resets the record,
// so a caller that gets false here holds an empty record.
bool L_Texture::CheckDescription(const L_String& fileName)
{
	D3DSURFACE_DESC desc{};
	HRESULT result = kind == KindCubeMap ? cubeTexture->GetLevelDesc(0, &desc) : texture->GetLevelDesc(0, &desc);
	// Stands for "no error", as 0 is a valid reason number.
	uint32_t reason = 0xFFFFFFFF;
	if (FAILED(result))
		reason = 2;
	else if (renderTarget && (desc.Usage & D3DUSAGE_RENDERTARGET) == 0)
		reason = 3;
	else
	{
		// The size comes from the device's description of level 0, not from the request, so the
		// record holds what was really created.
		width = desc.Width;
		height = desc.Height;
		depthFormat = D3DFMT_D16;
		depthSurface = nullptr;
		format = FormatColumn(desc.Format) >= 0 ? desc.Format : D3DFMT_UNKNOWN;
		if (format == D3DFMT_UNKNOWN)
			reason = 5;
	}
	if (reason == 0xFFFFFFFF)
		return true;
	ReportCreateError(reason, result, fileName);
	HRESULT released = ReleaseObject(texture);
	if (SUCCEEDED(released))
		released = ReleaseObject(videoTexture);
	if (SUCCEEDED(released))
		released = ReleaseObject(cubeTexture);
	if (FAILED(released))
		ReportCreateError(6, released, fileName);
	// The chain above stops at the first failed release. These calls catch what it skipped, and do
	// nothing for pointers that are already null.
	ReleaseObject(videoTexture);
	ReleaseObject(cubeTexture);
	Reset();
	return false;
}

bool L_Texture::Create(uint32_t newWidth, uint32_t newHeight, D3DFORMAT newFormat, bool isRenderTarget, uint32_t levels)
{
	RenderDevice* device = L_Rasterizer::GetDevice();
	// Zero levels would ask Direct3D for a full mip chain, so the caller has to give a definite
	// count.
	if (newFormat == D3DFMT_UNKNOWN || levels == 0 || device == nullptr)
		return false;
	// Direct3D allows render targets only in the default pool, whose contents do not survive a
	// device reset and which has to be released before one. Other textures are managed, and the
	// runtime restores those itself.
	const HRESULT result = device->CreateTexture(newWidth, newHeight, levels, isRenderTarget ? D3DUSAGE_RENDERTARGET : 0, newFormat,
		isRenderTarget ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, &texture);
	if (FAILED(result))
	{
		texture = nullptr;
		L_Rasterizer::ReportError(L_RasterizerError::TextureCreate_CreateTexture, result);
		return false;
	}
	kind = KindTexture;
	renderTarget = isRenderTarget;
	dynamic = false;
	return CheckDescription(NoName());
}

bool L_Texture::CreateDynamic(uint32_t newWidth, uint32_t newHeight, D3DFORMAT newFormat)
{
	RenderDevice* device = L_Rasterizer::GetDevice();
	if (newFormat == D3DFMT_UNKNOWN || device == nullptr)
		return false;
	// The pair of pools is what UpdateTexture demands: a system-memory source, which the processor
	// can lock, and a default-pool destination, which the device draws from. Both have one level
	// and the same size and format.
	HRESULT result = device->CreateTexture(newWidth, newHeight, 1, 0, newFormat, D3DPOOL_SYSTEMMEM, &texture);
	if (FAILED(result))
	{
		texture = nullptr;
		L_Rasterizer::ReportError(L_RasterizerError::TextureCreateDynamic_CreateDynamicTexture, result);
		return false;
	}
	result = device->CreateTexture(newWidth, newHeight, 1, 0, newFormat, D3DPOOL_DEFAULT, &videoTexture);
	if (FAILED(result))
	{
		videoTexture = nullptr;
		L_Rasterizer::ReportError(L_RasterizerError::TextureCreateDynamic_CreateSecondTexture, result);
		// Without its video copy the texture cannot be drawn, so the first half is given back too.
		ReleaseObject(texture);
		return false;
	}
	kind = KindTexture;
	dynamic = true;
	renderTarget = false;
	return CheckDescription(NoName());
}

bool L_Texture::CreateCubeMap(uint32_t edge, D3DFORMAT newFormat, bool isRenderTarget)
{
	RenderDevice* device = L_Rasterizer::GetDevice();
	if (newFormat == D3DFMT_UNKNOWN || device == nullptr)
		return false;
	const HRESULT result = device->CreateCubeTexture(edge, 1, isRenderTarget ? D3DUSAGE_RENDERTARGET : 0, newFormat,
		isRenderTarget ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, &cubeTexture);
	if (FAILED(result))
	{
		cubeTexture = nullptr;
		L_Rasterizer::ReportError(L_RasterizerError::TextureCreateCubeMap_CreateCubeMap, result);
		return false;
	}
	// Set before CheckDescription, which would otherwise query the null texture pointer instead of
	// cubeTexture.
	kind = KindCubeMap;
	renderTarget = isRenderTarget;
	dynamic = false;
	return CheckDescription(NoName());
}

bool L_Texture::CreateZBuffer(D3DFORMAT newDepthFormat, uint32_t newWidth, uint32_t newHeight)
{
	RenderDevice* device = L_Rasterizer::GetDevice();
	if (device == nullptr)
		return false;
	// The true argument lets the device discard the depth contents when another depth surface is
	// set, so they cannot be relied on after a switch.
	const HRESULT result = device->CreateDepthStencilSurface(newWidth, newHeight, newDepthFormat, D3DMULTISAMPLE_NONE, 0, true, &depthSurface);
	if (FAILED(result))
	{
		depthSurface = nullptr;
		L_Rasterizer::ReportError(L_RasterizerError::TextureCreateZBuffer_CreateZBufferTexture, result);
		return false;
	}
	// CheckDescription is not used here, as it handles only texture and cubeTexture; size and
	// format are taken from the request, and format keeps its earlier value.
	width = newWidth;
	height = newHeight;
	depthFormat = newDepthFormat;
	kind = KindDepthBuffer;
	renderTarget = false;
	dynamic = false;
	return true;
}

void L_Texture::ReleaseBuffer()
{
	const L_RasterizerError codes[4] = {L_RasterizerError::TextureReleaseBuffer_ReleaseTexture, L_RasterizerError::TextureReleaseBuffer_ReleaseDynamicTexture, L_RasterizerError::TextureReleaseBuffer_ReleaseCubeMap, L_RasterizerError::TextureReleaseBuffer_ReleaseZBufferTexture};
	// A braced list is evaluated left to right, so all four objects are released before the first
	// error is reported. The order has to match codes, since both arrays share an index.
	const HRESULT results[4] = {ReleaseObject(texture), ReleaseObject(videoTexture), ReleaseObject(cubeTexture), ReleaseObject(depthSurface)};
	for (int i = 0; i < 4; ++i)
		if (FAILED(results[i]))
			L_Rasterizer::ReportError(codes[i], results[i]);
	// A lock ends with its texture; a level left here would make Lock refuse the next texture in
	// this record.
	lockedLevel = -1;
}

void L_Texture::Kill()
{
	ReleaseBuffer();
	Reset();
}

// Files

bool L_Texture::LoadFromFile(const L_String& name, L_ArchiveStreamSource* archive)
{
	kind = KindTexture;
	renderTarget = false;
	dynamic = false;
	L_File file;
	// The archive is tried first, and a loose file of the same name serves when there is no
	// archive or it cannot open the name.
	if (!(archive != nullptr && file.OpenFromArchive(name, archive)) && !file.Open(name))
		return false;
	bool loaded = false;
	// A name with any other extension leaves loaded false, and the file is still closed.
	if (HasExtension(name, "tga"))
		loaded = ReadTgaFile(file, false);
	else if (HasExtension(name, "dds"))
		loaded = LoadFromFileData(file, name, false);
	file.Close();
	return loaded;
}

bool L_Texture::LoadFromArchive(uint32_t member, L_ArchiveStreamSource* archive)
{
	L_String name;
	if (archive == nullptr || !archive->GetEntryName(member, name))
		return false;
	// Creation leaves tableIndex alone when it succeeds, but a failed CheckDescription puts it
	// back to -1 through Reset.
	tableIndex = int32_t(member);
	kind = KindTexture;
	renderTarget = false;
	dynamic = false;
	L_File file;
	if (!file.OpenArchiveEntry(archive, member))
		return false;
	bool loaded = false;
	if (HasExtension(name, "tga"))
		loaded = ReadTgaFile(file, false);
	else if (HasExtension(name, "dds"))
		loaded = LoadFromFileData(file, name, false);
	file.Close();
	return loaded;
}

bool L_Texture::ReadTgaFile(L_File& file, bool makeDynamic)
{
	uint8_t header[TgaHeaderSize];
	// Byte 0 is the length of an optional identification field between the header and the data,
	// which has to be skipped to reach the pixels.
	if (!file.Read(header, sizeof(header), 1) || !file.Skip(header[0]))
		return false;
	const uint8_t descriptor = header[17];
	// Both origin bits have to be clear, meaning rows run left to right from the bottom. A
	// descriptor of 0x08 passes, while 0x28 has the top-to-bottom bit set and is refused.
	if (header[2] != TgaTrueColor || (descriptor & TgaOriginBits) != 0)
		return false;
	D3DFORMAT fileFormat;
	uint32_t bytesPerPixel;
	switch (header[16])
	{
	case 16:
		fileFormat = D3DFMT_X1R5G5B5;
		bytesPerPixel = 2;
		break;
	case 24:
		// Three bytes in the file but four in the texture; the copy loop below widens each pixel.
		fileFormat = D3DFMT_X8R8G8B8;
		bytesPerPixel = 3;
		break;
	case 32:
		// The low four bits of the descriptor count the alpha bits. With 8 the fourth byte is kept
		// as alpha; with any other count it is treated as unused.
		fileFormat = (descriptor & 15) == 8 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
		bytesPerPixel = 4;
		break;
	default:
		return false;
	}
	const uint32_t imageWidth = uint32_t(header[12]) | uint32_t(header[13]) << 8;
	const uint32_t imageHeight = uint32_t(header[14]) | uint32_t(header[15]) << 8;
	// The scratch buffer never grows beyond 4096 in either edge: a larger image is refused
	// rather than written past its end, and so is one the file is too short to hold.
	if (imageWidth == 0 || imageHeight == 0 || imageWidth > L_TextureManager::MaxScratchEdge || imageHeight > L_TextureManager::MaxScratchEdge)
		return false;
	// Cast to size_t before multiplying. The edge limit above keeps the largest image, 4096 by
	// 4096 at 4 bytes, at 64 MiB.
	const size_t rowBytes = size_t(imageWidth) * bytesPerPixel;
	const size_t imageBytes = rowBytes * imageHeight;
	uint64_t remaining = 0;
	if (!file.GetRemaining(remaining) || remaining < imageBytes)
		return false;
	L_TextureManager::ReserveScratchBuffer(imageWidth, imageHeight);
	uint8_t* scratch = L_TextureManager::GetScratchBuffer();
	// The pixels are read before the texture is created, so a failed read leaves nothing to
	// release.
	bool loaded = scratch != nullptr && file.Read(scratch, imageBytes, 1);
	if (loaded)
		loaded = makeDynamic ? CreateDynamic(imageWidth, imageHeight, fileFormat) : Create(imageWidth, imageHeight, fileFormat, false, 1);
	D3DLOCKED_RECT locked{};
	if (loaded)
		loaded = Lock(locked, false, 0);
	if (loaded)
	{
		// The file's last row is the texture's first.
		uint8_t* destination = static_cast<uint8_t*>(locked.pBits);
		// The destination moves by the lock's pitch, which may be larger than rowBytes because the
		// driver can pad rows; copying the image as one block would shear it.
		for (uint32_t row = 0; row < imageHeight; ++row, destination += locked.Pitch)
		{
			// With three rows, row 0 takes scratch row 2, row 1 takes row 1 and row 2 takes row 0.
			const uint8_t* source = scratch + rowBytes * (imageHeight - 1 - row);
			if (bytesPerPixel != 3)
			{
				std::memcpy(destination, source, rowBytes);
				continue;
			}
			for (uint32_t x = 0; x < imageWidth; ++x)
			{
				// The file's blue, green, red order is also the memory order of X8R8G8B8, so the
				// bytes move unchanged. The fourth byte is the unused X channel.
				destination[4 * x] = source[3 * x];
				destination[4 * x + 1] = source[3 * x + 1];
				destination[4 * x + 2] = source[3 * x + 2];
				destination[4 * x + 3] = 0;
			}
		}
		Unlock();
		// Comes after Unlock because Direct3D refuses to update from a locked texture.
		if (dynamic)
			UpdateDynamic();
	}
	// A large image enlarged the shared scratch buffer, so it is dropped and reserved again at its
	// usual size. This runs whether or not the load succeeded, but not on the early returns, which
	// come before the buffer is touched.
	if (imageWidth > L_TextureManager::ScratchEdge || imageHeight > L_TextureManager::ScratchEdge)
	{
		L_TextureManager::FreeScratchBuffer();
		L_TextureManager::ReserveScratchBuffer(L_TextureManager::ScratchEdge, L_TextureManager::ScratchEdge);
	}
	return loaded;
}

bool L_Texture::LoadFromFileData(L_File& file, const L_String& name, bool makeDynamic)
{
	uint8_t header[4 + DdsHeaderSize];
	if (!file.Read(header, sizeof(header), 1) || ReadLE32(header) != DdsMagic)
		return false;
	const uint8_t* fields = header + 4;
	const uint32_t fileHeight = ReadLE32(fields + DdsHeightOffset);
	const uint32_t fileWidth = ReadLE32(fields + DdsWidthOffset);
	const uint32_t mipCount = ReadLE32(fields + DdsMipCountOffset);
	const uint32_t fourCC = ReadLE32(fields + DdsFourCCOffset);
	// These checks also guard CreateFromDdsImage, which reads the same fields again without
	// testing them. Thirteen levels is the chain of a 4096 texture: 4096 halved twelve times
	// reaches 1.
	if (!IsDxt(fourCC) || fileWidth == 0 || fileHeight == 0 || fileWidth > L_TextureManager::MaxScratchEdge ||
		fileHeight > L_TextureManager::MaxScratchEdge || mipCount > MaxMipLevels)
		return false;
	const D3DFORMAT fileFormat = D3DFORMAT(fourCC);
	// A count of 0 means the file has no mip chain, which still leaves the main image.
	const uint32_t levels = mipCount == 0 ? 1 : mipCount;

	if (L_Rasterizer::SupportsCurrentTextureFormat(fileFormat))
	{
		if (!(makeDynamic ? CreateDynamic(fileWidth, fileHeight, fileFormat) : Create(fileWidth, fileHeight, fileFormat, false, levels)))
			return false;
		// DXT stores blocks of 4 by 4 pixels: 8 bytes each in DXT1, 16 in the other four formats.
		const uint32_t blockBytes = fileFormat == D3DFMT_DXT1 ? 8 : 16;
		uint32_t levelWidth = fileWidth, levelHeight = fileHeight;
		// A dynamic texture is created with one level, so only the first level of a longer chain
		// is read from the file.
		const uint32_t created = texture->GetLevelCount();
		// Levels follow each other in the file without gaps. An 8 by 8 DXT1 image with four levels
		// reads 2 rows of 16 bytes, then 8 bytes each for the 4, 2 and 1 pixel levels, 56 bytes in
		// all.
		for (uint32_t level = 0; level < levels && level < created; ++level)
		{
			D3DLOCKED_RECT locked{};
			if (!Lock(locked, false, level))
				return false;
			// Rows of blocks go to the lock's pitch; a partial block counts as a whole one.
			const uint32_t blocksWide = (levelWidth + 3) / 4, blocksHigh = (levelHeight + 3) / 4;
			bool read = true;
			uint8_t* destination = static_cast<uint8_t*>(locked.pBits);
			for (uint32_t row = 0; row < blocksHigh && read; ++row, destination += locked.Pitch)
				read = file.Read(destination, size_t(blocksWide) * blockBytes, 1);
			// Unlocks before looking at read, so a file that ends early does not leave the level
			// locked.
			Unlock();
			if (!read)
				return false;
			// Halving stops at 1, so in a long, narrow texture the short edge stays at 1 while the
			// other goes on: 8 by 2, 4 by 1, 2 by 1, 1 by 1.
			levelWidth = levelWidth / 2 > 0 ? levelWidth / 2 : 1;
			levelHeight = levelHeight / 2 > 0 ? levelHeight / 2 : 1;
		}
		if (dynamic)
			UpdateDynamic();
		return true;
	}

	// The adapter lacks the compressed format: decode the whole file in memory.
	uint64_t size = 0;
	// The file is limited to 64 MiB before memory is taken for it. The header has already been
	// consumed, so reading starts again at 0 to give CreateFromDdsImage the image from its magic
	// on.
	if (!file.GetSize64(size) || size > (uint64_t(64) << 20) || !file.Seek(0))
		return false;
	std::vector<uint8_t> image(static_cast<size_t>(size));
	if (!file.Read(image.data(), image.size(), 1))
		return false;
	return CreateFromDdsImage(image.data(), image.size(), name);
}

// Stands for the helper library's texture creation from a file image: a DDS of DXT blocks
// becomes an A8R8G8B8 texture with the same mip chain.
bool L_Texture::CreateFromDdsImage(const uint8_t* image, size_t size, const L_String& fileName)
{
	RenderDevice* device = L_Rasterizer::GetDevice();
	if (device == nullptr || size < 4 + DdsHeaderSize)
		return false;
	const uint8_t* fields = image + 4;
	const uint32_t imageHeight = ReadLE32(fields + DdsHeightOffset);
	const uint32_t imageWidth = ReadLE32(fields + DdsWidthOffset);
	const uint32_t mipCount = ReadLE32(fields + DdsMipCountOffset);
	const D3DFORMAT fileFormat = D3DFORMAT(ReadLE32(fields + DdsFourCCOffset));
	const uint32_t levels = mipCount == 0 ? 1 : mipCount;

	// Every level must be in the image before anything is created.
	size_t offset = 4 + DdsHeaderSize;
	// This walk has to match the decoding loop below step for step, since its total is what shows
	// that each level's data lies inside the image.
	uint32_t levelWidth = imageWidth, levelHeight = imageHeight;
	for (uint32_t level = 0; level < levels; ++level)
	{
		offset += DxtLevelSize(fileFormat, levelWidth, levelHeight);
		levelWidth = levelWidth / 2 > 0 ? levelWidth / 2 : 1;
		levelHeight = levelHeight / 2 > 0 ? levelHeight / 2 : 1;
	}
	if (offset > size)
	{
		ReportCreateError(1, E_FAIL, fileName);
		return false;
	}
	HRESULT result = device->CreateTexture(imageWidth, imageHeight, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
	if (FAILED(result))
	{
		texture = nullptr;
		ReportCreateError(1, result, fileName);
		return false;
	}
	offset = 4 + DdsHeaderSize;
	levelWidth = imageWidth;
	levelHeight = imageHeight;
	for (uint32_t level = 0; level < levels && level < texture->GetLevelCount(); ++level)
	{
		D3DLOCKED_RECT locked{};
		// Locks the level directly instead of through Lock, so lockedLevel stays -1 and a failure
		// is reported with the file name.
		result = texture->LockRect(level, &locked, nullptr, 0);
		if (FAILED(result))
		{
			ReportCreateError(1, result, fileName);
			ReleaseObject(texture);
			return false;
		}
		const size_t levelSize = DxtLevelSize(fileFormat, levelWidth, levelHeight);
		DecompressDxt(fileFormat, levelWidth, levelHeight, image + offset, levelSize, static_cast<uint8_t*>(locked.pBits), uint32_t(locked.Pitch));
		texture->UnlockRect(level);
		offset += levelSize;
		levelWidth = levelWidth / 2 > 0 ? levelWidth / 2 : 1;
		levelHeight = levelHeight / 2 > 0 ? levelHeight / 2 : 1;
	}
	// Set before CheckDescription, which reads both fields; the format it records is A8R8G8B8, not
	// the file's DXT format.
	kind = KindTexture;
	renderTarget = false;
	return CheckDescription(fileName);
}

// Pixels

bool L_Texture::Lock(D3DLOCKED_RECT& locked, bool readOnly, uint32_t level)
{
	// Only one level can be locked at a time, since lockedLevel holds a single number; a second
	// call fails until Unlock. Render targets are refused because default-pool textures of this
	// kind cannot be locked.
	if (L_Rasterizer::GetDevice() == nullptr || texture == nullptr || kind == KindDepthBuffer || lockedLevel >= 0 || renderTarget)
		return false;
	L_Rasterizer::WaitWhileDeviceLost();
	const HRESULT result = texture->LockRect(level, &locked, nullptr, readOnly ? D3DLOCK_READONLY : 0);
	if (FAILED(result))
	{
		L_Rasterizer::ReportError(L_RasterizerError::TextureLock_LockTexture, result);
		return false;
	}
	// Unlock takes no level and relies on this.
	lockedLevel = int32_t(level);
	return true;
}

void L_Texture::Unlock()
{
	if (L_Rasterizer::GetDevice() == nullptr || texture == nullptr || lockedLevel < 0 || renderTarget)
		return;
	const HRESULT result = texture->UnlockRect(uint32_t(lockedLevel));
	if (FAILED(result))
		L_Rasterizer::ReportError(L_RasterizerError::TextureUnlock_UnlockTexture, result);
	// Cleared even if unlocking failed, so that later locks are not refused.
	lockedLevel = -1;
}

bool L_Texture::Lock(L_CUBE_MAP_SIDE face, D3DLOCKED_RECT& locked, bool readOnly)
{
	if (L_Rasterizer::GetDevice() == nullptr || cubeTexture == nullptr || renderTarget)
		return false;
	L_Rasterizer::WaitWhileDeviceLost();
	// The enum values equal the device's face numbers, so a cast is enough. Cube locks are not
	// recorded in lockedLevel; the caller has to unlock the same face it locked.
	const HRESULT result = cubeTexture->LockRect(D3DCUBEMAP_FACES(face), 0, &locked, nullptr, readOnly ? D3DLOCK_READONLY : 0);
	if (FAILED(result))
	{
		L_Rasterizer::ReportError(L_RasterizerError::TextureLock_LockCubeMap, result);
		return false;
	}
	return true;
}

void L_Texture::Unlock(L_CUBE_MAP_SIDE face)
{
	if (L_Rasterizer::GetDevice() == nullptr || cubeTexture == nullptr || renderTarget)
		return;
	const HRESULT result = cubeTexture->UnlockRect(D3DCUBEMAP_FACES(face), 0);
	if (FAILED(result))
		L_Rasterizer::ReportError(L_RasterizerError::TextureUnlock_UnlockCubeMap, result);
}

void L_Texture::UpdateDynamic()
{
	RenderDevice* device = L_Rasterizer::GetDevice();
	if (!dynamic || texture == nullptr || videoTexture == nullptr || device == nullptr)
		return;
	L_Rasterizer::WaitWhileDeviceLost();
	// Direct3D copies only the regions marked as changed. An ordinary lock marks them, a read-only
	// lock does not, so pixels to be shown have to be written under an ordinary lock.
	const HRESULT result = device->UpdateTexture(texture, videoTexture);
	if (FAILED(result))
		L_Rasterizer::ReportError(L_RasterizerError::TextureUpdateDynamic_UpdateTexture, result);
}

void L_Texture::Copy(HLTEXTURE sourceHandle)
{
	L_Texture* source = L_TextureManager::GetObject(sourceHandle);
	RenderDevice* device = L_Rasterizer::GetDevice();
	// The target has to be dynamic and of equal size, because neither device call below can
	// stretch.
	if (!dynamic || renderTarget || source == nullptr || source == this || source->width != width || source->height != height)
		return;
	L_Rasterizer::WaitWhileDeviceLost();
	if (device == nullptr || texture == nullptr || videoTexture == nullptr)
		return;
	RenderSurface* from = nullptr;
	RenderSurface* to = nullptr;
	if (source->renderTarget && source->texture != nullptr)
	{
		if (SUCCEEDED(source->texture->GetSurfaceLevel(0, &from)) && SUCCEEDED(texture->GetSurfaceLevel(0, &to)))
		{
			// GetRenderTargetData can write only to system memory, so the pixels land in texture
			// and not in the video copy that is drawn.
			const HRESULT result = device->GetRenderTargetData(from, to);
			if (FAILED(result))
				L_Rasterizer::ReportError(L_RasterizerError::TextureCopy_GetRenderTargetData, result);
		}
	}
	else if (source->dynamic && source->texture != nullptr)
	{
		if (SUCCEEDED(source->texture->GetSurfaceLevel(0, &from)) && SUCCEEDED(videoTexture->GetSurfaceLevel(0, &to)))
		{
			// Here the source's system-memory copy goes straight to this texture's video copy;
			// this texture's own system-memory copy keeps its old pixels.
			const HRESULT result = device->UpdateSurface(from, nullptr, to, nullptr);
			if (FAILED(result))
				L_Rasterizer::ReportError(L_RasterizerError::TextureCopy_UpdateSurface, result);
		}
	}
	// GetSurfaceLevel added a reference to each surface. Either may still be null if its call
	// failed or no branch ran, which ReleaseObject accepts.
	ReleaseObject(from);
	ReleaseObject(to);
}

void L_Texture::CopyFiltered(HLTEXTURE sourceHandle, uint32_t filter)
{
	L_Texture* source = L_TextureManager::GetObject(sourceHandle);
	if (texture == nullptr || renderTarget || kind == KindDepthBuffer || source == nullptr || source->texture == nullptr)
		return;
	L_Rasterizer::WaitWhileDeviceLost();
	if (L_Rasterizer::GetDevice() == nullptr)
		return;
	RenderSurface* from = nullptr;
	RenderSurface* to = nullptr;
	// Each step below runs only while result is a success, so the first failure skips the rest and
	// is reported once at the end. Unlike Copy, the two sizes may differ.
	HRESULT result = source->texture->GetSurfaceLevel(0, &from);
	if (SUCCEEDED(result))
		result = texture->GetSurfaceLevel(0, &to);
	D3DSURFACE_DESC fromDesc{}, toDesc{};
	if (SUCCEEDED(result))
		result = from->GetDesc(&fromDesc);
	if (SUCCEEDED(result))
		result = to->GetDesc(&toDesc);
	// Our filtered copy works on 32-bit pixels, the format of every texture it serves.
	if (SUCCEEDED(result) && (FormatBytesPerPixel(fromDesc.Format) != 4 || FormatBytesPerPixel(toDesc.Format) != 4))
		result = D3DERR_WRONGTEXTUREFORMAT;
	D3DLOCKED_RECT fromLock{}, toLock{};
	if (SUCCEEDED(result))
		result = from->LockRect(&fromLock, nullptr, D3DLOCK_READONLY);
	if (SUCCEEDED(result))
	{
		// Nested so that the source is unlocked even when locking the destination fails.
		result = to->LockRect(&toLock, nullptr, 0);
		if (SUCCEEDED(result))
		{
			CopyFilteredPixels(static_cast<const uint8_t*>(fromLock.pBits), fromDesc.Width, fromDesc.Height, uint32_t(fromLock.Pitch),
				static_cast<uint8_t*>(toLock.pBits), toDesc.Width, toDesc.Height, uint32_t(toLock.Pitch), filter);
			to->UnlockRect();
		}
		from->UnlockRect();
	}
	if (FAILED(result))
		L_Rasterizer::ReportError(L_RasterizerError::TextureCopyFiltered_D3DXLoadSurfaceFromSurface, result);
	ReleaseObject(from);
	ReleaseObject(to);
}
