/*
 * Fills a UV animation definition from a file or archive entry and keeps its texture handle and
 * the texel sizes derived from it in step. Loading goes through the Transfer template, which ends
 * in SetTexture when it binds resources.
 */
#include "L_UVAnimation.h"

#include "L_EffectFileReader.h"
#include "L_File.h"
#include "L_TextureManager.h"

bool L_UVAnimation::Read(L_File& file)
{
	L_EffectFileReader reader(file);
	return Transfer(reader);
}

bool L_UVAnimation::Load(uint32_t index, L_ArchiveStreamSource* archive)
{
	return LoadEffectArchiveEntry(*this, index, archive);
}

void L_UVAnimation::Reset()
{
	*this = L_UVAnimation();
}

void L_UVAnimation::SetTexture(HLTEXTURE handle)
{
	texture = handle;
	// Zeroed first, so a handle without an object, or a texture side of 0, leaves 0 and a gutter
	// then adds nothing to the frame step. A width of 256 gives 0.00390625.
	texelWidth = texelHeight = 0.0f;
	const L_Texture* object = L_TextureManager::GetObject(handle);
	if (object == nullptr)
		return;
	if (object->width != 0)
		texelWidth = 1.0f / float(object->width);
	if (object->height != 0)
		texelHeight = 1.0f / float(object->height);
}

void L_UVAnimation::ReleaseTexture()
{
	L_TextureManager::ReleaseTexture(texture);
	SetTexture(nullptr);
}

bool L_UVAnimation::Equals(const L_UVAnimation& other) const
{
	// Floats are compared exactly. The version and the stored texture row are left out as well.
	return texture == other.texture && frameCount == other.frameCount && columns == other.columns &&
		frameTime == other.frameTime && frameTimeRange == other.frameTimeRange && startU == other.startU &&
		startV == other.startV && frameWidth == other.frameWidth && frameHeight == other.frameHeight &&
		scrollU == other.scrollU && scrollV == other.scrollV && scrollURange == other.scrollURange &&
		scrollVRange == other.scrollVRange && startFrameMode == other.startFrameMode &&
		rotation == other.rotation && playMode == other.playMode && flip == other.flip &&
		tiling == other.tiling && randomOrientation == other.randomOrientation &&
		vertexLayout == other.vertexLayout && option == other.option && gutter == other.gutter;
}
