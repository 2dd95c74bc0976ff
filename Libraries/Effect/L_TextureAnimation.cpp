/*
 * Fills, reads and empties the frame list of a flipped-texture animation. Two arrays run in step,
 * one with table rows and one with the textures bound for them, and m_frameCount bounds access to
 * both. Allocate must come before SetFrameTexture, which ignores frames beyond the count.
 */
#include "L_TextureAnimation.h"

#include "L_EffectFileReader.h"
#include "L_File.h"
#include "L_TextureManager.h"

bool L_TextureAnimation::Read(L_File& file)
{
	L_EffectFileReader reader(file);
	return Transfer(reader);
}

bool L_TextureAnimation::Load(uint32_t index, L_ArchiveStreamSource* archive)
{
	return LoadEffectArchiveEntry(*this, index, archive);
}

void L_TextureAnimation::Allocate(uint32_t count)
{
	// Clear also resets version, frameTime and playMode, so a caller that has already read them
	// must set them again afterwards, as Transfer does.
	Clear();
	m_textureIndices.assign(count, -1);
	m_textures.assign(count, nullptr);
	m_frameCount = count;
}

void L_TextureAnimation::Clear()
{
	for (HLTEXTURE texture : m_textures)
		L_TextureManager::ReleaseTexture(texture);
	m_textureIndices.clear();
	m_textureIndices.shrink_to_fit();
	m_textures.clear();
	m_textures.shrink_to_fit();
	m_frameCount = 0;
	archiveIndex = -1;
	version = 1.0f;
	frameTime = 20;
	playMode = 1;
}

void L_TextureAnimation::SetFrameTexture(uint32_t frame, int32_t textureIndex)
{
	if (frame >= m_frameCount)
		return;
	L_TextureManager::ReleaseTexture(m_textures[frame]);
	// -1 (none) is no row of any table, so it binds nothing.
	m_textures[frame] = L_TextureManager::GetTexture(uint32_t(textureIndex));
	m_textureIndices[frame] = textureIndex;
}

HLTEXTURE L_TextureAnimation::GetFrameTexture(uint32_t frame) const
{
	return frame < m_frameCount ? m_textures[frame] : nullptr;
}

int32_t L_TextureAnimation::GetFrameTextureIndex(uint32_t frame) const
{
	return frame < m_frameCount ? m_textureIndices[frame] : -1;
}
