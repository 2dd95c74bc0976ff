/*
 * Saves, loads and applies fixed-function materials: colours, texture stages, samplers and
 * coordinate sets. Loading turns a versioned file body into the object's fields, and the set-up
 * methods change those same fields without touching the device. SetAsCurrentMaterial then pushes
 * the fields to the device, comparing most of them with one shared static L_Material that records
 * what was last sent, so that unchanged states cost no call. ResetDeviceState must run whenever
 * the device's real state is no longer what that record says, or needed states would be skipped.
 */
#include "L_Material.h"

#include "L_Color.h"
#include "L_DataHeader.h"
#include "L_File.h"
#include "L_PixelShaderManager.h"
#include "L_Rasterizer.h"
#include "L_String.h"
#include "L_Texture.h"
#include "L_TextureManager.h"
#include "RasterizerState.h"

#include <cstring>

namespace
{
constexpr uint32_t InvalidWord = 0xFFFFFFFF;
// The largest finite float. An ordinary setting compares unequal to it, so the first value after a
// reset is sent.
constexpr float InvalidFloat = 3.4028235e38f;
constexpr uint32_t D3DPRASTERCAPS_MIPMAPLODBIAS = 0x2000;
// The mirror's texture before anything was sent: matches no handle, null included.
const HLTEXTURE InvalidTexture = reinterpret_cast<HLTEXTURE>(~uintptr_t(0));

// What the device was last given.
L_Material& Mirror()
{
	// Built on first use and shared by all materials, since there is one device state to track,
	// not one per material.
	static L_Material mirror;
	return mirror;
}

// Little-endian words of a file body.
class BodyWriter
{
public:
	// The writer keeps a bare pointer and checks no bounds, so the buffer must have room for each
	// word written through it.
	explicit BodyWriter(uint8_t* body) : m_at(body) {}
	void Word(uint32_t value)
	{
		// Copying bytes needs no alignment of the buffer and keeps the host's byte order, which is
		// little-endian on Windows.
		std::memcpy(m_at, &value, 4);
		m_at += 4;
	}
	void Float(float value)
	{
		std::memcpy(m_at, &value, 4);
		m_at += 4;
	}
	void Color(const L_ColorFloat& color)
	{
		Float(color.r);
		Float(color.g);
		Float(color.b);
		Float(color.a);
	}

private:
	uint8_t* m_at;
};

// Counterpart of BodyWriter. It knows no end of the buffer either: the caller must have read the
// full body size for the version being parsed.
class BodyReader
{
public:
	explicit BodyReader(const uint8_t* body) : m_at(body) {}
	uint32_t Word()
	{
		uint32_t value;
		std::memcpy(&value, m_at, 4);
		m_at += 4;
		return value;
	}
	float Float()
	{
		float value;
		std::memcpy(&value, m_at, 4);
		m_at += 4;
		return value;
	}
	void Color(L_ColorFloat& color)
	{
		color.r = Float();
		color.g = Float();
		color.b = Float();
		color.a = Float();
	}
	// Version 1 colours hold alpha in the top byte, then red, green and blue: 0x80FF4000 gives
	// alpha 0x80, red 0xFF, green 0x40 and blue 0. The shifts leave higher bits standing, so only
	// the low byte may count in the conversion.
	void PackedColor(L_ColorFloat& color)
	{
		const uint32_t packed = Word();
		color.r = ByteToUnitFloat(packed >> 16);
		color.g = ByteToUnitFloat(packed >> 8);
		color.b = ByteToUnitFloat(packed);
		color.a = ByteToUnitFloat(packed >> 24);
	}
	// The old files keep the anisotropy as a float; the engine truncates it.
	uint32_t FloatAsWord()
	{
		const float value = Float();
		// Written as a negated comparison so that NaN, like negative values, gives 0.
		if (!(value >= 0.0f))
			return 0;
		// 4294967040 is the largest float below 2^32. Capping there avoids an out-of-range
		// conversion, which C++ leaves undefined. 16.7 becomes 16, infinity becomes 0xFFFFFF00.
		return value >= 4294967040.0f ? 0xFFFFFF00u : uint32_t(value);
	}
	void Skip(uint32_t words) { m_at += 4 * words; }

private:
	const uint8_t* m_at;
};

// An index with the top bit set, such as the 0xFFFFFFFF written for -1, means no texture.
HLTEXTURE TextureOfIndex(uint32_t index)
{
	return int32_t(index) >= 0 ? L_TextureManager::GetTexture(index) : nullptr;
}

// Inverse of TextureOfIndex for saving. A handle without a record gives -1, which loads again as
// null.
int32_t IndexOfTexture(HLTEXTURE texture)
{
	const L_Texture* record = L_TextureManager::GetObject(texture);
	return record != nullptr ? record->tableIndex : -1;
}

// NaN fails both comparisons and comes back unchanged.
float Clamp(float value, float low, float high)
{
	return value < low ? low : (value > high ? high : value);
}

void SendStageState(RenderDevice* device, uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value, L_RasterizerError code)
{
	// A failure is reported and nothing more. The callers have already updated the mirror, so the
	// same value is not tried again until it changes or the mirror is reset.
	const HRESULT result = device->SetTextureStageState(stage, type, value);
	if (FAILED(result))
		L_Rasterizer::ReportError(code, result);
}

void SendSamplerState(RenderDevice* device, uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value, L_RasterizerError code)
{
	const HRESULT result = device->SetSamplerState(sampler, type, value);
	if (FAILED(result))
		L_Rasterizer::ReportError(code, result);
}

// Direct3D 9 takes float states as a 32-bit word holding the float's bit pattern, so 1.0f goes out
// as 0x3F800000 and not as the integer 1.
uint32_t Bits(float value)
{
	uint32_t bits;
	std::memcpy(&bits, &value, 4);
	return bits;
}

// Sends a word when it differs from its mirror, and mirrors it either way.
void StageWord(RenderDevice* device, uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value, uint32_t& mirrored, L_RasterizerError code)
{
	if (value == mirrored)
		return;
	mirrored = value;
	SendStageState(device, stage, type, value, code);
}

void StageFloat(RenderDevice* device, uint32_t stage, D3DTEXTURESTAGESTATETYPE type, float value, float& mirrored, L_RasterizerError code)
{
	// Compared as floats and not as bits: 0.0 and -0.0 count as the same, while NaN never matches
	// and is sent on each call.
	if (value == mirrored)
		return;
	mirrored = value;
	SendStageState(device, stage, type, Bits(value), code);
}

void SamplerWord(RenderDevice* device, uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value, uint32_t& mirrored, L_RasterizerError code)
{
	if (value == mirrored)
		return;
	mirrored = value;
	SendSamplerState(device, sampler, type, value, code);
}

// Handed to the texture manager by ResetDeviceState, so that a texture can be dropped from the
// stages without a material at hand.
void ForgetTextureOfStages(HLTEXTURE texture)
{
	L_Material::ForgetTexture(texture);
}
}

void L_Material::SetDefaults()
{
	diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
	specular = {0.0f, 0.0f, 0.0f, 0.0f};
	ambient = {1.0f, 1.0f, 1.0f, 1.0f};
	emissive = {0.0f, 0.0f, 0.0f, 0.0f};
	power = 0.0f;
	// Diffuse and specular come from the vertex colours, ambient and emissive from the material's
	// own colours.
	diffuseSource = D3DMCS_COLOR1;
	specularSource = D3DMCS_COLOR2;
	ambientSource = D3DMCS_MATERIAL;
	emissiveSource = D3DMCS_MATERIAL;
	pixelShader = 0;
	for (uint32_t n = 0; n < Stages; ++n)
	{
		// The list is positional and must follow the field order of L_MaterialStage. Each stage
		// starts disabled, stage 0 included, with an identity bump matrix. Argument value 0 is
		// D3DTA_DIFFUSE. Stages 0 to 7 use the coordinate set of their own number, later ones set
		// 0.
		stages[n] = {D3DTOP_DISABLE, D3DTOP_SELECTARG1, 0, 0, 0, 0, 0, 0, D3DTA_CURRENT, n < 8 ? n : 0,
			0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0};
		// Also positional. Wrapped, linearly filtered, no texture, and an anisotropy of 1.
		samplers[n] = {nullptr, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, 0, D3DTEXF_LINEAR, D3DTEXF_LINEAR,
			D3DTEXF_LINEAR, 0.0f, 0, 1, 0, 0, 0};
	}
	for (L_MaterialCoordinateSet& set : coordinateSets)
		set = {0, 0, 0, 0.0f, 0.0f};
}

// Exact comparison of each field, floats included, so a material holding a NaN differs even from
// itself. Textures are compared by handle, not by content. A field added to the material, its
// stages, samplers or coordinate sets has to be added here too.
bool L_Material::operator==(const L_Material& o) const
{
	auto sameColor = [](const L_ColorFloat& a, const L_ColorFloat& b)
	{ return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
	if (!sameColor(diffuse, o.diffuse) || !sameColor(specular, o.specular) || !sameColor(ambient, o.ambient) ||
		!sameColor(emissive, o.emissive) || power != o.power || diffuseSource != o.diffuseSource ||
		specularSource != o.specularSource || ambientSource != o.ambientSource || emissiveSource != o.emissiveSource ||
		pixelShader != o.pixelShader)
		return false;
	// Stages behind a disabled one count as well, so two materials that draw alike can still
	// compare unequal.
	for (int n = 0; n < Stages; ++n)
	{
		const L_MaterialStage& a = stages[n];
		const L_MaterialStage& b = o.stages[n];
		if (a.colorOp != b.colorOp || a.alphaOp != b.alphaOp || a.colorArg1 != b.colorArg1 || a.colorArg2 != b.colorArg2 ||
			a.colorArg0 != b.colorArg0 || a.alphaArg1 != b.alphaArg1 || a.alphaArg2 != b.alphaArg2 || a.alphaArg0 != b.alphaArg0 ||
			a.resultArg != b.resultArg || a.texCoordIndex != b.texCoordIndex || a.bumpScale != b.bumpScale ||
			a.bumpOffset != b.bumpOffset || a.bump00 != b.bump00 || a.bump01 != b.bump01 || a.bump10 != b.bump10 ||
			a.bump11 != b.bump11 || a.constant != b.constant)
			return false;
		const L_MaterialSampler& s = samplers[n];
		const L_MaterialSampler& t = o.samplers[n];
		if (s.texture != t.texture || s.addressU != t.addressU || s.addressV != t.addressV || s.addressW != t.addressW ||
			s.borderColor != t.borderColor || s.magFilter != t.magFilter || s.minFilter != t.minFilter ||
			s.mipFilter != t.mipFilter || s.lodBias != t.lodBias || s.maxMipLevel != t.maxMipLevel ||
			s.maxAnisotropy != t.maxAnisotropy || s.srgb != t.srgb || s.elementIndex != t.elementIndex ||
			s.displacementOffset != t.displacementOffset)
			return false;
	}
	for (int n = 0; n < CoordinateSets; ++n)
	{
		const L_MaterialCoordinateSet& a = coordinateSets[n];
		const L_MaterialCoordinateSet& b = o.coordinateSets[n];
		if (a.wrap != b.wrap || a.generation != b.generation || a.transformFlags != b.transformFlags || a.panU != b.panU ||
			a.panV != b.panV)
			return false;
	}
	return true;
}

// File form

bool L_Material::WriteToFile(L_File& file) const
{
	// Without a table, each texture's index is looked up from its handle.
	return WriteToFile(file, nullptr);
}

// Builds the whole body in memory, then writes header and body. When textureIndices is given it
// must hold one entry per sampler, and its values are stored in place of the looked-up ones.
bool L_Material::WriteToFile(L_File& file, const int32_t* textureIndices) const
{
	// The body is 22 leading words, then 19 for each stage, 14 for each sampler and 5 for each
	// coordinate set. FileBodySize has to agree with that sum, as the writer checks nothing.
	uint8_t body[FileBodySize] = {};
	BodyWriter out(body);
	out.Color(diffuse);
	out.Color(specular);
	out.Color(ambient);
	out.Color(emissive);
	out.Float(power);
	out.Word(diffuseSource);
	out.Word(specularSource);
	out.Word(ambientSource);
	out.Word(emissiveSource);
	out.Word(pixelShader);
	for (const L_MaterialStage& s : stages)
	{
		// The order here is the file format. ReadVersion3 lists the same fields in the same order,
		// so a change to one needs the same change in the other.
		for (uint32_t word : {s.colorOp, s.alphaOp, s.colorArg1, s.colorArg2, s.colorArg0, s.alphaArg1, s.alphaArg2, s.alphaArg0, s.resultArg})
			out.Word(word);
		out.Word(0); // reserved
		out.Word(s.texCoordIndex);
		for (float value : {s.bumpScale, s.bumpOffset, s.bump00, s.bump01, s.bump10, s.bump11})
			out.Float(value);
		out.Word(0); // reserved
		out.Word(s.constant);
	}
	for (int n = 0; n < Stages; ++n)
	{
		const L_MaterialSampler& s = samplers[n];
		// No texture is stored as -1, that is 0xFFFFFFFF. All samplers are written, although
		// ReadVersion3 takes just the first 8.
		out.Word(uint32_t(textureIndices != nullptr ? textureIndices[n] : IndexOfTexture(s.texture)));
		for (uint32_t word : {s.addressU, s.addressV, s.addressW, s.borderColor, s.magFilter, s.minFilter, s.mipFilter})
			out.Word(word);
		out.Float(s.lodBias);
		out.Word(s.maxMipLevel);
		out.Word(s.maxAnisotropy);
		out.Word(s.srgb & 0xFF);
		out.Word(s.elementIndex);
		out.Word(s.displacementOffset);
	}
	for (const L_MaterialCoordinateSet& c : coordinateSets)
	{
		out.Word(c.wrap);
		out.Word(c.generation);
		out.Word(c.transformFlags);
		out.Float(c.panU);
		out.Float(c.panV);
	}
	// The body is not attempted when the header fails. If the body fails, the header may already
	// be in the file.
	return WriteDataHeader(file, MakeDataHeader("MATL", 3.0f)) && file.Write(body, sizeof(body), 1);
}

// Starts from the defaults and parses a body only after it has been read in full, so a false
// return leaves the defaults and never a half-filled material.
bool L_Material::ReadFromFile(L_File& file)
{
	SetDefaults();
	L_DataHeader header;
	// The negated comparison also rejects a NaN version.
	if (!ReadDataHeader(file, header) || !CheckDataHeader(header, "MATL") || !(header.version >= 1.0f))
		return false;
	uint8_t body[FileBodySize];
	if (header.version == 3.0f)
		return file.Read(body, FileBodySize, 1) && ReadVersion3(body);
	// Versions are matched exactly. One such as 4.0 matches neither this test nor the one above,
	// so its body is left unread and the call still succeeds.
	if (header.version == 1.0f || header.version == 2.0f)
	{
		const bool version2 = header.version == 2.0f;
		return file.Read(body, version2 ? Version2BodySize : Version1BodySize, 1) && ReadOlderVersion(body, version2);
	}
	// A newer version than the engine knows: the defaults stand.
	return true;
}

bool L_Material::ReadVersion3(const uint8_t* body)
{
	BodyReader in(body);
	in.Color(diffuse);
	in.Color(specular);
	in.Color(ambient);
	in.Color(emissive);
	power = in.Float();
	diffuseSource = in.Word();
	specularSource = in.Word();
	ambientSource = in.Word();
	emissiveSource = in.Word();
	pixelShader = in.Word();
	for (L_MaterialStage& s : stages)
	{
		for (uint32_t* word : {&s.colorOp, &s.alphaOp, &s.colorArg1, &s.colorArg2, &s.colorArg0, &s.alphaArg1, &s.alphaArg2, &s.alphaArg0, &s.resultArg})
			*word = in.Word();
		// Steps over the reserved word that WriteToFile puts between the result argument and the
		// coordinate index.
		in.Skip(1);
		s.texCoordIndex = in.Word();
		for (float* value : {&s.bumpScale, &s.bumpOffset, &s.bump00, &s.bump01, &s.bump10, &s.bump11})
			*value = in.Float();
		in.Skip(1);
		s.constant = in.Word();
	}
	// Only the first 8 samplers are taken; 8 to 15 keep their defaults and no texture.
	uint32_t textureIndex[8];
	for (int n = 0; n < 8; ++n)
	{
		L_MaterialSampler& s = samplers[n];
		textureIndex[n] = in.Word();
		for (uint32_t* word : {&s.addressU, &s.addressV, &s.addressW, &s.borderColor, &s.magFilter, &s.minFilter, &s.mipFilter})
			*word = in.Word();
		s.lodBias = in.Float();
		s.maxMipLevel = in.Word();
		s.maxAnisotropy = in.Word();
		s.srgb = in.Word() & 0xFF;
		s.elementIndex = in.Word();
		s.displacementOffset = in.Word();
	}
	// Skips samplers 8 to 15 at 14 words each, 112 words in all. Without it the coordinate sets
	// would be read out of sampler data.
	in.Skip(8 * 14);
	for (L_MaterialCoordinateSet& c : coordinateSets)
	{
		c.wrap = in.Word();
		c.generation = in.Word();
		c.transformFlags = in.Word();
		c.panU = in.Float();
		c.panV = in.Float();
	}
	// Textures only once the whole body is in.
	for (int n = 0; n < 8; ++n)
		samplers[n].texture = TextureOfIndex(textureIndex[n]);
	return true;
}

// Parses the two older layouts, which keep sampler and coordinate set fields interleaved with
// those of the stage. Version 1 takes 10 + 4 * 28 + 7 = 129 words, version 2 takes 22 + 4 * 31 + 7
// = 153. The body size constants must cover these.
bool L_Material::ReadOlderVersion(const uint8_t* body, bool version2)
{
	BodyReader in(body);
	if (version2)
	{
		in.Color(diffuse);
		in.Color(specular);
		in.Color(ambient);
		in.Color(emissive);
	}
	else
	{
		in.PackedColor(diffuse);
		in.PackedColor(specular);
		in.PackedColor(ambient);
		in.PackedColor(emissive);
	}
	power = in.Float();
	diffuseSource = in.Word();
	specularSource = in.Word();
	ambientSource = in.Word();
	emissiveSource = in.Word();
	pixelShader = in.Word();
	// Older files describe four stages. Later ones keep their disabled defaults, which ends the
	// stage chain there at the latest.
	uint32_t textureIndex[4];
	for (uint32_t n = 0; n < 4; ++n)
	{
		L_MaterialStage& s = stages[n];
		L_MaterialSampler& t = samplers[n];
		L_MaterialCoordinateSet& c = coordinateSets[n];
		textureIndex[n] = in.Word();
		for (uint32_t* word : {&s.colorOp, &s.alphaOp, &s.colorArg1, &s.colorArg2, &s.colorArg0, &s.alphaArg1, &s.alphaArg2, &s.alphaArg0, &s.resultArg})
			*word = in.Word();
		t.addressU = in.Word();
		t.addressV = in.Word();
		t.addressW = in.Word();
		c.transformFlags = in.Word();
		s.texCoordIndex = in.Word();
		t.borderColor = in.Word();
		t.magFilter = in.Word();
		t.minFilter = in.Word();
		// Version 1 has no words for these three, so the linear mip filter, zero bias and mip
		// level 0 from SetDefaults remain.
		if (version2)
		{
			t.mipFilter = in.Word();
			t.lodBias = in.Float();
			t.maxMipLevel = in.Word();
		}
		t.maxAnisotropy = in.FloatAsWord();
		for (float* value : {&s.bumpScale, &s.bumpOffset, &s.bump00, &s.bump01, &s.bump10, &s.bump11})
			*value = in.Float();
		c.generation = in.Word();
		c.panU = in.Float();
		c.panV = in.Float();
	}
	// Seven wrap words follow the stages; the coordinate sets after those keep a wrap of 0.
	for (int n = 0; n < 7; ++n)
		coordinateSets[n].wrap = in.Word();
	for (uint32_t n = 0; n < 4; ++n)
		samplers[n].texture = TextureOfIndex(textureIndex[n]);
	return true;
}

// Tries the archive first, then falls back to opening the name as a file, also when no archive is
// given. If neither opens, the material is unchanged; if the content is bad, it is left at its
// defaults.
bool L_Material::LoadFromFile(const L_String& name, L_ArchiveStreamSource* archive)
{
	L_File file;
	if (!(archive != nullptr && file.OpenFromArchive(name, archive)) && !file.Open(name))
		return false;
	const bool read = ReadFromFile(file);
	file.Close();
	return read;
}

// Has no fallback: a null archive or an entry that does not open returns false with the material
// untouched.
bool L_Material::LoadFromArchive(uint32_t member, L_ArchiveStreamSource* archive)
{
	L_File file;
	if (archive == nullptr || !file.OpenArchiveEntry(archive, member))
		return false;
	const bool read = ReadFromFile(file);
	file.Close();
	return read;
}

// The device

void L_Material::ResetDeviceState()
{
	// Changes the record alone and sends nothing. The next material applied then finds its
	// settings different and sends them again.
	L_Material& m = Mirror();
	m.diffuse = m.specular = m.ambient = m.emissive = {InvalidFloat, InvalidFloat, InvalidFloat, InvalidFloat};
	m.power = InvalidFloat;
	m.diffuseSource = m.specularSource = m.ambientSource = m.emissiveSource = m.pixelShader = InvalidWord;
	for (int n = 0; n < Stages; ++n)
	{
		L_MaterialStage& s = m.stages[n];
		for (uint32_t* word : {&s.colorOp, &s.alphaOp, &s.colorArg1, &s.colorArg2, &s.colorArg0, &s.alphaArg1, &s.alphaArg2, &s.alphaArg0, &s.resultArg, &s.texCoordIndex, &s.constant})
			*word = InvalidWord;
		for (float* value : {&s.bumpScale, &s.bumpOffset, &s.bump00, &s.bump01, &s.bump10, &s.bump11})
			*value = InvalidFloat;
		L_MaterialSampler& t = m.samplers[n];
		// Null would not do here: a material without a texture would match it, and a texture still
		// bound on the device would stay.
		t.texture = InvalidTexture;
		for (uint32_t* word : {&t.addressU, &t.addressV, &t.addressW, &t.borderColor, &t.magFilter, &t.minFilter, &t.mipFilter, &t.maxMipLevel, &t.maxAnisotropy, &t.srgb, &t.elementIndex, &t.displacementOffset})
			*word = InvalidWord;
		t.lodBias = InvalidFloat;
	}
	for (L_MaterialCoordinateSet& c : m.coordinateSets)
	{
		c.wrap = c.generation = c.transformFlags = InvalidWord;
		c.panU = c.panV = InvalidFloat;
	}
	L_TextureManager::SetForgetTextureCallback(ForgetTextureOfStages);
}

// Unbinds one texture from each stage that holds it, since several stages may share it. Clearing
// the mirror along with the device matters: if the handle value were later used again, it would
// otherwise pass for still bound.
void L_Material::ForgetTexture(HLTEXTURE texture)
{
	RenderDevice* device = L_Rasterizer::GetDevice();
	if (device == nullptr)
		return;
	for (uint32_t n = 0; n < Stages; ++n)
	{
		if (Mirror().samplers[n].texture != texture)
			continue;
		Mirror().samplers[n].texture = nullptr;
		device->SetTexture(n, nullptr);
	}
}

// Applies the whole material in order: colours and their sources, pixel shader, stage operations,
// textures with their samplers, then wrap modes. Does nothing without a device.
void L_Material::SetAsCurrentMaterial() const
{
	RenderDevice* device = L_Rasterizer::GetDevice();
	if (device == nullptr)
		return;
	L_Material& m = Mirror();
	// D3DMATERIAL9 wants ambient before specular, unlike the file body, so the order here is
	// deliberate.
	const D3DMATERIAL9 colors = {{diffuse.r, diffuse.g, diffuse.b, diffuse.a}, {ambient.r, ambient.g, ambient.b, ambient.a},
		{specular.r, specular.g, specular.b, specular.a}, {emissive.r, emissive.g, emissive.b, emissive.a}, power};
	// Sent on each call without a comparison; the colours are mirrored afterwards purely as a
	// record.
	const HRESULT result = device->SetMaterial(&colors);
	if (FAILED(result))
		L_Rasterizer::ReportError(L_RasterizerError::MaterialSetAsCurrentMaterial_SetMaterial, result);
	m.diffuse = diffuse;
	m.specular = specular;
	m.ambient = ambient;
	m.emissive = emissive;
	m.power = power;

	// The assignment inside the argument updates the mirror and passes the new value on in one
	// step; the three sources below do the same.
	if (diffuseSource != m.diffuseSource)
		L_Rasterizer::SetDiffuseSource(m.diffuseSource = diffuseSource);
	if (specularSource != m.specularSource)
		L_Rasterizer::SetSpecularSource(m.specularSource = specularSource);
	if (ambientSource != m.ambientSource)
		L_Rasterizer::SetAmbientSource(m.ambientSource = ambientSource);
	if (emissiveSource != m.emissiveSource)
		L_Rasterizer::SetEmissiveSource(m.emissiveSource = emissiveSource);
	L_PixelShaderManager::SelectPixelShader(pixelShader);

	for (uint32_t n = 0; n < Stages; ++n)
	{
		const L_MaterialStage& s = stages[n];
		L_MaterialStage& k = m.stages[n];
		// The two operations go out before the disabled test, because the device has to learn that
		// the chain ends here.
		StageWord(device, n, D3DTSS_COLOROP, s.colorOp, k.colorOp, L_RasterizerError::MaterialSetAsCurrentMaterial_COLOROP);
		StageWord(device, n, D3DTSS_ALPHAOP, s.alphaOp, k.alphaOp, L_RasterizerError::MaterialSetAsCurrentMaterial_ALPHAOP);
		// Direct3D ignores the stages after a disabled one, so the rest need not be sent. With two
		// live stages, stages 0 and 1 are sent in full and stage 2 gets its operations alone.
		// Skipped fields keep their mirror values, which still describe the device.
		if (s.colorOp == D3DTOP_DISABLE)
			break;
		StageWord(device, n, D3DTSS_COLORARG1, s.colorArg1, k.colorArg1, L_RasterizerError::MaterialSetAsCurrentMaterial_COLORARG1);
		StageWord(device, n, D3DTSS_COLORARG2, s.colorArg2, k.colorArg2, L_RasterizerError::MaterialSetAsCurrentMaterial_COLORARG2);
		StageWord(device, n, D3DTSS_COLORARG0, s.colorArg0, k.colorArg0, L_RasterizerError::MaterialSetAsCurrentMaterial_COLORARG0);
		StageWord(device, n, D3DTSS_ALPHAARG1, s.alphaArg1, k.alphaArg1, L_RasterizerError::MaterialSetAsCurrentMaterial_ALPHAARG1);
		StageWord(device, n, D3DTSS_ALPHAARG2, s.alphaArg2, k.alphaArg2, L_RasterizerError::MaterialSetAsCurrentMaterial_ALPHAARG2);
		StageWord(device, n, D3DTSS_ALPHAARG0, s.alphaArg0, k.alphaArg0, L_RasterizerError::MaterialSetAsCurrentMaterial_ALPHAARG0);
		StageWord(device, n, D3DTSS_RESULTARG, s.resultArg, k.resultArg, L_RasterizerError::MaterialSetAsCurrentMaterial_RESULTARG);
		StageFloat(device, n, D3DTSS_BUMPENVLSCALE, s.bumpScale, k.bumpScale, L_RasterizerError::MaterialSetAsCurrentMaterial_BUMPENVLSCALE);
		StageFloat(device, n, D3DTSS_BUMPENVLOFFSET, s.bumpOffset, k.bumpOffset, L_RasterizerError::MaterialSetAsCurrentMaterial_BUMPENVLOFFSET);
		StageFloat(device, n, D3DTSS_BUMPENVMAT00, s.bump00, k.bump00, L_RasterizerError::MaterialSetAsCurrentMaterial_BUMPENVMAT00);
		StageFloat(device, n, D3DTSS_BUMPENVMAT01, s.bump01, k.bump01, L_RasterizerError::MaterialSetAsCurrentMaterial_BUMPENVMAT01);
		StageFloat(device, n, D3DTSS_BUMPENVMAT10, s.bump10, k.bump10, L_RasterizerError::MaterialSetAsCurrentMaterial_BUMPENVMAT10);
		StageFloat(device, n, D3DTSS_BUMPENVMAT11, s.bump11, k.bump11, L_RasterizerError::MaterialSetAsCurrentMaterial_BUMPENVMAT11);
		StageWord(device, n, D3DTSS_CONSTANT, s.constant, k.constant, L_RasterizerError::MaterialSetAsCurrentMaterial_CONSTANT);
	}

	// Devices without the capability get no bias, and its mirror stays untouched.
	const bool lodBias = (L_Rasterizer::GetCaps().RasterCaps & D3DPRASTERCAPS_MIPMAPLODBIAS) != 0;
	for (uint32_t n = 0; n < Stages; ++n)
	{
		// Called before the disabled test, so the first disabled stage has its texture updated too
		// and does not hold on to the one of an earlier material.
		SetAsCurrentMaterialTextureOnly(n);
		if (stages[n].colorOp == D3DTOP_DISABLE)
			break;
		const L_MaterialSampler& s = samplers[n];
		L_MaterialSampler& k = m.samplers[n];
		SamplerWord(device, n, D3DSAMP_ADDRESSU, s.addressU, k.addressU, L_RasterizerError::MaterialSetAsCurrentMaterial_ADDRESSU);
		SamplerWord(device, n, D3DSAMP_ADDRESSV, s.addressV, k.addressV, L_RasterizerError::MaterialSetAsCurrentMaterial_ADDRESSV);
		SamplerWord(device, n, D3DSAMP_ADDRESSW, s.addressW, k.addressW, L_RasterizerError::MaterialSetAsCurrentMaterial_ADDRESSW);
		SamplerWord(device, n, D3DSAMP_BORDERCOLOR, s.borderColor, k.borderColor, L_RasterizerError::MaterialSetAsCurrentMaterial_BORDERCOLOR);
		SamplerWord(device, n, D3DSAMP_MAGFILTER, s.magFilter, k.magFilter, L_RasterizerError::MaterialSetAsCurrentMaterial_MAGFILTER);
		SamplerWord(device, n, D3DSAMP_MINFILTER, s.minFilter, k.minFilter, L_RasterizerError::MaterialSetAsCurrentMaterial_MINFILTER);
		SamplerWord(device, n, D3DSAMP_MIPFILTER, s.mipFilter, k.mipFilter, L_RasterizerError::MaterialSetAsCurrentMaterial_MINFILTERAgain);
		if (lodBias && s.lodBias != k.lodBias)
		{
			k.lodBias = s.lodBias;
			SendSamplerState(device, n, D3DSAMP_MIPMAPLODBIAS, Bits(s.lodBias), L_RasterizerError::MaterialSetAsCurrentMaterial_MIPMAPLODBIAS);
		}
		SamplerWord(device, n, D3DSAMP_MAXMIPLEVEL, s.maxMipLevel, k.maxMipLevel, L_RasterizerError::MaterialSetAsCurrentMaterial_MAXMIPLEVEL);
		SamplerWord(device, n, D3DSAMP_MAXANISOTROPY, s.maxAnisotropy, k.maxAnisotropy, L_RasterizerError::MaterialSetAsCurrentMaterial_MAXANISOTROPY);
		// Masked to the low byte, as in the file form, so the mirror never picks up higher bits.
		SamplerWord(device, n, D3DSAMP_SRGBTEXTURE, s.srgb & 0xFF, k.srgb, L_RasterizerError::MaterialSetAsCurrentMaterial_SRGBTEXTURE);
		SamplerWord(device, n, D3DSAMP_ELEMENTINDEX, s.elementIndex, k.elementIndex, L_RasterizerError::MaterialSetAsCurrentMaterial_ELEMENTINDEX);
		SamplerWord(device, n, D3DSAMP_DMAPOFFSET, s.displacementOffset, k.displacementOffset, L_RasterizerError::MaterialSetAsCurrentMaterial_DMAPOFFSET);
	}

	// Wrap modes belong to coordinate sets and not to stages, so they are all checked, even when
	// the loops above stopped early.
	for (uint32_t n = 0; n < CoordinateSets; ++n)
	{
		if (coordinateSets[n].wrap == m.coordinateSets[n].wrap)
			continue;
		m.coordinateSets[n].wrap = coordinateSets[n].wrap;
		// D3DRS_WRAP0 to D3DRS_WRAP7 are consecutive, so n = 3 gives D3DRS_WRAP3. The later wrap
		// states are numbered elsewhere, so the sum holds for the first eight sets alone.
		const HRESULT wrapResult = device->SetRenderState(D3DRENDERSTATETYPE(D3DRS_WRAP0 + n), coordinateSets[n].wrap);
		if (FAILED(wrapResult))
			L_Rasterizer::ReportError(L_RasterizerError::MaterialSetAsCurrentMaterial_WRAP, wrapResult);
	}
}

// Sends one stage's texture, transform flags and pan. SetAsCurrentMaterial uses it for its stages,
// and it can be called alone to apply a stage's texture without the rest of the material. A stage
// out of range is ignored.
void L_Material::SetAsCurrentMaterialTextureOnly(uint32_t stage) const
{
	RenderDevice* device = L_Rasterizer::GetDevice();
	if (device == nullptr || stage >= uint32_t(Stages))
		return;
	L_Material& m = Mirror();
	uint32_t* lastIndex = g_rasterizer.coordinateIndexMirror;
	const HLTEXTURE handle = samplers[stage].texture;
	const uint32_t coordinate = stages[stage].texCoordIndex;
	if (handle != m.samplers[stage].texture)
	{
		const L_Texture* texture = L_TextureManager::GetObject(handle);
		RenderTexture* flat = texture != nullptr ? texture->GetDrawTexture() : nullptr;
		HRESULT result;
		// A handle without a record, or a record with neither a flat nor a cube texture, unbinds
		// the stage instead of leaving the previous texture there.
		if (texture == nullptr || (flat == nullptr && texture->cubeTexture == nullptr))
		{
			result = device->SetTexture(stage, nullptr);
			if (FAILED(result))
				L_Rasterizer::ReportError(L_RasterizerError::MaterialSetAsCurrentMaterial_SetTextureForNULLTexture, result);
		}
		else if (flat != nullptr)
		{
			result = device->SetTexture(stage, flat);
			if (FAILED(result))
				L_Rasterizer::ReportError(L_RasterizerError::SetAsCurrentMaterialTextureOnly_SetTextureFor2DTexture, result);
		}
		else
		{
			result = device->SetTexture(stage, texture->cubeTexture);
			if (FAILED(result))
				L_Rasterizer::ReportError(L_RasterizerError::SetAsCurrentMaterialTextureOnly_SetTextureForCubeMap, result);
		}
		if (coordinate < 8)
		{
			// A cube map takes its coordinates from the set's generation, when it has one.
			uint32_t index = coordinate;
			// The generation flags occupy the upper 16 bits and the set number the lower ones, so
			// they combine with an OR: set 2 with D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR gives
			// 0x30002. The flags are taken from the set the stage refers to, not from the set with
			// the stage's number.
			if (texture != nullptr && flat == nullptr && texture->cubeTexture != nullptr)
				index |= coordinateSets[coordinate].generation;
			if (index != lastIndex[stage])
			{
				// The last index sent is kept in g_rasterizer, not in the mirror material, so
				// ResetDeviceState above does not reset it.
				lastIndex[stage] = index;
				result = device->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, index);
				if (FAILED(result))
					L_Rasterizer::ReportError(L_RasterizerError::SetAsCurrentMaterialTextureOnly_TEXCOORDINDEX, result);
			}
		}
		// Recorded even if the device refused the texture, so a failing one is not reported again
		// on each draw.
		m.samplers[stage].texture = handle;
	}
	if (stage >= uint32_t(CoordinateSets))
		return;
	// Transform flags and pan are indexed by stage, unlike the generation flags above.
	const L_MaterialCoordinateSet& set = coordinateSets[stage];
	if (set.transformFlags != m.coordinateSets[stage].transformFlags)
	{
		m.coordinateSets[stage].transformFlags = set.transformFlags;
		const HRESULT result = device->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, set.transformFlags);
		if (FAILED(result))
			L_Rasterizer::ReportError(L_RasterizerError::MaterialSetAsCurrentMaterialTextureOnly_TEXTURETRANSFORMFLAGS, result);
	}
	// Handed over on each call; no comparison with the mirror is made here.
	L_Rasterizer::SetTexturePan(stage, set.panU, set.panV);
}

// Stage set-up

void L_Material::SetStageTexture(uint32_t stage, HLTEXTURE texture)
{
	// Like the other stage setters, ignores a stage out of range and changes this material alone.
	// The device sees the change when the material is next applied.
	if (stage < uint32_t(Stages))
		samplers[stage].texture = texture;
}

void L_Material::SetStageColorOperation(uint32_t stage, uint32_t operation)
{
	if (stage < uint32_t(Stages))
		stages[stage].colorOp = operation;
}

void L_Material::SetStageAlphaOperation(uint32_t stage, uint32_t operation)
{
	// The excluded run, from D3DTOP_MODULATEALPHA_ADDCOLOR to D3DTOP_BUMPENVMAPLUMINANCE, holds
	// operations that Direct3D defines for colour only. Asking for one leaves the old alpha
	// operation in place.
	if (stage < uint32_t(Stages) && !(operation >= D3DTOP_MODULATEALPHA_ADDCOLOR && operation <= D3DTOP_BUMPENVMAPLUMINANCE))
		stages[stage].alphaOp = operation;
}

void L_Material::SetStageBumpMatrix00(uint32_t stage, float value)
{
	// Limits the entry to -8 to 7.99: 9.5 is stored as 7.99 and -20 as -8. Values loaded from a
	// file do not pass through this limit.
	if (stage < uint32_t(Stages))
		stages[stage].bump00 = Clamp(value, -8.0f, 7.99f);
}

void L_Material::SetStageBumpMatrix01(uint32_t stage, float value)
{
	if (stage < uint32_t(Stages))
		stages[stage].bump01 = Clamp(value, -8.0f, 7.99f);
}

void L_Material::SetStageBumpMatrix10(uint32_t stage, float value)
{
	if (stage < uint32_t(Stages))
		stages[stage].bump10 = Clamp(value, -8.0f, 7.99f);
}

void L_Material::SetStageBumpMatrix11(uint32_t stage, float value)
{
	if (stage < uint32_t(Stages))
		stages[stage].bump11 = Clamp(value, -8.0f, 7.99f);
}

void L_Material::SetStageTexturePan(uint32_t stage, float u, float v)
{
	if (stage >= uint32_t(CoordinateSets))
		return;
	L_MaterialCoordinateSet& set = coordinateSets[stage];
	set.panU = u;
	set.panV = v;
	// The transform is switched on just when there is something to shift: (0.25, 0) gives
	// D3DTTFF_COUNT2, (0, 0) gives D3DTTFF_DISABLE. Flags set earlier, for instance from a file,
	// are overwritten.
	set.transformFlags = u != 0.0f || v != 0.0f ? D3DTTFF_COUNT2 : D3DTTFF_DISABLE;
}

void L_Material::SetStageTexturePanU(uint32_t stage, float u)
{
	// Goes through SetStageTexturePan so that the flags are worked out from both values: setting u
	// to 0 while v is 0.5 keeps the transform on.
	if (stage < uint32_t(CoordinateSets))
		SetStageTexturePan(stage, u, coordinateSets[stage].panV);
}

void L_Material::SetStageTexturePanV(uint32_t stage, float v)
{
	if (stage < uint32_t(CoordinateSets))
		SetStageTexturePan(stage, coordinateSets[stage].panU, v);
}

void L_Material::GetStageTexturePan(uint32_t stage, float& u, float& v) const
{
	// Cleared first, so a stage out of range yields a pan of zero and not stale values.
	u = v = 0.0f;
	if (stage >= uint32_t(CoordinateSets))
		return;
	u = coordinateSets[stage].panU;
	v = coordinateSets[stage].panV;
}

// Sets up stage 0 as texture times diffuse, for colour and alpha alike, and ends the chain at
// stage 1. Other fields, such as filters, pan and the texture of stage 1, stay as they were.
void L_Material::SetSingleTexture(HLTEXTURE texture)
{
	L_MaterialStage& first = stages[0];
	first.colorOp = first.alphaOp = D3DTOP_MODULATE;
	first.colorArg1 = first.alphaArg1 = D3DTA_TEXTURE;
	first.colorArg2 = first.alphaArg2 = D3DTA_DIFFUSE;
	samplers[0].texture = texture;
	stages[1].colorOp = stages[1].alphaOp = D3DTOP_DISABLE;
	diffuseSource = D3DMCS_COLOR1;
}

void L_Material::SetStageDefaults(HLTEXTURE texture0, HLTEXTURE texture1)
{
	// Has to come first: it disables stage 1, which the lines below turn on again for the second
	// texture.
	SetSingleTexture(texture0);
	samplers[1].texture = texture1;
	L_MaterialStage& detail = stages[1];
	// Doubling the product makes mid-grey neutral: a texel of 0.5 gives 2 * 0.5 * c = c, darker
	// texels darken and brighter ones brighten.
	detail.colorOp = D3DTOP_MODULATE2X;
	detail.colorArg1 = D3DTA_TEXTURE;
	detail.colorArg2 = D3DTA_CURRENT;
	detail.alphaOp = D3DTOP_DISABLE;
	// Ends the chain after the second texture, whatever stage 2 held before.
	stages[2].colorOp = stages[2].alphaOp = D3DTOP_DISABLE;
}
