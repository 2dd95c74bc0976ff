// Whole textures flipped in time: frame i shows texture i of a list, each frame for the same
// number of milliseconds, in one of five play modes. A "TANM" entry of the TextureAnimations
// archive; each frame's texture holds one use of the texture manager until Clear.
#pragma once

#include "L_ResourcePool.h"

#include <cstdint>
#include <vector>

class L_ArchiveStreamSource;
class L_File;

class L_TextureAnimation
{
public:
	L_TextureAnimation() = default;
	~L_TextureAnimation() { Clear(); }
	L_TextureAnimation(const L_TextureAnimation&) = delete;
	L_TextureAnimation& operator=(const L_TextureAnimation&) = delete;

	// File form.
	bool Read(L_File& file);
	bool Load(uint32_t archiveIndex, L_ArchiveStreamSource* archive);
	template <typename Io>
	bool Transfer(Io& io);

	// Frames. Allocate clears, then makes count frames without texture; SetFrameTexture takes
	// the texture of a row of the texture table in place of the frame's old one.
	void Allocate(uint32_t count);
	void Clear(); // releases every frame texture and restores the defaults
	void SetFrameTexture(uint32_t frame, int32_t textureIndex);
	HLTEXTURE GetFrameTexture(uint32_t frame) const;
	int32_t GetFrameTextureIndex(uint32_t frame) const;
	uint32_t GetFrameCount() const { return m_frameCount; }

	int32_t archiveIndex = -1;
	float version = 1.0f; // as read, or to be written
	uint32_t frameTime = 20; // ms
	uint32_t playMode = 1; // 0 once, 1 loop, 2 ping-pong, 3 once backward, 4 loop backward

private:
	std::vector<int32_t> m_textureIndices; // -1: none
	std::vector<HLTEXTURE> m_textures;
	uint32_t m_frameCount = 0;
};

template <typename Io>
bool L_TextureAnimation::Transfer(Io& io)
{
	if (!io.Header("TANM", version))
		return false;
	if (version < 1.0f)
		return io.Refuse("texture animation version");
	uint32_t count = m_frameCount;
	uint32_t time = frameTime;
	uint32_t mode = playMode;
	if (!io.Count("frames", count, sizeof(int32_t)) || !io.Field("frameTime", time) || !io.Field("playMode", mode))
		return false;
	if constexpr (Io::Reading)
	{
		const float keptVersion = version;
		Allocate(count);
		version = keptVersion;
		frameTime = time;
		playMode = mode;
		if (count == 0)
			return true;
		std::vector<int32_t> indices(count, -1);
		if (!io.Integers("frames", indices.data(), count))
			return false;
		for (uint32_t frame = 0; frame < count; ++frame)
		{
			if constexpr (Io::BindsResources)
				SetFrameTexture(frame, indices[frame]);
			else
				m_textureIndices[frame] = indices[frame];
		}
		return true;
	}
	else
		return io.Integers("frames", m_textureIndices.data(), count);
}
