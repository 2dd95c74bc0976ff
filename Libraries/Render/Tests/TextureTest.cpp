/*
 * Checks textures from file bytes to texels: TGA and DDS reading, block decoding, sharing by table
 * index, locks, copies, render targets, filtered scaling and error messages. Most file tests build
 * the file in memory, read it into the fixture's one texture record and compare the locked bytes
 * with expected ones, killing the record between files. Expected values come from a separate
 * source where possible: hand-made blocks, the file's own bytes or a filter written out from its
 * definition. The tests of the decoder, the triangle filter and the message texts start no
 * rasterizer and so stand outside the fixture.
 */
#include "RasterizerFixture.h"

#include "L_File.h"
#include "L_String.h"
#include "L_TextureManager.h"
#include "TextureCodecs.h"
#include "MemoryArchive.h"
#include "TextureWriters.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace
{
// Reads file bytes into a texture record the way the manager's loaders do.
bool ReadTga(L_Texture& texture, const std::vector<uint8_t>& bytes)
{
	L_File file;
	// The file object lives only for this call, so the caller may pass a temporary vector. Failing
	// to open counts as failing to read.
	return file.OpenMemory(bytes.data(), bytes.size(), false) && texture.ReadTgaFile(file, false);
}

bool ReadDds(L_Texture& texture, const std::vector<uint8_t>& bytes)
{
	L_File file;
	// The name is only a label here, and it turns up in the error message that a test below
	// compares.
	return file.OpenMemory(bytes.data(), bytes.size(), false) && texture.LoadFromFileData(file, L_String("test.dds"), false);
}

std::vector<uint8_t> LockedBytes(L_Texture& texture, uint32_t level, uint32_t rowBytes, uint32_t rows)
{
	std::vector<uint8_t> bytes;
	D3DLOCKED_RECT locked{};
	// A failed lock gives an empty vector, which then differs from what the test expects instead
	// of reading through a null pointer.
	if (!texture.Lock(locked, true, level))
		return bytes;
	for (uint32_t row = 0; row < rows; ++row)
	{
		// The pitch may be larger than the row, so rows are found by pitch but only rowBytes are
		// copied; padding never enters a comparison. For compressed formats a row is a row of
		// blocks.
		const uint8_t* line = static_cast<const uint8_t*>(locked.pBits) + size_t(row) * locked.Pitch;
		bytes.insert(bytes.end(), line, line + rowBytes);
	}
	texture.Unlock();
	return bytes;
}

// A TGA header: true colour unless told, the given depth and descriptor.
std::vector<uint8_t> TgaHeader(uint16_t width, uint16_t height, uint8_t bits, uint8_t descriptor, uint8_t type = 2, uint8_t idLength = 0)
{
	// The header is 18 bytes, with width and height low byte first: 5000 is 0x1388 and is stored
	// as 0x88, 0x13.
	std::vector<uint8_t> header = {idLength, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0,
		uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8), bits, descriptor};
	// The identification field follows the header. Its 0xEE filler would show up among the pixels
	// if a reader failed to skip it.
	header.resize(header.size() + idLength, 0xEE);
	return header;
}

}

class TextureTest : public RasterizerTest
{
protected:
	void SetUp() override
	{
		RasterizerTest::SetUp();
		ASSERT_TRUE(Start());
		Log().Clear();
	}

	void TearDown() override
	{
		// The record gives up its texture while the rasterizer is still there; the base class
		// teardown comes after.
		m_texture.Kill();
		RasterizerTest::TearDown();
	}

	L_Texture m_texture;
};

TEST_F(TextureTest, TgaRowsAreFlippedAnd24BitPixelsExpanded)
{
	// 2 x 2, 24-bit, lower-left origin: the file's first row is the image's bottom row.
	std::vector<uint8_t> file = TgaHeader(2, 2, 24, 0x00);
	const uint8_t pixels[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, // bottom row
		0x11, 0x12, 0x13, 0x14, 0x15, 0x16}; // top row
	file.insert(file.end(), pixels, pixels + sizeof(pixels));
	ASSERT_TRUE(ReadTga(m_texture, file));
	EXPECT_EQ(m_texture.format, D3DFMT_X8R8G8B8);
	// The second file row comes first, and each three-byte pixel gains a zero fourth byte: 0x11,
	// 0x12, 0x13 becomes 0x11, 0x12, 0x13, 0x00.
	const std::vector<uint8_t> expected = {0x11, 0x12, 0x13, 0x00, 0x14, 0x15, 0x16, 0x00,
		0x01, 0x02, 0x03, 0x00, 0x04, 0x05, 0x06, 0x00};
	EXPECT_EQ(LockedBytes(m_texture, 0, 8, 2), expected);
}

TEST_F(TextureTest, TgaDepthsChooseTheirFormats)
{
	struct Case
	{
		uint8_t bits, descriptor;
		D3DFORMAT format;
		uint32_t bytes;
	};
	// The low four bits of the descriptor count the alpha bits. At 32 bits they decide between a
	// format with alpha (8) and one without (0); the 16-bit case is read without alpha although
	// its descriptor names one bit.
	const Case cases[] = {
		{16, 0x01, D3DFMT_X1R5G5B5, 2},
		{32, 0x08, D3DFMT_A8R8G8B8, 4},
		{32, 0x00, D3DFMT_X8R8G8B8, 4}};
	for (const Case& c : cases)
	{
		// 1 x 2 with an identification field to skip.
		std::vector<uint8_t> file = TgaHeader(1, 2, c.bits, c.descriptor, 2, 3);
		for (uint32_t i = 0; i < 2 * c.bytes; ++i)
			file.push_back(uint8_t(0xA0 + i));
		ASSERT_TRUE(ReadTga(m_texture, file)) << int(c.bits);
		EXPECT_EQ(m_texture.format, c.format);
		std::vector<uint8_t> expected;
		// With one pixel to a row, flipping swaps the two pixels but not the bytes inside them: at
		// 16 bits the file's A0 A1 A2 A3 must arrive as A2 A3 A0 A1.
		for (uint32_t i = 0; i < c.bytes; ++i)
			expected.push_back(uint8_t(0xA0 + c.bytes + i));
		for (uint32_t i = 0; i < c.bytes; ++i)
			expected.push_back(uint8_t(0xA0 + i));
		EXPECT_EQ(LockedBytes(m_texture, 0, c.bytes, 2), expected);
		m_texture.Kill();
	}
}

TEST_F(TextureTest, UnsupportedOrDamagedTgaIsRefusedQuietly)
{
	// 256 bytes are more than the 64 that a 4 x 4 image of 32 bits needs, so those headers are not
	// refused for want of pixels.
	std::vector<uint8_t> enough(64 * 4, 0);
	struct Case
	{
		const char* what;
		std::vector<uint8_t> header;
	};
	// In the descriptor, bit 5 (0x20) means an upper-left origin and bit 4 (0x10) right-to-left
	// rows. Image type 10 is run-length encoded true colour.
	const Case cases[] = {
		{"upper-left origin", TgaHeader(4, 4, 32, 0x28)},
		{"right-to-left", TgaHeader(4, 4, 32, 0x18)},
		{"run-length encoded", TgaHeader(4, 4, 32, 0x08, 10)},
		{"8-bit", TgaHeader(4, 4, 8, 0x00)},
		{"wider than the scratch buffer can grow", TgaHeader(5000, 1, 32, 0x08)},
		{"no pixels", TgaHeader(0, 4, 32, 0x08)},
		{"short header", {0, 0, 2, 0}}};
	for (const Case& c : cases)
	{
		std::vector<uint8_t> file = c.header;
		file.insert(file.end(), enough.begin(), enough.end());
		EXPECT_FALSE(ReadTga(m_texture, file)) << c.what;
		m_texture.Kill();
	}
	std::vector<uint8_t> truncated = TgaHeader(8, 8, 32, 0x08);
	// One byte short of the 256 that 8 x 8 pixels take, so only the very last pixel is incomplete.
	truncated.resize(truncated.size() + 8 * 8 * 4 - 1);
	EXPECT_FALSE(ReadTga(m_texture, truncated));
	EXPECT_TRUE(PresentedMessages().empty());
	// Every refusal comes before a device texture is created, so there is nothing to undo.
	EXPECT_EQ(Log().CountOf("CreateTexture"), 0u);
}

TEST(DxtDecoder, BlocksDecodeToTheirPalettes)
{
	// DXT1: red and blue end points; indices 0, 1, 2, 3 in the first row, then all 0.
	const uint8_t dxt1[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x00, 0x00, 0x00};
	uint32_t pixels[16];
	// The end points are little-endian 5:6:5 values, 0xF800 and 0x001F. The first being larger
	// selects four opaque colours. Indices are read from the low bits up: 0xE4 is 11 10 01 00,
	// giving 0, 1, 2, 3.
	DecodeDxtBlock(D3DFMT_DXT1, dxt1, pixels);
	EXPECT_EQ(pixels[0], 0xFFFF0000u);
	EXPECT_EQ(pixels[1], 0xFF0000FFu);
	// Red is 2 x 255 / 3 = 170 (0xAA) and blue 255 / 3 = 85 (0x55); the next pixel has the shares
	// exchanged.
	EXPECT_EQ(pixels[2], 0xFFAA0055u); // two thirds red
	EXPECT_EQ(pixels[3], 0xFF5500AAu);
	EXPECT_EQ(pixels[4], 0xFFFF0000u);
	// c0 <= c1: three colours and transparent black.
	const uint8_t dxt1Alpha[8] = {0x1F, 0x00, 0x00, 0xF8, 0xC0, 0x00, 0x00, 0x00};
	// The same end points in the other order. 0xC0 gives index 3 to the fourth pixel alone, and
	// index 3 is the transparent one in this mode.
	DecodeDxtBlock(D3DFMT_DXT1, dxt1Alpha, pixels);
	EXPECT_EQ(pixels[3], 0x00000000u);
	EXPECT_EQ(pixels[0], 0xFF0000FFu);

	// DXT3: explicit 4-bit alpha, 0xF for the first pixel and 0x1 for the second.
	const uint8_t dxt3[16] = {0x1F, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
	// The low half of each alpha byte belongs to the earlier pixel, so 0x1F gives 0xF, then 0x1.
	// Four bits widen by repeating: 0x1 becomes 0x11.
	DecodeDxtBlock(D3DFMT_DXT3, dxt3, pixels);
	EXPECT_EQ(pixels[0], 0xFFFFFFFFu);
	EXPECT_EQ(pixels[1], 0x11FFFFFFu);
	EXPECT_EQ(pixels[2] >> 24, 0u);

	// DXT5: end points 255 and 0; codes 0, 1, 2 for the first three pixels.
	const uint8_t dxt5[16] = {255, 0, 0x88, 0x00, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
	// The three-bit codes also run from the low bits up and cross byte borders: 0x88 holds 000,
	// then 001, then the low two bits of 010, whose top bit is in the next byte.
	DecodeDxtBlock(D3DFMT_DXT5, dxt5, pixels);
	EXPECT_EQ(pixels[0] >> 24, 255u);
	EXPECT_EQ(pixels[1] >> 24, 0u);
	EXPECT_EQ(pixels[2] >> 24, 218u); // (6 x 255 + 0) / 7

	uint8_t image[4 * 4 * 4];
	// A 4 x 4 DXT1 image is one block of 8 bytes, so 7 are refused. The 3 x 3 image still takes a
	// whole block, and 8 are enough.
	EXPECT_FALSE(DecompressDxt(D3DFMT_DXT1, 4, 4, dxt1, 7, image, 16));
	EXPECT_TRUE(DecompressDxt(D3DFMT_DXT1, 3, 3, dxt1, 8, image, 16));
}

TEST_F(TextureTest, DdsLevelsArriveExactlyWhenTheAdapterHasTheFormat)
{
	const TextureWriters::Image pattern = TextureWriters::TestPattern(16, 8);
	const std::vector<TextureWriters::Image> chain = TextureWriters::BuildMipChain(pattern, 3);
	for (int dxt : {1, 3, 5})
	{
		const std::vector<uint8_t> file = TextureWriters::WriteDds(chain, dxt);
		ASSERT_TRUE(ReadDds(m_texture, file)) << dxt;
		EXPECT_EQ(m_texture.format, D3DFORMAT(MakeFourCC('D', 'X', 'T', char('0' + dxt))));
		EXPECT_EQ(m_texture.texture->GetLevelCount(), 3u);
		// The pixel data starts after the 4-byte magic and the 124-byte header.
		size_t offset = 128;
		const uint32_t blockBytes = dxt == 1 ? 8 : 16;
		for (uint32_t level = 0; level < 3; ++level)
		{
			// Sizes round up to whole blocks. The levels of 16 x 8, 8 x 4 and 4 x 2 take 8, 2 and
			// 1 blocks, which makes 88 bytes in DXT1.
			const uint32_t blocksWide = (chain[level].width + 3) / 4, blocksHigh = (chain[level].height + 3) / 4;
			const std::vector<uint8_t> expected(file.begin() + long(offset), file.begin() + long(offset + blocksWide * blocksHigh * blockBytes));
			EXPECT_EQ(LockedBytes(m_texture, level, blocksWide * blockBytes, blocksHigh), expected) << dxt << " level " << level;
			offset += expected.size();
		}
		// Nothing may be left over, which shows that the offsets walked through the whole file.
		EXPECT_EQ(offset, file.size());
		m_texture.Kill();
	}
}

TEST_F(TextureTest, DdsWithoutAdapterSupportIsDecodedOnTheCpu)
{
	// SetUp has started the rasterizer with the format available, so it is started afresh after
	// the adapter's answer changes.
	L_Rasterizer::Kill();
	m_system->SetFormatSupported(0, D3DRTYPE_TEXTURE, D3DFMT_DXT5, false);
	ASSERT_TRUE(Start());
	EXPECT_FALSE(L_Rasterizer::SupportsCurrentTextureFormat(D3DFMT_DXT5));
	EXPECT_TRUE(L_Rasterizer::SupportsCurrentTextureFormat(D3DFMT_DXT1));

	const std::vector<TextureWriters::Image> chain = TextureWriters::BuildMipChain(TextureWriters::TestPattern(8, 8), 2);
	const std::vector<uint8_t> file = TextureWriters::WriteDds(chain, 5);
	ASSERT_TRUE(ReadDds(m_texture, file));
	EXPECT_EQ(m_texture.format, D3DFMT_A8R8G8B8);
	// Each level equals the decoder's output for that level's blocks.
	size_t offset = 128;
	for (uint32_t level = 0; level < 2; ++level)
	{
		// The levels are square, so one edge serves as width and height.
		const uint32_t edge = chain[level].width;
		std::vector<uint8_t> expected(size_t(edge) * edge * 4);
		ASSERT_TRUE(DecompressDxt(D3DFMT_DXT5, edge, edge, file.data() + offset, file.size() - offset, expected.data(), edge * 4));
		EXPECT_EQ(LockedBytes(m_texture, level, edge * 4, edge), expected) << level;
		// The offset moves by the compressed size, not the decoded one: 64 bytes for 8 x 8 in
		// DXT5, so the second level starts at 192.
		offset += DxtLevelSize(D3DFMT_DXT5, edge, edge);
	}

	// Short of its last level: refused with the file-data message.
	m_texture.Kill();
	std::vector<uint8_t> truncated = file;
	truncated.resize(truncated.size() - 1);
	EXPECT_FALSE(ReadDds(m_texture, truncated));
	// Here the refusal presents a message, unlike the damaged files of the next test, which are
	// refused silently.
	ASSERT_EQ(PresentedMessages().size(), 1u);
	EXPECT_EQ(PresentedMessages()[0].text,
		u"L_Texture::Create -- test.dds -- Could not load texture from file data. An undetermined error occurred inside the Direct3D subsystem.\n");
	EXPECT_EQ(PresentedMessages()[0].caption, u"L_Texture Error");
}

TEST_F(TextureTest, DamagedDdsIsRefused)
{
	const std::vector<uint8_t> good = TextureWriters::WriteDds(TextureWriters::BuildMipChain(TextureWriters::TestPattern(8, 8), 4), 1);
	struct Case
	{
		const char* what;
		size_t offset; // byte to change, or the size to cut to
		uint8_t value;
		bool cut;
	};
	// Offsets count from the start of the file, hence the 4 for the magic. Byte 83 of the header
	// is the last letter of the format code, making DXT1 into DXT9; byte 15 is the top byte of the
	// width, making 8 into 0x7F000008; byte 24 is the low byte of the level count.
	const Case cases[] = {
		{"magic", 0, 'X', false},
		{"format", 4 + 83, '9', false},
		{"huge width", 4 + 15, 0x7F, false},
		{"endless mip chain", 4 + 24, 200, false},
		{"header cut", 100, 0, true},
		{"last level cut", good.size() - 1, 0, true}};
	for (const Case& c : cases)
	{
		std::vector<uint8_t> file = good;
		if (c.cut)
			file.resize(c.offset);
		else
			file[c.offset] = c.value;
		EXPECT_FALSE(ReadDds(m_texture, file)) << c.what;
		m_texture.Kill();
	}
	EXPECT_TRUE(PresentedMessages().empty());
}

TEST_F(TextureTest, FilesLoadByExtensionFromDisk)
{
	// The process id keeps test runs that overlap from using each other's files.
	const std::string folder = "/tmp/tovara-texture-test-" + std::to_string(getpid());
	const std::string tga = folder + "-a.TGA", bmp = folder + "-b.bmp";
	// Both files get the same valid TGA bytes, so the .bmp can only be refused for its name. The
	// capital letters of .TGA show that case does not matter.
	const std::vector<uint8_t> bytes = TextureWriters::WriteTga(TextureWriters::TestPattern(4, 4), 32, false);
	for (const std::string& path : {tga, bmp})
	{
		FILE* file = std::fopen(path.c_str(), "wb");
		ASSERT_NE(file, nullptr);
		std::fwrite(bytes.data(), 1, bytes.size(), file);
		std::fclose(file);
	}
	HLTEXTURE loaded = L_TextureManager::LoadTexture(L_String(tga.c_str()));
	ASSERT_NE(loaded, nullptr);
	EXPECT_EQ(L_Rasterizer::GetHandleObject(loaded)->width, 4u);
	EXPECT_EQ(L_TextureManager::LoadTexture(L_String(bmp.c_str())), nullptr);
	EXPECT_EQ(L_TextureManager::LoadTexture(L_String((folder + "-missing.tga").c_str())), nullptr);
	// The two failed loads have not kept a record.
	EXPECT_EQ(L_TextureManager::GetUsedCount(), 1u);
	L_TextureManager::ReleaseTexture(loaded);
	EXPECT_EQ(L_TextureManager::GetUsedCount(), 0u);
	std::remove(tga.c_str());
	std::remove(bmp.c_str());
	EXPECT_TRUE(PresentedMessages().empty());
}

TEST_F(TextureTest, IndexedTexturesAreSharedAndCounted)
{
	MemoryArchive archive;
	archive.Add("Textures\\Grass.tga", TextureWriters::WriteTga(TextureWriters::TestPattern(8, 8), 24, false));
	archive.Add("Textures\\Rock.dds", TextureWriters::WriteDds({TextureWriters::TestPattern(8, 8)}, 1));
	// The table has three entries but the archive only two members, so index 2 is inside the table
	// and still fails to load.
	L_TextureManager::InitTextureTable(3, &archive);
	HLTEXTURE first = L_TextureManager::GetTexture(0);
	HLTEXTURE second = L_TextureManager::GetTexture(0);
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(first, second);
	EXPECT_EQ(L_TextureManager::GetUseCount(0), 2u);
	// The second request raised the count without opening the archive again.
	EXPECT_EQ(archive.opened, 1);
	EXPECT_EQ(L_Rasterizer::GetHandleObject(first)->tableIndex, 0);
	EXPECT_NE(L_TextureManager::GetTexture(1), nullptr);
	EXPECT_EQ(L_TextureManager::GetTexture(2), nullptr); // no such member
	EXPECT_EQ(L_TextureManager::GetTexture(3), nullptr); // beyond the table
	L_TextureManager::ReleaseTexture(first);
	// The first release only lowers the count from 2 to 1, so both textures are still held; the
	// second release frees the record.
	EXPECT_EQ(L_TextureManager::GetUsedCount(), 2u);
	L_TextureManager::ReleaseTexture(second);
	EXPECT_EQ(L_TextureManager::GetUsedCount(), 1u);
	EXPECT_EQ(L_TextureManager::GetUseCount(0), 0u);

	// A restart keeps the table but not the textures: they load again.
	L_Rasterizer::Kill();
	ASSERT_TRUE(Start());
	// The count is back at zero although this texture was never released before the restart.
	EXPECT_EQ(L_TextureManager::GetUseCount(1), 0u);
	HLTEXTURE again = L_TextureManager::GetTexture(1);
	ASSERT_NE(again, nullptr);
	EXPECT_EQ(L_TextureManager::GetUseCount(1), 1u);
	EXPECT_NE(L_Rasterizer::GetHandleObject(again)->texture, nullptr);
	// The table loads from the local archive even after a restart, so it is freed before the
	// archive goes out of scope.
	L_TextureManager::FreeTextureTable();
}

TEST_F(TextureTest, LocksCopiesAndRenderTargets)
{
	HLTEXTURE target = L_TextureManager::CreateTexture(64, 64, D3DFMT_X8R8G8B8, true);
	HLTEXTURE dynamic = L_TextureManager::CreateDynamicTexture(64, 64, D3DFMT_X8R8G8B8);
	HLTEXTURE small = L_TextureManager::CreateDynamicTexture(32, 32, D3DFMT_X8R8G8B8);
	// Creating a target of this size succeeds; it is setting it as the render target that is
	// refused below.
	HLTEXTURE huge = L_TextureManager::CreateTexture(4096, 4096, D3DFMT_X8R8G8B8, true);
	ASSERT_NE(target, nullptr);
	ASSERT_NE(dynamic, nullptr);
	ASSERT_NE(huge, nullptr);
	D3DLOCKED_RECT locked{};
	// A render target cannot be locked directly; its pixels are reached by copying into a dynamic
	// texture.
	EXPECT_FALSE(L_Rasterizer::GetHandleObject(target)->Lock(locked, false));
	L_Texture& copy = *L_Rasterizer::GetHandleObject(dynamic);
	ASSERT_TRUE(copy.Lock(locked, false));
	// A second lock is refused while the first is held, so each successful lock needs its Unlock.
	EXPECT_FALSE(copy.Lock(locked, false));
	copy.Unlock();

	// Copies need equal sizes: from a render target into the system-memory copy.
	Log().Clear();
	// 32 x 32 against 64 x 64: the copy is dropped before any device call and without a message.
	L_Rasterizer::GetHandleObject(small)->Copy(target);
	EXPECT_EQ(Log().CountOf("GetRenderTargetData"), 0u);
	copy.Copy(target);
	EXPECT_EQ(Log().CountOf("GetRenderTargetData"), 1u);
	EXPECT_TRUE(PresentedMessages().empty());

	// Render targets: not larger than the display mode (the desktop here).
	EXPECT_FALSE(L_Rasterizer::SetRenderTarget(huge));
	Log().Clear();
	ASSERT_TRUE(L_Rasterizer::SetRenderTarget(target));
	ASSERT_TRUE(L_Rasterizer::RestoreRenderTarget());
	// The full list also fixes the order: the texture's surface is released before the back buffer
	// returns, and the depth buffer is set only on the way back.
	EXPECT_EQ(Log().Calls(), (std::vector<std::string>{"GetSurfaceLevel(Texture1, 0)", "SetRenderTarget(0, Texture1.0)", "Release(Texture1.0)", "SetRenderTarget(0, BackBuffer)", "SetDepthStencilSurface(DepthStencil)"}));

	// A reset releases the default-pool textures and brings them back empty.
	L_Rasterizer::ResetDevice({L_Rasterizer::GetSettings().displayMode, L_Rasterizer::GetSettings().backBufferFormat});
	EXPECT_TRUE(PresentedMessages().empty());
	// The handles stay valid across the reset, and their records hold device textures again.
	EXPECT_NE(L_Rasterizer::GetHandleObject(target)->texture, nullptr);
	EXPECT_NE(L_Rasterizer::GetHandleObject(dynamic)->videoTexture, nullptr);

	HLTEXTURE cube = L_TextureManager::CreateCubeMap(32, D3DFMT_X8R8G8B8, true);
	ASSERT_NE(cube, nullptr);
	EXPECT_TRUE(L_Rasterizer::SetRenderTarget(cube, L_CUBE_MAP_NEGATIVE_Z));
	// Direct3D numbers the cube faces +X, -X, +Y, -Y, +Z, -Z from 0, so negative Z is face 5.
	EXPECT_EQ(Log().CountOf("GetCubeMapSurface(CubeTexture1, 5, 0)"), 1u);
	EXPECT_TRUE(L_Rasterizer::RestoreRenderTarget());
}

TEST_F(TextureTest, FilteredCopyScalesWithTheChosenFilter)
{
	HLTEXTURE source = L_TextureManager::CreateTexture(4, 4, D3DFMT_A8R8G8B8, false);
	HLTEXTURE destination = L_TextureManager::CreateTexture(2, 2, D3DFMT_A8R8G8B8, false);
	L_Texture& from = *L_Rasterizer::GetHandleObject(source);
	D3DLOCKED_RECT locked{};
	ASSERT_TRUE(from.Lock(locked, false));
	// Columns of 0x00, 0x40, 0x80, 0xC0 in every channel.
	for (uint32_t y = 0; y < 4; ++y)
		for (uint32_t x = 0; x < 4; ++x)
		{
			// The multiplication repeats one byte in all four channels without carrying: column 3
			// is 0xC0, giving 0xC0C0C0C0.
			const uint32_t value = 0x40 * x * 0x01010101u;
			std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &value, 4);
		}
	from.Unlock();
	struct Case
	{
		uint32_t filter;
		uint32_t left, right;
	};
	// Each destination pixel covers two columns. Point takes the second of them, 0x40 and 0xC0.
	// Box averages them: (0x00 + 0x40) / 2 = 0x20 and (0x80 + 0xC0) / 2 = 0xA0. Linear agrees,
	// since at half size its sample falls midway between the two.
	const Case cases[] = {
		{TextureFilterPoint, 0x40404040, 0xC0C0C0C0},
		{TextureFilterBox, 0x20202020, 0xA0A0A0A0},
		{TextureFilterLinear, 0x20202020, 0xA0A0A0A0}};
	L_Texture& to = *L_Rasterizer::GetHandleObject(destination);
	for (const Case& c : cases)
	{
		to.CopyFiltered(source, c.filter);
		const std::vector<uint8_t> bytes = LockedBytes(to, 0, 8, 2);
		uint32_t left, right;
		std::memcpy(&left, bytes.data(), 4);
		std::memcpy(&right, bytes.data() + 4, 4);
		EXPECT_EQ(left, c.left) << c.filter;
		EXPECT_EQ(right, c.right) << c.filter;
	}
	EXPECT_TRUE(PresentedMessages().empty());
}

// The triangle filter by its definition: a tent as wide as the scale around each destination
// pixel's centre, taps outside the image reading its edge, the weighted mean rounded.
static uint32_t TentPixel(const std::vector<uint32_t>& image, uint32_t sourceWidth, uint32_t sourceHeight, uint32_t width, uint32_t height, uint32_t x, uint32_t y)
{
	const double scaleX = double(sourceWidth) / width, scaleY = double(sourceHeight) / height;
	// Pixel centres lie at half positions: going from 6 to 3 pixels, x = 1 has its centre at 1.5 x
	// 2 = 3 in the source.
	const double cx = (x + 0.5) * scaleX, cy = (y + 0.5) * scaleY;
	// When enlarging, the scale is below 1; the radius stays at 1 so that the tent still reaches
	// neighbouring pixels.
	const double rx = std::max(scaleX, 1.0), ry = std::max(scaleY, 1.0);
	double sums[4] = {}, total = 0.0;
	for (int sy = int(std::floor(cy - ry)); sy < int(std::ceil(cy + ry)); ++sy)
		for (int sx = int(std::floor(cx - rx)); sx < int(std::ceil(cx + rx)); ++sx)
		{
			// For the centre 3 and radius 2, columns 1 to 4 weigh 0.25, 0.75, 0.75 and 0.25.
			const double wx = 1.0 - std::fabs(sx + 0.5 - cx) / rx, wy = 1.0 - std::fabs(sy + 0.5 - cy) / ry;
			// The bounds are rounded outwards, so taps on or beyond the tent's rim turn up and are
			// left out. At equal sizes only the pixel itself remains.
			if (wx <= 0.0 || wy <= 0.0)
				continue;
			const double w = wx * wy;
			// Only the position read is clamped, not the weight, so an edge pixel also collects
			// the weights of the taps beyond it. For the centre 1 and radius 2, column 0 counts
			// 0.25 + 0.75.
			const uint32_t pixel = image[size_t(std::clamp(sy, 0, int(sourceHeight) - 1)) * sourceWidth + size_t(std::clamp(sx, 0, int(sourceWidth) - 1))];
			for (int c = 0; c < 4; ++c)
				sums[c] += double((pixel >> (8 * c)) & 0xFF) * w;
			total += w;
		}
	uint32_t pixel = 0;
	// Adding 0.5 before the cut to an integer rounds to nearest. The clamp comes first, so a
	// channel reaches 255 at most and cannot spill into the next.
	for (int c = 0; c < 4; ++c)
		pixel |= uint32_t(std::clamp(sums[c] / total, 0.0, 255.0) + 0.5) << (8 * c);
	return pixel;
}

TEST(FilteredPixels, TriangleReductionsGiveTheTentsPixels)
{
	// Powers of two on either axis take whole-number sums; a scale of 3 and an enlargement the
	// general path. Random pixels, every channel.
	struct Shape
	{
		uint32_t sourceWidth, sourceHeight, width, height;
	};
	const Shape shapes[] = {{512, 512, 128, 128}, {16, 4, 2, 2}, {6, 6, 3, 3}, {5, 3, 5, 3}, {12, 12, 4, 4}, {3, 3, 6, 6}};
	// A fixed seed gives the same pixels in every run, so a failure can be repeated.
	std::mt19937 random(125);
	for (const Shape& shape : shapes)
	{
		std::vector<uint32_t> source(size_t(shape.sourceWidth) * shape.sourceHeight);
		for (uint32_t& pixel : source)
			pixel = uint32_t(random());
		std::vector<uint32_t> copied(size_t(shape.width) * shape.height);
		ASSERT_TRUE(CopyFilteredPixels(reinterpret_cast<const uint8_t*>(source.data()), shape.sourceWidth, shape.sourceHeight, shape.sourceWidth * 4,
			reinterpret_cast<uint8_t*>(copied.data()), shape.width, shape.height, shape.width * 4, TextureFilterTriangle));
		// Differences are counted so that a broken filter gives one failure for each shape, not up
		// to 16384 for the largest.
		uint32_t wrong = 0;
		for (uint32_t y = 0; y < shape.height; ++y)
			for (uint32_t x = 0; x < shape.width; ++x)
				wrong += copied[size_t(y) * shape.width + x] != TentPixel(source, shape.sourceWidth, shape.sourceHeight, shape.width, shape.height, x, y);
		EXPECT_EQ(wrong, 0u) << shape.sourceWidth << " x " << shape.sourceHeight << " to " << shape.width << " x " << shape.height;
	}
}

TEST_F(TextureTest, ScratchBufferEdgesStayWithinLimits)
{
	uint32_t width = 0, height = 0;
	L_TextureManager::GetScratchSize(width, height);
	EXPECT_EQ(width, 512u);
	L_TextureManager::FreeScratchBuffer();
	// Both edges are out of range: 5000 is cut to 4096 and 0 is raised to 1.
	L_TextureManager::ReserveScratchBuffer(5000, 0);
	L_TextureManager::GetScratchSize(width, height);
	EXPECT_EQ(width, 4096u);
	EXPECT_EQ(height, 1u);
	// An oversized image shrinks the buffer back afterwards.
	L_TextureManager::ReserveScratchBuffer(512, 512);
	ASSERT_TRUE(ReadTga(m_texture, TextureWriters::WriteTga(TextureWriters::TestPattern(600, 2), 32, false)));
	L_TextureManager::GetScratchSize(width, height);
	EXPECT_EQ(width, 512u);
	EXPECT_EQ(height, 512u);
}

TEST(TextureCreateError, ReasonTextsAndTheResultSentence)
{
	// Without the fixture, this test has to start the engine, empty the message list and install
	// the recording presenter itself.
	EngineStartup();
	PresentedMessages().clear();
	MessagePresenterFn previous = SetMessagePresenter(RecordPresentedMessage);
	L_Texture::ReportCreateError(5, D3DERR_WRONGTEXTUREFORMAT, L_String("a.dds"));
	L_Texture::ReportCreateError(3, D3D_OK, L_String());
	L_Texture::ReportCreateError(9, D3D_OK, L_String("b"));
	// Put back before the checks, because a failed ASSERT leaves the function at once.
	SetMessagePresenter(previous);
	ASSERT_EQ(PresentedMessages().size(), 3u);
	// The failing result code adds its own sentence after the reason; the two D3D_OK reports end
	// with the reason. An empty name leaves its place between the dashes empty, and a reason
	// without a text of its own, such as 9, reads as unknown.
	EXPECT_EQ(PresentedMessages()[0].text, u"L_Texture::Create -- a.dds -- Texture format is not supported. The pixel format of the texture surface is not valid. \n");
	EXPECT_EQ(PresentedMessages()[1].text, u"L_Texture::Create --  -- Render target texture could not be created.\n");
	EXPECT_EQ(PresentedMessages()[2].text, u"L_Texture::Create -- b -- Unknown error.\n");
	EXPECT_EQ(PresentedMessages()[0].caption, u"L_Texture Error");
}
