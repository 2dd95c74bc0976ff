// The whole fixed-function look of one draw: material colours and their sources, a pixel
// shader number, 16 texture stages, 16 samplers and 8 texture-coordinate sets. Making a
// material current sends only the device states that differ from what the device was last
// given. Stored as "MATL" files (version 3.0 written; 1.0 and 2.0 read).
#pragma once

#include "L_ColorFloat.h"
#include "L_ResourcePool.h"
#include "RenderTypes.h"

class L_File;
class L_String;
class L_ArchiveStreamSource;

struct L_MaterialStage
{
	uint32_t colorOp, alphaOp;
	uint32_t colorArg1, colorArg2, colorArg0;
	uint32_t alphaArg1, alphaArg2, alphaArg0;
	uint32_t resultArg;
	uint32_t texCoordIndex;
	float bumpScale, bumpOffset;
	float bump00, bump01, bump10, bump11;
	uint32_t constant;
};

struct L_MaterialSampler
{
	HLTEXTURE texture;
	uint32_t addressU, addressV, addressW;
	uint32_t borderColor;
	uint32_t magFilter, minFilter, mipFilter;
	float lodBias;
	uint32_t maxMipLevel, maxAnisotropy;
	uint32_t srgb; // only the first byte counts
	uint32_t elementIndex, displacementOffset;
};

struct L_MaterialCoordinateSet
{
	uint32_t wrap; // D3DRS_WRAP0 + n
	uint32_t generation; // D3DTSS_TCI_ bits used with cube maps
	uint32_t transformFlags; // D3DTSS_TEXTURETRANSFORMFLAGS of stage n
	float panU, panV;
};

class L_Material
{
public:
	static constexpr int Stages = 16;
	static constexpr int CoordinateSets = 8;
	static constexpr uint32_t FileBodySize = 2360;
	static constexpr uint32_t Version1BodySize = 516;
	static constexpr uint32_t Version2BodySize = 612;

	L_Material() { SetDefaults(); }
	void SetDefaults();
	void Copy(const L_Material& source) { *this = source; }
	bool operator==(const L_Material& other) const;
	bool operator!=(const L_Material& other) const { return !(*this == other); }

	// File form.
	bool WriteToFile(L_File& file) const;
	// As WriteToFile, each sampler's record naming the texture table index given for it (16 of
	// them) instead of its texture's: for content writers, which have no textures loaded.
	bool WriteToFile(L_File& file, const int32_t* textureIndices) const;
	bool ReadFromFile(L_File& file);
	bool LoadFromFile(const L_String& name, L_ArchiveStreamSource* archive);
	bool LoadFromArchive(uint32_t member, L_ArchiveStreamSource* archive);

	// The device.
	void SetAsCurrentMaterial() const;
	void SetAsCurrentMaterialTextureOnly(uint32_t stage) const;
	static void ResetDeviceState(); // the next SetAsCurrentMaterial sends every state
	static void ForgetTexture(HLTEXTURE texture);

	// Stage set-up.
	void SetStageTexture(uint32_t stage, HLTEXTURE texture);
	void SetStageColorOperation(uint32_t stage, uint32_t operation);
	void SetStageAlphaOperation(uint32_t stage, uint32_t operation); // 18 to 23 are ignored
	void SetStageBumpMatrix00(uint32_t stage, float value); // clamped to -8 .. 7.99
	void SetStageBumpMatrix01(uint32_t stage, float value);
	void SetStageBumpMatrix10(uint32_t stage, float value);
	void SetStageBumpMatrix11(uint32_t stage, float value);
	void SetStageTexturePan(uint32_t stage, float u, float v);
	void SetStageTexturePanU(uint32_t stage, float u);
	void SetStageTexturePanV(uint32_t stage, float v);
	void GetStageTexturePan(uint32_t stage, float& u, float& v) const;
	void SetSingleTexture(HLTEXTURE texture);
	void SetStageDefaults(HLTEXTURE texture0, HLTEXTURE texture1);

	L_ColorFloat diffuse, specular, ambient, emissive;
	float power;
	uint32_t diffuseSource, specularSource, ambientSource, emissiveSource;
	uint32_t pixelShader;
	L_MaterialStage stages[Stages];
	L_MaterialSampler samplers[Stages];
	L_MaterialCoordinateSet coordinateSets[CoordinateSets];

private:
	bool ReadVersion3(const uint8_t* body);
	bool ReadOlderVersion(const uint8_t* body, bool version2);
};
